/*
 * Turns the argument list into an Options value, or into an exit code and text when the program
 * has to stop. CLI11 does the splitting and the help text, while numbers that need strict limits
 * arrive as plain text and are read by read_decimal. The checks then run one after another and the
 * first failure returns, so a user sees one error at a time. Checks on pairs of options come after
 * the values they depend on have been read.
 */
#include "session/options.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <CLI/CLI.hpp>

#include "platform/engine.h"

namespace tg {

namespace {

// Plain decimal digits only: the library's own conversion takes "-1" for an unsigned seed,
// hexadecimal, and values past the type's range.
template <class T>
std::optional<T> read_decimal(const std::string& text, T min) {
    T v{};
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and takes no plus sign, and it stops at the first character that
    // does not fit: "12abc" leaves `at` on the "a" and is refused because that is not the end. A
    // number too large for T comes back as an error code, not as a wrapped value. For a signed T,
    // "-1" does parse, and the minimum turns it down.
    auto [at, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || at != end || v < min) return std::nullopt;
    return v;
}

}  // namespace

ParseResult parse_options(const std::vector<std::string>& args) {
    CLI::App app{"truckgame: deliver cargo across the city before the countdown runs out.", "truckgame"};
    Options o;
    // CLI11 holds references to these locals and to the fields of `o`, and fills them during
    // app.parse. They have to live as long as `app` does, and they hold nothing useful before the
    // parse.
    std::string variant_text, levels_text, clock_text, window_text, data_dir, script, screenshot, memory_text, seed_text, frames_text;
    std::string record, replay;
    app.add_flag("--headless", o.headless, "Play without a window (fixed time step, as fast as possible)");
    app.add_option("--dt", o.dt, "Seconds per frame in the headless build (default 1/60)");
    app.add_option("--data-dir", data_dir, "Folder of the save and analytics files");
    app.add_option("--memory-mb", memory_text, "The device's system memory in MB")->type_name("INT");
    app.add_flag("--offline", o.offline, "Start with no network");
    app.add_option("--clock", clock_text, "Start of a fake local clock, e.g. 2026-12-23T09:00:00");
    app.add_option("--seed", seed_text, "Seed of the game's random numbers")->type_name("UINT");
    app.add_option("--frames", frames_text, "Run this many frames and exit")->type_name("INT");
    app.add_option("--script", script, "Run a QA script and exit with its result");
    app.add_flag("--verbose", o.verbose, "Echo each script command with the game time");
    app.add_flag("--autoplay", o.autoplay, "Let the bot play every level");
    app.add_option("--autoplay-levels", levels_text, "With --autoplay: stop after this many levels (1 to 5)")
        ->type_name("N");
    app.add_option("--window", window_text, "Window size WxH (default 1280x720)");
    app.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
    app.add_option("--screenshot", screenshot, "Write the last frame as a PNG (with --frames)");
    app.add_option("--scene", o.scene, "Start at this scene instead of the splash");
    app.add_option("--variant", variant_text, "Level screens: delivery or missions (default: assets/game.json)")
        ->type_name("delivery|missions");
    app.add_option("--record", record, "Write a record of the session to FILE (see README)")->type_name("FILE");
    app.add_option("--replay", replay, "Play a record again and check every frame (headless with --headless)")
        ->type_name("FILE");

    // A value left out must not take the next option as the value ("--scene --data-dir DIR" would
    // start a scene named "--data-dir" and play on the player's own save).
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const CLI::Option* takes = app.get_option_no_throw(args[i]);
        const CLI::Option* next = app.get_option_no_throw(args[i + 1]);
        // A flag expects no value, so its minimum is 0 and "--verbose --offline" passes, while
        // "--scene --offline" stops here. The next word must itself be a known option, so a value
        // that merely starts with a dash is left to the parser.
        if (takes && takes->get_expected_min() > 0 && next && args[i + 1].rfind("--", 0) == 0)
            return {std::nullopt, 2, "truckgame: " + args[i] + " needs a value, got the option " + args[i + 1] +
                                         "\nRun with --help for the options."};
    }
    // CLI11 takes its vector back to front, consuming words from the end, so the arguments are
    // reversed first.
    std::vector<std::string> rev(args.rbegin(), args.rend());
    try {
        app.parse(rev);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so it has to be caught first; otherwise --help
        // would end as an error with code 2.
        return {std::nullopt, 0, app.help()};
    } catch (const CLI::ParseError& e) {
        return {std::nullopt, 2, std::string("truckgame: ") + e.what() + "\nRun with --help for the options."};
    }
    // From here on the command line is well formed, and a bad value or a bad pairing ends with
    // exit code 2.
    auto fail = [](const std::string& m) { return ParseResult{std::nullopt, 2, "truckgame: " + m}; };
    // The engine cuts longer frames to 1/3 s, so a longer dt would make `wait` and the game disagree.
    if (!std::isfinite(o.dt) || o.dt <= 0.0 || o.dt > static_cast<double>(kMaxFrameTime))
        return fail("--dt must be a number of seconds above 0 and at most 1/3 (0.333)");
    // app.count tells an option that was given from one left out, so the default in Options stays
    // unless the user typed a value.
    if (app.count("--memory-mb")) {
        auto mb = read_decimal<int>(memory_text, 1);
        if (!mb) return fail("--memory-mb must be a positive number of megabytes, got \"" + memory_text + "\"");
        o.memory_mb = *mb;
    }
    if (app.count("--seed")) {
        auto seed = read_decimal<std::uint64_t>(seed_text, 0);
        if (!seed) return fail("--seed must be a whole number from 0 to " +
                               std::to_string(std::numeric_limits<std::uint64_t>::max()) + ", got \"" + seed_text + "\"");
        o.seed = *seed;
    }
    if (app.count("--clock")) {
        o.clock = parse_round_trip(clock_text);
        if (!o.clock) return fail("--clock expects a date and time like 2026-12-23T09:00:00, got \"" + clock_text + "\"");
        if (!in_calendar(*o.clock))
            return fail("--clock " + clock_text + " in UTC lies outside the calendar (years 1 to 9999)");
    }
    if (app.count("--frames")) {
        // Zero frames is a valid request. The test below asks whether the optional holds a value,
        // not whether the number is zero.
        o.frames = read_decimal<long long>(frames_text, 0);
        if (!o.frames) return fail("--frames must be a whole number, zero or more, got \"" + frames_text + "\"");
    }
    if (app.count("--autoplay-levels")) {
        auto n = read_decimal<int>(levels_text, 1);
        // "0" already fails the minimum in read_decimal, and "6" parses but is above the limit.
        // `n` is tested before it is read.
        if (!n || *n > 5) return fail("--autoplay-levels must be a whole number from 1 to 5, got \"" + levels_text + "\"");
        if (!o.autoplay) return fail("--autoplay-levels needs --autoplay");
        o.autoplay_levels = *n;
    }
    if (o.autoplay && !script.empty()) return fail("--autoplay and --script cannot run together");
    // This has to stand apart from the later --frames check, which an --autoplay run with --frames
    // would pass.
    if (o.autoplay && !screenshot.empty()) return fail("--screenshot is for --frames runs, not for --autoplay");
    if (!window_text.empty()) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        // Exactly three conversions must succeed: "1280x720" gives 3, "1280" gives 1, and
        // "1280x720p" gives 4 because `extra` picks up the "p". The limits are 160 to 16384 wide
        // and 120 to 16384 high.
        if (std::sscanf(window_text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
            w < 160 || h < 120 || w > 16384 || h > 16384)
            return fail("--window expects WIDTHxHEIGHT like 1280x720, got \"" + window_text + "\"");
        o.window_width = w;
        o.window_height = h;
    }
    if (app.count("--variant")) {
        o.variant = parse_variant(variant_text);
        if (!o.variant) return fail("--variant must be delivery or missions, got \"" + variant_text + "\"");
    }
    // Relies on o.frames having been read above.
    if (!screenshot.empty() && !o.frames) return fail("--screenshot needs --frames N");
    // An empty folder means the player's own data folder to session_config_from, so an explicit
    // empty text is refused rather than quietly playing on the real save.
    if (app.count("--data-dir") && data_dir.empty()) return fail("--data-dir needs a folder, got an empty text");
    if (app.count("--record") && record.empty()) return fail("--record needs a file name, got an empty text");
    // Giving one of the listed options is enough to be refused, even with its default value, such
    // as "--seed 1". Options outside the list, such as --headless or --data-dir, may go with a
    // replay.
    if (app.count("--replay")) {
        if (replay.empty()) return fail("--replay needs a file name, got an empty text");
        // A record carries the options it was made with; a different one would make another session.
        for (const char* taken : {"--record", "--script", "--autoplay", "--seed", "--memory-mb", "--offline", "--clock",
                                  "--scene", "--variant", "--dt"})
            if (app.count(taken)) return fail(std::string("--replay takes no ") + taken + ": the record holds the session");
    }
    o.record = record;
    o.replay = replay;
    o.data_dir = data_dir;
    o.script = script;
    o.screenshot = screenshot;
    // Help also returns code 0, so a caller tells a run from a stop by whether `options` is set.
    return {o, 0, {}};
}

}  // namespace tg
