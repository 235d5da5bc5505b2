#pragma once
// A record of a session (`--record FILE`): a versioned text file, one entry a line, written as the
// session runs and flushed after every frame. The format is described in README.md ("Recording
// and replaying"); this header holds what both the writer and the reader of it know.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "kits/ads_network.h"
#include "platform/date_time.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/save_store.h"
#include "services/game_variant.h"

namespace tg {

inline constexpr std::string_view kRecordMagic = "truckgame-record";
// 2 added the advert network's answers; a record of format 1 replays with them unchecked.
// 3 added the build line and lines continued with a backslash; 1 and 2 replay as of an unknown build.
inline constexpr int kRecordVersion = 3;
// The version of the game that wrote a record; a replay on another build says so, since its game may differ.
inline constexpr std::string_view kGameVersion = "0.16";
// A record's lines are at most kMaxTextLine bytes (platform/line_reader.h); a longer entry is written
// on several, each but the last ending with a backslash. The start of a record (up to "start"),
// and each frame with the entries before it, hold at most this much, so a replay's memory stays
// bounded whatever the file.
inline constexpr std::size_t kMaxRecordBlock = 16 * 1024 * 1024;

// The build of this game as a record names it: the compiler, its version, the target and the
// flags that change how floating point rounds. Two builds that differ here may replay a record
// to another frame.
std::string_view record_build();

// What a session starts from: the options that shape it, the device and the save.
struct RecordStart {
    std::string game_version;
    std::string build;  // record_build() of the writer; empty in a record of format 1 or 2
    std::string mode;  // headless, window, script or bot: how the session was played
    double dt = 1.0 / 60.0;
    std::uint64_t seed = 1;
    int memory_mb = 4096;
    bool offline = false;
    DateTime clock;
    std::string scene = "Splash";
    std::optional<GameVariant> variant;
    std::vector<std::pair<std::string, StoredValue>> store;  // sorted by key
};

// One event the input router took from the window or a script, in the order it came.
struct RouterEvent {
    enum class Kind { Down, Move, Up, Cancel, Hover, Wheel, Key, Text, EndEdit };
    Kind kind = Kind::Down;
    std::int64_t pointer = 0;
    glm::vec2 at{0.0f};
    float notches = 0.0f;
    std::string text;  // the key's name or the typed text
};

// Device facts that the window or a script may change during a session.
struct DeviceFacts {
    int memory_mb = 4096;
    bool network = true;
    bool touch = true;
    bool operator==(const DeviceFacts&) const = default;
};

// What reached the game between two frames, in order.
struct BetweenFrames {
    enum class Kind { Qa, Pause, Resume };
    Kind kind = Kind::Qa;
    int script_line = 0;  // the QA command's line in its script
    std::string text;     // the QA command as written
    int record_line = 0;  // where it stands in the record
};

// The traffic cars at a frame: how many, and a digest of where they stand.
struct TrafficDigest {
    std::size_t cars = 0;
    std::uint64_t digest = 0;
    bool operator==(const TrafficDigest&) const = default;
};

// The state a frame left behind, to be met again on replay.
struct FrameCheck {
    std::string scene;
    std::int64_t clock = 0;  // the device clock's ticks
    std::optional<glm::vec3> truck;   // the active player truck
    std::optional<glm::vec3> camera;  // the main camera
    std::optional<TrafficDigest> traffic;  // only on some frames: finding the cars walks the city
};

// A changed saved key: its new value, or none when it was deleted.
struct KeyChange {
    std::string key;
    std::optional<StoredValue> value;
};

// One frame of a session: what came in, and what it left behind.
struct RecordedFrame {
    std::uint64_t number = 0;  // from 1, across relaunches
    double dt = 0.0;
    int record_line = 0;       // of its "frame" line
    std::vector<BetweenFrames> before;
    std::vector<RouterEvent> events;
    Input input;         // as it stood once the frame's events were in
    DeviceFacts device;  // the same
    std::vector<AdAnswer> adverts;  // the advert network's answers, as the game received them
    std::vector<LogLine> log;       // written during the frame
    std::vector<KeyChange> keys;    // saved keys that changed in the frame
    FrameCheck check;
};

// A whole record as read back.
struct Recording {
    int format = kRecordVersion;  // of the file
    RecordStart start;
    std::vector<RecordedFrame> frames;
    std::vector<BetweenFrames> after;  // after the last whole frame
    bool truncated = false;  // the file ended inside a frame (a crash); that frame is left out
};

// ---- line texts, shared by the writer and the reader ----

// A text in double quotes with \\, \", \n, \r, \t and \xHH escapes, so any text fits on one line.
std::string record_quote(std::string_view text);
// Numbers that read back to the same bits: 9 digits for a float, 17 for a double.
std::string record_float(float v);
std::string record_double(double v);

// One entry as the file holds it: split into lines of at most kMaxTextLine bytes, each but the
// last ending with a backslash, each with its newline.
std::string record_file_lines(std::string_view entry);

// The record's start, up to "start", as the file holds it (split as record_file_lines splits).
std::string record_start_lines(const RecordStart& start);
std::string record_event_line(const RouterEvent& e);
std::string record_input_line(const Input& in);
std::string record_device_line(const DeviceFacts& d);
std::string record_log_line(const LogLine& line);
std::string record_key_line(const KeyChange& change);
std::string record_advert_line(const AdAnswer& answer);
std::string record_check_line(std::uint64_t frame, const FrameCheck& check);

}  // namespace tg
