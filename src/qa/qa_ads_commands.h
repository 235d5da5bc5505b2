#pragma once
#include "qa/qa_commands.h"

namespace tg {

// set-ads, ad-watch, ad-close, expect-ad and expect-event: what a player does with the adverts of
// the simulated network, what is on screen and held, and which analytics events went out.
void add_ads_qa_commands(QaCommands& commands);

}  // namespace tg
