/*
 * Turns the text of a session record back into its start settings and a sequence of frames. Text
 * passes from LineReader through State::read_entry, which joins continued lines, to tokens_of and
 * then to Words, which the small parsers consume from left to right. Those parsers throw LineError
 * without knowing where they are; State catches it and throws RecordError with the file and line.
 * The constructors read the settings up to "start", after which next() gives one frame per call,
 * complete with its check line. What follows the last whole frame, and whether the record was cut
 * off, is known only once next() has returned empty.
 */
#include "replay/record_reader.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "platform/line_reader.h"
#include "platform/number_chars.h"
#include "platform/time_state.h"

namespace tg {

namespace {

// Remembers whether the word stood in quotes, because a quoted "-" or "0" is a text and must not
// pass where a plain word is due.
struct Token {
    std::string text;
    bool quoted = false;
};

// Why one line does not read; the caller adds the file and the line.
struct LineError {
    std::string why;
};

// A result of -1 marks a character that is no digit, so callers need only test the sign. Both
// cases are taken: 'b' and 'B' give 11.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits on spaces only; a run of spaces gives no empty token, while an empty quoted text does
// give one. For example, key int "a b" 5 becomes four tokens, of which the third is quoted.
std::vector<Token> tokens_of(std::string_view line) {
    // Tested on the raw line, before escapes are decoded, so the escape \x00 can still put a NUL
    // into a quoted text.
    if (line.find('\0') != std::string_view::npos)
        throw LineError{"a NUL byte in the line (the writer writes one in a text as \\x00)"};
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        Token t;
        // A plain word runs to the next space and is taken as it stands: a backslash or a quote
        // inside it has no special meaning.
        if (line[i] != '"') {
            while (i < line.size() && line[i] != ' ') t.text += line[i++];
            out.push_back(std::move(t));
            continue;
        }
        t.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
            char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                // The writer escapes every control character.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                    throw LineError{fmt::format("a raw control character (0x{:02x}) in a quoted text; the writer "
                                                "writes it as \\x{:02x}",
                                                static_cast<unsigned char>(c), static_cast<unsigned char>(c))};
                t.text += c;
                continue;
            }
            // A backslash as the last character leaves `closed` false, so the text is reported
            // below as not closed.
            if (i >= line.size()) break;
            char e = line[i++];
            switch (e) {
                case '\\': t.text += '\\'; break;
                case '"': t.text += '"'; break;
                case 'n': t.text += '\n'; break;
                case 'r': t.text += '\r'; break;
                case 't': t.text += '\t'; break;
                case 'x': {
                    // The index is tested before each digit is read, so a line ending right after
                    // \x gives -1 instead of a read past the end. \x41 gives 4 * 16 + 1 = 65, the
                    // letter A.
                    int hi = i < line.size() ? hex_digit(line[i]) : -1;
                    int lo = i + 1 < line.size() ? hex_digit(line[i + 1]) : -1;
                    if (hi < 0 || lo < 0) throw LineError{"\\x needs two hexadecimal digits"};
                    t.text += static_cast<char>(hi * 16 + lo);
                    i += 2;
                    break;
                }
                default: throw LineError{fmt::format("unknown escape \\{} in a quoted text", e)};
            }
        }
        if (!closed) throw LineError{"a quoted text is not closed"};
        // Only a space or the end of the line may follow a closing quote, so "a"b is an error and
        // not two tokens.
        if (i < line.size() && line[i] != ' ') throw LineError{"a quoted text runs into the next word"};
        out.push_back(std::move(t));
    }
    return out;
}

// The words of one line, read left to right.
class Words {
public:
    explicit Words(std::vector<Token> t) : t_(std::move(t)) {}
    bool done() const { return at_ >= t_.size(); }
    // The reference points into t_ and stays valid while this object lives, since no method
    // changes the vector. `what` is used only to word the error.
    const Token& next(const char* what) {
        if (done()) throw LineError{fmt::format("the line ends where {} should be", what)};
        return t_[at_++];
    }
    // integer(), real(), single() and flag() all take their token through here, so a number in
    // quotes is refused by each of them.
    std::string word(const char* what) {
        const Token& t = next(what);
        if (t.quoted) throw LineError{fmt::format("expected {} as a plain word, got a quoted text", what)};
        return t.text;
    }
    void expect(const char* word) {
        // `this->` is needed because the parameter hides the method of the same name.
        std::string w = this->word(word);
        if (w != word) throw LineError{fmt::format("expected \"{}\", got \"{}\"", word, w)};
    }
    // The counterpart of word(): a bare token fails here, so a text has to be quoted even when it
    // contains no space.
    std::string quoted(const char* what) {
        const Token& t = next(what);
        if (!t.quoted) throw LineError{fmt::format("expected {} in double quotes, got {}", what, t.text)};
        return t.text;
    }
    // The whole word must be used up, so "12x" fails at the end test, and a value that does not
    // fit T fails through `ec`. A minus sign is refused when T is unsigned.
    template <class T>
    T integer(const char* what) {
        std::string w = word(what);
        T v{};
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (ec != std::errc() || end != w.data() + w.size())
            throw LineError{fmt::format("expected {} as a whole number, got \"{}\"", what, w)};
        return v;
    }
    double real(const char* what) {
        std::string w = word(what);
        double v = 0.0;
        auto [end, ec] = from_chars_real(w.data(), w.data() + w.size(), v);
        // Besides malformed words, this keeps an infinity or a NaN from being returned should the
        // text parse as one.
        if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v))
            throw LineError{fmt::format("expected {} as a number, got \"{}\"", what, w)};
        return v;
    }
    // Parses straight into a float instead of narrowing the result of real(), which could round
    // twice and miss the recorded bits.
    float single(const char* what) {
        std::string w = word(what);
        float v = 0.0f;
        auto [end, ec] = from_chars_real(w.data(), w.data() + w.size(), v);
        if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v))
            throw LineError{fmt::format("expected {} as a number, got \"{}\"", what, w)};
        return v;
    }
    // Only the exact words 0 and 1 pass; "true" or "01" is an error.
    bool flag(const char* what) {
        std::string w = word(what);
        if (w != "0" && w != "1") throw LineError{fmt::format("expected {} as 0 or 1, got \"{}\"", what, w)};
        return w == "1";
    }
    // Called once an entry's own words are read, so that a leftover word is reported and not
    // silently ignored.
    void end() {
        if (!done()) throw LineError{fmt::format("unexpected \"{}\" at the end of the line", t_[at_].text)};
    }

private:
    std::vector<Token> t_;
    std::size_t at_ = 0;
};

// The kind decides how the next token is read. An int has to fit 32 bits, so 2147483648 is
// refused, and a string has to be in quotes.
StoredValue stored_value(Words& w, const std::string& kind) {
    if (kind == "int") return w.integer<std::int32_t>("the value");
    if (kind == "float") return w.single("the value");
    if (kind == "string") return w.quoted("the value");
    throw LineError{fmt::format("expected int, float or string, got \"{}\"", kind)};
}

TouchPhase phase_of(const std::string& w) {
    if (w == "began") return TouchPhase::Began;
    if (w == "moved") return TouchPhase::Moved;
    if (w == "stationary") return TouchPhase::Stationary;
    if (w == "ended") return TouchPhase::Ended;
    if (w == "canceled") return TouchPhase::Canceled;
    throw LineError{fmt::format("unknown touch phase \"{}\"", w)};
}

// Takes four words in a fixed order. input_of uses it for the keys and for the pad, so a change
// here alters both parts of an input line.
DrivingInput driving_of(Words& w) {
    DrivingInput d;
    d.throttle = w.single("the throttle");
    d.brake = w.single("the brake");
    d.steer = w.single("the steering");
    d.handbrake = w.flag("the handbrake");
    return d;
}

// Takes x, then y. Touch positions, touch deltas and the pointer events of a frame are all read
// through here.
glm::vec2 point_of(Words& w) {
    float x = w.single("x");
    float y = w.single("y");
    return {x, y};
}

// The first word decides how many follow: a bare - is the whole place and gives an empty result,
// while anything else must be the x of three numbers. So 1.5 0 -20 gives a position, and the minus
// of -20 is not mistaken for the mark because the whole word is compared.
std::optional<glm::vec3> place_of(Words& w) {
    const Token& t = w.next("a position or -");
    if (!t.quoted && t.text == "-") return std::nullopt;
    // Parses a token that has already been taken; single() would consume the next one, which is y.
    auto read = [](const Token& tok) {
        float v = 0.0f;
        auto [end, ec] = from_chars_real(tok.text.data(), tok.text.data() + tok.text.size(), v);
        if (tok.quoted || ec != std::errc() || end != tok.text.data() + tok.text.size())
            throw LineError{fmt::format("expected a position or -, got \"{}\"", tok.text)};
        return v;
    };
    glm::vec3 p;
    p.x = read(t);
    p.y = w.single("y");
    p.z = w.single("z");
    return p;
}

// Each touch takes six words: the finger, two for the position, two for the delta and one for the
// phase. The fixed words between the groups are checked by expect(), so a wrong touch count shows
// up at "scroll" or earlier instead of shifting the later values.
Input input_of(Words& w) {
    Input in;
    w.expect("touches");
    auto n = w.integer<std::size_t>("the number of touches");
    // Checked before the loop, so a damaged count is reported as such and not as a missing finger.
    if (n > 64) throw LineError{fmt::format("{} touches at once is more than a screen takes", n)};
    for (std::size_t i = 0; i < n; ++i) {
        Touch t;
        t.finger_id = w.integer<int>("a finger");
        t.position = point_of(w);
        t.delta = point_of(w);
        t.phase = phase_of(w.word("a touch phase"));
        in.touches.push_back(t);
    }
    w.expect("scroll");
    in.scroll_wheel = w.single("the wheel axis");
    w.expect("accel");
    in.acceleration.x = w.single("x");
    in.acceleration.y = w.single("y");
    in.acceleration.z = w.single("z");
    w.expect("tilt");
    in.tilt_sensor = w.flag("the tilt sensor");
    in.tilt_from_pad = w.flag("tilt from a pad");
    w.expect("keys");
    in.driving = driving_of(w);
    w.expect("pad");
    in.pad_connected = w.flag("a pad");
    in.pad = driving_of(w);
    return in;
}

AdError ad_error_of(Words& w) {
    AdError e;
    e.code = w.integer<int>("the error's code");
    e.message = w.quoted("the error's message");
    return e;
}

// "advert load interstitial "UNIT" failed 2 "network unavailable"" and the like.
AdAnswer advert_of(Words& w) {
    using K = AdAnswer::Kind;
    AdAnswer a;
    std::string what = w.word("the advert answer");
    // Reads the format and the unit, in that order, for the answers that concern one advert. The
    // initialised and consent answers carry neither and skip this.
    auto about = [&] {
        std::string f = w.word("the advert format");
        auto format = parse_ad_format(f);
        if (!format) throw LineError{fmt::format("unknown advert format \"{}\"", f)};
        a.format = *format;
        a.unit = w.quoted("the advert unit");
    };
    // The word ok leaves a.error untouched; failed must be followed by a whole-number code and a
    // quoted message.
    auto outcome = [&] {
        std::string o = w.word("ok or failed");
        if (o == "failed") a.error = ad_error_of(w);
        else if (o != "ok") throw LineError{fmt::format("expected ok or failed, got \"{}\"", o)};
    };
    if (what == "initialised") {
        a.kind = K::Initialized;
    } else if (what == "consent-info" || what == "consent-form") {
        a.kind = what == "consent-info" ? K::ConsentInfo : K::ConsentForm;
        outcome();
    } else if (what == "load") {
        a.kind = K::Load;
        about();
        outcome();
    } else if (what == "shown" || what == "closed") {
        a.kind = what == "shown" ? K::Shown : K::Closed;
        about();
    } else if (what == "show-failed") {
        a.kind = K::ShowFailed;
        about();
        a.error = ad_error_of(w);
    } else if (what == "reward") {
        a.kind = K::Reward;
        about();
        a.reward.type = w.quoted("the reward's type");
        a.reward.amount = w.real("the reward's amount");
    } else {
        throw LineError{fmt::format("unknown advert answer \"{}\"", what)};
    }
    return a;
}

// The modes a session is recorded in.
bool known_mode(const std::string& m) { return m == "headless" || m == "window" || m == "script" || m == "bot"; }

// A frame time the engine can have played: above 0 and at most its longest frame.
bool playable_frame_time(double dt) { return dt > 0.0 && dt <= static_cast<double>(kMaxFrameTime); }

std::string frame_time_why(const char* what, double dt) {
    return fmt::format("{} must be above 0 and at most 1/3 s (the engine's longest frame), got {}", what,
                       record_double(dt));
}

}  // namespace

// The reading state behind RecordReader. header() has to run once before next(), which relies on
// the stream standing just after "start" and on the device facts taken from the settings.
struct RecordReader::State {
    // One entry: a line, or the lines continued with a backslash, joined.
    struct Entry {
        std::string text;
        int number = 0;  // of its first line
    };

    State(std::istream& in, std::string file) : lines(in), name(std::move(file)) {}

    // Set only when the reader owns its stream. It is declared before `lines` so that it is
    // destroyed after it, as `lines` was built on that stream.
    std::unique_ptr<std::istream> owned;
    LineReader lines;
    std::string name;
    int format = kRecordVersion;
    RecordStart start;
    bool cut = false;  // the file ended inside an entry
    bool ended = false;
    bool truncated = false;
    // The entries found after the last whole frame, filled when next() reaches the end of the
    // file.
    std::vector<BetweenFrames> after;
    std::uint64_t last = 0;  // the last whole frame given
    int last_number = 0;     // the line of the last entry read
    std::size_t held = 0;    // bytes of the entries read since the last whole frame
    // The latest input and device facts read. They outlive the frame they came in, so a frame
    // without such a line takes over the earlier values.
    Input input;
    DeviceFacts device;
    std::string piece;

    // Being [[noreturn]], it lets words() end in its catch block without returning a value.
    [[noreturn]] void fail(int line, const std::string& why) const {
        throw RecordError(fmt::format("{}:{}: {}", name, line, why));
    }

    // The next entry, skipping blank and comment lines; false at the end of the file, with `cut`
    // set when it ended inside one (a writer stopped there).
    bool read_entry(Entry& e, const char* block) {
        e.text.clear();
        bool continued = false;
        for (;;) {
            switch (lines.next(piece)) {
                case LineReader::Got::End:
                    // A file that ends between two entries ends normally; one that ends after a
                    // continued line was cut. An earlier true is kept.
                    cut = cut || continued;
                    return false;
                case LineReader::Got::Unterminated:
                    // No newline: the writer stopped inside this line.
                    cut = true;
                    return false;
                case LineReader::Got::TooLong:
                    fail(lines.number(), fmt::format("the line is longer than {} bytes; a record's lines are at most "
                                                     "64 KB (a longer entry goes on several, ending with \\)",
                                                     kMaxTextLine));
                case LineReader::Got::Line: break;
            }
            // Blank lines and # lines are skipped only between entries. Inside a continued entry a
            // line starting with # is part of the text, and an empty line ends the entry.
            if (!continued) {
                if (piece.empty() || piece.front() == '#') continue;
                e.number = lines.number();
            }
            bool more = !piece.empty() && piece.back() == '\\';
            if (more) piece.pop_back();
            // Added up over all entries since the last whole frame, not just this one, and tested
            // before the text is appended, so a long run of small entries meets the limit too.
            held += piece.size();
            if (held > kMaxRecordBlock)
                fail(e.number, fmt::format("{} holds more than {} MB", block, kMaxRecordBlock / (1024 * 1024)));
            e.text += piece;
            continued = more;
            if (!more) {
                // Kept for the message header() gives when the record ends before "start".
                last_number = e.number;
                return true;
            }
        }
    }

    // Splitting happens before on_line() is entered, so its errors need their own translation
    // here.
    Words words(const Entry& e) {
        try {
            return Words(tokens_of(e.text));
        } catch (const LineError& err) {
            fail(e.number, err.why);
        }
    }

    // Runs `f` and gives a LineError from it the file name and the first line of the entry. Other
    // exceptions pass through unchanged.
    template <class F>
    void on_line(const Entry& e, F&& f) {
        try {
            f();
        } catch (const LineError& err) {
            fail(e.number, err.why);
        }
    }

    // After the first line, the settings may come in any order up to "start". Only "clock" and
    // "start" are required; a setting that is absent keeps the default of RecordStart, and one
    // given twice takes the later value, except for stored keys.
    void header() {
        constexpr const char* block = "the record's start (up to \"start\")";
        Entry first;
        if (!read_entry(first, block))
            fail(1, fmt::format("the file is empty; a record starts with \"{} {}\"", kRecordMagic, kRecordVersion));
        std::string_view text = first.text;
        // Compared on the raw text, before it is split, so a file of another kind is called "not a
        // record" and does not fail on its quotes. The name must end at a space or at the end of
        // the line; a longer word that begins with it does not pass.
        if (text.substr(0, kRecordMagic.size()) != kRecordMagic ||
            (text.size() > kRecordMagic.size() && text[kRecordMagic.size()] != ' '))
            fail(first.number,
                 fmt::format("not a record: a record starts with \"{} {}\"", kRecordMagic, kRecordVersion));
        Words w = words(first);
        on_line(first, [&] {
            w.word("the record's name");
            int version = w.integer<int>("the format version");
            if (version > kRecordVersion)
                throw LineError{fmt::format("the record is of format {}, newer than this game reads ({}); replay it "
                                            "with the build that wrote it",
                                            version, kRecordVersion)};
            if (version < 1) throw LineError{fmt::format("format {} does not exist", version)};
            // Formats from 1 to kRecordVersion are all read by the same code here; the number is
            // kept only for format().
            format = version;
            w.end();
        });
        bool started = false, clock = false;
        std::set<std::string> stored;
        Entry e;
        // `started` is tested first, so nothing after "start" is read here and the first frame is
        // left for next().
        while (!started && read_entry(e, block)) {
            Words w = words(e);
            on_line(e, [&] {
                std::string what = w.word("a setting");
                RecordStart& s = start;
                if (what == "game") s.game_version = w.quoted("the game's version");
                else if (what == "build") s.build = w.quoted("the build");
                else if (what == "mode") {
                    s.mode = w.word("the mode");
                    if (!known_mode(s.mode))
                        throw LineError{fmt::format("unknown mode \"{}\"; a session is recorded headless, window, "
                                                    "script or bot",
                                                    s.mode)};
                } else if (what == "dt") {
                    s.dt = w.real("the frame time");
                    if (!playable_frame_time(s.dt)) throw LineError{frame_time_why("the frame time", s.dt)};
                } else if (what == "seed") s.seed = w.integer<std::uint64_t>("the seed");
                else if (what == "memory-mb") {
                    s.memory_mb = w.integer<int>("the memory");
                    if (s.memory_mb <= 0) throw LineError{"the memory must be a positive number of megabytes"};
                }
                else if (what == "offline") s.offline = w.flag("offline");
                else if (what == "clock") {
                    std::string t = w.quoted("the clock");
                    auto at = parse_round_trip(t);
                    if (!at || !in_calendar(*at)) throw LineError{fmt::format("\"{}\" is not a date and time", t)};
                    s.clock = *at;
                    // Remembered so that a record without this line can be refused after the loop.
                    clock = true;
                } else if (what == "scene") s.scene = w.quoted("the first scene");
                else if (what == "variant") {
                    std::string v = w.word("the variant");
                    if (v == "-") s.variant.reset();
                    else if (auto gv = parse_variant(v)) s.variant = *gv;
                    else throw LineError{fmt::format("the variant must be delivery, missions or -, got \"{}\"", v)};
                } else if (what == "store") {
                    // The kind stands before the key but is needed only for the value after it, as
                    // in store int "coins" 5.
                    std::string kind = w.word("the kind");
                    std::string key = w.quoted("the key");
                    // The set serves only to find duplicates; s.store keeps the order of the file.
                    if (!stored.insert(key).second)
                        throw LineError{fmt::format("the key {} is stored twice", record_quote(key))};
                    s.store.emplace_back(key, stored_value(w, kind));
                } else if (what == "start") started = true;
                else throw LineError{fmt::format("\"{}\" does not belong before \"start\"", what)};
                w.end();
            });
        }
        // An error even when the file was merely cut off: unlike in next(), there is no whole
        // frame before the cut that could still be used.
        if (!started)
            fail(last_number, "the record ends before \"start\": nothing of the session was written");
        if (!clock) fail(first.number, "the record has no \"clock\" line");
        // Frames before the first "device" line get the memory and network of the start; touch
        // keeps its default.
        device.memory_mb = start.memory_mb;
        device.network = !start.offline;
        // The settings do not count against the size limit of the first frame.
        held = 0;
    }

    // Collects entries until a check line completes a frame. The qa, pause and resume entries
    // stand ahead of the frame line and go into its `before`; the others must stand between the
    // frame line and its check. Once the end has been reached, further calls return empty without
    // reading.
    std::optional<RecordedFrame> next() {
        if (ended) return std::nullopt;
        std::optional<RecordedFrame> open;  // a frame whose check has not come yet
        std::vector<BetweenFrames> between;
        std::string block = fmt::format("frame {} with the entries before it", last + 1);
        Entry e;
        while (read_entry(e, block.c_str())) {
            Words w = words(e);
            // Carries the result out of the lambda, where a return would leave only the lambda and
            // not next().
            bool whole = false;
            on_line(e, [&] {
                std::string what = w.word("an entry");
                if (what == "frame") {
                    if (open) throw LineError{fmt::format("frame {} has no check line", open->number)};
                    RecordedFrame f;
                    f.number = w.integer<std::uint64_t>("the frame number");
                    // `last` starts at 0, so the frames must run 1, 2, 3 without a gap or a
                    // repeat.
                    if (f.number != last + 1)
                        throw LineError{fmt::format("frame {} follows frame {}", f.number, last)};
                    f.dt = w.real("the frame time");
                    if (!playable_frame_time(f.dt))
                        throw LineError{frame_time_why(fmt::format("frame {}'s time", f.number).c_str(), f.dt)};
                    f.record_line = e.number;
                    f.before = std::move(between);
                    // A moved-from vector has unspecified contents. Clearing it makes sure `after`
                    // gets nothing from this frame if the file ends before its check.
                    between.clear();
                    open = std::move(f);
                } else if (what == "qa" || what == "pause" || what == "resume") {
                    if (open) throw LineError{fmt::format("\"{}\" inside frame {}", what, open->number)};
                    BetweenFrames b;
                    b.record_line = e.number;
                    // A qa entry leaves `kind` at its default; only pause and resume set it.
                    if (what == "qa") {
                        b.script_line = w.integer<int>("the script line");
                        b.text = w.quoted("the command");
                    } else {
                        b.kind = what == "pause" ? BetweenFrames::Kind::Pause : BetweenFrames::Kind::Resume;
                    }
                    between.push_back(std::move(b));
                } else if (what == "note") {
                    while (!w.done()) w.next("");  // for readers of the file only
                } else {
                    if (!open) throw LineError{fmt::format("\"{}\" outside a frame", what)};
                    frame_entry(*open, what, w);
                    whole = what == "check";
                }
                // Applies to every kind of entry. A note passes because all its words have been
                // taken above.
                w.end();
            });
            if (whole) {
                // Moved on here and not at the frame line, because a frame counts as read only
                // when its check has been read too.
                last = open->number;
                held = 0;
                return open;
            }
        }
        ended = true;
        after = std::move(between);
        // An open frame is dropped together with the entries already moved into it, and it marks
        // the record as truncated even if the last line was whole.
        truncated = cut || open.has_value();
        return std::nullopt;
    }

    // Adds one entry to the open frame. Events, log lines, key changes and adverts are appended in
    // file order, while input and device lines update the State and reach the frame only at its
    // check.
    void frame_entry(RecordedFrame& f, const std::string& what, Words& w) {
        using K = RouterEvent::Kind;
        // Down, move, up and cancel share one layout: the pointer, then x and y.
        auto pointer_event = [&](K kind) {
            RouterEvent e;
            e.kind = kind;
            e.pointer = w.integer<std::int64_t>("the pointer");
            e.at = point_of(w);
            f.events.push_back(e);
        };
        // The events built in place below list kind, pointer, position, notches and text in that
        // order, with zero or empty for what an event does not use.
        if (what == "down") pointer_event(K::Down);
        else if (what == "move") pointer_event(K::Move);
        else if (what == "up") pointer_event(K::Up);
        else if (what == "cancel") pointer_event(K::Cancel);
        else if (what == "hover") f.events.push_back({K::Hover, 0, point_of(w), 0.0f, {}});
        else if (what == "wheel") f.events.push_back({K::Wheel, 0, {}, w.single("the notches"), {}});
        else if (what == "key-press") f.events.push_back({K::Key, 0, {}, 0.0f, w.quoted("the key")});
        else if (what == "text") f.events.push_back({K::Text, 0, {}, 0.0f, w.quoted("the text")});
        else if (what == "end-edit") f.events.push_back({K::EndEdit, 0, {}, 0.0f, {}});
        else if (what == "input") input = input_of(w);
        else if (what == "device") {
            // A device line gives all three facts anew, for this frame and for those after it
            // until the next such line.
            device.memory_mb = w.integer<int>("the memory");
            if (device.memory_mb <= 0) throw LineError{"the memory must be a positive number of megabytes"};
            device.network = w.flag("the network");
            device.touch = w.flag("touch");
        } else if (what == "log") {
            std::string level = w.word("info or error");
            if (level != "info" && level != "error")
                throw LineError{fmt::format("expected info or error, got \"{}\"", level)};
            f.log.push_back({level == "error" ? LogLevel::Error : LogLevel::Info, w.quoted("the text")});
        } else if (what == "key") {
            std::string kind = w.word("the kind");
            KeyChange c;
            c.key = w.quoted("the key");
            // For "absent" no value follows and c.value stays empty, which is how key_changes()
            // marks a key that was removed.
            if (kind != "absent") c.value = stored_value(w, kind);
            f.keys.push_back(std::move(c));
        } else if (what == "advert") {
            f.adverts.push_back(advert_of(w));
        } else if (what == "check") {
            auto n = w.integer<std::uint64_t>("the frame number");
            // The check repeats the number of its frame, so a check line that belongs to another
            // frame is caught here.
            if (n != f.number) throw LineError{fmt::format("the check of frame {} inside frame {}", n, f.number)};
            w.expect("scene");
            f.check.scene = w.quoted("the scene");
            w.expect("clock");
            f.check.clock = w.integer<std::int64_t>("the clock's ticks");
            w.expect("truck");
            f.check.truck = place_of(w);
            w.expect("camera");
            f.check.camera = place_of(w);
            // The traffic part is optional, as FrameProbe digests the cars only on recheck frames.
            // A line that ends after the camera leaves f.check.traffic empty.
            if (!w.done()) {
                w.expect("traffic");
                TrafficDigest t;
                t.cars = w.integer<std::size_t>("the number of cars");
                std::string hex = w.word("the cars' digest");
                auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), t.digest, 16);
                // The length test demands leading zeros: a digest of 1 has to be written
                // 0000000000000001. No 0x prefix is taken.
                if (ec != std::errc() || end != hex.data() + hex.size() || hex.size() != 16)
                    throw LineError{fmt::format("expected the cars' digest as 16 hexadecimal digits, got \"{}\"", hex)};
                f.check.traffic = t;
            }
            // Copied at the check, so an input or device line counts for this frame wherever it
            // stands between the frame line and here.
            f.input = input;
            f.device = device;
        } else {
            throw LineError{fmt::format("unknown entry \"{}\"", what)};
        }
    }
};

// The stream stays with the caller and must outlive the reader, because next() goes on reading
// from it. Bad settings make the constructor throw RecordError.
RecordReader::RecordReader(std::istream& in, std::string file_name)
    : s_(std::make_unique<State>(in, std::move(file_name))) {
    s_->header();
}

RecordReader::RecordReader(std::unique_ptr<std::istream> in, std::string file_name)
    : s_(std::make_unique<State>(*in, std::move(file_name))) {
    // Moving the pointer does not move the stream itself, so `lines`, already built on it, stays
    // valid.
    s_->owned = std::move(in);
    s_->header();
}

// Defined here because destroying the unique_ptr needs the complete State.
RecordReader::~RecordReader() = default;
const std::string& RecordReader::name() const { return s_->name; }
int RecordReader::format() const { return s_->format; }
const RecordStart& RecordReader::start() const { return s_->start; }
std::optional<RecordedFrame> RecordReader::next() { return s_->next(); }
// Stays empty until next() has returned empty; likewise truncated() is false up to then, even for
// a record that turns out to be cut.
const std::vector<BetweenFrames>& RecordReader::after() const { return s_->after; }
bool RecordReader::truncated() const { return s_->truncated; }
// The number of the last whole frame is also the count of them, since numbering starts at 1
// without gaps.
std::uint64_t RecordReader::frames_read() const { return s_->last; }
bool RecordReader::ended() const { return s_->ended; }

std::unique_ptr<RecordReader> open_record(const std::filesystem::path& file) {
    std::error_code ec;
    // Tested first because on some platforms a folder can be opened as a stream and fails only
    // when read. With `ec` a missing file gives false here instead of throwing, and is reported by
    // the test of the stream below.
    if (std::filesystem::is_directory(file, ec))
        throw RecordError(fmt::format("{}: a folder, not a record", file.string()));
    // Binary mode passes on the bytes of the file without translating line ends, whatever the
    // platform.
    auto in = std::make_unique<std::ifstream>(file, std::ios::binary);
    if (!*in) throw RecordError(fmt::format("{}: cannot read the record", file.string()));
    return std::make_unique<RecordReader>(std::move(in), file.string());
}

namespace {

// Drains the frames into memory. after() and truncated() have to be asked after the loop, because
// they are settled only when next() returns empty.
Recording read_whole(RecordFrames& frames) {
    Recording r;
    r.format = frames.format();
    r.start = frames.start();
    while (std::optional<RecordedFrame> f = frames.next()) r.frames.push_back(std::move(*f));
    r.after = frames.after();
    r.truncated = frames.truncated();
    return r;
}

}  // namespace

Recording parse_recording(std::string_view text, const std::string& file_name) {
    // Declared before the reader, which only refers to the stream, so that it is destroyed after
    // it.
    std::istringstream in{std::string(text)};
    RecordReader reader(in, file_name);
    return read_whole(reader);
}

// The reader is a temporary that lives to the end of the full expression, so the reference given
// to read_whole() holds for the whole read.
Recording read_recording(const std::filesystem::path& file) { return read_whole(*open_record(file)); }

}  // namespace tg
