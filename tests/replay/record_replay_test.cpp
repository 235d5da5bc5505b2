// A session recorded as it runs replays to the same frames: scripts through the menu, fingers in
// the garage, relaunches, a record cut short, and a record that was edited.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/qa_runner.h"
#include "platform/line_reader.h"
#include "qa/qa_dump.h"
#include "qa/qa_parser.h"
#include "qa/qa_setup.h"
#include "replay/record_reader.h"
#include "replay/recorder.h"
#include "replay/replayer.h"
#include "session/game_session.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes and line ends as they are in the file. A file that cannot be opened
// gives an empty text, not an error, so a missing record shows up when it is parsed and refused as
// empty.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fixed clock_start is needed: SessionRecorder refuses a session that runs without one, as a
// test below shows.
tg::SessionConfig session_on(const fs::path& data) {
    tg::SessionConfig c;
    c.data_dir = data;
    c.assets_dir = TG_ASSETS_DIR;
    c.clock_start = tg::DateTime{tg::ticks_from_civil(2026, 12, 23, 9), 60};
    return c;
}

// What a recorded script left: the record's text, the dump and the saved keys at its end.
struct Recorded {
    std::string record;
    std::string dump;
    std::vector<std::pair<std::string, tg::StoredValue>> keys;
};

// Runs a script in a new session while recording it, and returns the record with the state a
// replay has to reach. The recorder is built before the script runs, because it refuses a session
// already launched, and lives in an inner block so that it is gone before its file is read. The
// folder is declared first and so outlives the session that uses it.
Recorded record_script(const std::string& script, double dt = 0.01, bool offline = false) {
    tgtest::TempDir dir;
    tg::SessionConfig config = session_on(dir / "data");
    config.offline = offline;
    tg::GameSession session(config);
    Recorded out;
    {
        tg::SessionRecorder recorder(session, dir / "session.rec", "script", dt);
        tg::QaRunOptions o;
        o.dt = dt;
        std::ostringstream text, err;
        o.out = &text;
        o.err = &err;
        // The flag tells the call after a command from the one before it. The first marks where
        // the command begins; the second hands over its script line and text, for the record's
        // "qa" entry.
        o.on_step = [&recorder](const tg::QaStep& step, bool done) {
            if (done) recorder.command_done(step.line, step.source);
            else recorder.command_starts();
        };
        int code = tg::run_qa_script(session, script, tg::qa_game_commands(), o);
        // EXPECT, because ASSERT cannot be used in a function that returns a value. A failed
        // script therefore still returns what it recorded.
        EXPECT_EQ(code, tg::kQaPassed) << err.str();
        // Taken before shutdown(); replay() takes its dump and keys at the same point, so the two
        // can be compared.
        out.dump = tg::qa_dump_json(session.engine());
        out.keys = session.store().entries();
        session.shutdown();
    }
    out.record = read(dir / "session.rec");
    return out;
}

// What a replay reached.
struct Replayed {
    tg::ReplayOutcome outcome;
    std::string dump;
    std::vector<std::pair<std::string, tg::StoredValue>> keys;
};

// Plays a record in a session built from the record's own start settings and in a new folder, so
// the saved keys can come from nowhere but the record and the replay. Without a limit it plays to
// the end. The recording and the session are declared before the replayer and outlive it.
Replayed replay(const std::string& record, std::optional<std::uint64_t> limit = {}) {
    tg::Recording rec = tg::parse_recording(record, "test.rec");
    tgtest::TempDir dir;
    tg::GameSession session(tg::replay_config(rec.start, TG_ASSETS_DIR, dir / "data"));
    Replayed out;
    {
        tg::Replayer replayer(rec, session);
        out.outcome = replayer.play(limit, tg::headless_front(session));
    }
    out.dump = tg::qa_dump_json(session.engine());
    out.keys = session.store().entries();
    session.shutdown();
    return out;
}

// The number of "check" lines: the frames the record holds in full.
std::size_t whole_frames(const std::string& record) {
    // getline sets the end-of-file flag when the last line has no newline, and good() is then
    // false. A check line that lost its newline is therefore not counted even if its words are all
    // there, which matches how the reader drops an unfinished frame.
    std::size_t n = 0;
    std::istringstream in(record);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("check ", 0) == 0 && in.good()) ++n;
    return n;
}

// The order matters to the tests that use this script. The advert has to be up when ad-close runs,
// and the network goes off before the relaunch so that the loads after it fail. The name and the
// coins are set before the relaunch too, so they have to survive it to be found in the keys at the
// end.
const char* const kMenuScript = R"(wait 3.2
tap Canvas/DailyRewards/DailyRewardPanel/Card/TitleBand/BackBtn
type Canvas/ProfilePanel/Card/TextInputName "Mira"
tap Canvas/ProfilePanel/Card/Avatar2
tap @MainMenuScript.SelectGender("Female")
slide Canvas/ProfilePanel/Card/AgeSlider 25
tap @MainMenuScript.SelectProfile
frames 2
tap Canvas/DailyRewards/DailyRewardPanel/Card/TitleBand/BackBtn
tap @MainMenuScript.SettingBtn
wait 2.05
ad-close
wait 2.0
tap @MainMenuScript.GameControls(2)
slide Canvas/SettingsPanel/Card/TrafficIntensitySlider 12
call MainMenuScript.SettingSave
set-key int Coin 4321
set-device network off
wait 0.5
relaunch
wait 3.2
expect-key string ProfileName "Mira"
)";

// The garage, where fingers turn the camera.
const char* const kGarageScript = R"(wait 3.2
tap Canvas/DailyRewards/DailyRewardPanel/Card/TitleBand/BackBtn
tap @MainMenuScript.SelectProfile
frames 2
tap Canvas/DailyRewards/DailyRewardPanel/Card/TitleBand/BackBtn
tap @MainMenuScript.PlayClick
wait 1
drag 700 420 1250 420 1
pinch 960 540 200 500 0.5
scroll 2
wait 1
)";

TEST(RecordReplay, AScriptedMenuSessionReplaysToTheSameDumpAndSave) {
    Recorded r = record_script(kMenuScript);
    Replayed p = replay(r.record);
    // The message dereferences the divergence, which is allowed because it is evaluated when the
    // check fails, and that means there is one.
    ASSERT_FALSE(p.outcome.divergence) << *p.outcome.divergence;
    EXPECT_EQ(p.outcome.frames, whole_frames(r.record));
    // Without a lower bound, a script and a replay that both stopped early would also agree.
    EXPECT_GT(p.outcome.frames, 700u);
    EXPECT_EQ(p.dump, r.dump);
    EXPECT_EQ(p.keys, r.keys);
    // What the script did between frames happened again: the typed name and the key it set.
    auto value = [&p](const std::string& key) -> std::optional<tg::StoredValue> {
        // A key that is missing gives an empty optional, which compares unequal to the expected
        // values below instead of stopping the test.
        for (auto& [k, v] : p.keys)
            if (k == key) return v;
        return std::nullopt;
    };
    EXPECT_EQ(value("ProfileName"), tg::StoredValue(std::string("Mira")));
    EXPECT_EQ(value("Coin"), tg::StoredValue(4321));
}

TEST(RecordReplay, FingersAndTheWheelInTheGarageReplayToTheSameCamera) {
    Recorded r = record_script(kGarageScript);
    Replayed p = replay(r.record);
    ASSERT_FALSE(p.outcome.divergence) << *p.outcome.divergence;
    EXPECT_EQ(p.dump, r.dump);
    // The leading newline ties the search to the start of a line. Finger 2 comes from the pinch
    // and the wheel entry from "scroll 2", so these lines show that the record holds the gestures
    // themselves and not just where the camera ended.
    EXPECT_NE(r.record.find("\nmove 1 "), std::string::npos);
    EXPECT_NE(r.record.find("\nmove 2 "), std::string::npos);
    EXPECT_NE(r.record.find("\nwheel 2\n"), std::string::npos);
}

TEST(RecordReplay, AReplayStopsAtTheFrameItIsGiven) {
    Recorded r = record_script(kGarageScript);
    Replayed p = replay(r.record, 200);
    ASSERT_FALSE(p.outcome.divergence) << *p.outcome.divergence;
    EXPECT_EQ(p.outcome.frames, 200u);
}

TEST(RecordReplay, ARecordCutShortReplaysUpToItsLastWholeFrame) {
    Recorded r = record_script(kGarageScript);
    // Where a crash may stop the writer: inside a line, after a frame's first line, after its check.
    std::size_t middle = r.record.size() / 2;
    // The match begins at the newline before "frame", so adding 1 gives the first character of the
    // line itself.
    std::size_t frame_line = r.record.find("\nframe ", middle) + 1;
    std::size_t after_frame_line = r.record.find('\n', frame_line) + 1;
    std::size_t after_check = r.record.find('\n', r.record.find("\ncheck ", middle) + 1) + 1;
    struct Case {
        const char* where;
        std::size_t cut;
        bool truncated;
    };
    // Taking 3 from after_frame_line removes the newline and the last two digits of the frame
    // time, so "0.01" becomes "0.". The cut after a check leaves a record that is shorter but
    // whole, hence not truncated.
    const Case cases[] = {
        {"inside a line", middle, true},
        {"after a frame's first line", after_frame_line, true},
        {"inside a frame's first line", after_frame_line - 3, true},
        {"after a check", after_check, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        std::string cut = r.record.substr(0, c.cut);
        tg::Recording rec = tg::parse_recording(cut, "cut.rec");
        EXPECT_EQ(rec.truncated, c.truncated);
        // Compares the reader with the separate count in whole_frames(), so a half frame kept by
        // the reader is found here before the replay.
        EXPECT_EQ(rec.frames.size(), whole_frames(cut));
        Replayed p = replay(cut);
        EXPECT_FALSE(p.outcome.divergence) << *p.outcome.divergence;
        EXPECT_EQ(p.outcome.frames, rec.frames.size());
    }
}

// The frame of the record where the drag first moves the finger: its number and its lines.
struct FrameBlock {
    // Kept as text, since it is pasted into edited lines and expected messages.
    std::string number;
    std::size_t begin, end;  // the "frame" line up to the end of the "check" line
};

// The frame whose lines hold the record's character `at`.
FrameBlock frame_around(const std::string& record, std::size_t at) {
    // Searches backwards from `at` for the frame's first line and forwards for its check. `at` has
    // to be a position inside the record: npos would give the last frame's start with an end that
    // does not belong to it.
    std::size_t begin = record.rfind("\nframe ", at) + 1;
    std::size_t check = record.find("\ncheck ", at) + 1;
    // The end is the newline that closes the check line, and the newline is not part of the block.
    FrameBlock b{{}, begin, record.find('\n', check)};
    // Forty characters are enough for the two words read here: "frame " takes 6 and a 64-bit
    // number at most 20.
    std::istringstream words(record.substr(begin, 40));
    std::string word;
    words >> word >> b.number;
    return b;
}

FrameBlock frame_of_first_move(const std::string& record) { return frame_around(record, record.find("\nmove 1 ")); }

// The frame's lines with each line starting `start` replaced, and `insert` put before its check.
std::string edit_frame(const std::string& record, const FrameBlock& b, const std::string& start,
                       const std::function<std::string(const std::string&)>& replace, const std::string& insert = "") {
    std::istringstream in(record.substr(b.begin, b.end - b.begin));
    std::string lines;
    for (std::string line; std::getline(in, line);) {
        // `insert` goes in as it is, so it must bring its own newline.
        if (line.rfind("check ", 0) == 0) lines += insert;
        // An empty `start` means that no line is replaced. Without the first test it would match
        // each line, because an empty text is found at position 0 of any other. `replace` gets and
        // returns a line without its newline.
        lines += (!start.empty() && line.rfind(start, 0) == 0 ? replace(line) : line) + "\n";
    }
    // The block ended before its last newline, which record.substr(b.end) brings back. Keeping the
    // one added by the loop would leave an empty line after the check.
    lines.pop_back();
    return record.substr(0, b.begin) + lines + record.substr(b.end);
}

TEST(RecordReplay, AnEditedFrameIsReportedWithItsFrameAndField) {
    Recorded r = record_script(kGarageScript);
    ASSERT_NE(r.record.find("\nmove 1 "), std::string::npos);
    FrameBlock b = frame_of_first_move(r.record);
    auto same = [](const std::string& line) { return line; };
    // A finger that moves less turns the camera less: its x movement becomes 0.2 pixels.
    auto slower = [](const std::string& line) {
        // A touch is written as id, x, y, dx, dy and phase. Stepping back from " moved" finds the
        // space before dy and then the one before dx. So "0 700 420 5.5 0 moved" becomes "0 700
        // 420 0.2 0 moved", with all other words as they were.
        std::size_t moved = line.find(" moved");
        std::size_t dy = line.rfind(' ', moved - 1);
        std::size_t dx = line.rfind(' ', dy - 1);
        return line.substr(0, dx) + " 0.2" + line.substr(dy);
    };
    // The rest of the record steps by 0.01, so 0.02 puts the replayed clock ahead of the one in
    // this frame's check.
    auto longer = [&b](const std::string&) { return "frame " + b.number + " 0.02"; };
    struct Case {
        const char* what;
        std::string edited;
        const char* field;
    };
    const Case cases[] = {
        {"a finger's movement", edit_frame(r.record, b, "input touches 1 ", slower), "camera: recorded"},
        {"a frame's time", edit_frame(r.record, b, "frame ", longer), "clock: recorded"},
        {"a log line", edit_frame(r.record, b, "", same, "log info \"not what the game wrote\"\n"), "log line"},
        {"a saved key", edit_frame(r.record, b, "", same, "key int \"Coin\" 99\n"),
         "saved key \"Coin\": recorded int 99, replayed absent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes sure the edit found its line; an unchanged record would replay clean and the
        // failure would point at the wrong place.
        ASSERT_NE(c.edited, r.record);
        Replayed p = replay(c.edited);
        ASSERT_TRUE(p.outcome.divergence);
        // The frames before the edited one are as recorded, so the report has to name this very
        // frame, not a later one where the difference has spread.
        EXPECT_EQ(p.outcome.divergence->rfind("frame " + b.number + " (record line ", 0), 0u) << *p.outcome.divergence;
        EXPECT_NE(p.outcome.divergence->find(c.field), std::string::npos) << *p.outcome.divergence;
    }
}

TEST(RecordReplay, ARecordNeedsAFakeClockAndASessionNotYetStarted) {
    tgtest::TempDir dir;
    tg::SessionConfig real = session_on(dir / "a");
    real.clock_start.reset();
    tg::GameSession on_real_clock(real);
    EXPECT_THROW(tg::SessionRecorder(on_real_clock, dir / "a.rec", "headless", 0.01), std::runtime_error);

    tg::GameSession started(session_on(dir / "b"));
    started.launch();
    EXPECT_THROW(tg::SessionRecorder(started, dir / "b.rec", "headless", 0.01), std::runtime_error);

    // This session has its clock and is not launched, so the path is the one thing left to refuse:
    // the recorder does not create the missing folder.
    tg::GameSession fine(session_on(dir / "c"));
    EXPECT_THROW(tg::SessionRecorder(fine, dir / "no-such-folder" / "c.rec", "headless", 0.01), std::runtime_error);
}

}  // namespace

namespace {

// The second level's drive in traffic: the engine started, the autopilot on the first route, then
// the keys.
const char* const kDriveScript = R"(wait 3.2
set-key int LevelIndex 1
set-key int TrafficIntensity 14
load-scene GamePlay
wait 1
tap Canvas/AllControls/StartEngineBtn
wait 1.5
drive-to City/Points/Level2Way1/P06
hold throttle+left 2
hold brake 1
)";

TEST(RecordReplay, ARecordedDriveInTrafficReplaysToTheSameTruckPosition) {
    // One sixtieth has no finite decimal form, so this also tests that frame times written as text
    // read back closely enough for a long drive.
    Recorded r = record_script(kDriveScript, 1.0 / 60.0);
    // Without cars in the scene the traffic part of the checks would have nothing to compare.
    EXPECT_NE(r.dump.find("\"IaCar\""), std::string::npos) << "traffic drove beside the truck";
    tg::Recording rec = tg::parse_recording(r.record, "drive.rec");
    ASSERT_FALSE(rec.frames.empty());
    const tg::FrameCheck& last = rec.frames.back().check;
    ASSERT_TRUE(last.truck);
    // It drove: the truck ends far from where the level put it.
    std::optional<glm::vec3> start;
    // Takes the truck's place from the first GamePlay frame that has one; frames of the scenes
    // before it do not count as the start.
    for (const tg::RecordedFrame& f : rec.frames)
        if (f.check.scene == "GamePlay" && f.check.truck && !start) start = f.check.truck;
    ASSERT_TRUE(start);
    EXPECT_GT(glm::length(*last.truck - *start), 20.0f);

    Replayed p = replay(r.record);
    ASSERT_FALSE(p.outcome.divergence) << *p.outcome.divergence;
    EXPECT_EQ(p.outcome.frames, rec.frames.size());
    EXPECT_EQ(p.dump, r.dump);
    EXPECT_EQ(p.keys, r.keys);

    // The cars are checked too: a car that stood elsewhere is found at its frame.
    std::size_t at = r.record.rfind(" traffic ");
    ASSERT_NE(at, std::string::npos);
    // The digest is the last word of the check line and has 16 digits, so it begins 16 characters
    // before this newline.
    std::size_t end = r.record.find('\n', at);
    // "\ncheck " is 7 characters long, so this is where the frame's number begins; the next line
    // reads it up to the space.
    std::size_t frame_at = r.record.rfind("\ncheck ", at) + 7;
    std::string frame = r.record.substr(frame_at, r.record.find(' ', frame_at) - frame_at);
    // The new digest is as long as the old one and the count of cars stays, so the line still
    // parses and the cars' digest is the sole difference.
    std::string edited = r.record.substr(0, end - 16) + "0123456789abcdef" + r.record.substr(end);
    Replayed q = replay(edited);
    ASSERT_TRUE(q.outcome.divergence);
    EXPECT_EQ(q.outcome.divergence->rfind("frame " + frame + " (record line ", 0), 0u) << *q.outcome.divergence;
    EXPECT_NE(q.outcome.divergence->find("traffic: recorded "), std::string::npos) << *q.outcome.divergence;
}

}  // namespace

namespace {

// The advert answers of a record, frame by frame: the frame's number and each answer's line.
std::vector<std::pair<std::uint64_t, std::string>> advert_answers(const std::string& record) {
    // Each answer is turned back into its line, so the tests can search for the words as they
    // stand in the record.
    std::vector<std::pair<std::uint64_t, std::string>> out;
    // The loop runs over a member of a temporary recording, and C++ keeps the whole temporary
    // alive for it because `frames` is a data member. Through a function that returned a reference
    // this would not be promised.
    for (const tg::RecordedFrame& f : tg::parse_recording(record, "adverts.rec").frames)
        for (const tg::AdAnswer& a : f.adverts) out.emplace_back(f.number, tg::record_advert_line(a));
    return out;
}

// The first frame holding a line that starts with `start`, or 0.
std::uint64_t first_frame_with(const std::vector<std::pair<std::uint64_t, std::string>>& answers,
                               const std::string& start) {
    // The answers are in the record's order, so the first match is the earliest. Frames are
    // numbered from 1, which leaves 0 free to mean that nothing was found.
    for (auto& [frame, line] : answers)
        if (line.rfind(start, 0) == 0) return frame;
    return 0;
}

TEST(RecordReplay, AMenuSessionWithAnAdvertHoldsTheNetworksAnswersAndReplaysClean) {
    Recorded r = record_script(kMenuScript);
    auto answers = advert_answers(r.record);
    std::uint64_t initialised = first_frame_with(answers, "advert initialised");
    std::uint64_t consent = first_frame_with(answers, "advert consent-info ok");
    std::uint64_t loaded = first_frame_with(answers, "advert load interstitial \"");
    std::uint64_t shown = first_frame_with(answers, "advert shown interstitial \"");
    std::uint64_t closed = first_frame_with(answers, "advert closed interstitial \"");
    EXPECT_GT(initialised, 0u);
    EXPECT_GT(consent, 0u);
    // In the order the game met them: loaded, then shown, then closed by the script's ad-close.
    EXPECT_GT(loaded, 0u);
    // Strictly greater: the shown answer must come in a later frame than the load, not in the same
    // one.
    EXPECT_GT(shown, loaded);
    EXPECT_GT(closed, shown);
    // The script turned the network off before its relaunch: the loads after it failed.
    bool failed_after = false;
    // Looks at frames after the close alone, so a load that failed earlier for another reason
    // cannot satisfy it.
    for (auto& [frame, line] : answers)
        if (frame > closed && line.find(" failed 2 \"network unavailable\"") != std::string::npos) failed_after = true;
    EXPECT_TRUE(failed_after);

    Replayed p = replay(r.record);
    ASSERT_FALSE(p.outcome.divergence) << *p.outcome.divergence;
    EXPECT_EQ(p.outcome.frames, whole_frames(r.record));
    EXPECT_EQ(p.dump, r.dump);
}

TEST(RecordReplay, AnEditedAdvertAnswerIsReportedAtItsFrame) {
    Recorded r = record_script(kMenuScript);
    std::size_t closed_at = r.record.find("\nadvert closed interstitial \"");
    std::size_t loaded_at = r.record.find("\nadvert load interstitial \"");
    ASSERT_NE(closed_at, std::string::npos);
    ASSERT_NE(loaded_at, std::string::npos);
    FrameBlock closed = frame_around(r.record, closed_at);
    FrameBlock loaded = frame_around(r.record, loaded_at);
    auto same = [](const std::string& line) { return line; };
    auto other_unit = [](const std::string& line) {
        // Keeps what stands before the first quote and drops the rest, so the kind and format stay
        // and the unit changes.
        return line.substr(0, line.find('"')) + "\"another-unit\"";
    };
    auto no_fill = [](const std::string& line) {
        // Cuts at the last " ok" so that the unit stays, and puts a failure's code and message in
        // its place.
        return line.substr(0, line.rfind(" ok")) + " failed 3 \"no fill for interstitial\"";
    };
    // A line starting with '#' is skipped by the reader. Putting one in place of the answer,
    // rather than removing the line, keeps the line numbers of the record as they were.
    auto dropped = [](const std::string&) { return std::string("# dropped"); };
    struct Case {
        const char* what;
        std::string edited;
        const FrameBlock* frame;
        const char* field;
    };
    // The answers of a frame are compared in order, and a side that has run out is reported as "no
    // answer". The extra "advert initialised" stands just before the check, after the closed
    // answer, so it is the replay that runs out there.
    const Case cases[] = {
        {"a closed advert's unit", edit_frame(r.record, closed, "advert closed ", other_unit), &closed,
         ": recorded closed interstitial \"another-unit\", replayed closed interstitial \"cct-"},
        {"a load that failed", edit_frame(r.record, loaded, "advert load interstitial ", no_fill), &loaded,
         ": recorded load interstitial \"cct-interstitial-levels\" failed 3 \"no fill for interstitial\", replayed "
         "load interstitial \"cct-interstitial-levels\" ok"},
        {"an answer left out", edit_frame(r.record, closed, "advert closed ", dropped), &closed,
         ": recorded no answer, replayed closed interstitial \"cct-"},
        {"an answer that never came", edit_frame(r.record, closed, "", same, "advert initialised\n"), &closed,
         ": recorded initialised, replayed no answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.edited, r.record);
        Replayed p = replay(c.edited);
        ASSERT_TRUE(p.outcome.divergence);
        const std::string& d = *p.outcome.divergence;
        EXPECT_EQ(d.rfind("frame " + c.frame->number + " (record line ", 0), 0u) << d;
        EXPECT_NE(d.find("): advert "), std::string::npos) << d;
        EXPECT_NE(d.find(c.field), std::string::npos) << d;
    }
    // A record of format 1 held no answers: one without them still replays clean.
    std::string older = "truckgame-record 1" + r.record.substr(r.record.find('\n'));
    // Removes the newline before each advert line with the line itself and leaves the newline
    // after it: "a\nadvert x\nb" becomes "a\nb". Each round takes one line out, so the search
    // comes to an end.
    for (std::size_t at; (at = older.find("\nadvert ")) != std::string::npos;)
        older.erase(at, older.find('\n', at + 1) - at);
    ASSERT_EQ(older.find("\nadvert "), std::string::npos);
    Replayed p = replay(older);
    // The game still gives its answers during this replay. Leaving one out of the record above was
    // a divergence, so here it is the format number that keeps the missing ones from being
    // compared.
    EXPECT_FALSE(p.outcome.divergence) << *p.outcome.divergence;
    EXPECT_EQ(p.outcome.frames, whole_frames(r.record));
}

TEST(RecordReplay, AnOfflineSessionRecordsItsFailedLoads) {
    Recorded r = record_script("wait 4\n", 0.01, true);
    auto answers = advert_answers(r.record);
    std::size_t loads = 0;
    for (auto& [frame, line] : answers) {
        if (line.rfind("advert load ", 0) != 0) continue;
        ++loads;
        EXPECT_NE(line.find(" failed 2 \"network unavailable\""), std::string::npos) << line;
    }
    // Without a minimum the loop above would pass on a record that holds no loads at all.
    EXPECT_GE(loads, 2u);
    EXPECT_GT(first_frame_with(answers, "advert load banner \"cct-banner-menu\" failed 2"), 0u);
    EXPECT_GT(first_frame_with(answers, "advert consent-info failed 10 "), 0u);
    Replayed p = replay(r.record);
    ASSERT_FALSE(p.outcome.divergence) << *p.outcome.divergence;
    EXPECT_EQ(p.outcome.frames, whole_frames(r.record));
}

}  // namespace

namespace {

// A value longer than a line of the record (here a saved text of raw control bytes, written
// escaped at four bytes each) goes on several lines, and replays to the same save.
TEST(RecordReplay, TextsLongerThanALineAreRecordedOnSeveralAndReplay) {
    std::string value;
    // The bytes run from 1 to 31, so there is no NUL, quote or backslash among them and the value
    // can stand between quotes in the script unescaped. Written at four bytes each, 30000 of them
    // take 120000, more than one line of 65536 holds.
    for (int i = 0; i < 30000; ++i) {
        char c = static_cast<char>(1 + i % 31);
        value += c == '\n' || c == '\r' ? '\x01' : c;  // a script's line ends at either
    }
    Recorded r = record_script("wait 0.5\nset-key string Big \"" + value + "\"\nwait 0.5\n");
    std::istringstream lines(r.record);
    std::size_t continued = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), tg::kMaxTextLine);
        continued += !line.empty() && line.back() == '\\';
    }
    // The command and the key it changed take two lines each at least.
    EXPECT_GE(continued, 2u);
    Replayed p = replay(r.record);
    // Cut, because a divergence could quote the long value.
    ASSERT_FALSE(p.outcome.divergence) << p.outcome.divergence->substr(0, 500);
    EXPECT_EQ(p.keys, r.keys);
    // The comparison above would also hold if the key were lost on both sides, so the key is
    // looked for with its full value.
    EXPECT_NE(std::find(p.keys.begin(), p.keys.end(), std::pair<std::string, tg::StoredValue>{"Big", value}),
              p.keys.end());
}

// A divergence shows the first 200 characters of a long value, and says how long it was.
TEST(RecordReplay, ALongValueInADivergenceIsCut) {
    Recorded r = record_script(kGarageScript);
    FrameBlock b = frame_of_first_move(r.record);
    auto same = [](const std::string& line) { return line; };
    // The line is inserted whole into the frame; the game wrote no such line, so the report has a
    // long recorded value and nothing on the replayed side.
    std::string edited = edit_frame(r.record, b, "", same, "log info \"" + std::string(5000, 'w') + "\"\n");
    Replayed p = replay(edited);
    ASSERT_TRUE(p.outcome.divergence);
    const std::string& d = *p.outcome.divergence;
    // The value is measured with its quotes: 5000 letters and 2 quotes are 5002 bytes. The first
    // 200 characters are then the opening quote and 199 letters.
    std::string shown = "recorded \"" + std::string(199, 'w') + "... (5002 bytes in all), replayed no line";
    EXPECT_NE(d.find(shown), std::string::npos) << d.substr(0, 600);
    // Bounds the whole report, so a long value cannot come in uncut at some other place in it.
    EXPECT_LT(d.size(), 400u);
}

}  // namespace
