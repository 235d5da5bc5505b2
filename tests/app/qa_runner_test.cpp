// QA scripts run in-process against a game session on a scene of our own: what each command does
// to the game, and how each check reports.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/qa_runner.h"
#include "qa/qa_probe.h"
#include "qa/qa_setup.h"
#include "session/game_session.h"
#include "session/session_config.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

using namespace tg;
using namespace tgtest;

namespace {

// A session on a copy of the game's assets plus the probe scene, saving into a fresh folder.
class QaRun : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the session, declared after dir, goes first while
    // the folder that holds its assets and data is still there.
    TempDir dir;
    std::unique_ptr<GameSession> session;
    // What the last run() printed, and nothing older: run() clears both before it starts.
    std::ostringstream out, err;
    // Copied into the options at the start of run(), so a test has to set it before the call.
    bool verbose = false;

    // Numbers the data folders. It is raised before use, so SetUp takes data1 and the first
    // fresh() inside a table's loop takes data2.
    int sessions = 0;

    // The assets are copied once per test and shared by its sessions; fresh() renews the session
    // and its data folder, not the assets. A test may therefore add a scene file to the copy
    // without touching the real assets.
    void SetUp() override {
        std::filesystem::copy(assets_dir(), dir / "assets", std::filesystem::copy_options::recursive);
        // The stream is a temporary that closes at the end of this statement, so the scene is on
        // disk before fresh() builds a session on it. It creates no folders: "scenes" has to come
        // from the copy above.
        std::ofstream(dir / "assets" / "scenes" / "Probe.json") << kProbeScene;
        fresh();
    }
    // A new game on a new data folder, for each case of a table.
    void fresh() {
        // Destroys the old session before the new one is built; the assignment below would
        // otherwise construct the new one while the old was still alive.
        session.reset();
        SessionConfig c = test_config(dir / ("data" + std::to_string(++sessions)));
        c.assets_dir = dir / "assets";
        c.first_scene = "Probe";
        session = std::make_unique<GameSession>(c);
        // The class has to be registered before the scene loads, because Probe.json names it.
        // Nothing is launched here: a test either calls launch() itself or leaves that to the
        // script run.
        session->registry().add<QaProbe>();
    }

    // Runs a script on the current session and returns its exit code. The session outlives the
    // call, so a second run() in the same test goes on from where the first stopped, with the same
    // scene, store, frame count and record of sounds.
    int run(const std::string& script) {
        out.str("");
        err.str("");
        QaRunOptions o;
        // A hundred frames make one game second: "wait 0.1" is 10 frames and "wait 1" is 100. The
        // frame counts and clock readings expected below depend on this step.
        o.dt = 0.01;
        o.verbose = verbose;
        o.out = &out;
        o.err = &err;
        return run_qa_script(*session, script, qa_game_commands(), o);
    }
};

// Covers the passing side of the commands, one group per script. A passing script must also print
// nothing, on either stream, as long as verbose is off.
TEST_F(QaRun, ScriptsWhoseChecksHoldPassSilently) {
    // Some values are chosen for what they prove. The speed is 0.5, yet 0.50009 passes here while
    // 0.5002 fails in the next test, so the float tolerance lies between those two distances.
    // Sliding Age to 30.4 leaves 30, so the slider snaps to whole numbers. Count returns 7 from
    // two taps plus Add 5, which shows that taps and calls reach the same component. A key stored
    // as a float reads as 0 when asked for as an int.
    const char* scripts[] = {
        // what the scene shows
        "expect-scene Probe\n"
        "expect-text Canvas/Panel/Label \"Hello\"\n"
        "expect-text QaProbe.label \"Hello\"\n"
        "expect-text QaProbe.levels[0].text \"MENU\"\n"
        "expect-active Canvas/Panel true\n"
        "expect-active Canvas/Panel/Hidden/Deep false\n"
        "expect-self Canvas/Panel/Hidden/Deep true\n"
        "expect-self Canvas/Panel/Hidden false\n",
        // plain values and sliders
        "expect-value QaProbe.speed 0.50009\n"
        "expect-value QaProbe.flag false\n"
        "expect-value QaProbe.title \"none\"\n"
        "expect-value QaProbe.title none\n"
        "expect-value QaProbe.any 3\n"
        "expect-value QaProbe.numbers[1] 5\n"
        "expect-value Canvas/Menu/Age 0\n"
        "expect-value Canvas/Menu/Age.maxValue 100\n"
        "expect-call QaProbe.Count 0\n"
        "expect-call QaProbe.Ratio 1\n",
        // device facts
        "expect-device quit false\n"
        "expect-device time-scale 1\n"
        "expect-device sleep-timeout -2\n",
        // taps, typing, sliding and calls reach the game
        "tap Canvas/Menu/Play\n"
        "tap @QaProbe.Tap\n"
        "expect-value QaProbe.taps 2\n"
        "tap @QaProbe.Rename(\"Female\")\n"
        "expect-value QaProbe.title \"Female\"\n"
        "tap @QaProbe.Rename(\"Male\")\n"
        "expect-value QaProbe.title \"Male\"\n"
        "type Canvas/Menu/Name \"Quor \\\"vane\\\"\"\n"
        "expect-text Canvas/Menu/Name \"Quor \\\"vane\\\"\"\n"
        "expect-value QaProbe.title \"Quor \\\"vane\\\"\"\n"
        "slide Canvas/Menu/Age 30.4\n"
        "expect-value QaProbe.age 30\n"
        "expect-value Canvas/Menu/Age 30\n"
        "call QaProbe.Add 5\n"
        "expect-call QaProbe.Count 7\n"
        "call QaProbe.Rename \"two words\"\n"
        "expect-value QaProbe.title \"two words\"\n",
        // a failing call is logged as a bound button's would be, and the script goes on
        "call QaProbe.Broken\n"
        "expect-log \"QaProbe.Broken: reference is not set\"\n"
        "call QaProbe.Say \"said\"\n"
        "expect-log \"said\"\n",
        // the application's background and foreground reach the components
        "app-pause\n"
        "expect-value QaProbe.paused true\n"
        "app-resume\n"
        "expect-value QaProbe.paused false\n",
        // the store's kinds
        "set-key float K 1.5\n"
        "expect-key float K 1.5\n"
        "expect-key int K 0\n"
        "expect-key string K \"\"\n"
        "delete-key K\n"
        "expect-key absent K\n",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        // The scripts count from zero: "taps 2" holds only if no earlier script has tapped this
        // probe.
        fresh();
        EXPECT_EQ(run(script), kQaPassed) << err.str();
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(out.str(), "");
    }
}

// Exit code 1 means a check, or a tap a player could not make, did not come out as expected; 2
// means the command itself makes no sense for this scene, or does not parse. The other tests write
// the same codes as kQaCheckFailed and kQaScriptError.
TEST_F(QaRun, EachFailureHasItsExitCodeLineAndMessage) {
    struct Case {
        const char* script;
        int exit_code;
        // Matched as a substring, so a row can stop before a part it does not want to pin down,
        // such as the quality level after "got ".
        const char* message;  // part of what is printed
    };
    const Case cases[] = {
        // checks that do not hold
        {"expect-scene MainMenu", 1, "line 1: expected scene \"MainMenu\", got \"Probe\""},
        {"wait 0.1\nexpect-text Canvas/Panel/Label \"Bye\"",
         1, "line 2: expected Canvas/Panel/Label to read \"Bye\", got \"Hello\""},
        {"expect-active Canvas/Panel/Hidden/Deep true", 1,
         "expected Canvas/Panel/Hidden/Deep active in the hierarchy, got inactive in the hierarchy (its own flag is on; "
         "a parent is inactive)"},
        {"expect-self Canvas/Panel false", 1, "expected Canvas/Panel inactive itself, got active itself"},
        {"expect-value QaProbe.speed 0.6", 1, "expected QaProbe.speed to be 0.6, got 0.5"},
        {"expect-value QaProbe.speed 0.5002", 1, "got 0.5"},
        {"expect-value QaProbe.numbers[0] 5", 1, "expected QaProbe.numbers[0] to be 5, got 4"},
        {"expect-value QaProbe.title \"None\"", 1, "expected QaProbe.title to be \"None\", got \"none\""},
        {"expect-call QaProbe.Count 2", 1, "expected QaProbe.Count to return 2, got 0"},
        {"expect-call QaProbe.Broken 1", 1, "expected QaProbe.Broken to return 1, got an error: reference is not set"},
        {"expect-key int Coin 5", 1, "expected key \"Coin\" read as int to be 5, got 0 (stored: absent)"},
        {"set-key int Coin 5\nexpect-key float Coin 5", 1,
         "line 2: expected key \"Coin\" read as float to be 5, got 0 (stored: int 5)"},
        {"set-key int Coin 5\nexpect-key absent Coin", 1, "expected key \"Coin\" absent, got int 5"},
        {"call QaProbe.Say \"x\"\nexpect-log \"never\"", 1, "expected a log line \"never\", got none of 1 lines (the last: \"x\")"},
        {"expect-played Click", 1, "expected Click to have played, got only Music \"menu\""},
        {"expect-device opened \"https://example.com\"", 1, "got no address opened"},
        {"expect-device sleep-timeout -1", 1, "expected sleep timeout -1, got -2"},
        {"expect-device quit true", 1, "expected quit true, got false"},
        {"expect-device quality 5", 1, "expected quality level 5, got "},
        {"call QaProbe.Freeze\nexpect-device time-scale 1", 1, "expected time scale 1, got 0"},
        // taps a player could not make
        {"tap Canvas/Menu/Locked", 1, "expected Canvas/Menu/Locked to take the tap, got not interactable"},
        {"tap Canvas/Menu/Again", 1, "expected Canvas/Menu/Again to take the tap, got inactive"},
        {"call QaProbe.Cover\ntap Canvas/Menu/Play", 1,
         "line 2: expected Canvas/Menu/Play to take the tap, got covered by Canvas/Cover"},
        {"call QaProbe.Cover\ntap @QaProbe.Tap", 1,
         "expected a tappable button bound to QaProbe.Tap, got Canvas/Menu/Play covered by Canvas/Cover; "
         "Canvas/Menu/Again inactive; Canvas/Menu/Locked not interactable"},
        {"call QaProbe.Cover\ntap @QaProbe.Rename(\"Male\")", 1,
         "a tappable button bound to QaProbe.Rename(\"Male\"), got Canvas/Menu/Male covered by Canvas/Cover"},
        // commands that cannot run
        {"expect-text Canvas/Nope \"x\"", 2, "line 1: \"Canvas\" has no child \"Nope\""},
        {"expect-text Text.text \"x\"", 2, "2 components of class \"Text\" are live"},
        {"tap @QaProbe.Nothing", 2, "no button is bound to QaProbe.Nothing"},
        {"tap @QaProbe.Rename(\"Other\")", 2, "no button is bound to QaProbe.Rename(\"Other\")"},
        {"tap @QaProbe.Rename", 2,
         "2 tappable buttons are bound to QaProbe.Rename: Canvas/Menu/Male, Canvas/Menu/Female"},
        {"call QaProbe.Extra\ntap @QaProbe.Tap", 2,
         "line 2: 2 tappable buttons are bound to QaProbe.Tap: Canvas/Menu/Play, Canvas/Menu/Again"},
        {"tap Canvas/Panel/Label", 2, "Canvas/Panel/Label is not a button"},
        {"call QaProbe.Fly", 2, "QaProbe has no operation \"Fly\" (operations: Tap, Rename"},
        {"call Nobody.Fly", 2, "no component of class \"Nobody\""},
        {"call QaProbe.Tap 3", 2, "QaProbe.Tap takes no argument"},
        {"call QaProbe.Add", 2, "QaProbe.Add takes an int argument"},
        {"call QaProbe.Add x", 2, "QaProbe.Add takes an int argument, got \"x\""},
        {"expect-call QaProbe.Tap 1", 2, "QaProbe.Tap returns nothing"},
        {"expect-call QaProbe.Add 1", 2, "QaProbe.Add takes an argument"},
        {"expect-call QaProbe.Count x", 2, "QaProbe.Count returns an int; \"x\" is not one"},
        {"expect-value QaProbe.where 1", 2, "QaProbe.where is a vec3 field"},
        {"expect-value QaProbe.speed true", 2, "QaProbe.speed holds a float; \"true\" is not one"},
        {"expect-value QaProbe.taps 1.5", 2, "QaProbe.taps holds an int"},
        {"expect-value Canvas/Panel 1", 2, "Canvas/Panel is an object, not a value"},
        {"expect-value QaProbe.label 1", 2, "QaProbe.label is a Text, not a value"},
        {"expect-text QaProbe.panel \"x\"", 2, "QaProbe.panel is neither a Text nor an InputField"},
        {"expect-active QaProbe.taps true", 2, "QaProbe.taps is an int field, not an object"},
        {"type Canvas/Panel \"x\"", 2, "Canvas/Panel is not an input field"},
        {"slide Canvas/Panel 1", 2, "Canvas/Panel is not a slider"},
        {"expect-played Canvas/Panel", 2, "Canvas/Panel is not an audio source"},
        {"dump /nonexistent-folder/state.json", 2, "cannot write the dump to \"/nonexistent-folder/state.json\""},
        // a line that does not parse stops the script before anything runs
        {"expect-scene Elsewhere\nwait soon", 2, "line 2: expected a number, got \"soon\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Keeps rows independent: "none of 1 lines" needs a log without earlier entries, and
        // "stored: absent" a store without Coin.
        fresh();
        EXPECT_EQ(run(c.script), c.exit_code);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        // A named copy, because err.str() returns a new string at each call, and begin() and end()
        // must come from the same one.
        std::string printed = err.str();
        // One newline means one message: the script stops at its first failure and reports nothing
        // more.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    }
}

// When an object holds both a Text and an InputField, its bare path reads the Text; adding the
// class name to the path picks the widget.
TEST_F(QaRun, ExpectTextReadsTheWidgetTheTargetNames) {
    // A name field with a caption on the same object.
    std::ofstream(dir / "assets" / "scenes" / "Typed.json") << R"({"name":"Typed","objects":[
      {"name":"Name","components":[{"type":"Text","text":"caption"},{"type":"InputField","text":"typed"}]}]})";
    // Copying the config keeps the assets folder, where Typed.json has just been written. QaProbe
    // is not registered on the new session because this scene does not use it.
    SessionConfig c = session->config();
    c.first_scene = "Typed";
    session = std::make_unique<GameSession>(c);
    EXPECT_EQ(run("expect-text Name \"caption\"\n"
                  "expect-text Name.Text \"caption\"\n"
                  "expect-text Name.InputField \"typed\"\n"
                  "type Name.InputField \"Quorvane\"\n"
                  "expect-text Name.InputField \"Quorvane\"\n"),
              kQaPassed)
        << err.str();
}

// A class name alone in a target resolves to the static instance when one is set, even if that
// component sits on an inactive object. A path with the object in front, such as Spare.QaProbe,
// still tells the copies apart.
TEST_F(QaRun, AClassRegisteredWithAStaticInstanceIsReachedThroughIt) {
    // The scene has to be up before Spare can be looked up. The run below keeps this launched
    // scene; a reload would replace the component that instance points to.
    session->launch();
    // The inactive copy: a search for the only active probe would find Main instead.
    QaProbe::instance = session->engine().find("Spare")->get_component<QaProbe>();
    EXPECT_EQ(run("call QaProbe.Tap\n"
                  "expect-value QaProbe.taps 1\n"
                  "expect-value Spare.QaProbe.taps 1\n"
                  "expect-value Main.QaProbe.taps 0\n"),
              kQaPassed)
        << err.str();
}

// The facts are set on the engine directly, not by script commands, so the checks are tested on
// their own.
TEST_F(QaRun, DeviceChecksReadWhatTheGameSet) {
    session->launch();
    session->engine().set_quality_level(0);
    session->engine().device().open_url("https://example.com/privacy");
    // The script reads this constant as -1; an untouched session reads -2, as the tables above
    // show.
    session->engine().device().sleep_timeout = kSleepNever;
    EXPECT_EQ(run("expect-device quality 0\n"
                  "expect-device opened \"https://example.com/privacy\"\n"
                  "expect-device sleep-timeout -1\n"),
              kQaPassed)
        << err.str();
    // The address given here is only the beginning of the one opened, and that is not enough: the
    // whole address has to match. The record of opened addresses carries over from the run above.
    EXPECT_EQ(run("expect-device opened \"https://example.com\""), kQaCheckFailed);
    EXPECT_NE(err.str().find("got only \"https://example.com/privacy\""), std::string::npos) << err.str();
}

TEST_F(QaRun, WaitRunsFramesAndTheDeviceClockMovesEvenWhileTheGameIsFrozen) {
    // "wait" counts unscaled time; counted in game time, "wait 2" would not end once Freeze has
    // set the time scale to 0. The device clock moves by the same unscaled steps: 1 + 2 + 0.5
    // seconds after 09:00:00 is 09:00:03.5.
    ASSERT_EQ(run("wait 1\n"
                  "expect-call QaProbe.Now \"2026-12-23T09:00:01.0000000+00:00\"\n"
                  "call QaProbe.Freeze\n"
                  "wait 2\n"
                  "frames 50\n"
                  "expect-call QaProbe.Now \"2026-12-23T09:00:03.5000000+00:00\"\n"),
              kQaPassed)
        << err.str();
    // 100 frames for "wait 1", 200 for "wait 2" and the 50 asked for by number; launching adds
    // none.
    EXPECT_EQ(session->engine().time().frame_count, 350u);
    // Game time stops at the second that passed before Freeze. The comparison is approximate
    // because 0.01 has no exact binary form and the steps add up.
    EXPECT_NEAR(session->engine().time().time, 1.0, 1e-6);
    EXPECT_NEAR(session->engine().time().unscaled_time, 3.5, 1e-6);
}

TEST_F(QaRun, DeviceFactsAndTheClockAreSetAsWritten) {
    // Shifts add to where the clock stands: 09:00 + 2h is 11:00, less 30m is 10:30, plus 15s is
    // 10:30:15. No frame runs between these commands, so the readings are exact. An absolute time
    // replaces the clock together with its offset, and the wait then runs on from there.
    ASSERT_EQ(run("set-device memory-mb 2048\n"
                  "set-device network off\n"
                  "set-device touch off\n"
                  "set-device clock +2h\n"
                  "expect-call QaProbe.Now \"2026-12-23T11:00:00.0000000+00:00\"\n"
                  "set-device clock -30m\n"
                  "set-device clock +15s\n"
                  "expect-call QaProbe.Now \"2026-12-23T10:30:15.0000000+00:00\"\n"
                  "set-device clock 2027-01-01T00:00:00+02:00\n"
                  "wait 0.5\n"
                  "expect-call QaProbe.Now \"2027-01-01T00:00:00.5000000+02:00\"\n"),
              kQaPassed)
        << err.str();
    EXPECT_EQ(session->device().memory_mb, 2048);
    EXPECT_FALSE(session->device().network_reachable);
    EXPECT_FALSE(session->device().touch_supported);
    // Switching back on shows that both words are obeyed, not just that the facts happen to be
    // false.
    ASSERT_EQ(run("set-device network on\nset-device touch on\n"), kQaPassed);
    EXPECT_TRUE(session->device().network_reachable);
    EXPECT_TRUE(session->device().touch_supported);
}

// The clock starts at 2026-12-23T09:00; a shift is checked against where the clock stands then.
TEST_F(QaRun, TheClockStaysWithinYearsOneTo9999) {
    // The limits apply to the UTC time. 00:30 at +01:00 on the first day of year 1 is 23:30 UTC
    // the day before, and 23:00 at -02:00 on the last day of 9999 is 01:00 UTC in year 10000. The
    // large shifts take several steps to get out: 60000000000 seconds is about 1901 years, so the
    // first leaves 2026 for year 125 and the second is refused; 111111111111 seconds is about 3521
    // years, so two reach 9068 and the third is refused.
    struct Case {
        const char* script;
        int exit_code;
        const char* message;
    } cases[] = {
        {"set-device clock 9999-12-31T23:59:00\nset-device clock +59s\n"
         "expect-call QaProbe.Now \"9999-12-31T23:59:59.0000000+00:00\"",
         kQaPassed, ""},
        {"set-device clock 9999-12-31T23:59:00\nset-device clock +1m", kQaScriptError,
         "line 2: clock +1m from 9999-12-31T23:59:00.0000000+00:00 leaves the calendar (years 1 to 9999)"},
        {"set-device clock -60000000000s\nset-device clock -60000000000s", kQaScriptError,
         "line 2: clock -60000000000s from 0125-"},
        {"set-device clock +111111111111s\nset-device clock +111111111111s\nset-device clock +111111111111s",
         kQaScriptError, "line 3: clock +111111111111s from 9068-"},
        {"set-device clock 0001-01-01T00:30:00+01:00", kQaScriptError,
         "line 1: \"0001-01-01T00:30:00+01:00\" in UTC lies outside the calendar"},
        {"set-device clock 9999-12-31T23:00:00-02:00", kQaScriptError, "in UTC lies outside the calendar"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Puts the clock back to its starting time, from which the years in the messages are
        // reckoned.
        fresh();
        EXPECT_EQ(run(c.script), c.exit_code) << err.str();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

TEST_F(QaRun, TheRealClockCannotBeMoved) {
    SessionConfig c = session->config();
    // Without a fixed start the session follows the real clock, and moving that is a script error,
    // not a failed check.
    c.clock_start.reset();
    session = std::make_unique<GameSession>(c);
    // The registration belonged to the replaced session; the Probe scene needs the class on this
    // one too.
    session->registry().add<QaProbe>();
    EXPECT_EQ(run("set-device clock +1h"), kQaScriptError);
    EXPECT_NE(err.str().find("line 1: the device clock is the real one"), std::string::npos) << err.str();
}

TEST_F(QaRun, AfterTheGameQuitsNoFramesRunButKeysDeviceFactsAndRelaunchStillWork) {
    // The waits and frames after Quit are accepted without error but run nothing, so a script that
    // goes on past the quit can still inspect the store, the device and the dump.
    ASSERT_EQ(run("frames 3\n"
                  "call QaProbe.Quit\n"
                  "wait 5\n"
                  "frames 10\n"
                  "expect-device quit true\n"
                  "set-key int Coin 9\n"
                  "expect-key int Coin 9\n"
                  "set-device clock +1h\n"
                  "clear-played\n"
                  "dump " + (dir / "after-quit.json").string() + "\n"),
              kQaPassed)
        << err.str();
    // The three frames before Quit; neither "wait 5" nor "frames 10" added to them.
    EXPECT_EQ(session->engine().time().frame_count, 3u);

    // A tap needs a running game, so it is refused as a script error. The quit state belongs to
    // the session and still holds in this second run.
    EXPECT_EQ(run("tap Canvas/Menu/Play"), kQaScriptError);
    EXPECT_NE(err.str().find("line 1: tap cannot run: the game has quit"), std::string::npos) << err.str();

    // Relaunching clears the quit flag and loads the first scene again, while Coin, set after the
    // quit, is still in the store.
    ASSERT_EQ(run("relaunch\n"
                  "expect-device quit false\n"
                  "expect-scene Probe\n"
                  "expect-key int Coin 9\n"
                  "frames 2\n"
                  "tap Canvas/Menu/Play\n"),
              kQaPassed)
        << err.str();
    // The count starts over with the relaunch: 2, not 3 + 2.
    EXPECT_EQ(session->engine().time().frame_count, 2u);
}

TEST_F(QaRun, PlayedSoundsCarryOnAcrossARelaunchUntilCleared) {
    // The music plays on awake in the first scene, so the record must be listening before it loads.
    EXPECT_EQ(run("expect-played Music\n"
                  "call QaProbe.Click\n"
                  "expect-played Click\n"
                  "expect-played QaProbe.click\n"
                  "relaunch\n"
                  "expect-played Click\n"
                  "clear-played\n"
                  "relaunch\n"
                  "expect-played Music\n"),
              kQaPassed)
        << err.str();
    // Music sounds when the scene loads, and no load follows this clear, so the record stays
    // empty. In the run above, the relaunch after the clear is what brought Music back.
    EXPECT_EQ(run("clear-played\nexpect-played Music"), kQaCheckFailed);
    EXPECT_NE(err.str().find("line 2: expected Music to have played, got no sound played"), std::string::npos)
        << err.str();
}

TEST_F(QaRun, KeysWrittenBeforeARelaunchAreReadAfterIt) {
    // The doubled backslashes of the C++ literal reach the script as \" and \n in two characters
    // each, so the string command stays on one line and the script parser turns them into the
    // quote and the line break. SoundVolume read as an int gives 0 after the relaunch too, so its
    // kind is saved along with its value.
    EXPECT_EQ(run("set-key int Coin 750\n"
                  "set-key float SoundVolume 0.25\n"
                  "set-key string ProfileName \"A \\\"B\\\"\\nC\"\n"
                  "relaunch\n"
                  "expect-key int Coin 750\n"
                  "expect-key float SoundVolume 0.25\n"
                  "expect-key int SoundVolume 0\n"
                  "expect-key string ProfileName \"A \\\"B\\\"\\nC\"\n"),
              kQaPassed)
        << err.str();
}

TEST_F(QaRun, DumpWritesTheSceneTreeAndTheWholeStore) {
    std::filesystem::path file = dir / "state.json";
    ASSERT_EQ(run("set-key float SoundVolume 0.25\n"
                  "set-key string ProfileName \"Quorvane\"\n"
                  "slide Canvas/Menu/Age 42\n"
                  "dump " + file.string() + "\n"
                  "dump -\n"),
              kQaPassed)
        << err.str();
    std::ifstream in(file);
    nlohmann::json j = nlohmann::json::parse(in);
    // "dump -" writes to the out stream. With verbose off nothing else is printed there, so the
    // text parses whole, and with no frame between the two dumps both must hold the same state.
    EXPECT_EQ(nlohmann::json::parse(out.str()), j);
    EXPECT_EQ(j["scene"], "Probe");

    // Follows the names down from the root objects and returns a copy of the last one, or a null
    // value if a name has no match. The path needs at least one name, since found is null until
    // the loop has run. Indexing a non-const JSON value adds a missing key, so a lookup may alter
    // j; the comparison with the printed dump has to come before it.
    auto object = [&](const std::vector<std::string>& path) {
        nlohmann::json* at = &j["objects"];
        nlohmann::json* found = nullptr;
        for (const std::string& name : path) {
            found = nullptr;
            for (auto& o : *at)
                if (o["name"] == name) found = &o;
            if (!found) return nlohmann::json();
            at = &(*found)["children"];
        }
        return *found;
    };
    nlohmann::json label = object({"Canvas", "Panel", "Label"});
    EXPECT_EQ(label["text"], "Hello");
    EXPECT_EQ(label["activeInHierarchy"], true);
    EXPECT_EQ(label["tag"], "Untagged");
    // Deep's own flag is on and its parent is off, so the two fields have to differ; a dump that
    // wrote one flag twice would fail here.
    nlohmann::json deep = object({"Canvas", "Panel", "Hidden", "Deep"});
    EXPECT_EQ(deep["activeSelf"], true);
    EXPECT_EQ(deep["activeInHierarchy"], false);
    EXPECT_EQ(object({"Canvas", "Menu", "Age"})["value"], 42.0);

    nlohmann::json probe = object({"Main"})["components"][0];
    EXPECT_EQ(probe["type"], "QaProbe");
    const nlohmann::json& fields = probe["fields"];
    EXPECT_EQ(fields["speed"], 0.5);
    // A component reference is written as its class and the path of its object, while a reference
    // to an object, as in the next line, is just the path.
    EXPECT_EQ(fields["label"], (nlohmann::json{{"component", "Text"}, {"object", "Canvas/Panel/Label"}}));
    EXPECT_EQ(fields["panel"], "Canvas/Panel");
    EXPECT_TRUE(fields["unset"].is_null());
    // Two plain strings in braces make a JSON array. The braces further up make an object because
    // their entries are pairs that begin with a string.
    EXPECT_EQ(fields["pages"], (nlohmann::json{"Canvas/Panel", "Canvas/Menu"}));
    EXPECT_EQ(fields["numbers"], (nlohmann::json{4, 5, 6}));
    EXPECT_EQ(fields["levels"][0]["time"], 30);
    EXPECT_EQ(fields["where"], (nlohmann::json{1.0, 2.0, 3.0}));

    // Store entries carry their kind beside the value, so a float is told from an int. 0.25 is
    // exact in binary, so it compares equal without a tolerance.
    EXPECT_EQ(j["store"]["SoundVolume"], (nlohmann::json{{"kind", "float"}, {"value", 0.25}}));
    EXPECT_EQ(j["store"]["ProfileName"], (nlohmann::json{{"kind", "string"}, {"value", "Quorvane"}}));
}

TEST_F(QaRun, VerboseEchoesEachCommandWithTheGameTime) {
    verbose = true;
    ASSERT_EQ(run("wait 0.5\n# a comment\nexpect-scene Probe  # here\n"), kQaPassed) << err.str();
    EXPECT_EQ(out.str(), "[    0.00] line 1: wait 0.5\n[    0.50] line 3: expect-scene Probe  # here\n");
}

}  // namespace
