/*
 * Plays a set number of levels as a small state machine, moved on by each call of watch(). The
 * menu phase taps its way to a drive, the drive phase uses a fresh drive object for each level,
 * and an optional last phase waits for the menu to return. An empty result means keep playing, 0
 * means the levels are delivered and 1 means the bot gave up, with the reason printed.
 */
#include "bot/bot.h"

#include <fmt/format.h>

#include "drive/gameplay_manager.h"
#include "session/game_session.h"
#include "session/headless.h"
#include "state/progress.h"

namespace tg {

// `menu_` reads the member because the parameter has been moved from by then, so `settings_` must
// be declared before `menu_` in the class.
Bot::Bot(GameSession& session, BotSettings settings, Print print)
    : session_(session), settings_(std::move(settings)), print_(std::move(print)), menu_(settings_.menu) {}

Bot::~Bot() = default;

std::string Bot::where() const {
    if (phase_ == Phase::Menu) return "menu";
    if (drive_ && drive_->report().level) return fmt::format("{} {}", drive_->report().kind, drive_->report().level);
    return "drive";
}

int Bot::coins() const { return Progress(session_.store()).coins(); }

void Bot::say(const std::string& where, const std::string& what) {
    print_(fmt::format("bot t={:.1f}s {}: {}", session_.engine().time().time, where, what));
}

int Bot::give_up(const std::string& where, const std::string& why) {
    if (hands_) hands_->let_go();
    say(where, why);
    return 1;
}

std::optional<int> Bot::watch() {
    Engine& e = session_.engine();
    if (!hands_) hands_ = std::make_unique<BotHands>(e);
    // The game has gone back to the menu with its notice; the bot's run is over, and says why.
    if (!e.failed_scene_loads().empty())
        return give_up(where(), "failed: " + scene_load_failure_text(e.failed_scene_loads().front()));
    // Game time limits every phase, including the final wait for the menu. A failed scene load is
    // tested earlier, so it is the reason given when both hold.
    if (e.time().time > settings_.game_seconds)
        return give_up(where(), fmt::format("time-out: {:.0f} s of game time", settings_.game_seconds));
    switch (phase_) {
        case Phase::Menu: {
            BotProgress p = menu_.step(e, *hands_);
            // Prints just the taps added since the last call, and does so before the stuck test,
            // so the final taps appear ahead of the reason.
            for (; menu_taps_said_ < menu_.taps().size(); ++menu_taps_said_) say("menu", menu_.taps()[menu_taps_said_]);
            if (p == BotProgress::Stuck) return give_up("menu", "stuck: " + menu_.stuck_reason());
            if (p == BotProgress::Done) {
                say("menu", fmt::format("the drive is up, coins {}", coins()));
                phase_ = Phase::Drive;
            }
            return std::nullopt;
        }
        case Phase::Drive: {
            if (!drive_) {
                // The next level's drive: the first one to come up after the last level delivered.
                BotLevelDrive::Say said = [this](const std::string& s) { say(where(), s); };
                drive_ = settings_.make_drive ? settings_.make_drive(said, finished_drive_)
                                              : std::make_unique<DeliveryDrive>(said, finished_drive_);
            }
            // Applies only once a level has been delivered. Between levels the gameplay manager
            // may be absent, so the bot gives up only if the scene is also neither the drive's nor
            // the result scene, when one is set.
            if (finished_drive_ && !GamePlayManager::instance && e.active_scene_name() != settings_.menu.drive_scene &&
                (settings_.result_scene.empty() || e.active_scene_name() != settings_.result_scene))
                return give_up("drive", fmt::format("left the drive for scene \"{}\" with {} of {} levels delivered",
                                                    e.active_scene_name(), delivered_.size(), settings_.levels));
            // The current level is not in `delivered_` yet, hence the 1: with three levels wanted
            // and two delivered, this drive is the last.
            bool last = static_cast<int>(delivered_.size()) + 1 >= settings_.levels;
            // Stopping early ends at the complete panel; the fifth level's Next goes to the menu.
            bool to_menu = settings_.last_next_to_menu && settings_.levels >= kBotLevels;
            BotProgress p = drive_->step(e, *hands_, !last || to_menu);
            if (p == BotProgress::Stuck) return give_up(where(), drive_->stuck_reason());
            if (p != BotProgress::Done) return std::nullopt;
            // `r` points into the drive, and where() reads it too, so the copy, the message and
            // the id must all be taken before the reset below. The next call then builds a new
            // drive, which is handed that id.
            const LevelReport& r = drive_->report();
            delivered_.push_back(r);
            say(where(), drive_->won_line(coins()));
            finished_drive_ = drive_->drive_id();
            drive_.reset();
            if (!last) return std::nullopt;
            if (!to_menu) return 0;
            phase_ = Phase::Finishing;
            return std::nullopt;
        }
        case Phase::Finishing:
            if (e.active_scene_name() == "MainMenu") {
                say("menu", fmt::format("all {} levels delivered, back in the menu, coins {}", delivered_.size(), coins()));
                return 0;
            }
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace tg
