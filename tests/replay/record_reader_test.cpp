// Records that cannot be replayed are refused with the file, the line and why.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/line_reader.h"
#include "replay/record_reader.h"
#include "support/temp_dir.h"

namespace {

const std::string kHeader =
    "truckgame-record 1\ngame \"0.16\"\nmode headless\ndt 0.01\nseed 7\nmemory-mb 2048\noffline 1\n"
    "clock \"2026-12-23T09:00:00.0000000+01:00\"\nscene \"Splash\"\nvariant missions\n"
    "store int \"Coin\" 750\nstore float \"MusicVolume\" 0.5\nstore string \"ProfileName\" \"Mi \\\"ra\\\"\\n\"\nstart\n";

// One whole frame, closed by its check line. The doubled backslashes put the escapes themselves
// into the record: the reader meets \xc3\xa9 as eight characters and must make two bytes of them,
// an é in UTF-8. A "-" stands for a position that is absent, here the camera's.
const std::string kFrame1 =
    "frame 1 0.01\ndown -9223372036854775808 10.5 20\nkey-press \"Escape\"\ntext \"\\xc3\\xa9\"\n"
    "input touches 1 0 10.5 20 0 0 began scroll 0.1 accel 0.5 -0.866025388 0 tilt 1 0 keys 1 0 -1 1 pad 1 0.25 0 0.5 0\n"
    "device 1024 0 1\nadvert load rewarded \"unit \\\"r\\\"\" failed 2 \"network unavailable\"\n"
    "advert reward rewarded-interstitial \"ri\" \"Reward\" 1.5\nadvert show-failed app-open \"ao\" 5 \"busy\"\n"
    "log error \"no advert\"\nkey absent \"Coin\"\n"
    "check 1 scene \"Splash\" clock 100 truck 1 2 3 camera - traffic 4 00000000000000ff\n";

TEST(RecordReader, AWholeRecordReadsBackAsItWasWritten) {
    // The command and the pause come before the frame 2 line and so belong to that frame as what
    // happened before it. The resume follows the last check and has no later frame to go to. Frame
    // 2 has no input or device line, which the last checks of this test rely on.
    tg::Recording r = tg::parse_recording(kHeader + kFrame1 + "qa 4 \"tap @MainMenuScript.PlayClick\"\npause\n"
                                                    "frame 2 0.02\ncheck 2 scene \"MainMenu\" clock 200 truck - camera 0 1 2\nresume\n",
                                          "x.rec");
    EXPECT_EQ(r.start.seed, 7u);
    EXPECT_EQ(r.start.memory_mb, 2048);
    EXPECT_TRUE(r.start.offline);
    EXPECT_EQ(r.start.clock.offset_minutes, 60);
    EXPECT_EQ(r.start.variant, tg::GameVariant::Missions);
    ASSERT_EQ(r.start.store.size(), 3u);
    EXPECT_EQ(r.start.store[1].second, tg::StoredValue(0.5f));
    EXPECT_EQ(r.start.store[2].second, tg::StoredValue(std::string("Mi \"ra\"\n")));
    ASSERT_EQ(r.frames.size(), 2u);
    const tg::RecordedFrame& f = r.frames[0];
    ASSERT_EQ(f.events.size(), 3u);
    // This is the lowest 64-bit number. Its magnitude does not fit a positive one, so reading the
    // digits first and negating them afterwards would overflow.
    EXPECT_EQ(f.events[0].pointer, INT64_MIN);
    EXPECT_EQ(f.events[1].text, "Escape");
    EXPECT_EQ(f.events[2].text, "\xc3\xa9");
    ASSERT_EQ(f.input.touches.size(), 1u);
    EXPECT_EQ(f.input.touches[0].position, glm::vec2(10.5f, 20.0f));
    EXPECT_TRUE(f.input.tilt_sensor);
    // In "keys 1 0 -1 1" the steering is the third value and the handbrake the fourth; in "pad 1
    // 0.25 0 0.5 0" the steering is the fourth. Both steering values occur once in their group, so
    // a reader off by one place is caught.
    EXPECT_EQ(f.input.driving.steer, -1.0f);
    EXPECT_TRUE(f.input.driving.handbrake);
    EXPECT_EQ(f.input.pad.steer, 0.5f);
    EXPECT_EQ(f.device, (tg::DeviceFacts{1024, false, true}));
    ASSERT_EQ(f.adverts.size(), 3u);
    EXPECT_EQ(f.adverts[0].kind, tg::AdAnswer::Kind::Load);
    EXPECT_EQ(f.adverts[0].format, tg::AdFormat::Rewarded);
    EXPECT_EQ(f.adverts[0].unit, "unit \"r\"");
    // An ASSERT, as the next lines dereference the error and must not run without one.
    ASSERT_TRUE(f.adverts[0].error);
    EXPECT_EQ(f.adverts[0].error->code, 2);
    EXPECT_EQ(f.adverts[0].error->message, "network unavailable");
    EXPECT_EQ(f.adverts[1].format, tg::AdFormat::RewardedInterstitial);
    EXPECT_EQ(f.adverts[1].reward.type, "Reward");
    EXPECT_EQ(f.adverts[1].reward.amount, 1.5);
    EXPECT_EQ(f.adverts[2].kind, tg::AdAnswer::Kind::ShowFailed);
    ASSERT_TRUE(f.adverts[2].error);
    EXPECT_EQ(f.adverts[2].error->code, 5);
    // Each answer writes back to the line it was read from.
    EXPECT_EQ(tg::record_advert_line(f.adverts[2]), "advert show-failed app-open \"ao\" 5 \"busy\"");
    EXPECT_EQ(r.format, 1);
    ASSERT_EQ(f.log.size(), 1u);
    EXPECT_EQ(f.log[0].level, tg::LogLevel::Error);
    ASSERT_EQ(f.keys.size(), 1u);
    EXPECT_FALSE(f.keys[0].value);
    EXPECT_EQ(f.check.truck, glm::vec3(1, 2, 3));
    EXPECT_FALSE(f.check.camera);
    // The digest is hexadecimal, so 00000000000000ff reads as 255; the 4 before it is a decimal
    // count.
    EXPECT_EQ(f.check.traffic, (tg::TrafficDigest{4, 255}));
    // The second frame keeps the input and device of the first, and has what came between them.
    const tg::RecordedFrame& g = r.frames[1];
    EXPECT_EQ(g.input.touches.size(), 1u);
    EXPECT_EQ(g.device, f.device);
    ASSERT_EQ(g.before.size(), 2u);
    EXPECT_EQ(g.before[0].script_line, 4);
    EXPECT_EQ(g.before[0].text, "tap @MainMenuScript.PlayClick");
    EXPECT_EQ(g.before[1].kind, tg::BetweenFrames::Kind::Pause);
    ASSERT_EQ(r.after.size(), 1u);
    EXPECT_EQ(r.after[0].kind, tg::BetweenFrames::Kind::Resume);
    EXPECT_FALSE(r.truncated);
}

TEST(RecordReader, BadAndNewerRecordsAreRefusedWithTheLineAndWhy) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // the whole start of the message after the file name
    };
    // Cases that need more words on this line first drop its newline with substr(0, size - 1).
    const std::string check1 = "check 1 scene \"Splash\" clock 1 truck - camera -\n";
    const Case cases[] = {
        {"empty", "", "x.rec:1: the file is empty"},
        {"another file", "PK\x03\x04 zip\n", "x.rec:1: not a record"},
        {"a newer format", "truckgame-record 4\n", "x.rec:1: the record is of format 4, newer than this game reads (3)"},
        {"format 0", "truckgame-record 0\n", "x.rec:1: format 0 does not exist"},
        {"no version", "truckgame-record\n", "x.rec:1: the line ends where the format version should be"},
        {"no clock", "truckgame-record 1\nstart\n", "x.rec:1: the record has no \"clock\" line"},
        {"no start", "truckgame-record 1\nseed 1\n", "x.rec:2: the record ends before \"start\""},
        {"unknown setting", "truckgame-record 1\nspeed 3\n", "x.rec:2: \"speed\" does not belong before \"start\""},
        {"a bad seed", "truckgame-record 1\nseed -1\n", "x.rec:2: expected the seed as a whole number, got \"-1\""},
        {"no memory", "truckgame-record 1\nmemory-mb 0\n", "x.rec:2: the memory must be a positive number of megabytes"},
        {"a device without memory", kHeader + "frame 1 0.01\ndevice -1 1 1\n",
         "x.rec:16: the memory must be a positive number of megabytes"},
        {"a bad clock", "truckgame-record 1\nclock \"yesterday\"\n", "x.rec:2: \"yesterday\" is not a date and time"},
        {"a store kind", kHeader.substr(0, kHeader.size() - 6) + "store bool \"A\" 1\nstart\n",
         "x.rec:14: expected int, float or string, got \"bool\""},
        {"an open quote", kHeader + "log info \"half\n", "x.rec:15: a quoted text is not closed"},
        {"a bad escape", kHeader + "frame 1 0.01\nlog info \"\\q\"\n", "x.rec:16: unknown escape \\q"},
        {"a frame skipped", kHeader + "frame 2 0.01\n", "x.rec:15: frame 2 follows frame 0"},
        {"a bad frame time", kHeader + "frame 1 fast\n", "x.rec:15: expected the frame time as a number, got \"fast\""},
        {"a frame without its check", kHeader + "frame 1 0.01\nframe 2 0.01\n", "x.rec:16: frame 1 has no check line"},
        {"another frame's check", kHeader + "frame 1 0.01\ncheck 2 scene \"S\" clock 1 truck - camera -\n",
         "x.rec:16: the check of frame 2 inside frame 1"},
        {"input outside a frame", kHeader + "down 1 2 3\n", "x.rec:15: \"down\" outside a frame"},
        {"a command inside a frame", kHeader + "frame 1 0.01\nqa 3 \"wait 1\"\n", "x.rec:16: \"qa\" inside frame 1"},
        {"an unknown entry", kHeader + "frame 1 0.01\njump 3\n", "x.rec:16: unknown entry \"jump\""},
        {"a bad touch phase", kHeader + "frame 1 0.01\ninput touches 1 0 1 1 0 0 flying\n",
         "x.rec:16: unknown touch phase \"flying\""},
        {"too many touches", kHeader + "frame 1 0.01\ninput touches 99999999999\n",
         "x.rec:16: 99999999999 touches at once is more than a screen takes"},
        {"a position half written", kHeader + "frame 1 0.01\ncheck 1 scene \"S\" clock 1 truck 1 2 camera -\n",
         "x.rec:16: expected z as a number, got \"camera\""},
        {"a word where the traffic should be", kHeader + "frame 1 0.01\n" + check1.substr(0, check1.size() - 1) + " extra\n",
         "x.rec:16: expected \"traffic\", got \"extra\""},
        {"words left over", kHeader + "frame 1 0.01\n" + check1.substr(0, check1.size() - 1) + " traffic 1 0000000000000000 extra\n",
         "x.rec:16: unexpected \"extra\" at the end of the line"},
        {"a short traffic digest", kHeader + "frame 1 0.01\n" + check1.substr(0, check1.size() - 1) + " traffic 3 abc\n",
         "x.rec:16: expected the cars' digest as 16 hexadecimal digits, got \"abc\""},
        {"not a number", kHeader + "frame 1 0.01\nwheel nan\n", "x.rec:16: expected the notches as a number, got \"nan\""},
        {"an unknown advert answer", kHeader + "frame 1 0.01\nadvert paid\n", "x.rec:16: unknown advert answer \"paid\""},
        {"an unknown advert format", kHeader + "frame 1 0.01\nadvert load poster \"u\" ok\n",
         "x.rec:16: unknown advert format \"poster\""},
        {"a load without its outcome", kHeader + "frame 1 0.01\nadvert load banner \"u\"\n",
         "x.rec:16: the line ends where ok or failed should be"},
        {"a load neither ok nor failed", kHeader + "frame 1 0.01\nadvert load banner \"u\" maybe\n",
         "x.rec:16: expected ok or failed, got \"maybe\""},
        {"a failure without its message", kHeader + "frame 1 0.01\nadvert consent-info failed 10\n",
         "x.rec:16: the line ends where the error's message should be"},
        {"a shown advert's extra words", kHeader + "frame 1 0.01\nadvert shown banner \"u\" ok\n",
         "x.rec:16: unexpected \"ok\" at the end of the line"},
        {"an advert answer outside a frame", kHeader + "advert initialised\n", "x.rec:15: \"advert\" outside a frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            tg::parse_recording(c.text, "x.rec");
            // Reached when the parser returned normally; without this line a bad record that was
            // accepted would pass unnoticed.
            ADD_FAILURE() << "read without an error";
        } catch (const tg::RecordError& e) {
            // rfind with position 0 tries the start of the text alone, so this tests for a prefix
            // and the message may go on after it.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

// Once "start" has been read, a file that ends in the middle of a line or of a frame is not an
// error: the unfinished frame is dropped and truncated is set. A record that ends before "start"
// is refused, as the test above shows.
TEST(RecordReader, AFileThatStopsInsideAFrameKeepsTheFramesBeforeIt) {
    const std::string frame2 = "frame 2 0.01\ncheck 2 scene \"Splash\" clock 2 truck - camera -\n";
    struct Case {
        const char* what;
        std::string text;
        std::size_t frames;
        bool truncated;
    };
    // Five characters off frame2 leave its check line ending in "came" with no newline. The
    // missing newline is also what excuses the open quote: the same fault on a line that has its
    // newline is refused in the test above. A bare header and a command after a whole frame both
    // count as complete.
    const Case cases[] = {
        {"whole", kHeader + kFrame1 + frame2, 2, false},
        {"inside the last check line", kHeader + kFrame1 + frame2.substr(0, frame2.size() - 5), 1, true},
        {"after the last frame line", kHeader + kFrame1 + "frame 2 0.01\n", 1, true},
        // A line cut off may be anything, even what would not read as a whole line.
        {"inside a quoted text", kHeader + kFrame1 + "frame 2 0.01\nlog info \"cut", 1, true},
        {"before any frame", kHeader, 0, false},
        {"a command after the last frame", kHeader + kFrame1 + "qa 3 \"set-key int Coin 1\"\n", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tg::Recording r = tg::parse_recording(c.text, "x.rec");
        EXPECT_EQ(r.frames.size(), c.frames);
        EXPECT_EQ(r.truncated, c.truncated);
    }
}

}  // namespace

namespace {

using namespace std::string_literals;

// Gives the outcome as text, so a record read by mistake yields a sentence that matches none of
// the expected starts and shows in the failure.
std::string refusal(const std::string& text) {
    try {
        tg::parse_recording(text, "x.rec");
    } catch (const tg::RecordError& e) {
        return e.what();
    }
    return "read without an error";
}

// What the writer never writes is a broken file, named at its line.
TEST(RecordReader, WhatNoWriterWritesIsABrokenLine) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // the start of the message
    };
    const std::string header2 = "truckgame-record 2\nclock \"2026-12-23T09:00:00.0000000+00:00\"\n";
    const std::string frame = kHeader + "frame 1 0.01\n";
    const Case cases[] = {
        {"a NUL inside a quoted text", frame + "log info \"a\0b\"\n"s, "x.rec:16: a NUL byte in the line"},
        {"a NUL in a key", kHeader.substr(0, kHeader.size() - 6) + "store int \"C\0\" 1\nstart\n"s,
         "x.rec:14: a NUL byte in the line"},
        {"a raw tab inside a quoted text", frame + "text \"a\tb\"\n",
         "x.rec:16: a raw control character (0x09) in a quoted text"},
        {"a frame of no time", frame.substr(0, frame.size() - 5) + "0\n",
         "x.rec:15: frame 1's time must be above 0 and at most 1/3 s (the engine's longest frame), got 0"},
        {"a frame longer than the engine plays", frame.substr(0, frame.size() - 5) + "0.34\n",
         "x.rec:15: frame 1's time must be above 0 and at most 1/3 s"},
        {"a negative frame", frame.substr(0, frame.size() - 5) + "-0.01\n", "x.rec:15: frame 1's time must be above 0"},
        {"a usual frame time of 0", header2 + "dt 0\n", "x.rec:3: the frame time must be above 0 and at most 1/3 s"},
        {"a usual frame time of 1 s", header2 + "dt 1\n", "x.rec:3: the frame time must be above 0 and at most 1/3 s"},
        {"an unknown mode", header2 + "mode robot\n", "x.rec:3: unknown mode \"robot\""},
        {"a key stored twice", header2 + "store int \"Coin\" 1\nstore string \"Coin\" \"a\"\n",
         "x.rec:4: the key \"Coin\" is stored twice"},
        {"a line over 64 KB", frame + "log info \"" + std::string(tg::kMaxTextLine, 'a') + "\"\n",
         "x.rec:16: the line is longer than 65536 bytes"},
        {"a first line over 64 KB", std::string(tg::kMaxTextLine + 1, '\0'), "x.rec:1: the line is longer than 65536 bytes"},
        {"a frame over 16 MB", frame + [] {
             std::string lines;
             // A piece fills its line exactly: kMaxTextLine - 1 letters and the backslash, the
             // newline not counted. No single line is refused, so the size of the whole frame is
             // what gets tested.
             std::string piece = std::string(tg::kMaxTextLine - 1, 'a') + "\\\n";
             // The loop makes two pieces more than the rounded-down quotient. Taking 16 MB as
             // 16777216 bytes, the quotient by 65537 is 255 and 257 pieces are made; 256 would
             // hold 16776960 letters, still under the limit if the line breaks are not counted.
             for (std::size_t n = 0; n <= tg::kMaxRecordBlock / piece.size() + 1; ++n) lines += piece;
             return "log info \"\\\n" + lines + "\"\n";
         }(),
         "x.rec:16: frame 1 with the entries before it holds more than 16 MB"},
        {"a broken command continued", frame + "check 1 scene \"S\" clock 1 truck - \\\ncamera 1\n",
         "x.rec:16: the line ends where y should be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string m = refusal(c.text);
        EXPECT_EQ(m.rfind(c.error, 0), 0u) << m.substr(0, 300);
    }
    // Right at the limits a record still reads: a line of 64 KB, a frame time of the engine's longest.
    std::string at_limit = kHeader + "frame 1 0.3333333432674408\nlog info \"" + std::string(tg::kMaxTextLine - 11, 'a') +
                           "\"\ncheck 1 scene \"S\" clock 1 truck - camera -\n";
    // The opening `log info "` takes 10 characters and the closing quote one, so kMaxTextLine - 11
    // letters fill the line exactly. The frame time is the float nearest to one third, slightly
    // above the exact value, so comparing it with 1/3 as a double would refuse it.
    EXPECT_EQ(tg::parse_recording(at_limit, "x.rec").frames.size(), 1u);
}

// An entry longer than a line goes on several; whatever it holds, it reads back as written.
TEST(RecordReader, AnEntryLongerThanALineIsWrittenOnSeveralAndReadsBack) {
    std::string typed;
    // A line of a record that starts with '#' is a comment, so a continued line that happens to
    // start with one must still be read as text. The control bytes have to be escaped, which makes
    // the written text longer than the typed one.
    for (int i = 0; i < 70000; ++i) typed += static_cast<char>(i % 7 == 0 ? '#' : i % 5 == 0 ? '\x01' : 'a' + i % 26);
    tg::RouterEvent text{tg::RouterEvent::Kind::Text, 0, {}, 0.0f, typed};
    // The backslash both escapes and marks a continued line, so a text of nothing else tests that
    // the reader tells the two apart at the end of a line.
    std::string value(200000, '\\');
    std::string record = kHeader + "frame 1 0.01\n" + tg::record_file_lines(tg::record_event_line(text)) +
                         tg::record_file_lines(tg::record_key_line({"Big", tg::StoredValue(value)})) +
                         "check 1 scene \"S\" clock 1 truck - camera -\n";
    std::istringstream lines(record);
    std::size_t continued = 0;
    // getline strips the newline, so the size compared with the limit includes the backslash at
    // the end but not the line break.
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), tg::kMaxTextLine);
        continued += !line.empty() && line.back() == '\\';
    }
    // With 12000 control bytes at four bytes each the typed text takes 106000 bytes, so at least
    // two lines. The value takes 400000 with each backslash doubled, so at least seven. That
    // leaves 1 + 6 lines that go on.
    EXPECT_GE(continued, 7u);
    tg::Recording r = tg::parse_recording(record, "x.rec");
    ASSERT_EQ(r.frames.size(), 1u);
    ASSERT_EQ(r.frames[0].events.size(), 1u);
    EXPECT_EQ(r.frames[0].events[0].text, typed);
    ASSERT_EQ(r.frames[0].keys.size(), 1u);
    EXPECT_EQ(r.frames[0].keys[0].value, tg::StoredValue(value));
    // The writer stopped between the lines of one entry: the record was cut short there.
    std::string cut = record.substr(0, record.find("\\\n") + 2);
    // The cut text ends in a newline, so its last line is whole; the backslash before the newline
    // is what shows the entry unfinished. Frame 1 has no check yet and is dropped, which leaves no
    // frames.
    tg::Recording c = tg::parse_recording(cut, "x.rec");
    EXPECT_TRUE(c.truncated);
    EXPECT_TRUE(c.frames.empty());
}

// A record is read as a stream: the zero device stops at its first line's limit, a folder says so.
TEST(RecordReader, TheZeroDeviceAndAFolderAreRefusedAsTheyAre) {
    // The device gives NUL bytes without end and no newline, so the limit has to be applied while
    // the line is being read; fetching the whole line first would not return.
    try {
        tg::open_record("/dev/zero");
        ADD_FAILURE() << "the zero device read as a record";
    } catch (const tg::RecordError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("/dev/zero:1: the line is longer than 65536 bytes", 0), 0u) << e.what();
    }
    tgtest::TempDir dir;
    try {
        tg::open_record(dir.path());
        ADD_FAILURE() << "a folder read as a record";
    } catch (const tg::RecordError& e) {
        // Nothing was read, so the message has no line number.
        EXPECT_EQ(std::string(e.what()), dir.path().string() + ": a folder, not a record");
    }
}

// A record read frame by frame holds the frame it gives, whatever the file's length.
TEST(RecordReader, FramesAreReadOneAtATime) {
    std::stringstream file;
    file << kHeader;
    // A frame takes about 480 bytes, so the stream holds about 9.6 million, enough to tell reading
    // by the frame from reading it all at once.
    constexpr int kFrames = 20000;
    for (int i = 1; i <= kFrames; ++i)
        file << "frame " << i << " 0.01\nlog info \"" << std::string(400, 'x') << "\"\ncheck " << i
             << " scene \"S\" clock " << i << " truck - camera -\n";
    file << "pause\n";
    std::size_t size = file.str().size();
    tg::RecordReader reader(file, "x.rec");
    EXPECT_EQ(reader.start().seed, 7u);
    std::uint64_t n = 0;
    while (std::optional<tg::RecordedFrame> f = reader.next()) {
        ++n;
        ASSERT_EQ(f->number, n);
        // The stream has been read no further than a buffer past this frame.
        if (n == 10) {
            // Ten frames are about 4800 bytes and the bound is about 960000, which leaves room for
            // a buffer. Had the reader taken everything, tellg() would give the end or -1, which
            // the cast turns into a huge number, and either fails here.
            EXPECT_LT(static_cast<std::size_t>(file.tellg()), size / 10);
        }
    }
    EXPECT_EQ(n, static_cast<std::uint64_t>(kFrames));
    EXPECT_EQ(reader.frames_read(), n);
    // Asked for after next() has run out, since until then another frame could still follow these
    // entries.
    ASSERT_EQ(reader.after().size(), 1u);
    EXPECT_FALSE(reader.truncated());
}

}  // namespace
