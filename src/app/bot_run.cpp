#include "app/bot_run.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "app/bot.h"
#include "app/bot_missions.h"
#include "app/console_session.h"
#include "app/recorder.h"
#include "app/session_config.h"

namespace tg {

namespace {

// A folder of its own under the system's temporary folder, gone when the run ends.
class TemporaryDataDir {
public:
    TemporaryDataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "truckgame-bot-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) path_ = made;
    }
    ~TemporaryDataDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TemporaryDataDir(const TemporaryDataDir&) = delete;
    TemporaryDataDir& operator=(const TemporaryDataDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

int run_autoplay(const Options& given, const WatchedPlay& play) {
    Options options = given;
    std::unique_ptr<TemporaryDataDir> temp;
    if (options.data_dir.empty()) {
        temp = std::make_unique<TemporaryDataDir>();
        if (temp->path().empty()) {
            std::fprintf(stderr, "truckgame: cannot make a temporary data folder for the bot\n");
            return 1;
        }
        options.data_dir = temp->path();
    }
    int code = 1;
    {
        std::unique_ptr<GameSession> session = open_console_session(session_config_from(options));
        if (!session) return 1;
        echo_log(*session, options.verbose ? LogEcho::AllToStdout : LogEcho::OnlyErrors);
        bool no_record = false;
        std::unique_ptr<SessionRecorder> recorder = record_if_asked(*session, options, "bot", no_record);
        if (no_record) return 2;
        BotSettings settings = session->settings().variant == GameVariant::Missions
                                   ? missions_bot_settings(options.autoplay_levels)
                                   : BotSettings{};
        settings.levels = options.autoplay_levels;
        std::unique_ptr<Bot> bot;
        FrameWatch watch = [&]() -> std::optional<int> {
            if (!bot) bot = std::make_unique<Bot>(*session, settings, [](const std::string& line) {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            });
            return bot->watch();
        };
        code = play(*session, options, watch);
        bot.reset();
        recorder.reset();
        session.reset();
    }
    return code;
}

}  // namespace tg
