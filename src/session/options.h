#pragma once
// The command line of truckgame.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "services/game_variant.h"

namespace tg {

// The options of one run of truckgame, as the command line gave them.
struct Options {
    bool headless = false;
    double dt = 1.0 / 60.0;
    std::filesystem::path data_dir;  // empty: the player's data folder
    int memory_mb = 4096;
    bool offline = false;
    std::optional<DateTime> clock;
    std::uint64_t seed = 1;
    std::optional<long long> frames;
    std::filesystem::path script;
    bool verbose = false;
    bool autoplay = false;
    int autoplay_levels = 5;  // the bot stops once this many levels were delivered
    int window_width = 1280;
    int window_height = 720;
    bool fullscreen = false;
    std::filesystem::path screenshot;
    std::string scene;  // start here instead of the splash
    std::optional<GameVariant> variant;  // empty: as assets/game.json says
    std::filesystem::path record;  // write a record of the session here
    std::filesystem::path replay;  // play this record again instead of a new session
};

// The parsed options, or the exit code and text when the program stops at once.
struct ParseResult {
    std::optional<Options> options;  // empty when the program should exit with `exit_code`
    int exit_code = 0;
    std::string message;             // help text (exit 0) or the error (exit 2)
};

ParseResult parse_options(const std::vector<std::string>& args);

}  // namespace tg
