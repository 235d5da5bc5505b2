/*
 * Takes the bot from the menus to the drive by tapping one button at a time. Each look goes
 * through the rule list from the top, taps the first button that can be tapped now and counts the
 * tap against that rule's limit. It is done once the drive scene is active, and stuck when a look
 * finds nothing and the last tap is too long ago.
 */
#include "app/bot_menu.h"

#include <fmt/format.h>

#include "app/bot_hands.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace tg {

// The rules read choices_ because the parameter has been moved from by then. Starting the level
// stands above picking one but waits for it by name: one look picks, a later one starts, and while
// the start button cannot be tapped the pick may be repeated, up to three times in all.
BotMenu::BotMenu(MenuChoices choices) : choices_(std::move(choices)) {
    // First what covers the screen, then the road through the menu in the order it is taken.
    rules_ = {
        {"answered the consent form", "AdNetworkOverlay/ConsentForm/Panel/Consent", "", 5, 0, ""},
        {"closed an advert", "AdNetworkOverlay/FullScreenAdvert/Close", "", 1000, 0, ""},
        {"claimed the calendar", "", "DailyRewardsInterface.ButtonClaimFunc", 1, 0, ""},
        {"closed the calendar", "", "DailyRewardsInterface.BackBtn", 5, 0, ""},
        {"confirmed the profile", "", "MainMenuScript.SelectProfile", 3, 0, ""},
        {"tapped Play", "", "MainMenuScript.PlayClick", 3, 0, ""},
        {"tapped Next in the garage", "", "VehicleSelection.NextBtnFun", 3, 0, ""},
        {"chose the mode", "", choices_.mode, 3, 0, ""},
        {"started the level", "", choices_.play_level, 3, 0, "picked the first level"},
        {"picked the first level", "", choices_.pick_level, 3, 0, ""},
    };
}

BotMenu::Rule* BotMenu::next_rule(Engine& engine, const Button*& button) {
    auto fired = [this](const std::string& what) {
        for (auto& r : rules_)
            if (r.what == what) return r.done > 0;
        // A name that matches no rule counts as not fired, so a misspelt `after` would hold its
        // rule back for good.
        return false;
    };
    for (Rule& r : rules_) {
        if (r.done >= r.most || (!r.after.empty() && !fired(r.after))) continue;
        Button* b = nullptr;
        if (!r.path.empty()) {
            GameObject* o = engine.find(r.path);
            b = o ? o->get_component<Button>() : nullptr;
            if (b && !why_not_tappable(engine, *b).empty()) b = nullptr;
        } else {
            b = tappable_bound_to(engine, r.operation);
        }
        if (b) {
            button = b;
            return &r;
        }
    }
    return nullptr;
}

BotProgress BotMenu::step(Engine& engine, BotHands& hands) {
    if (engine.active_scene_name() == choices_.drive_scene) return BotProgress::Done;
    double now = engine.time().unscaled_time;
    if (last_tap_ < 0.0) last_tap_ = now;
    if (now < next_look_ || hands.tapping()) return BotProgress::Working;
    next_look_ = now + kLookEvery;
    const Button* button = nullptr;
    if (Rule* r = next_rule(engine, button)) {
        // A refused tap changes neither the count nor last_tap_, so the same rule can be tried
        // again at the next look.
        if (hands.tap(*button)) {
            ++r->done;
            taps_.push_back(r->what);
            last_tap_ = now;
        }
        return BotProgress::Working;
    }
    if (now - last_tap_ > kPatience) {
        stuck_reason_ = fmt::format("nothing to tap for {:.0f} s on scene \"{}\"{}", kPatience,
                                    engine.active_scene_name(),
                                    taps_.empty() ? std::string() : ", after it " + taps_.back());
        return BotProgress::Stuck;
    }
    return BotProgress::Working;
}

}  // namespace tg
