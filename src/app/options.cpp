/*
 * Turns the command-line words into Options, or into a message with an exit code: 0 for help, 2
 * for a fault. CLI11 fills the plain fields directly, while values that need a check or a
 * conversion of their own wait in locals and are copied over afterwards.
 */
#include "app/options.h"

#include <cmath>

#include <CLI/CLI.hpp>

namespace tg {

ParseResult parse_options(const std::vector<std::string>& args) {
    CLI::App app{"truckgame: deliver cargo across the city before the countdown runs out.", "truckgame"};
    Options o;
    std::string clock_text, window_text, data_dir, script, screenshot;
    // -1 stands for no --frames, because 0 is itself an accepted count.
    long long frames = -1;
    app.add_flag("--headless", o.headless, "Play without a window (fixed time step, as fast as possible)");
    app.add_option("--dt", o.dt, "Seconds per frame in the headless build (default 1/60)");
    app.add_option("--data-dir", data_dir, "Folder of the save and analytics files");
    app.add_option("--memory-mb", o.memory_mb, "The device's system memory in MB");
    app.add_flag("--offline", o.offline, "Start with no network");
    app.add_option("--clock", clock_text, "Start of a fake local clock, e.g. 2026-12-23T09:00:00");
    app.add_option("--seed", o.seed, "Seed of the game's random numbers");
    app.add_option("--frames", frames, "Run this many frames and exit");
    app.add_option("--script", script, "Run a QA script and exit with its result");
    app.add_flag("--verbose", o.verbose, "Echo each script command with the game time");
    app.add_flag("--autoplay", o.autoplay, "Let the bot play every level");
    app.add_option("--window", window_text, "Window size WxH (default 1280x720)");
    app.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
    app.add_option("--screenshot", screenshot, "Write the last frame as a PNG (with --frames)");
    app.add_option("--scene", o.scene, "Start at this scene instead of the splash");

    // CLI11 takes the words from the back of the vector, so it wants them reversed; in the given
    // order, options would be parted from their values.
    std::vector<std::string> rev(args.rbegin(), args.rend());
    try {
        app.parse(rev);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp is itself a ParseError, so it has to be caught first, or --help would end
        // with code 2.
        return {std::nullopt, 0, app.help()};
    } catch (const CLI::ParseError& e) {
        return {std::nullopt, 2, std::string("truckgame: ") + e.what() + "\nRun with --help for the options."};
    }
    auto fail = [](const std::string& m) { return ParseResult{std::nullopt, 2, "truckgame: " + m}; };
    // The finite test is needed for NaN: each comparison with it is false, so the two range tests
    // alone would let it through.
    if (!std::isfinite(o.dt) || o.dt <= 0.0 || o.dt > 1.0)
        return fail("--dt must be a number of seconds above 0 and at most 1");
    if (o.memory_mb <= 0) return fail("--memory-mb must be a positive number of megabytes");
    if (!clock_text.empty()) {
        o.clock = parse_round_trip(clock_text);
        if (!o.clock) return fail("--clock expects a date and time like 2026-12-23T09:00:00, got \"" + clock_text + "\"");
    }
    if (frames != -1) {
        if (frames < 0) return fail("--frames must be zero or more");
        o.frames = frames;
    }
    if (!window_text.empty()) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        // Exactly three conversions mean a width, a letter, a height and nothing after them.
        // "1280x720" gives 3, while "1280x720p" also fills `extra`, gives 4 and is refused.
        if (std::sscanf(window_text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
            w < 160 || h < 120 || w > 16384 || h > 16384)
            return fail("--window expects WIDTHxHEIGHT like 1280x720, got \"" + window_text + "\"");
        o.window_width = w;
        o.window_height = h;
    }
    // Reads o.frames, so it must stay below the step that sets it; --frames 0 satisfies it too.
    if (!screenshot.empty() && !o.frames) return fail("--screenshot needs --frames N");
    o.data_dir = data_dir;
    o.script = script;
    o.screenshot = screenshot;
    return {o, 0, {}};
}

}  // namespace tg
