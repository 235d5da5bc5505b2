#pragma once
// The bot's way from the splash to a drive: it looks at the screen a few times a second and taps
// what a player would tap next. Whatever stands in the way (the consent form, an advert, the
// reward calendar, the profile) is answered first, since the hit rule keeps covered buttons from
// being tapped; then Play, Next in the garage, the mode, the level and its Play.
#include <string>
#include <vector>

namespace tg {

class BotHands;
class Button;
class Engine;

// The choices of one drive: which mode and level to take and the scene they lead to. The
// missions drive has its own.
struct MenuChoices {
    std::string mode = "ModeSelection.SelectMode(1)";  // "Cargo Delivery"
    std::string pick_level = "MyLevelSelection.LevelSelect(0)";
    std::string play_level = "MyLevelSelection.PlayClick";
    std::string drive_scene = "GamePlay";
};

enum class BotProgress { Working, Done, Stuck };

class BotMenu {
public:
    explicit BotMenu(MenuChoices choices = {});

    // One frame: a look and at most one tap. Done once the drive scene is the active one;
    // Stuck when nothing could be tapped for `kPatience` seconds.
    BotProgress step(Engine& engine, BotHands& hands);
    // What was tapped, in order ("closed an advert", "claimed the calendar", ...).
    const std::vector<std::string>& taps() const { return taps_; }
    const std::string& stuck_reason() const { return stuck_reason_; }

    static constexpr double kLookEvery = 0.25;  // seconds between looks
    static constexpr double kPatience = 40.0;   // longest wait with nothing to tap

private:
    struct Rule {
        std::string what;       // for the log: "claimed the calendar"
        std::string operation;  // the button, by what it is bound to
        int most = 1000;        // taps at most (a reward is claimed once)
        int done = 0;
        std::string after;      // only after this rule has fired
    };
    Rule* next_rule(Engine& engine, const Button*& button);

    MenuChoices choices_;
    std::vector<Rule> rules_;
    std::vector<std::string> taps_;
    std::string stuck_reason_;
    double next_look_ = 0.0;
    double last_tap_ = -1.0;
};

}  // namespace tg
