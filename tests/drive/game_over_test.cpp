// The GameOver screen on the shipped scene: what each outcome shows, where its buttons lead.
#include <gtest/gtest.h>

#include "drive/game_over_script.h"
#include "drive/gameplay_script.h"
#include "platform/save_store.h"
#include "platform/ui.h"
#include "state/keys.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// The missions build started straight at "GameOver" with the keys a mission left behind.
class GameOverWorld {
public:
    // LevelIndex and LevelUnlocked count from 0. The time goes into the save as the type it holds,
    // float or 32-bit int, so a case can check the screen against either.
    struct Setup {
        std::string outcome;
        StoredValue time;
        int mission = 0;
        int unlocked = 0;
    };
    explicit GameOverWorld(Setup s) : session(config()) {
        // The hook has to be set before launch(), so that the keys are in the store by the time
        // GameOver reads them. It takes its own copy of the setup, as the constructor's argument
        // is gone once the constructor returns.
        session.set_launch_hook([s](Engine& e) {
            e.store().set_string(keys::GameOver, s.outcome);
            if (auto* f = std::get_if<float>(&s.time)) e.store().set_float(keys::Time, *f);
            if (auto* i = std::get_if<std::int32_t>(&s.time)) e.store().set_int(keys::Time, *i);
            e.store().set_int(keys::LevelIndex, s.mission);
            e.store().set_int(keys::LevelUnlocked, s.unlocked);
        });
        session.launch();
        // One frame lets the screen fill in its texts and buttons, so a test can read them
        // straight after construction.
        frames(1);
    }
    static SessionConfig config() {
        SessionConfig c = test_config();
        c.variant = GameVariant::Missions;
        c.first_scene = "GameOver";
        return c;
    }
    GameSession session;
    // A power of two, so adding up frames gives exact times. The constructor body can already use
    // it, since member initialisers run first.
    double dt = 1.0 / 64.0;
    void frames(int n) {
        for (int i = 0; i < n; ++i) session.tick(dt);
    }
    // The added half rounds to the nearest whole frame: 2.5 s is 160 frames.
    void run(double s) { frames(static_cast<int>(s / dt + 0.5)); }
    GameObject& obj(const std::string& p) { return *session.engine().find(p); }
    std::string text(const std::string& p) { return obj(p).get_component<Text>()->text; }
    bool active(const std::string& p) { return obj(p).active_self(); }
    void click(const std::string& p) { obj(p).get_component<Button>()->click(); }
    std::string scene() { return session.engine().active_scene_name(); }
};

TEST(GameOverScreen, ShowsTheOutcomeTheMissionWrote) {
    struct Case {
        const char* outcome;
        StoredValue time;
        int mission;
        const char* title;
        const char* time_text;
        bool next, retry;
    };
    // Float and int times both appear, since the screen has to show either kind: 20.0f reads
    // "20Sec", and the int 75 is 60 + 15 and reads "1:15". Missions run from 0 to 19, so 18 still
    // offers Next and 19 does not. An empty outcome gets a title of its own and a retry.
    const Case cases[] = {
        {"LevelComplete", 20.0f, 0, "Mission Complete", "Time Left: 20Sec", true, false},
        {"LevelComplete", 20.0f, 18, "Mission Complete", "Time Left: 20Sec", true, false},
        {"LevelComplete", 20.0f, 19, "Mission Complete", "Time Left: 20Sec", false, false},  // the last mission
        {"LevelFailed", 0.0f, 13, "Mission Failed", "Time Left: 0Sec", false, true},
        {"TimeUp", std::int32_t{0}, 10, "Time Up", "Time Left: 0Sec", false, true},
        {"TimeUp", std::int32_t{75}, 15, "Time Up", "Time Left: 1:15", false, true},
        {"", std::int32_t{0}, 2, "Mission Over", "Time Left: 0Sec", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.outcome) + " " + std::to_string(c.mission));
        GameOverWorld w({c.outcome, c.time, c.mission});
        EXPECT_EQ(w.text("Canvas/Card/TitleBand/OutcomeTxt"), c.title);
        EXPECT_EQ(w.text("Canvas/Card/TimeTxt"), c.time_text);
        // The key counts from 0 and the card from 1, so mission 18 reads "Mission 19".
        EXPECT_EQ(w.text("Canvas/Card/MissionTxt"), "Mission " + std::to_string(c.mission + 1));
        EXPECT_EQ(w.active("Canvas/Card/NextBtn"), c.next);
        EXPECT_EQ(w.active("Canvas/Card/RetryBtn"), c.retry);
    }
}

// The unlocked level moves up by one only on a win where the mission equals it: 0 and 0 give 1,
// while 3 with 5 open stays at 5. Mission 19 is the last, so a win there leaves 19.
TEST(GameOverScreen, AWinOpensTheNextLevelOnlyFromTheFurthest) {
    struct Case {
        const char* outcome;
        int mission, unlocked, after;
    };
    for (Case c : {Case{"LevelComplete", 0, 0, 1}, Case{"LevelComplete", 3, 5, 5}, Case{"LevelFailed", 2, 2, 2},
                   Case{"TimeUp", 4, 4, 4}, Case{"LevelComplete", 19, 19, 19}}) {
        SCOPED_TRACE(std::string(c.outcome) + " " + std::to_string(c.mission));
        GameOverWorld w({c.outcome, 0.0f, c.mission, c.unlocked});
        EXPECT_EQ(w.session.store().get_int(keys::LevelUnlocked), c.after);
    }
}

TEST(GameOverScreen, HomeLeadsToTheMenu) {
    GameOverWorld w({"LevelFailed", 0.0f, 3});
    w.click("Canvas/Card/HomeBtn");
    EXPECT_TRUE(w.active("Canvas/LoadingPanel"));
    w.click("Canvas/Card/HomeBtn");  // a second tap starts nothing more
    // The load comes 2.5 s, or 160 frames, after the first tap. This stops at frame 158, still on
    // GameOver, and the three frames below go just past the mark.
    w.run(2.5 - 2 * w.dt);
    EXPECT_EQ(w.scene(), "GameOver");
    w.frames(3);
    EXPECT_EQ(w.scene(), "MainMenu");
    // Going home leaves the chosen mission as it was.
    EXPECT_EQ(w.session.store().get_int(keys::LevelIndex), 3);
}

// Next stores and plays the mission after the one won, so 4 leads to 5; Retry plays the same one
// again.
TEST(GameOverScreen, NextAndRetryPlayTheMissionDrive) {
    struct Case {
        const char* outcome;
        const char* button;
        int mission, plays;
    };
    for (Case c : {Case{"LevelComplete", "NextBtn", 4, 5}, Case{"LevelFailed", "RetryBtn", 4, 4},
                   Case{"TimeUp", "RetryBtn", 15, 15}}) {
        SCOPED_TRACE(c.button);
        GameOverWorld w({c.outcome, 0.0f, c.mission, c.mission});
        w.click(std::string("Canvas/Card/") + c.button);
        w.run(2.5);
        w.frames(3);
        EXPECT_EQ(w.scene(), "GamePlay");
        // The instance is asserted, not just expected, because the next line reads through it.
        ASSERT_TRUE(GamePlayScript::instance);
        EXPECT_EQ(GamePlayScript::instance->LevelIndex, c.plays);
        EXPECT_EQ(w.session.store().get_int(keys::LevelIndex), c.plays);
        EXPECT_TRUE(w.session.log().contains("This is level " + std::to_string(c.plays + 1)));
    }
}

TEST(GameOverScreen, NextDoesNothingAfterALoss) {
    GameOverWorld w({"LevelFailed", 0.0f, 4, 4});
    // The button is hidden after a loss, so the method is called directly. The 3 s that follow
    // outlast the 2.5 s wait before a load, so a load that had begun would show.
    GameOverScript::instance->NextMission();
    w.run(3.0);
    EXPECT_EQ(w.scene(), "GameOver");
    EXPECT_EQ(w.session.store().get_int(keys::LevelIndex), 4);
}

}  // namespace
