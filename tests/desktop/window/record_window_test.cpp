// A session played with the mouse and keyboard in the window, recorded, replays headless to the
// same save.
#include <gtest/gtest.h>

#include "app/record_reader.h"
#include "app/recorder.h"
#include "app/replayer.h"
#include "desktop_window.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace {

using tgtest::DesktopWindow;

// The centre of the one active button bound to `call`.
glm::vec2 button_for(DesktopWindow& w, const std::string& call) {
    for (tg::Button* b : w.engine().find_objects_of_type<tg::Button>())
        for (auto& binding : b->on_click)
            if (binding.call == call) return tg::layout_rect(b->game_object()).center();
    throw std::runtime_error("no active button is bound to " + call);
}

TEST(RecordWindow, AMouseSessionInTheWindowReplaysHeadlessToTheSameSave) {
    tgtest::TempDir dir;
    std::unique_ptr<tg::SessionRecorder> recorder;
    std::vector<std::pair<std::string, tg::StoredValue>> saved;
    {
        DesktopWindow w("Splash", {1280, 720}, tg::DateTime{tg::ticks_from_civil(2026, 12, 23, 9), 0},
                        [&](tg::GameSession& s) {
                            recorder = std::make_unique<tg::SessionRecorder>(s, dir / "window.rec", "window",
                                                                             DesktopWindow::kDt);
                        });
        w.frames(200);
        ASSERT_EQ(w.engine().active_scene_name(), "MainMenu");
        w.click(w.centre_of("Canvas/DailyRewards/DailyRewardPanel/Card/TitleBand/BackBtn"));
        w.click(w.centre_of("Canvas/ProfilePanel/Card/Avatar2"));
        w.click(w.centre_of("Canvas/ProfilePanel/Card/Flag3"));
        w.click(w.centre_of("Canvas/ProfilePanel/Card/TextInputName"));
        w.type_text("Ode");
        w.frames();
        w.key(SDLK_RETURN);
        w.frames();
        w.mouse_down(w.along("Canvas/ProfilePanel/Card/AgeSlider", 0.2f));
        w.frames();
        w.mouse_move(w.along("Canvas/ProfilePanel/Card/AgeSlider", 0.7f));
        w.frames();
        w.mouse_up(w.along("Canvas/ProfilePanel/Card/AgeSlider", 0.7f));
        w.frames();
        w.click(button_for(w, "MainMenuScript.SelectProfile"));
        w.frames(60);
        saved = w.session().store().entries();
        recorder.reset();
    }
    tg::Recording rec = tg::read_recording(dir / "window.rec");
    EXPECT_EQ(rec.start.mode, "window");
    tg::GameSession replayed(tg::replay_config(rec.start, TG_ASSETS_DIR, dir / "replay"));
    tg::ReplayOutcome out;
    {
        tg::Replayer replayer(rec, replayed);
        out = replayer.play(std::nullopt, tg::headless_front(replayed));
    }
    ASSERT_FALSE(out.divergence) << *out.divergence;
    EXPECT_EQ(out.frames, rec.frames.size());
    EXPECT_EQ(replayed.store().entries(), saved);
    // The mouse's choices are in it.
    EXPECT_EQ(replayed.store().get_int("ProfileImage"), 1);
    EXPECT_EQ(replayed.store().get_int("Country"), 2);
    replayed.shutdown();
}

}  // namespace
