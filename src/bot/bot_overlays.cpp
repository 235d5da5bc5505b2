/*
 * Looks up the known covers by their scene paths, in table order, and taps the first one whose
 * button accepts it, so one call clears at most one cover.
 */
#include "bot/bot_overlays.h"

#include "bot/bot_hands.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace tg {

std::string_view clear_overlay(const Engine& engine, BotHands& hands) {
    static constexpr std::pair<const char*, std::string_view> kCovers[] = {
        {"AdNetworkOverlay/ConsentForm/Panel/Consent", "answered the consent form"},
        {"AdNetworkOverlay/FullScreenAdvert/Close", "closed an advert"},
        {"SaveAsideNotice/Panel/Card/OkBtn", "read the notice about the save"},
    };
    if (hands.tapping()) return {};
    for (const auto& [path, what] : kCovers) {
        GameObject* o = engine.find(path);
        Button* b = o ? o->get_component<Button>() : nullptr;
        // A refused tap moves on to the next cover.
        if (b && hands.tap(*b)) return what;
    }
    return {};
}

}  // namespace tg
