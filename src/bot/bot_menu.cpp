/*
 * Takes the bot through the menu with an ordered table of rules, each tying a button's operation
 * to a limit on its taps. At every look an overlay is cleared first; otherwise the first rule with
 * a tappable button gets the tap. It ends when the drive scene is active, or is stuck after too
 * long with nothing to tap.
 */
#include "bot/bot_menu.h"

#include <fmt/format.h>

#include "bot/bot_hands.h"
#include "bot/bot_overlays.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace tg {

// Starting the level stands before picking it but waits for the pick. If both are tappable, the
// first look skips the start and picks; the next look starts the level instead of picking again.
BotMenu::BotMenu(MenuChoices choices) : choices_(std::move(choices)) {
    // The road through the menu in the order it is taken; what covers the screen comes first.
    rules_ = {
        {"claimed the calendar", "DailyRewardsInterface.ButtonClaimFunc", 1, 0, ""},
        {"closed the calendar", "DailyRewardsInterface.BackBtn", 5, 0, ""},
        {"confirmed the profile", "MainMenuScript.SelectProfile", 3, 0, ""},
        {"tapped Play", "MainMenuScript.PlayClick", 3, 0, ""},
        {"tapped Next in the garage", "VehicleSelection.NextBtnFun", 3, 0, ""},
        {"chose the mode", choices_.mode, 3, 0, ""},
        {"started the level", choices_.play_level, 3, 0, "picked the first level"},
        {"picked the first level", choices_.pick_level, 3, 0, ""},
    };
}

BotMenu::Rule* BotMenu::next_rule(Engine& engine, const Button*& button) {
    // Rules are matched by their text, so a rule's "after" must repeat the other's wording exactly
    // or it never gets its turn.
    auto fired = [this](const std::string& what) {
        for (auto& r : rules_)
            if (r.what == what) return r.done > 0;
        return false;
    };
    for (Rule& r : rules_) {
        // A used-up rule is passed over, so a button that stays tappable cannot keep later rules
        // from their turn.
        if (r.done >= r.most || (!r.after.empty() && !fired(r.after))) continue;
        if (Button* b = tappable_bound_to(engine, r.operation)) {
            button = b;
            return &r;
        }
    }
    return nullptr;
}

BotProgress BotMenu::step(Engine& engine, BotHands& hands) {
    if (engine.active_scene_name() == choices_.drive_scene) return BotProgress::Done;
    double now = engine.time().unscaled_time;
    // Patience is counted from the first step, not from time zero.
    if (last_tap_ < 0.0) last_tap_ = now;
    if (now < next_look_ || hands.tapping()) return BotProgress::Working;
    next_look_ = now + kLookEvery;
    if (std::string_view cleared = clear_overlay(engine, hands); !cleared.empty()) {
        taps_.emplace_back(cleared);
        last_tap_ = now;
        return BotProgress::Working;
    }
    const Button* button = nullptr;
    if (Rule* r = next_rule(engine, button)) {
        // Only an accepted tap uses up one of the rule's tries and restarts the patience.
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
