/*
 * Turns the text of a record back into a Recording, or throws a RecordError that names the file
 * and line. Reader cuts the text into numbered lines, tokens_of cuts a line into plain and quoted
 * words, and Words hands these out from left to right with a check on the type of each. The header
 * is read first, up to "start", and the body goes on from the same position, gathering entries
 * into an open frame until its check line closes it. Helpers throw a LineError without a place,
 * which Reader turns into a RecordError.
 */
#include "app/record_reader.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "platform/number_chars.h"
namespace tg {

namespace {

// The quotes are stripped from the text, so the flag is what tells a plain - from a quoted "-",
// and a number from a quoted text that looks like one.
struct Token {
    std::string text;
    bool quoted = false;
};

// Why one line does not read; the caller adds the file and the line.
struct LineError {
    std::string why;
};

// Gives -1 for anything that is not a hexadecimal digit, so callers can test for a negative
// result.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits at spaces alone; a tab stays part of a plain word, and so does a double quote that does
// not begin it. An empty pair of quotes gives a token with empty text, while a plain word has at
// least one character.
std::vector<Token> tokens_of(std::string_view line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        Token t;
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
                t.text += c;
                continue;
            }
            // A backslash as the last character leaves `closed` false, so the line is reported as
            // an unclosed text.
            if (i >= line.size()) break;
            char e = line[i++];
            switch (e) {
                case '\\': t.text += '\\'; break;
                case '"': t.text += '"'; break;
                case 'n': t.text += '\n'; break;
                case 'r': t.text += '\r'; break;
                case 't': t.text += '\t'; break;
                case 'x': {
                    // The bounds are tested before each digit is read, so a line that ends after
                    // \x or \x4 gets the same error as a wrong digit. \x41 gives 4 * 16 + 1 = 65,
                    // the letter A.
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
        // Without this, "ab"cd would pass as two words though no space parts them.
        if (i < line.size() && line[i] != ' ') throw LineError{"a quoted text runs into the next word"};
        out.push_back(std::move(t));
    }
    return out;
}

// The words of one line, read left to right.
class Words {
public:
    // Owns the tokens and leaves them unchanged, so the references that next() returns hold as
    // long as this object does.
    explicit Words(std::vector<Token> t) : t_(std::move(t)) {}
    bool done() const { return at_ >= t_.size(); }
    // The one place that moves the position on; the other readers come through here, so a line
    // that is too short gives an error and not a read past the end. `what` serves the error
    // message alone.
    const Token& next(const char* what) {
        if (done()) throw LineError{fmt::format("the line ends where {} should be", what)};
        return t_[at_++];
    }
    std::string word(const char* what) {
        const Token& t = next(what);
        if (t.quoted) throw LineError{fmt::format("expected {} as a plain word, got a quoted text", what)};
        return t.text;
    }
    // Checks a fixed label such as "scroll" or "pad". The labels carry no data, but they catch a
    // line whose numbers are too few or too many near the place where it went wrong.
    void expect(const char* word) {
        std::string w = this->word(word);
        if (w != word) throw LineError{fmt::format("expected \"{}\", got \"{}\"", word, w)};
    }
    std::string quoted(const char* what) {
        const Token& t = next(what);
        if (!t.quoted) throw LineError{fmt::format("expected {} in double quotes, got {}", what, t.text)};
        return t.text;
    }
    // The type asked for sets the range: 2147483648 fails as an int32 and reads as a uint64. The
    // whole word must be used up, so 12x is an error and not 12.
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
        // Infinity and NaN are refused here, so range tests on the result, such as "above 0", need
        // not think of them.
        if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v))
            throw LineError{fmt::format("expected {} as a number, got \"{}\"", what, w)};
        return v;
    }
    // Parses straight to a float and not through real(), since rounding first to a double and then
    // to a float can end on a different last bit, and a replay compares against exact values.
    float single(const char* what) {
        std::string w = word(what);
        float v = 0.0f;
        auto [end, ec] = from_chars_real(w.data(), w.data() + w.size(), v);
        if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v))
            throw LineError{fmt::format("expected {} as a number, got \"{}\"", what, w)};
        return v;
    }
    bool flag(const char* what) {
        std::string w = word(what);
        if (w != "0" && w != "1") throw LineError{fmt::format("expected {} as 0 or 1, got \"{}\"", what, w)};
        return w == "1";
    }
    // Called once a line's entry has been read, so that leftover words are an error and not
    // silently dropped.
    void end() {
        if (!done()) throw LineError{fmt::format("unexpected \"{}\" at the end of the line", t_[at_].text)};
    }

private:
    std::vector<Token> t_;
    std::size_t at_ = 0;
};

// The kind is passed in because callers read it before the key, while the value comes after it, as
// in: store int "coins" 5. An integer must fit in 32 bits, and a string must be quoted.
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

// Reads the same four words for the keys and for the pad.
DrivingInput driving_of(Words& w) {
    DrivingInput d;
    d.throttle = w.single("the throttle");
    d.brake = w.single("the brake");
    d.steer = w.single("the steering");
    d.handbrake = w.flag("the handbrake");
    return d;
}

glm::vec2 point_of(Words& w) {
    // Separate statements fix the order in which x and y are taken; as arguments of one function
    // call they could be read in either order.
    float x = w.single("x");
    float y = w.single("y");
    return {x, y};
}

// Takes either a lone - for "none" or three numbers. The first word decides, and the whole of it
// is compared, so -12.5 is still read as an x.
std::optional<glm::vec3> place_of(Words& w) {
    const Token& t = w.next("a position or -");
    if (!t.quoted && t.text == "-") return std::nullopt;
    // The first word has already been taken from `w` to test for -, so x is parsed from that token
    // and not with single(), which would take the next one.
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

// Reads the parts in a fixed order, each after its label, for example: touches 1 0 100 200 0 0
// began scroll 0 accel 0 0 0 tilt 0 0 keys 0 0 0 0 pad 0 0 0 0 0. There finger 0 is at (100, 200)
// with no movement.
Input input_of(Words& w) {
    Input in;
    w.expect("touches");
    auto n = w.integer<std::size_t>("the number of touches");
    // Bounds the loop before it starts, so a damaged count gives a clear error instead of a long
    // run of touches.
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
    // The first word picks the kind, and the kind decides which of the two lambdas run and in what
    // order. Fields that a kind does not use keep their defaults.
    AdAnswer a;
    std::string what = w.word("the advert answer");
    // Reads the format and the unit, which follow the first word in the load, shown, closed,
    // show-failed and reward answers.
    auto about = [&] {
        std::string f = w.word("the advert format");
        auto format = parse_ad_format(f);
        if (!format) throw LineError{fmt::format("unknown advert format \"{}\"", f)};
        a.format = *format;
        a.unit = w.quoted("the advert unit");
    };
    // On "ok" the error is left unset; on "failed" a code and a message must follow.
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
        // There is no ok or failed word here, since the kind already says that it failed; the code
        // and message follow the unit directly.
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

// Reads the lines of a record in order.
class Reader {
public:
    // Each line is copied out of `text`, so the caller's buffer is not needed after construction.
    Reader(std::string_view text, std::string name) : name_(std::move(name)) { split(text); }

    // Meant for one call: header() leaves at_ on the first line after "start", body() goes on from
    // there, and the result is moved out of rec_.
    Recording read() {
        if (lines_.empty())
            fail(1, fmt::format("the file is empty; a record starts with \"{} {}\"", kRecordMagic, kRecordVersion));
        header();
        body();
        return std::move(rec_);
    }

private:
    struct Line {
        std::string text;
        int number;
    };

    void split(std::string_view text) {
        int n = 0;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t nl = text.find('\n', at);
            ++n;
            if (nl == std::string_view::npos) {
                // No newline: the writer stopped inside this line.
                cut_ = true;
                break;
            }
            std::string_view line = text.substr(at, nl - at);
            // Accepts files whose lines end in \r\n; otherwise the \r would stick to the last word
            // and a number there would not parse.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!line.empty() && line.front() != '#') lines_.push_back({std::string(line), n});
            at = nl + 1;
        }
    }

    [[noreturn]] void fail(int line, const std::string& why) const {
        throw RecordError(fmt::format("{}:{}: {}", name_, line, why));
    }

    // Splitting can fail as well, before there are any words to read, so it gets its own
    // translation of LineError.
    Words words(const Line& l) {
        try {
            return Words(tokens_of(l.text));
        } catch (const LineError& e) {
            fail(l.number, e.why);
        }
    }

    // Runs the reading of one line and gives any LineError from it the line's number. Code that
    // reads words must run inside this, or its error would leave the parser without file or line.
    template <class F>
    void on_line(const Line& l, F&& f) {
        try {
            f();
        } catch (const LineError& e) {
            fail(l.number, e.why);
        }
    }

    void header() {
        // read() has already made sure that there is a first line.
        const Line& first = lines_[0];
        Words w = words(first);
        on_line(first, [&] {
            std::string magic = w.word("the record's name");
            if (magic != kRecordMagic)
                throw LineError{fmt::format("not a record: a record starts with \"{} {}\"", kRecordMagic, kRecordVersion)};
            int version = w.integer<int>("the format version");
            // The version is tested before the rest of the line, so a newer format gets this
            // message even if its first line has more words. Older formats from 1 up are let
            // through, and the number is kept in rec_.format.
            if (version > kRecordVersion)
                throw LineError{fmt::format("the record is of format {}, newer than this game reads ({}); replay it "
                                            "with the build that wrote it",
                                            version, kRecordVersion)};
            if (version < 1) throw LineError{fmt::format("format {} does not exist", version)};
            rec_.format = version;
            w.end();
        });
        bool started = false, clock = false;
        // The increment runs once more after "start" is read, before the condition ends the loop,
        // so at_ then stands on the first line of the body.
        for (at_ = 1; at_ < lines_.size() && !started; ++at_) {
            const Line& l = lines_[at_];
            Words w = words(l);
            on_line(l, [&] {
                std::string what = w.word("a setting");
                RecordStart& s = rec_.start;
                // Settings may come in any order. One that is left out keeps its default from
                // RecordStart, except the clock, which is required below; one given twice takes
                // the later value, while store lines add up.
                if (what == "game") s.game_version = w.quoted("the game's version");
                else if (what == "mode") s.mode = w.word("the mode");
                else if (what == "dt") {
                    s.dt = w.real("the frame time");
                    if (s.dt <= 0.0) throw LineError{"the frame time must be above 0"};
                } else if (what == "seed") s.seed = w.integer<std::uint64_t>("the seed");
                else if (what == "memory-mb") {
                    s.memory_mb = w.integer<int>("the memory");
                    if (s.memory_mb <= 0) throw LineError{"the memory must be a positive number of megabytes"};
                }
                else if (what == "offline") s.offline = w.flag("offline");
                else if (what == "clock") {
                    std::string t = w.quoted("the clock");
                    // The text must both parse and lie within the calendar's range; either failure
                    // gives the same message.
                    auto at = parse_round_trip(t);
                    if (!at || !in_calendar(*at)) throw LineError{fmt::format("\"{}\" is not a date and time", t)};
                    s.clock = *at;
                    clock = true;
                } else if (what == "scene") s.scene = w.quoted("the first scene");
                else if (what == "variant") {
                    std::string v = w.word("the variant");
                    if (v == "-") s.variant.reset();
                    else if (auto gv = parse_variant(v)) s.variant = *gv;
                    else throw LineError{fmt::format("the variant must be delivery, missions or -, got \"{}\"", v)};
                } else if (what == "store") {
                    std::string kind = w.word("the kind");
                    std::string key = w.quoted("the key");
                    s.store.emplace_back(key, stored_value(w, kind));
                } else if (what == "start") started = true;
                else throw LineError{fmt::format("\"{}\" does not belong before \"start\"", what)};
                w.end();
            });
        }
        if (!started) {
            if (cut_ || at_ == lines_.size())
                fail(lines_.back().number, "the record ends before \"start\": nothing of the session was written");
        }
        if (!clock) fail(lines_[0].number, "the record has no \"clock\" line");
    }

    // Three things last from line to line: the open frame, the entries waiting for the next frame,
    // and the input and device as last stated. The last two start from the defaults and the
    // header, so a frame without an input or device line takes over what held before it.
    void body() {
        std::optional<RecordedFrame> open;  // a frame whose check has not come yet
        std::vector<BetweenFrames> between;
        Input input;
        DeviceFacts device;
        device.memory_mb = rec_.start.memory_mb;
        device.network = !rec_.start.offline;
        std::uint64_t last = 0;
        for (; at_ < lines_.size(); ++at_) {
            const Line& l = lines_[at_];
            Words w = words(l);
            on_line(l, [&] {
                std::string what = w.word("an entry");
                if (what == "frame") {
                    if (open) throw LineError{fmt::format("frame {} has no check line", open->number)};
                    RecordedFrame f;
                    f.number = w.integer<std::uint64_t>("the frame number");
                    // `last` starts at 0, so the first frame must be number 1, and a gap or a
                    // repeat is an error.
                    if (f.number != last + 1)
                        throw LineError{fmt::format("frame {} follows frame {}", f.number, last)};
                    f.dt = w.real("the frame time");
                    if (f.dt < 0.0) throw LineError{"a frame time cannot be negative"};
                    f.record_line = l.number;
                    // What came since the previous check belongs to this frame. The clear() after
                    // the move gives `between` a known empty state for reuse.
                    f.before = std::move(between);
                    between.clear();
                    open = std::move(f);
                } else if (what == "qa" || what == "pause" || what == "resume") {
                    // These entries stand between frames, so one found before the open frame's
                    // check means that lines are missing or out of order.
                    if (open) throw LineError{fmt::format("\"{}\" inside frame {}", what, open->number)};
                    BetweenFrames b;
                    b.record_line = l.number;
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
                    frame_entry(*open, what, w, input, device);
                    if (what == "check") {
                        // A frame joins the result here, at its check, and so the frames in rec_
                        // are whole.
                        last = open->number;
                        rec_.frames.push_back(std::move(*open));
                        open.reset();
                    }
                }
                w.end();
            });
        }
        // Entries with no frame after them are kept here. If frame 3 was opened but has no check,
        // what came before it was already moved into that frame and is left out with it.
        rec_.after = std::move(between);
        // A last line without its newline counts too, even when it falls between frames.
        rec_.truncated = cut_ || open.has_value();
    }

    // `input` and `device` are the running state held by body(), changed in place; the other
    // entries add to the frame itself.
    void frame_entry(RecordedFrame& f, const std::string& what, Words& w, Input& input, DeviceFacts& device) {
        using K = RouterEvent::Kind;
        // The four pointer entries share one layout: the pointer's number, then x and y.
        auto pointer_event = [&](K kind) {
            RouterEvent e;
            e.kind = kind;
            e.pointer = w.integer<std::int64_t>("the pointer");
            e.at = point_of(w);
            f.events.push_back(e);
        };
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
            // A device line states all three facts, not just the one that changed.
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
            // "absent" ends the line after the key and leaves the value empty, which marks a
            // deletion.
            if (kind != "absent") c.value = stored_value(w, kind);
            f.keys.push_back(std::move(c));
        } else if (what == "advert") {
            f.adverts.push_back(advert_of(w));
        } else if (what == "check") {
            auto n = w.integer<std::uint64_t>("the frame number");
            // The check repeats the number from the frame line, so a check joined to the wrong
            // frame is caught.
            if (n != f.number) throw LineError{fmt::format("the check of frame {} inside frame {}", n, f.number)};
            w.expect("scene");
            f.check.scene = w.quoted("the scene");
            w.expect("clock");
            f.check.clock = w.integer<std::int64_t>("the clock's ticks");
            w.expect("truck");
            f.check.truck = place_of(w);
            w.expect("camera");
            f.check.camera = place_of(w);
            // The traffic part is optional: a line that ends after the camera leaves it unset,
            // which is different from a digest of 0 cars.
            if (!w.done()) {
                w.expect("traffic");
                TrafficDigest t;
                t.cars = w.integer<std::size_t>("the number of cars");
                std::string hex = w.word("the cars' digest");
                auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), t.digest, 16);
                // The length test demands the leading zeros: 00000000000000ff is read as 255,
                // while ff alone is refused. It also exposes a digest that lost some digits.
                if (ec != std::errc() || end != hex.data() + hex.size() || hex.size() != 16)
                    throw LineError{fmt::format("expected the cars' digest as 16 hexadecimal digits, got \"{}\"", hex)};
                f.check.traffic = t;
            }
            // Copied at the check, so an input or device line counts for its frame wherever it
            // stands in it. If frame 3 has an input line and frame 4 has none, both hold the same
            // input.
            f.input = input;
            f.device = device;
        } else {
            throw LineError{fmt::format("unknown entry \"{}\"", what)};
        }
    }

    std::string name_;
    std::vector<Line> lines_;
    bool cut_ = false;
    std::size_t at_ = 0;
    Recording rec_;
};

}  // namespace

// The name is used in error messages alone; no file is opened here.
Recording parse_recording(std::string_view text, const std::string& file_name) {
    return Reader(text, file_name).read();
}

Recording read_recording(const std::filesystem::path& file) {
    // Binary mode passes the bytes on unchanged on every platform; split() deals with \r itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw RecordError(fmt::format("{}: cannot read the record", file.string()));
    std::ostringstream text;
    // An empty file adds nothing to the text, and the parser then reports it as empty.
    text << in.rdbuf();
    return parse_recording(text.str(), file.string());
}

}  // namespace tg
