#pragma once
// Reads a record of a session back (`--replay FILE`), a line at a time: a replay holds the record's
// start and the frame it plays, never the whole file.
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "replay/record_format.h"

namespace tg {

// A record that cannot be replayed; the text names the file, the line and why.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The frames of a record in turn, as a replay takes them.
class RecordFrames {
public:
    virtual ~RecordFrames() = default;
    virtual const std::string& name() const = 0;  // the file's, for messages
    virtual int format() const = 0;
    virtual const RecordStart& start() const = 0;
    // The next whole frame with what came before it; none once the record is over. Throws
    // RecordError at the first line that is not as README.md describes it.
    virtual std::optional<RecordedFrame> next() = 0;
    // Once next() gave none: what came after the last whole frame, and whether the file ended
    // inside a frame (the game crashed while writing it; that frame is left out).
    virtual const std::vector<BetweenFrames>& after() const = 0;
    virtual bool truncated() const = 0;
    // Whole frames given so far, and whether next() has met the end.
    virtual std::uint64_t frames_read() const = 0;
    virtual bool ended() const = 0;
};

// Reads from a stream: the start at once (throws RecordError when it is not a record's, or of a
// newer format), then one frame per next().
class RecordReader : public RecordFrames {
public:
    RecordReader(std::istream& in, std::string file_name);
    RecordReader(std::unique_ptr<std::istream> in, std::string file_name);  // owns the stream
    ~RecordReader() override;
    const std::string& name() const override;
    int format() const override;
    const RecordStart& start() const override;
    std::optional<RecordedFrame> next() override;
    const std::vector<BetweenFrames>& after() const override;
    bool truncated() const override;
    std::uint64_t frames_read() const override;
    bool ended() const override;

    struct State;

private:
    std::unique_ptr<State> s_;
};

// Opens `file` as a record and reads its start; throws RecordError for a folder, a file that
// cannot be read, or a start that is not a record's.
std::unique_ptr<RecordReader> open_record(const std::filesystem::path& file);

// The frames of a record read whole into memory, for tests and tools on small records.
class RecordingFrames : public RecordFrames {
public:
    explicit RecordingFrames(const Recording& r, std::string name = "the record") : r_(r), name_(std::move(name)) {}
    const std::string& name() const override { return name_; }
    int format() const override { return r_.format; }
    const RecordStart& start() const override { return r_.start; }
    std::optional<RecordedFrame> next() override {
        if (at_ >= r_.frames.size()) return std::nullopt;
        return r_.frames[at_++];
    }
    const std::vector<BetweenFrames>& after() const override { return r_.after; }
    bool truncated() const override { return r_.truncated; }
    std::uint64_t frames_read() const override { return at_; }
    bool ended() const override { return at_ >= r_.frames.size(); }

private:
    const Recording& r_;
    std::string name_;
    std::size_t at_ = 0;
};

// The whole record, for tests and tools: a file cut short reads up to its last whole frame;
// anything else that is not as README.md describes it throws RecordError.
Recording parse_recording(std::string_view text, const std::string& file_name);
Recording read_recording(const std::filesystem::path& file);

}  // namespace tg
