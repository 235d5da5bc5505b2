#pragma once
// One level's drive as the bot plays it, whatever the drive: the delivery drive, or a timed
// mission's. The bot makes one per level and steps it every frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bot/bot_menu.h"

namespace tg {

class BotHands;
class Engine;

// How one level went, for the bot's lines.
struct LevelReport {
    const char* kind = "level"; // what the game calls it: a "level", or a "mission"
    int level = 0;              // 1-based, as the drive shows it; 0 until the level is up
    // Whole seconds as the countdown on screen shows them.
    int countdown = 0;          // its first reading; 0 for a mission that has no clock
    bool time_bomb = false;     // the mission's clock is a time bomb
    int time_left = 0;          // its last reading (when delivered)
    double started_at = 0.0;    // game time of the engine start
    double delivered_at = 0.0;  // game time of the delivery
    std::string outcome;        // how a mission ended, as the drive stored it ("LevelComplete")
};

class BotLevelDrive {
public:
    using Say = std::function<void(const std::string&)>;
    virtual ~BotLevelDrive() = default;
    // One frame. Done once the level was won and its Next tapped (with `tap_next` false, once
    // the win shows); Stuck when it failed or cannot go on, with `stuck_reason`.
    virtual BotProgress step(Engine& engine, BotHands& hands, bool tap_next) = 0;
    virtual const std::string& stuck_reason() const = 0;
    virtual const LevelReport& report() const = 0;
    // The line about the level won, with the player's coins after it.
    virtual std::string won_line(int coins) const = 0;
    // Which drive this level was played on (an instance id); the next level is played on the
    // first drive to come up after it.
    virtual std::uint64_t drive_id() const = 0;
};

// Makes the drive of the next level: `say` prints a line about it, `after_drive` is the drive_id
// of the level before (0 for the first).
using MakeLevelDrive = std::function<std::unique_ptr<BotLevelDrive>(BotLevelDrive::Say say, std::uint64_t after_drive)>;

}  // namespace tg
