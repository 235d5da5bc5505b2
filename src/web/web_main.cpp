// The game in a web page: the address's query makes the options, the page's canvas is the window,
// and the browser's animation frames drive the frames.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <emscripten.h>

#include "app/bot_run.h"
#include "app/qa_runner.h"
#include "app/windowed_game.h"
#include "platform/engine.h"
#include "session/address_options.h"
#include "session/console_session.h"
#include "session/session_config.h"
#include "session/watched_step.h"
#include "web/browser_loading.h"
#include "web/browser_page.h"
#include "web/browser_page_services.h"
#include "web/browser_saves.h"
#include "web/browser_thanks.h"

namespace {

// The save folder; persistent storage is mounted here.
constexpr const char* kDataDir = "/data";
// The QA scripts packed with the assets.
constexpr const char* kScriptsDir = "/qa";
// Where a script from the address plays: a folder in memory only. An address is anyone's link,
// and a test script sets coins, unlocks and settings as it likes; the player's save stays out of it.
constexpr const char* kScriptDataDir = "/qa-data";
// Where the bot plays (?autoplay): its own folder in memory too, so it never plays the player's game.
constexpr const char* kBotDataDir = "/bot-data";
// The first line of a packed script that is written to play on the player's own save, on purpose:
// the browser test's delivery, whose coins must outlive a reload.
constexpr std::string_view kOwnSaveLine = "# plays on the player's own save";

bool plays_on_players_save(const std::filesystem::path& script) {
    std::FILE* f = std::fopen(script.c_str(), "r");
    if (!f) return false;
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    std::string_view first = read ? std::string_view(line) : std::string_view();
    if (!first.empty() && first.back() == '\n') first.remove_suffix(1);
    return first == kOwnSaveLine;
}

// Why the script the address asks for cannot run, said on the page: without it the page would
// stay still, as it does while a script runs.
std::optional<std::string> script_problem(const tg::AddressOptions& address) {
    if (!address.script_asked) return std::nullopt;
    const std::string& name = *address.script_asked;
    if (address.options.script.empty()) {
        if (address.options.autoplay) return std::nullopt;  // the address's clash, said on the console; the bot plays
        if (name.empty()) return "The address asks for a script but names none (?script=NAME)";
        return "The address asks for the script \"" + name + "\", which is not a script's name (letters, digits, - and _)";
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(address.options.script, ec))
        return "This game has no script \"" + name + "\": the address names one of its packed QA scripts";
    return std::nullopt;
}

// What the frames play; it lives as long as the page (which keeps running after main returns).
struct WebRun {
    tg::Options options;
    std::unique_ptr<tg::AutoplayRun> autoplay;  // with ?autoplay
    std::unique_ptr<tg::GameSession> session;   // a player's game
    std::unique_ptr<tg::WindowedGame> game;
    std::unique_ptr<tg::WatchedStep> watched;
    double prev_ms = 0.0;
};

WebRun* g_run = nullptr;
// Game seconds per real second (?speed=N), so a test's bot gets through on a slow renderer.
double g_speed = 1.0;

// The page's clock in seconds, sped up as the address asks.
double game_clock() { return emscripten_get_now() / 1000.0 * g_speed; }

std::string page_query() {
    const char* q = emscripten_run_script_string("location.search");
    return q ? q : "";
}

// The page's size in CSS pixels; the canvas fills it, and SDL follows the page's resizes.
std::vector<std::string> window_args() {
    int w = EM_ASM_INT({ return window.innerWidth | 0; });
    int h = EM_ASM_INT({ return window.innerHeight | 0; });
    if (w < 160 || h < 120 || w > 16384 || h > 16384) return {};  // the window option's range
    return {"--window", std::to_string(w) + "x" + std::to_string(h)};
}

// Stops the frames and ends the session, so its save is written; the canvas keeps showing the
// last picture (a test takes its screenshot after the run).
void end_run(const char* why) {
    emscripten_cancel_main_loop();
    tg::set_page_leaving_flush({});
    if (why) std::printf("truckgame: %s\n", why);
    if (g_run && g_run->game) g_run->game->shutdown();
}

void play_again(WebRun& run);

// The player quit from the menu. The game ends as it does on a computer (the save written, the
// sounds stopped), but a page cannot close itself: it thanks the player instead, and Play again
// starts the game again on the same save, from the splash, as a relaunch does.
void thank_the_player(WebRun& run) {
    run.game->engine().audio().paused = true;
    run.game->frame(0.0);  // one more frame, so the sounds hear the pause
    run.game->shutdown();
    tg::show_thanks_screen([&run] { play_again(run); });
}

void play_again(WebRun& run) {
    run.prev_ms = 0.0;
    try {
        run.game->launch();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        end_run("stopped");
        return;
    }
    std::printf("truckgame: playing again from the scene \"%s\"\n", run.game->engine().active_scene_name().c_str());
}

void play_frame() {
    WebRun& run = *g_run;
    // Nothing plays behind the thanks screen.
    if (tg::thanks_screen_shown()) return;
    static bool first = true;
    if (first) {
        // The page's load time, for the player's patience and the browser test's figures.
        first = false;
        std::printf("truckgame: first frame, %.0f ms after the page opened\n", emscripten_get_now());
        tg::end_loading_screen();
    }
    // The frames so far, for the page (a test works out frames per second from it).
    EM_ASM({ window.truckgameFrames = (window.truckgameFrames || 0) + 1; });
    try {
        if (run.watched) {
            std::optional<int> code = run.watched->step([&](double dt) { return run.game->frame(dt); });
            if (code) {
                std::printf("truckgame: the bot's run is over, exit code %d\n", *code);
                end_run(nullptr);
            }
            return;
        }
        double now = game_clock() * 1000.0;
        // Real time, cut as the desktop cuts it; the first frame takes a display's usual one.
        double dt = run.prev_ms > 0.0 ? (now - run.prev_ms) / 1000.0 : 1.0 / 60.0;
        dt = std::min(dt, static_cast<double>(tg::kMaxFrameTime));
        run.prev_ms = now;
        if (run.game->frame(dt)) return;
        if (run.session && run.session->device().quit_requested) thank_the_player(run);
        else end_run("the game has quit");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        end_run("stopped");
    }
}

// Opens the canvas for `session` and launches the game; false once the reason is printed.
bool open_game(WebRun& run, tg::GameSession& session) {
    try {
        tg::WindowOptions window = tg::window_options(run.options, session.config());
        window.page_services = std::make_shared<tg::BrowserPageServices>(session.log());
        run.game = std::make_unique<tg::WindowedGame>(session, window);
        run.game->launch();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        run.game.reset();
        return false;
    }
    return true;
}

// The page going out of sight or closing saves the game at once (the store then copies the
// folder to the browser's storage); a page that cannot keep it says so once, over the game.
void keep_saves_of(tg::GameSession& session, tg::WindowedGame& game) {
    tg::set_page_leaving_flush([&session] {
        if (!session.running()) return;
        session.store().flush();
        session.store().checkpoint();
    });
    if (tg::browser_save_storage() == tg::SaveStorage::MemoryOnly)
        game.window().show_notice("Progress is not kept in this browser", 4.0);
    if (tg::browser_save_storage() == tg::SaveStorage::OtherTab)
        game.window().show_notice("The game is open in another tab", 8.0);
}

}  // namespace

namespace tg {

// Starts the run the options ask for; the frames follow from the browser.
void start_web_game(const Options& options) {
    // Its reason is on the console already; the page must not stay on its loading bar.
    auto could_not_start = [] { show_page_problem("The game could not start: the browser's console says why"); };
    g_run = new WebRun;
    WebRun& run = *g_run;
    run.options = options;
    if (!options.script.empty()) {
        // A script is a test run and plays headless, as on the desktop: the page stays still
        // while it runs, and its lines go to the console.
        end_loading_screen();
        int code = run_qa_headless(options);
        std::printf("truckgame: the script %s is over, exit code %d\n", options.script.string().c_str(), code);
        return;
    }
    if (options.autoplay) {
        int code = 1;
        run.autoplay = AutoplayRun::open(options, code);
        if (!run.autoplay || !open_game(run, run.autoplay->session())) return could_not_start();
        keep_saves_of(run.autoplay->session(), *run.game);
        run.watched = std::make_unique<WatchedStep>(run.autoplay->options(), run.autoplay->watch(),
                                                    [] { return game_clock(); });
        if (std::optional<int> code = run.watched->begin()) {
            std::printf("truckgame: the bot's run is over, exit code %d\n", *code);
            end_loading_screen();
            return;
        }
    } else {
        run.session = open_console_session(session_config_from(options));
        if (!run.session) return could_not_start();
        echo_log(*run.session, LogEcho::ErrorsToStderr);
        if (!open_game(run, *run.session)) return could_not_start();
        keep_saves_of(*run.session, *run.game);
    }
    // The browser's animation frames from here on; the caller's stack is left behind.
    emscripten_set_main_loop(play_frame, 0, 1);
}

}  // namespace tg

int main() {
    std::error_code ec;
    std::filesystem::create_directories(kDataDir, ec);
    std::vector<std::string> base = {"--data-dir", kDataDir};
    std::vector<std::string> size = window_args();
    base.insert(base.end(), size.begin(), size.end());
    std::string query = page_query();
    tg::AddressOptions address = tg::options_from_address(query, base, kScriptsDir);
    for (const std::string& e : address.errors) std::fprintf(stderr, "truckgame: %s\n", e.c_str());
    std::printf("truckgame: starting in the browser (%s)\n", query.empty() ? "no options" : tg::shown_address(query).c_str());
    if (std::optional<std::string> why = script_problem(address)) {
        std::fprintf(stderr, "truckgame: %s\n", why->c_str());
        tg::show_page_problem(*why);
        return 0;
    }
    g_speed = address.speed;
    const char* own_folder = nullptr;
    if (!address.options.script.empty() && !plays_on_players_save(address.options.script)) own_folder = kScriptDataDir;
    else if (address.options.script.empty() && address.options.autoplay) own_folder = kBotDataDir;
    tg::start_browser_page();
    if (own_folder) {
        std::filesystem::create_directories(own_folder, ec);
        address.options.data_dir = own_folder;
        tg::start_web_game(address.options);
        return 0;
    }
    // Every save is copied to the browser's storage after each write, and what that storage
    // holds is read back before the first store opens.
    tg::set_store_backend_wrapper(tg::persist_in_browser);
    tg::open_browser_saves(kDataDir, [options = address.options](tg::SaveStorage) { tg::start_web_game(options); });
    return 0;
}
