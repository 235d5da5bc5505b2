#pragma once
// The bot's drive of one timed mission, as a player plays it: tap START, read the objective and
// tap OK, drive along the mission's guide points to its finish line, and on "GameOver" tap Next
// mission. It sees the mission's points, its truck's place and speed and the screen; it moves
// the truck only with the pedals and the steering.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "bot/autopilot.h"
#include "bot/bot.h"
#include "bot/bot_level_drive.h"
#include "drive/gameplay_script.h"
#include "platform/object.h"

namespace tg {

class MissionDrive : public BotLevelDrive {
public:
    MissionDrive(Say say, std::uint64_t after_drive);
    ~MissionDrive() override;

    BotProgress step(Engine& engine, BotHands& hands, bool tap_next) override;
    const std::string& stuck_reason() const override { return stuck_reason_; }
    const LevelReport& report() const override { return report_; }
    // How the mission ended, how long it took and the time its clock had left: "LevelComplete,
    // 31.2 s from the engine start, no countdown", or "87.4 s left of 150 s", or "42.0 s left of
    // the 90 s time bomb". A mission pays no coins.
    std::string won_line(int coins) const override;
    std::uint64_t drive_id() const override { return drive_id_; }

    static constexpr int kMostRetries = 12;  // backing up more often than this: stuck for good

private:
    enum class Phase { Loading, Starting, Objective, Driving, Ending, Won };
    BotProgress stuck(std::string why);
    BotProgress drive(BotHands& hands);
    // What the mission's clock shows, while it runs.
    void read_clock();
    // Taps the button bound to `operation` once it can be tapped; Stuck after the bot's patience.
    BotProgress tap_when_shown(Engine& engine, BotHands& hands, const char* operation, const char* what, bool& tapped);

    Say say_;
    std::uint64_t after_drive_ = 0;
    std::uint64_t drive_id_ = 0;
    Phase phase_ = Phase::Loading;
    Handle<GamePlayScript> script_;
    std::vector<glm::vec3> goals_;  // the guide points, then the finish line
    std::unique_ptr<Autopilot> pilot_;
    double waiting_since_ = -1.0;
    double next_look_ = 0.0;
    bool next_tapped_ = false;
    LevelReport report_;
    std::string stuck_reason_;
};

// The bot's settings for the missions build: the numbered levels' first card and Play, then this
// drive for `levels` missions in a row (Next mission after each win).
BotSettings missions_bot_settings(int levels);

}  // namespace tg
