#pragma once
// The bot of --autoplay: plays from the splash as a player would, through the menu and then
// level after level, and prints one line per step with the game time, the time left and the
// coins. The menu part and the drive of a level are separate pieces, so another drive can take
// the second part.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bot/bot_drive.h"
#include "bot/bot_hands.h"
#include "bot/bot_menu.h"

namespace tg {

class GameSession;

struct BotSettings {
    int levels = 5;                  // stop once this many were delivered
    double game_seconds = 1800.0;    // give up after this much game time
    MenuChoices menu;
    MakeLevelDrive make_drive;       // empty: the delivery drive
    // The fifth delivery level's Next leads back to the menu; a mission's Next only to the next one.
    bool last_next_to_menu = true;
    // A scene a level ends on before the next one comes up ("GameOver" after a mission); empty: none.
    std::string result_scene;
};

inline constexpr int kBotLevels = 5;

class Bot {
public:
    using Print = std::function<void(const std::string&)>;
    Bot(GameSession& session, BotSettings settings, Print print);
    ~Bot();

    // Once the game has launched (and its window, if any, is attached), and again after every
    // frame. The exit code once the bot is done: 0 when every level asked for was delivered, 1
    // with the reason printed otherwise.
    std::optional<int> watch();

    const std::vector<LevelReport>& delivered() const { return delivered_; }

private:
    enum class Phase { Menu, Drive, Finishing };
    void say(const std::string& where, const std::string& what);
    int give_up(const std::string& where, const std::string& why);
    int coins() const;
    // "menu", "level 2", or "drive" while the next level loads.
    std::string where() const;

    GameSession& session_;
    BotSettings settings_;
    Print print_;
    std::unique_ptr<BotHands> hands_;
    BotMenu menu_;
    std::unique_ptr<BotLevelDrive> drive_;
    std::uint64_t finished_drive_ = 0;  // the drive of the last level delivered
    std::size_t menu_taps_said_ = 0;
    Phase phase_ = Phase::Menu;
    std::vector<LevelReport> delivered_;
};

}  // namespace tg
