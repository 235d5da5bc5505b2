/*
 * Runs a QA script against a game session and turns the outcome into an exit code. run_qa_headless
 * reads the text, opens the session and ties the recorder to the steps. run_qa_script parses the
 * text, launches the game if it is not running yet and takes the steps in order, stopping at the
 * first that fails.
 */
#include "app/qa_runner.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>

#include <fmt/format.h>

#include "platform/line_reader.h"
#include "qa/qa_errors.h"
#include "qa/qa_parser.h"
#include "qa/qa_setup.h"
#include "replay/recorder.h"
#include "session/console_session.h"
#include "session/game_session.h"
#include "session/headless.h"
#include "session/session_config.h"

namespace tg {

int run_qa_script(GameSession& session, std::string_view text, const QaCommands& commands,
                  const QaRunOptions& options) {
    std::ostream& out = options.out ? *options.out : std::cout;
    std::ostream& err = options.err ? *options.err : std::cerr;
    QaScript script;
    try {
        // The whole script is parsed before the game is launched, so a bad line near the end stops
        // the run before its first step.
        script = parse_qa_script(text, commands);
    } catch (const QaParseError& e) {
        err << e.what() << '\n';
        return kQaScriptError;
    }
    QaContext qa(session, options.dt, out);
    if (!session.running()) {
        try {
            session.launch();
        } catch (const std::exception& e) {
            err << "truckgame: " << e.what() << '\n';
            return kQaCheckFailed;
        }
    }
    for (const QaStep& step : script.steps) {
        qa.set_line(step.line);
        if (options.verbose)
            out << fmt::format("[{:8.2f}] line {}: {}", session.engine().time().time, step.line, step.source) << '\n';
        if (options.on_step) options.on_step(step, false);
        // Its destructor reports the end of the step on each way out of the loop body: the normal
        // end, a caught failure and a failed scene load. The callback must not throw from there,
        // since an exception that leaves a destructor ends the program.
        struct Done {
            const QaRunOptions& options;
            const QaStep& step;
            ~Done() {
                if (options.on_step) options.on_step(step, true);
            }
        } done{options, step};
        try {
            if (qa.has_quit() && !step.after_quit)
                throw QaCannotRun(fmt::format("{} cannot run: the game has quit (after it quits only wait, frames, "
                                              "keys, device facts, the log, dump and relaunch work)",
                                              step.command));
            step.action(qa);
        } catch (const QaCheckFailed& e) {
            // A failed check has its own exit code, so this catch stands before the general one,
            // which reports other exceptions as a script error.
            err << "line " << step.line << ": " << e.what() << '\n';
            return kQaCheckFailed;
        } catch (const std::exception& e) {
            err << "line " << step.line << ": " << e.what() << '\n';
            return kQaScriptError;
        }
        // A scene that cannot be loaded ends the test there, with the file and the fault, rather
        // than at some later check that the menu has come back instead.
        if (session.running() && !session.engine().failed_scene_loads().empty()) {
            err << "line " << step.line << ": " << scene_load_failure_text(session.engine().failed_scene_loads().front())
                << '\n';
            return kQaCheckFailed;
        }
    }
    out.flush();
    return kQaPassed;
}

std::optional<std::string> read_qa_script(const std::filesystem::path& file, std::string& why) {
    std::string name = file.string();
    std::error_code ec;
    // On Linux a folder can be opened as a stream and fails only when it is read, so it is tested
    // for first to give a clear message. If the test itself fails it does not throw, and the open
    // below decides.
    if (std::filesystem::is_directory(file, ec)) {
        why = fmt::format("truckgame: the script {} is a folder, not a file", name);
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = fmt::format("truckgame: cannot read the script {}", name);
        return std::nullopt;
    }
    // Line by line with a bounded buffer: the zero device or an endless pipe stops at a limit.
    LineReader lines(in);
    std::string text, line;
    for (;;) {
        LineReader::Got got = lines.next(line);
        if (got == LineReader::Got::End) break;
        if (got == LineReader::Got::TooLong) {
            why = fmt::format("line {}: the line is longer than {} bytes (64 KB)", lines.number(), kMaxTextLine);
            return std::nullopt;
        }
        // Checked before the line is added, so the text does not grow by the line that crosses the
        // limit.
        if (lines.bytes() > kMaxQaScript) {
            why = fmt::format("truckgame: the script {} is longer than {} bytes (1 MB)", name, kMaxQaScript);
            return std::nullopt;
        }
        text += line;
        // The last line had no newline in the file, so none is added and the text keeps its
        // original ending.
        if (got == LineReader::Got::Unterminated) break;
        text += '\n';
    }
    return text;
}

int run_qa_headless(const Options& options) {
    std::string why;
    std::optional<std::string> text = read_qa_script(options.script, why);
    if (!text) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return kQaScriptError;
    }

    SessionConfig config = session_config_from(options);
    // A script session gets a start time for its clock in any case: the one already in the config,
    // or else the present moment.
    if (!config.clock_start) config.clock_start = SystemClock().now();
    std::unique_ptr<GameSession> session = open_console_session(config);
    if (!session) return kQaCheckFailed;
    if (options.verbose) echo_log(*session, LogEcho::AllToStdout);
    QaRunOptions run;
    run.dt = options.dt;
    run.verbose = options.verbose;
    bool no_record = false;
    std::unique_ptr<SessionRecorder> recorder = record_if_asked(*session, options, "script", no_record);
    if (no_record) return kQaScriptError;
    if (SessionRecorder* r = recorder.get()) {
        // The raw pointer is good for the whole run, as the recorder outlives the call below. The
        // two calls bracket a step: command_starts before its action, command_done after it, even
        // when the step fails.
        run.on_step = [r](const QaStep& step, bool done) {
            if (done) r->command_done(step.line, step.source);
            else r->command_starts();
        };
    }
    int code = run_qa_script(*session, *text, qa_game_commands(), run);
    // The code is kept rather than returned at once, so that the session is shut down after a
    // failed script too, while the recorder is still alive.
    session->shutdown();
    return code;
}

}  // namespace tg
