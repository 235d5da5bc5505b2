// A session played with the mouse and keyboard in the window, recorded, replays headless to the
// same save.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "desktop/frame_capture.h"
#include "desktop_window.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "replay/record_reader.h"
#include "replay/recorder.h"
#include "replay/replayer.h"

namespace {

using tgtest::DesktopWindow;

// SDL_PushEvent copies the event into SDL's queue, so the local may go out of scope. The window
// sees it only once the queue is read, so callers run frames after each call.
void window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

// The centre of the one active button bound to `call`.
glm::vec2 button_for(DesktopWindow& w, const std::string& call) {
    // The first match wins, and its centre comes back in layout units, the same space the other
    // click points are given in.
    for (tg::Button* b : w.engine().find_objects_of_type<tg::Button>())
        for (auto& binding : b->on_click)
            if (binding.call == call) return tg::layout_rect(b->game_object()).center();
    // Throwing makes gtest fail the test with the missing binding's name, instead of clicking on a
    // made-up point.
    throw std::runtime_error("no active button is bound to " + call);
}

TEST(RecordWindow, AMouseSessionInTheWindowReplaysHeadlessToTheSameSave) {
    tgtest::TempDir dir;
    // Declared outside the block because the callback below fills it in. It comes after the
    // directory, so it is destroyed before the folder it writes to.
    std::unique_ptr<tg::SessionRecorder> recorder;
    std::vector<std::pair<std::string, tg::StoredValue>> saved;
    {
        // The game's clock starts at a fixed 09:00 on 23 December 2026, so the run does not depend
        // on the day it is made.
        DesktopWindow w("Splash", {1280, 720}, tg::DateTime{tg::ticks_from_civil(2026, 12, 23, 9), 0},
                        [&](tg::GameSession& s) {
                            recorder = std::make_unique<tg::SessionRecorder>(s, dir / "window.rec", "window",
                                                                             DesktopWindow::kDt);
                        });
        w.frames(200);
        // An assert, since the object paths clicked from here on belong to the main menu.
        ASSERT_EQ(w.engine().active_scene_name(), "MainMenu");
        w.click(w.centre_of("Canvas/DailyRewards/DailyRewardPanel/Card/TitleBand/BackBtn"));
        w.click(w.centre_of("Canvas/ProfilePanel/Card/Avatar2"));
        w.click(w.centre_of("Canvas/ProfilePanel/Card/Flag3"));
        // The player looks away for a while: the game pauses and resumes, and the record says where.
        window_event(SDL_WINDOWEVENT_FOCUS_LOST);
        w.frames(5);
        window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
        w.frames();
        w.click(w.centre_of("Canvas/ProfilePanel/Card/TextInputName"));
        w.type_text("Ode");
        w.frames();
        w.key(SDLK_RETURN);
        w.frames();
        // Press, move and release each get a frame of their own, so the slider is dragged from 20%
        // to 70% of its length over several recorded frames.
        w.mouse_down(w.along("Canvas/ProfilePanel/Card/AgeSlider", 0.2f));
        w.frames();
        w.mouse_move(w.along("Canvas/ProfilePanel/Card/AgeSlider", 0.7f));
        w.frames();
        w.mouse_up(w.along("Canvas/ProfilePanel/Card/AgeSlider", 0.7f));
        w.frames();
        w.click(button_for(w, "MainMenuScript.SelectProfile"));
        w.frames(60);
        // Copied while the window, and the session reached through it, still exist.
        saved = w.session().store().entries();
        // Ends the recording while its session is still alive and before the file is read back
        // below.
        recorder.reset();
    }
    tg::Recording rec = tg::read_recording(dir / "window.rec");
    EXPECT_EQ(rec.start.mode, "window");
    // Flattened over all frames, the list must be exactly one pause and then one resume; an extra
    // or a swapped one fails.
    std::vector<tg::BetweenFrames::Kind> away;
    for (auto& f : rec.frames)
        for (auto& b : f.before) away.push_back(b.kind);
    EXPECT_EQ(away, (std::vector<tg::BetweenFrames::Kind>{tg::BetweenFrames::Kind::Pause, tg::BetweenFrames::Kind::Resume}));
    tg::GameSession replayed(tg::replay_config(rec.start, TG_ASSETS_DIR, dir / "replay"));
    tg::ReplayOutcome out;
    {
        // With no frame limit the whole recording is played. The block ends the replayer before
        // the session is examined and shut down.
        tg::Replayer replayer(rec, replayed);
        out = replayer.play(std::nullopt, tg::headless_front(replayed));
    }
    // The message dereferences the optional only when the assertion fails, which is when it holds
    // a value.
    ASSERT_FALSE(out.divergence) << *out.divergence;
    EXPECT_EQ(out.frames, rec.frames.size());
    EXPECT_EQ(replayed.store().entries(), saved);
    // The mouse's choices are in it.
    EXPECT_EQ(replayed.store().get_int("ProfileImage"), 1);
    // Saved choices count from zero: clicking Avatar2 stored 1, and Flag3 stores 2.
    EXPECT_EQ(replayed.store().get_int("Country"), 2);
    replayed.shutdown();
}

// With a display, a replay shows itself in a window that plays the recorded frames only.
TEST(RecordWindow, AReplayPlaysInTheWindowWhereThereIsADisplay) {
    tgtest::TempDir dir;
    std::string rec = (dir / "run.rec").string();
    ASSERT_EQ(tgtest::run_program({TG_TRUCKGAME_BIN, "--headless", "--frames", "90", "--data-dir",
                                   (dir / "data").string(), "--record", rec}),
              0);
    auto out = (dir / "out.txt").string();
    // The limit of 60 stops the replay short of the 90 recorded frames, so the report must give
    // both numbers.
    EXPECT_EQ(tgtest::run_program({TG_TRUCKGAME_BIN, "--replay", rec, "--frames", "60"}, {}, out), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // Compares the entire output, so one additional line printed by the program would fail it.
    EXPECT_EQ(text.str(), "replayed 60 of 90 frames of " + rec + ": every frame matched\n");
}

// A replay's frame can be kept as a picture, as a played run's last frame is.
TEST(RecordWindow, AReplayWritesItsLastFrameAsTheScreenshot) {
    tgtest::TempDir dir;
    std::string rec = (dir / "run.rec").string();
    ASSERT_EQ(tgtest::run_program({TG_TRUCKGAME_BIN, "--headless", "--frames", "90", "--data-dir",
                                   (dir / "data").string(), "--record", rec}),
              0);
    std::filesystem::path shot = dir / "frame60.png";
    EXPECT_EQ(tgtest::run_program({TG_TRUCKGAME_BIN, "--replay", rec, "--window", "640x360", "--frames", "60",
                                   "--screenshot", shot.string()},
                                  {}, (dir / "out.txt").string()),
              0);
    // Stops here if no picture was written, before the reader is given a missing file.
    ASSERT_TRUE(std::filesystem::exists(shot));
    tg::Picture pic = tg::read_png(shot);
    EXPECT_EQ(pic.width, 640);
    EXPECT_EQ(pic.height, 360);
}

}  // namespace
