#pragma once
// The bot's game on a save of its own, as CI plays it: a fresh data folder whose traffic slider
// a QA script sets first (as tests/bot_most_traffic.cmake does), then the bot from the splash
// on the phone's memory and a fixed seed. Each engine tick can be timed on the way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

#include "bot/bot.h"
#include "session/game_session.h"
#include "app/qa_runner.h"
#include "qa/qa_setup.h"
#include "session/session_config.h"
#include "drive/gameplay_manager.h"

namespace tg::bench {

// The phone and the save the bot plays on.
struct BotGame {
    int memory_mb = 4096;
    std::optional<int> traffic;  // the saved slider; none: a fresh install, the menu picks it
    std::uint64_t seed = 1;
    int levels = kBotLevels;
};

// The most traffic a player can choose, on CI's first seed of that run.
inline constexpr BotGame kMostTraffic{8192, 20, 7};
inline constexpr BotGame kNoTraffic{4096, 0, 1};
inline constexpr BotGame kFreshInstall{4096, std::nullopt, 1};

// A folder of its own under the system's temporary folder, gone at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "truckgame-bench-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) path_ = made;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline SessionConfig bot_config(const BotGame& game, const std::filesystem::path& data) {
    SessionConfig c;
    c.data_dir = data;
    c.assets_dir = assets_dir();
    c.memory_mb = game.memory_mb;
    c.seed = game.seed;
    c.clock_start = DateTime{ticks_from_civil(2026, 12, 23, 9), 0};
    c.first_scene = "Splash";
    return c;
}

// The player chose the intensity ("Traffic" 1), so the menu keeps it. False with the reason.
inline bool save_traffic(const BotGame& game, const std::filesystem::path& data, std::string& why) {
    if (!game.traffic) return true;
    GameSession session(bot_config(game, data));
    std::string n = std::to_string(*game.traffic);
    std::string script = "set-key int Traffic 1\nset-key int TrafficIntensity " + n + "\nexpect-key int TrafficIntensity " + n + "\n";
    std::ostringstream out, err;
    QaRunOptions o;
    o.out = &out;
    o.err = &err;
    int code = run_qa_script(session, script, qa_game_commands(), o);
    session.shutdown();
    if (code != kQaPassed) why = "could not prepare the save: " + err.str();
    return code == kQaPassed;
}

// A frame of the drive: the level's countdown runs and the level has not ended.
inline bool driving(Engine&) {
    GamePlayManager* gm = GamePlayManager::instance.get();
    return gm && gm->isStart && !gm->level_over();
}

struct BotRun {
    int code = 1;
    double game_s = 0.0, real_s = 0.0;
    std::vector<double> drive_us;  // each driving frame's tick
};

// Plays the bot's game at 60 frames a second; times the ticks of the driving frames.
inline BotRun play_bot(const BotGame& game, std::string& why) {
    BotRun run;
    TempFolder data;
    if (data.path().empty()) {
        why = "no temporary folder";
        return run;
    }
    if (!save_traffic(game, data.path(), why)) return run;
    GameSession session(bot_config(game, data.path()));
    session.launch();
    BotSettings settings;
    settings.levels = game.levels;
    Bot bot(session, settings, [](const std::string&) {});
    run.drive_us.reserve(200000);
    constexpr double dt = 1.0 / 60.0;
    using clock = std::chrono::steady_clock;
    auto t0 = clock::now();
    std::optional<int> code = bot.watch();
    while (!code) {
        bool drive = driving(session.engine());
        auto a = clock::now();
        session.tick(dt);
        if (drive) run.drive_us.push_back(std::chrono::duration<double, std::micro>(clock::now() - a).count());
        code = bot.watch();
    }
    run.real_s = std::chrono::duration<double>(clock::now() - t0).count();
    run.game_s = session.engine().time().time;
    run.code = *code;
    if (run.code != 0) why = "the bot did not deliver every level it was asked for";
    return run;
}

inline void report_game(benchmark::State& state, const BotRun& run) {
    state.counters["game_s"] = run.game_s;
    state.counters["real_s"] = run.real_s;
    state.counters["game_per_real"] = run.real_s > 0.0 ? run.game_s / run.real_s : 0.0;
}

// Mean, median, 90th and 99th percentile of the driving frames, in microseconds.
inline void report_frames(benchmark::State& state, std::vector<double> us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    auto at = [&us](double q) { return us[std::min(us.size() - 1, static_cast<std::size_t>(q * static_cast<double>(us.size())))]; };
    state.counters["drive_frames"] = static_cast<double>(us.size());
    state.counters["mean_us"] = std::accumulate(us.begin(), us.end(), 0.0) / static_cast<double>(us.size());
    state.counters["p50_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = us.back();
}

}  // namespace tg::bench
