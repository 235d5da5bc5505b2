// The small display components of the menu: loading tips, the typewriter text and the profile
// badge, on the real resources in small scenes of their own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "frontend/display_name.h"
#include "frontend/loading_instructions.h"
#include "frontend/type_writer_effect.h"
#include "platform/ui.h"
#include "session/session_config.h"
#include "state/keys.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

// Shows the loading overlay, the typewriter text and the profile badge in one-canvas scenes and
// compares what is visible at chosen moments. The resource files are registered before a scene is
// opened, because the scenes refer to them by name. A test opens its objects, which also runs one
// frame, then advances frames until the game clock or the real clock reaches a time, and reads
// active flags and texts. The store has to be filled before the badge is shown, since that is when
// the badge takes its values.
std::string resource_text(const std::string& name) {
    std::ifstream in(tg::assets_dir() / "resources" / (name + ".json"));
    std::ostringstream ss;
    // A file that could not be opened adds nothing here, so the result is then an empty string and
    // not an exception.
    ss << in.rdbuf();
    return ss.str();
}

class Display : public ::testing::Test, public EngineFixture {
protected:
    Display() {
        scenes.add_resource("LoadingOverlay", resource_text("LoadingOverlay"));
        scenes.add_resource("ProfileBadge", resource_text("ProfileBadge"));
    }
    // A canvas holding `objects` (JSON entries).
    void open(const std::string& objects) {
        // Doubled braces are literal braces to fmt; the single pair inside children takes the
        // object entries. A test can pass several entries as long as it separates them with
        // commas.
        load(fmt::format(R"({{"name": "MainMenu", "objects": [{{"name": "Canvas", "components": [{{"type": "Canvas"}}],
                             "children": [{}]}}]}})",
                         objects));
        // One frame runs before the test goes on, so start times taken after open() lie one frame
        // after the load.
        frames(1);
    }
    tg::GameObject& at(const std::string& path) {
        tg::GameObject* o = engine->find(path);
        // The callers use the reference at once, so a wrong path is reported by name here and is
        // not dereferenced as null.
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    // Reads the object's own flag and leaves its parents out. A tip can therefore count as shown
    // while the panel above it is hidden, which the test of the half-way hidden screen depends on.
    bool shown(const std::string& path) { return at(path).active_self(); }
    int typing() const {
        int n = 0;
        // The comparison adds 1 for a routine with this name and 0 for another, so two statements
        // typing side by side count as 2.
        for (auto& r : engine->scheduler().routines()) n += r.name == "TypeWriterEffect.ShowText";
        return n;
    }
    std::string text(const std::string& path) { return at(path).get_component<tg::Text>()->text; }
    // Runs frames until the game or real time since `from` reaches `t`.
    void run_until(double from, double t, bool real = false) {
        // Half a frame is added so that rounding in the summed time cannot cost an extra frame.
        // With dt 0.001 and t 0.605 the loop stops once about 0.6045 s have passed. A time already
        // reached runs no frame, and a fixed start keeps a row of samples from drifting.
        auto now = [&] { return real ? engine->time().unscaled_time : engine->time().time; };
        while (now() - from + dt * 0.5 < t) frames(1);
    }
};

// ---- Loading tips --------------------------------------------------------------------------

constexpr const char* kOverlay = R"({"resource": "LoadingOverlay", "name": "LoadingPanel"})";

TEST_F(Display, TheLoadingScreenStepsThroughItsPicturesAndTipsWhileTheBarFills) {
    dt = 0.001;  // fine enough to see the 0.01 s steps
    open(kOverlay);
    ASSERT_FALSE(at("Canvas/LoadingPanel").active_self());
    at("Canvas/LoadingPanel").set_active(true);
    double t0 = engine->time().time;
    // The samples lie on both sides of each change and inside the short gap where the old entry is
    // off and the next is not yet on. At 0.605 s both columns are -1, which equals no index, so
    // every entry must be hidden. At 4.025 s the tip changes alone: there are three pictures for
    // four tips, and the last picture stays.
    struct Step {
        double at;
        int picture, tip;  // the one shown of each, -1 for none
    } steps[] = {
        {0.0, 0, 0}, {0.59, 0, 0}, {0.605, -1, -1}, {0.62, 1, 1}, {1.9, 1, 1}, {1.915, -1, -1},
        {1.93, 2, 2}, {4.0, 2, 2}, {4.025, 2, -1},  {4.04, 2, 3}, {6.0, 2, 3},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(fmt::format("at {} s", s.at));
        run_until(t0, s.at);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(shown(fmt::format("Canvas/LoadingPanel/Loadings/Loading{}", i)), i == s.picture) << i;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(shown(fmt::format("Canvas/LoadingPanel/Tips/Tip{}", i)), i == s.tip) << i;
    }
}

TEST_F(Display, EveryShowingOfTheLoadingScreenStartsAtTheFirstTip) {
    open(kOverlay);
    tg::GameObject& panel = at("Canvas/LoadingPanel");
    panel.set_active(true);
    // Five seconds in, the last picture and the last tip are up, so a restart that failed to hide
    // them would leave two entries lying over each other.
    run_until(engine->time().time, 5.0);
    panel.set_active(false);
    panel.set_active(true);
    EXPECT_TRUE(shown("Canvas/LoadingPanel/Loadings/Loading0"));
    EXPECT_FALSE(shown("Canvas/LoadingPanel/Loadings/Loading2"));
    EXPECT_TRUE(shown("Canvas/LoadingPanel/Tips/Tip0"));
    EXPECT_FALSE(shown("Canvas/LoadingPanel/Tips/Tip3")) << "no tip lies over another";
    // Hidden half-way, the steps stop where they are.
    run_until(engine->time().time, 1.0);
    // At 1.0 s the second tip is up and the change to the third is still to come. The frames that
    // follow would bring it if the steps went on while the panel is hidden.
    panel.set_active(false);
    frames(100);
    EXPECT_TRUE(shown("Canvas/LoadingPanel/Tips/Tip1"));
    EXPECT_FALSE(shown("Canvas/LoadingPanel/Tips/Tip2"));
}

TEST_F(Display, TheLoadingTipsWaitInGameTime) {
    open(kOverlay);
    // With a scale of 0 frames still run but the game clock stands, so a wait on real time would
    // show up here as a changed tip.
    engine->set_time_scale(0.0f);
    at("Canvas/LoadingPanel").set_active(true);
    frames(200);
    EXPECT_TRUE(shown("Canvas/LoadingPanel/Tips/Tip0"));
    EXPECT_FALSE(shown("Canvas/LoadingPanel/Tips/Tip1"));
}

TEST_F(Display, ALoadingScreenWithTooFewTipsFailsTheLoad) {
    try {
        // The set entry replaces the resource's list of four tips with a list of one. The load
        // throws inside open(), so the failure line after it is reached when the short list was
        // accepted.
        open(R"({"resource": "LoadingOverlay", "name": "LoadingPanel",
                 "set": {"LoadingInstructions.Tips": ["Canvas/LoadingPanel/Tips/Tip0"]}})");
        ADD_FAILURE() << "loaded";
    } catch (const tg::SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("LoadingInstructions.Tips\": needs 4 entries, got 1"), std::string::npos)
            << e.what();
    }
}

// ---- Typewriter ----------------------------------------------------------------------------

std::string typewriter(const std::string& statement, float delay = 0.1f) {
    // The statement goes into the JSON as it is, so it must hold no quote or backslash.
    return fmt::format(R"({{"name": "Line", "rect": {{"anchor": [0.5, 0.5], "size": [800, 100]}},
                          "components": [{{"type": "Text"}}, {{"type": "TypeWriterEffect", "delay": {},
                                           "LevelStatement": "{}"}}]}})",
                       delay, statement);
}

TEST_F(Display, TheTypewriterTypesOneCharacterPerDelayOnRealTimeWhileTheGameStandsStill) {
    dt = 0.001;
    engine->set_time_scale(0.0f);
    open(typewriter("Drive"));
    double t0 = engine->time().unscaled_time;  // it started in the frame just run
    EXPECT_EQ(text("Canvas/Line"), "");
    const char* expected[] = {"D", "Dr", "Dri", "Driv", "Drive"};
    // Sampled half-way between two characters, so a frame's rounding does not matter.
    for (int i = 0; i < 5; ++i) {
        // The samples fall at 0.15, 0.25 and so on up to 0.55 s, each measured from the same
        // start.
        run_until(t0, 0.1 * (i + 1) + 0.05, true);
        EXPECT_EQ(text("Canvas/Line"), expected[i]) << i;
    }
    EXPECT_EQ(tg::TypeWriterEffect::instance->currentText, "Drive");
    // At 0.55 s the whole word stands but the routine still waits out its last delay. Five letters
    // and one more make 6 x 0.1 = 0.6 s, so it is gone at 0.65 s.
    EXPECT_EQ(typing(), 1);
    run_until(t0, 0.65, true);
    EXPECT_EQ(typing(), 0) << "L + 1 delays in all";
    EXPECT_EQ(engine->time().time, 0.0) << "the game time stood still";
}

TEST_F(Display, AnEmptyStatementIsShownOnceAndEndsAfterOneDelay) {
    open(typewriter("", 0.2f));
    EXPECT_EQ(text("Canvas/Line"), "");
    run_until(engine->time().unscaled_time, 0.15, true);
    EXPECT_EQ(typing(), 1);
    // This second wait counts from the present moment: 0.15 s and 0.1 s together pass the single
    // delay of 0.2 s.
    run_until(engine->time().unscaled_time, 0.1, true);
    EXPECT_EQ(typing(), 0);
}

TEST_F(Display, ASecondStatementTypesBesideTheFirstAndTheLastToEndWins) {
    open(typewriter("ABCDEFGH"));
    double t0 = engine->time().unscaled_time;
    run_until(t0, 0.15, true);
    tg::TypeWriterEffect& tw = *tg::TypeWriterEffect::instance;
    ASSERT_EQ(text("Canvas/Line"), "A");
    // The new statement does not stop the routine already typing, so both write to the same text.
    // Two letters are done long before eight, and at 1.0 s the longer, older statement has written
    // last.
    tw.GiveInstruction("xy");
    EXPECT_EQ(tw.LevelStatement, "xy");
    EXPECT_EQ(text("Canvas/Line"), "");
    run_until(t0, 1.0, true);
    EXPECT_EQ(text("Canvas/Line"), "ABCDEFGH");
}

TEST(TypewriterCharacters, CountedAndCutAsSixteenBitUnitsWithoutSplittingACharacter) {
    struct Case {
        std::string text;
        std::size_t count;
        std::size_t n;
        std::string first;
    } cases[] = {
        {"Drive", 5, 3, "Dri"},
        {"Café", 4, 4, "Café"},
        {"a😀b", 4, 2, "a"},  // the face takes two units; half of it is not shown
        {"a😀b", 4, 3, "a😀"},
        {"", 0, 0, ""},
        {"x\xFFy", 3, 2, "x\xFF"},  // a stray byte is a character of its own
    };
    // The count follows sixteen-bit units and not bytes: é is two bytes but counts 1, while the
    // face is four bytes and counts 2, so "a😀b" gives 1 + 2 + 1 = 4. A cut at 2 would fall inside
    // the face and drops back to "a".
    for (auto& c : cases) {
        EXPECT_EQ(tg::character_count(c.text), c.count) << c.text;
        EXPECT_EQ(tg::first_characters(c.text, c.n), c.first) << c.text;
    }
}

// ---- Profile badge -------------------------------------------------------------------------

constexpr const char* kBadge = R"({"resource": "ProfileBadge", "active": false})";

TEST_F(Display, TheBadgeShowsTheStoredNameAndAvatarATenthOfASecondAfterItIsShown) {
    store.set_string(tg::keys::ProfileName, "Ana");
    store.set_int(tg::keys::ProfileImage, 3);
    open(kBadge);
    at("Canvas/ProfileBadge").set_active(true);
    frames(5);
    EXPECT_EQ(text("Canvas/ProfileBadge/PlayerName"), "");
    // Five frames have already run since the badge was shown. Taking them off the present time
    // puts the start back at that moment, so 0.11 s is measured from the showing.
    run_until(engine->time().time - 5 * dt, 0.11);
    EXPECT_EQ(text("Canvas/ProfileBadge/PlayerName"), "Ana");
    EXPECT_TRUE(shown("Canvas/ProfileBadge/Avatar/Avatar3"));
    EXPECT_TRUE(logged("Player name shown on Canvas/ProfileBadge/PlayerName"));
}

TEST_F(Display, ChangesShowTheNextTimeTheBadgeIsShownAndOldAvatarsStay) {
    store.set_string(tg::keys::ProfileName, "Ana");
    open(kBadge);
    tg::GameObject& badge = at("Canvas/ProfileBadge");
    badge.set_active(true);
    frames(20);
    store.set_string(tg::keys::ProfileName, "Bo");
    store.set_int(tg::keys::ProfileImage, 2);
    frames(20);
    EXPECT_EQ(text("Canvas/ProfileBadge/PlayerName"), "Ana") << "not at once";
    badge.set_active(false);
    // Switching off and on with no frame between still counts as a new showing and reads the store
    // again.
    badge.set_active(true);
    frames(20);
    EXPECT_EQ(text("Canvas/ProfileBadge/PlayerName"), "Bo");
    EXPECT_TRUE(shown("Canvas/ProfileBadge/Avatar/Avatar2"));
    EXPECT_TRUE(shown("Canvas/ProfileBadge/Avatar/Avatar0")) << "the old avatar is not hidden";
}

TEST_F(Display, AnAvatarIndexOutsideTheBadgeIsClampedWithOneLine) {
    struct Case {
        int stored, shown;
    } cases[] = {{9, 5}, {-2, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store.set_int(tg::keys::ProfileImage, c.stored);
        // The scene is loaded anew for each case, because avatars shown earlier are not hidden and
        // one left over could pass for the expected one.
        open(kBadge);
        at("Canvas/ProfileBadge").set_active(true);
        frames(20);
        EXPECT_TRUE(shown(fmt::format("Canvas/ProfileBadge/Avatar/Avatar{}", c.shown)));
        EXPECT_TRUE(logged(fmt::format("ProfileImage {} is not an avatar of this badge; showing avatar {}", c.stored,
                                       c.shown)));
    }
}

TEST_F(Display, ABadgeWithoutANameFieldShowsTheAvatarOnly) {
    store.set_int(tg::keys::ProfileImage, 1);
    // The null clears the component's reference, while the PlayerName object itself stays in the
    // badge. Its text can still be read below and must remain empty.
    open(R"({"resource": "ProfileBadge", "active": false, "set": {"DisplayName.PlayerName": null}})");
    at("Canvas/ProfileBadge").set_active(true);
    frames(20);
    EXPECT_TRUE(shown("Canvas/ProfileBadge/Avatar/Avatar1"));
    EXPECT_EQ(text("Canvas/ProfileBadge/PlayerName"), "");
}

}  // namespace
}  // namespace tgtest
