#pragma once
// What the advert network puts over the game, menu or drive alike: the consent form and a
// full-screen advert. A player answers the one and closes the other before anything else.
#include <string_view>

namespace tg {

class BotHands;
class Engine;

// Taps what covers the game, when something does and a tap is free; returns what it did
// ("answered the consent form", "closed an advert") or an empty text.
std::string_view clear_overlay(const Engine& engine, BotHands& hands);

}  // namespace tg
