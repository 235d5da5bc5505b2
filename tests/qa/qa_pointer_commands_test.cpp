// drag, pinch and scroll in QA scripts: what the game sees of them frame by frame, that they reach
// the widgets as a player's fingers do, and the text a share hands to the device.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "app/qa_runner.h"
#include "platform/scroll_view.h"
#include "qa/qa_setup.h"
#include "session/game_session.h"
#include "session/session_config.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

using namespace tg;
using namespace tgtest;

namespace {

// Writes down every touch and the wheel axis each frame, as game code reads them.
class FingerLog : public Component {
    TG_COMPONENT(FingerLog)
public:
    struct Seen {
        std::uint64_t frame;
        int finger;
        TouchPhase phase;
        glm::vec2 at;
    };
    std::vector<Seen> seen;
    std::vector<float> wheel;  // the axis on frames where it moved
    int taps = 0;
    // A touch adds one entry for each frame it is listed, so the tests can count its frames and
    // compare their numbers.
    void update() override {
        for (const Touch& t : engine().input().touches) seen.push_back({engine().time().frame_count, t.finger_id, t.phase, t.position});
        if (float w = engine().input().axis("Mouse ScrollWheel"); w != 0.0f) wheel.push_back(w);
    }
    void Tap() { ++taps; }
    void Share() { engine().device().share_text("Deliver on time in City Cargo Truck: https://citycargotruck.example/store"); }
    template <class V>
    void describe(V& v) {
        v.field("taps", taps);
        v.operation("Tap", &FingerLog::Tap);
        v.operation("Share", &FingerLog::Share);
    }
    // Returns copies in the order seen, so a result stays valid when later frames add to the log.
    std::vector<Seen> of(TouchPhase p) const {
        std::vector<Seen> out;
        for (auto& s : seen)
            if (s.phase == p) out.push_back(s);
        return out;
    }
};

// A button at the left; a 400x300 list box at the centre with a 1000 px list.
constexpr const char* kScene = R"({"name":"Fingers","objects":[
  {"name":"Log","components":[{"type":"FingerLog"}]},
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Play","rect":{"anchor":[0.1,0.5],"size":[200,200]},
     "components":[{"type":"Image"},{"type":"Button","onClick":[{"call":"FingerLog.Tap"}]}]},
    {"name":"View","rect":{"anchor":[0.5,0.5],"size":[400,300]},
     "components":[{"type":"Image"},{"type":"ScrollView","content":"Canvas/View/List","wheelStep":50}],
     "children":[{"name":"List","rect":{"anchorMin":[0,0],"anchorMax":[1,0],"offsetMax":[0,1000]}}]}]}]})";

class QaFingers : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<GameSession> session;
    std::ostringstream out, err;

    void SetUp() override {
        // Works on a copy of the assets, so the test scene can be added beside the real ones
        // without writing to the originals.
        std::filesystem::copy(assets_dir(), dir / "assets", std::filesystem::copy_options::recursive);
        std::ofstream(dir / "assets" / "scenes" / "Fingers.json") << kScene;
        SessionConfig c = test_config(dir / "data");
        c.assets_dir = dir / "assets";
        c.first_scene = "Fingers";
        session = std::make_unique<GameSession>(c);
        // The scene names FingerLog as a component type, so the type is added here, before a
        // script steps the game.
        session->registry().add<FingerLog>();
    }
    int run(const std::string& script) {
        out.str("");
        err.str("");
        QaRunOptions o;
        o.dt = 0.01;
        o.out = &out;
        o.err = &err;
        return run_qa_script(*session, script, qa_game_commands(), o);
    }
    // Looked up on each call because a relaunch brings a new log; do not keep the reference across
    // one.
    FingerLog& log() { return *session->engine().find("Log")->get_component<FingerLog>(); }
    float scrolled() { return session->engine().find("Canvas/View")->get_component<ScrollView>()->scroll().y; }
};

TEST_F(QaFingers, ADragIsOneFingerDownThenAStraightLineEachFrameThenUp) {
    ASSERT_EQ(run("drag 100 200 500 600 0.1"), 0) << err.str();
    FingerLog& l = log();
    auto began = l.of(TouchPhase::Began), moved = l.of(TouchPhase::Moved), ended = l.of(TouchPhase::Ended);
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0].at, glm::vec2(100, 200));
    ASSERT_EQ(moved.size(), 10u) << "0.1 s at 0.01 s a frame";
    for (std::size_t i = 0; i < moved.size(); ++i) {
        // The line is walked in tenths: the first move is at t = 0.1, which is (140, 240), and the
        // tenth at t = 1, the end point itself.
        float t = static_cast<float>(i + 1) / 10.0f;
        EXPECT_NEAR(moved[i].at.x, 100 + 400 * t, 1e-3);
        EXPECT_NEAR(moved[i].at.y, 200 + 400 * t, 1e-3);
        EXPECT_EQ(moved[i].frame, began[0].frame + i + 1) << "one step each frame";
    }
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].at, glm::vec2(500, 600));
    // Lifting the finger takes a frame of its own after the last move, at the same point.
    EXPECT_EQ(ended[0].frame, moved.back().frame + 1);
    for (auto& s : l.seen) EXPECT_EQ(s.finger, began[0].finger) << "one finger";

    // The touch is gone the frame after it ended.
    std::size_t before = l.seen.size();
    ASSERT_EQ(run("frames 3"), 0);
    EXPECT_EQ(log().seen.size(), before);
}

TEST_F(QaFingers, APinchMovesTwoFingersApartAboutItsCentre) {
    ASSERT_EQ(run("pinch 960 540 100 300 0.05"), 0) << err.str();
    FingerLog& l = log();
    ASSERT_EQ(l.of(TouchPhase::Began).size(), 2u);
    ASSERT_EQ(l.of(TouchPhase::Ended).size(), 2u);
    // Frame by frame: the two fingers' distance and their midpoint.
    std::map<std::uint64_t, std::vector<glm::vec2>> frames;
    // The map is ordered by frame number, so the distances below come out in time order.
    for (auto& s : l.seen) frames[s.frame].push_back(s.at);
    ASSERT_EQ(frames.size(), 7u) << "down, five moves, up";
    std::vector<float> distances;
    for (auto& [frame, at] : frames) {
        ASSERT_EQ(at.size(), 2u);
        EXPECT_EQ((at[0] + at[1]) * 0.5f, glm::vec2(960, 540));
        EXPECT_FLOAT_EQ(at[0].y, at[1].y);
        distances.push_back(glm::length(at[1] - at[0]));
    }
    EXPECT_FLOAT_EQ(distances.front(), 100.0f);
    // Five moves cover the 200 px from 100 to 300, 40 px each. Index 0 is the frame of touching
    // down, so index 3 is 100 + 3 * 40 = 220.
    EXPECT_FLOAT_EQ(distances[3], 220.0f);
    EXPECT_FLOAT_EQ(distances.back(), 300.0f);
}

TEST_F(QaFingers, ScrollTurnsTheWheelForOneFrameOrScrollsTheListUnderThePointer) {
    // The two idle frames would add entries if the axis stayed turned. The last scroll names a
    // point away from the list, so the game gets that wheel turn as well.
    ASSERT_EQ(run("scroll 2\nframes 2\nscroll -1 100 100"), 0) << err.str();
    EXPECT_EQ(log().wheel, (std::vector<float>{0.2f, -0.1f})) << "a tenth per notch, one frame each";
    // With a wheelStep of 50, four notches down scroll 200 px and one notch up takes 50 back.
    ASSERT_EQ(run("scroll -4 960 540\nscroll 1"), 0) << err.str();
    EXPECT_FLOAT_EQ(scrolled(), 150.0f) << "four notches down, then one up where the pointer stayed";
    EXPECT_EQ(log().wheel.size(), 2u) << "the list took the wheel";
}

TEST_F(QaFingers, FingersReachTheWidgetsAsAPlayersDo) {
    // A drag that stays on the button taps it; one that slides off does not.
    ASSERT_EQ(run("drag 192 540 200 545 0.05\ndrag 192 540 900 100 0.05"), 0) << err.str();
    // The button is 200 px square about (192, 540). The first drag ends inside it at (200, 545),
    // the second far outside at (900, 100).
    EXPECT_EQ(log().taps, 1);
    // A drag up the list scrolls it by as far as the finger went, and no further than its end.
    ASSERT_EQ(run("drag 960 680 960 430 0.2"), 0);
    // The finger goes from y 680 to y 430, which is 250 px.
    EXPECT_FLOAT_EQ(scrolled(), 250.0f);
    ASSERT_EQ(run("drag 960 680 960 0 0.2\ndrag 960 680 960 0 0.2"), 0);
    // Two more drags of 680 px would pass the end: a 1000 px list in a 300 px box can scroll 700
    // at most.
    EXPECT_FLOAT_EQ(scrolled(), 700.0f);
    // After a relaunch the fingers reach the new game.
    ASSERT_EQ(run("relaunch\ndrag 192 540 192 540 0"), 0) << err.str();
    // The new log counts from 0, so this 1 is the tap after the relaunch and not the earlier one.
    // A drag with no length and no duration acts as a plain tap.
    EXPECT_EQ(log().taps, 1);
    EXPECT_EQ(log().of(TouchPhase::Began).size(), 1u);
}

TEST_F(QaFingers, ShareIsRecordedAndChecked) {
    // Nothing has been shared yet, which is a failed expectation, 1, and not a script error, 2.
    EXPECT_EQ(run("expect-device shared \"anything\""), 1);
    EXPECT_NE((out.str() + err.str()).find("got nothing shared"), std::string::npos) << out.str() << err.str();
    ASSERT_EQ(run("call FingerLog.Share\n"
                  "expect-device shared \"Deliver on time in City Cargo Truck: https://citycargotruck.example/store\""),
              0)
        << out.str() << err.str();
    // The share made by the previous script is still on record, because both scripts run on the
    // same session.
    EXPECT_EQ(run("expect-device shared \"Deliver on time\""), 1) << "the whole text, not a part of it";
    EXPECT_NE((out.str() + err.str()).find("got only \"Deliver on time in City Cargo Truck: "), std::string::npos);
}

TEST_F(QaFingers, GesturesOffTheScreenOrBackInTimeAreScriptErrors) {
    // The end of a gesture is checked as well as its start: the pinch about x 50 begins with its
    // left finger at 50 - 50 = 0 but would finish at 50 - 150 = -100. A scroll takes a whole point
    // or none, so a single coordinate is refused.
    const char* bad[] = {
        "drag 100 200 2000 600 1", "drag -1 200 500 600 1", "drag 100 200 500 600 -1", "drag 100 200 500 600",
        "pinch 960 540 100 -5 1",  "pinch 50 540 100 300 1", "scroll",                  "scroll 1 100",
        "scroll many",
    };
    for (const char* script : bad) {
        SCOPED_TRACE(script);
        EXPECT_EQ(run(script), 2);
        EXPECT_NE((out.str() + err.str()).find("line 1"), std::string::npos) << out.str() << err.str();
    }
}

}  // namespace
