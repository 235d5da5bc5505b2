/*
 * Sets up one bot run, hands it to a play loop and takes it down in a fixed order. open() builds
 * the data folder, the session, the recorder and the frame watch; the watch makes the bot on its
 * first call and asks that same bot from then on. The loop given to run_autoplay drives the
 * frames, and what it returns is the exit code.
 */
#include "app/bot_run.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "bot/bot.h"
#include "bot/bot_missions.h"
#include "replay/recorder.h"
#include "session/console_session.h"
#include "session/session_config.h"

namespace tg {

namespace {

// A folder of its own under the system's temporary folder, gone when the run ends.
class TemporaryDataDir {
public:
    TemporaryDataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "truckgame-bot-XXXXXX").string();
        // mkdtemp replaces the X's inside the string itself and returns null on failure, so an
        // empty path() means that no folder was made.
        if (char* made = ::mkdtemp(pattern.data())) path_ = made;
    }
    ~TemporaryDataDir() {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TemporaryDataDir(const TemporaryDataDir&) = delete;
    TemporaryDataDir& operator=(const TemporaryDataDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

struct AutoplayRun::Parts {
    std::unique_ptr<TemporaryDataDir> temp;
    std::unique_ptr<SessionRecorder> recorder;
    BotSettings settings;
    std::unique_ptr<Bot> bot;
};

std::unique_ptr<AutoplayRun> AutoplayRun::open(const Options& given, int& exit_code) {
    std::unique_ptr<AutoplayRun> run(new AutoplayRun);
    run->options_ = given;
    run->parts_ = std::make_unique<Parts>();
    Options& options = run->options_;
    Parts& parts = *run->parts_;
    // Early returns report 1 unless they set their own code, as a refused recording does with 2; 0
    // is set only once everything is built.
    exit_code = 1;
    if (options.data_dir.empty()) {
        parts.temp = std::make_unique<TemporaryDataDir>();
        if (parts.temp->path().empty()) {
            std::fprintf(stderr, "truckgame: cannot make a temporary data folder for the bot\n");
            return nullptr;
        }
        options.data_dir = parts.temp->path();
    }
    run->session_ = open_console_session(session_config_from(options));
    if (!run->session_) return nullptr;
    GameSession& session = *run->session_;
    echo_log(session, options.verbose ? LogEcho::AllToStdout : LogEcho::OnlyErrors);
    bool no_record = false;
    parts.recorder = record_if_asked(session, options, "bot", no_record);
    if (no_record) {
        exit_code = 2;
        return nullptr;
    }
    parts.settings = session.settings().variant == GameVariant::Missions ? missions_bot_settings(options.autoplay_levels)
                                                                          : BotSettings{};
    parts.settings.levels = options.autoplay_levels;
    // The watch keeps the run's raw address. It stays good after the return because only the
    // unique_ptr moves, not the run it owns.
    AutoplayRun* self = run.get();
    run->watch_ = [self]() -> std::optional<int> {
        Parts& p = *self->parts_;
        if (!p.bot) p.bot = std::make_unique<Bot>(*self->session_, p.settings, [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
        return p.bot->watch();
    };
    exit_code = 0;
    return run;
}

// The bot and the recorder were made from the session, so they go before it. The temporary folder
// goes last, with parts_ after this body, when the session is already gone.
AutoplayRun::~AutoplayRun() {
    if (parts_) {
        parts_->bot.reset();
        parts_->recorder.reset();
    }
    session_.reset();
}

int run_autoplay(const Options& given, const WatchedPlay& play) {
    int code = 1;
    std::unique_ptr<AutoplayRun> run = AutoplayRun::open(given, code);
    if (!run) return code;
    return play(run->session(), run->options(), run->watch());
}

}  // namespace tg
