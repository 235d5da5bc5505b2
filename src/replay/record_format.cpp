/*
 * Builds the text of a session record, one function for each sort of entry, out of small helpers
 * that write numbers, flags, points and stored values as words parted by spaces. Free text goes
 * through record_quote, which keeps an entry on a single line. record_start_lines returns finished
 * lines with their newlines, while the record_..._line functions return a bare entry, the form
 * that record_file_lines splits and ends. The order of the words is the file format, so changing
 * it here changes what a reader must expect.
 */
#include "replay/record_format.h"

#include <fmt/format.h>

#include "platform/line_reader.h"

namespace tg {

std::string record_quote(std::string_view text) {
    std::string out = "\"";
    // Works byte by byte: bytes from 0x80 up, as in UTF-8 text, pass unchanged, while a control
    // byte such as 0x07 becomes \x07.
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // The cast matters where char is signed: without it a byte from 0x80 up would be
                // negative, count as below 0x20 and be escaped.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                    out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
                else
                    out += c;
        }
    }
    out += '"';
    return out;
}

// 0.1f is written as 0.100000001, which reads back as the same float; fewer digits could land on a
// neighbour.
std::string record_float(float v) { return fmt::format("{:.9g}", v); }
std::string record_double(double v) { return fmt::format("{:.17g}", v); }

namespace {

std::string flag(bool b) { return b ? "1" : "0"; }

std::string stored(const StoredValue& v) {
    if (auto* i = std::get_if<std::int32_t>(&v)) return "int " + std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return "float " + record_float(*f);
    // What is neither an int nor a float is taken as a string; std::get throws if StoredValue ever
    // holds another type.
    return "string " + record_quote(std::get<std::string>(v));
}

// "int KEY 3", with the key before the value.
std::string stored_key(const std::string& key, const StoredValue& v) {
    std::string kind_and_value = stored(v);
    // The first space ends the kind, so spaces inside a string value stay untouched.
    auto space = kind_and_value.find(' ');
    return kind_and_value.substr(0, space) + " " + record_quote(key) + kind_and_value.substr(space);
}

const char* phase_name(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Canceled: return "canceled";
    }
    // Reached only by a value outside the enum, which is written as "began".
    return "began";
}

std::string driving(const DrivingInput& d) {
    return fmt::format("{} {} {} {}", record_float(d.throttle), record_float(d.brake), record_float(d.steer),
                       flag(d.handbrake));
}

std::string point(glm::vec2 p) { return record_float(p.x) + " " + record_float(p.y); }

// A missing place is one word, "-", where a present one is three numbers, so the word count of the
// entry depends on it.
std::string place(const std::optional<glm::vec3>& p) {
    if (!p) return "-";
    return record_float(p->x) + " " + record_float(p->y) + " " + record_float(p->z);
}

}  // namespace

std::string record_file_lines(std::string_view entry) {
    // Any byte may end a piece: the reader joins the pieces before it reads the words, and a
    // complete entry never ends with a backslash (it ends with a word or a closing quote).
    constexpr std::size_t piece = kMaxTextLine - 1;
    std::string out;
    // Room for the text, a backslash and a newline for each full piece, and the last newline.
    out.reserve(entry.size() + entry.size() / piece * 2 + 1);
    // An entry of exactly the limit still fits on one line. With a limit of 10, an entry of 25
    // bytes becomes pieces of 9, 9 and 7, the first two filled up to 10 by their backslash.
    while (entry.size() > kMaxTextLine) {
        out.append(entry.substr(0, piece));
        out += "\\\n";
        entry.remove_prefix(piece);
    }
    out.append(entry);
    out += '\n';
    return out;
}

// The magic word and version come first, so a reader can tell the format before it meets anything
// else. Entries with free text of unknown length are passed through record_file_lines; the others
// are short and get their newline directly.
std::string record_start_lines(const RecordStart& s) {
    std::string out = fmt::format("{} {}\n", kRecordMagic, kRecordVersion);
    out += record_file_lines("game " + record_quote(s.game_version));
    out += record_file_lines("build " + record_quote(s.build));
    out += "mode " + s.mode + "\n";
    out += "dt " + record_double(s.dt) + "\n";
    out += "seed " + std::to_string(s.seed) + "\n";
    out += "memory-mb " + std::to_string(s.memory_mb) + "\n";
    out += "offline " + flag(s.offline) + "\n";
    out += "clock " + record_quote(format_round_trip(s.clock)) + "\n";
    out += record_file_lines("scene " + record_quote(s.scene));
    out += std::string("variant ") + (s.variant ? variant_name(*s.variant) : "-") + "\n";
    for (auto& [key, value] : s.store) out += record_file_lines("store " + stored_key(key, value));
    out += "start\n";
    return out;
}

// The four pointer events carry the pointer's id and position, up and cancel included; hover has a
// position but no id.
std::string record_event_line(const RouterEvent& e) {
    switch (e.kind) {
        case RouterEvent::Kind::Down: return fmt::format("down {} {}", e.pointer, point(e.at));
        case RouterEvent::Kind::Move: return fmt::format("move {} {}", e.pointer, point(e.at));
        case RouterEvent::Kind::Up: return fmt::format("up {} {}", e.pointer, point(e.at));
        case RouterEvent::Kind::Cancel: return fmt::format("cancel {} {}", e.pointer, point(e.at));
        case RouterEvent::Kind::Hover: return "hover " + point(e.at);
        case RouterEvent::Kind::Wheel: return "wheel " + record_float(e.notches);
        case RouterEvent::Kind::Key: return "key-press " + record_quote(e.text);
        case RouterEvent::Kind::Text: return "text " + record_quote(e.text);
        case RouterEvent::Kind::EndEdit: return "end-edit";
    }
    return {};
}

std::string record_input_line(const Input& in) {
    // The count goes first because the touches vary in number: each adds six words (id, x, y, the
    // two deltas, phase), so two fingers mean twelve words before "scroll".
    std::string out = fmt::format("input touches {}", in.touches.size());
    for (const Touch& t : in.touches)
        out += fmt::format(" {} {} {} {}", t.finger_id, point(t.position), point(t.delta), phase_name(t.phase));
    out += " scroll " + record_float(in.scroll_wheel);
    out += fmt::format(" accel {} {} {}", record_float(in.acceleration.x), record_float(in.acceleration.y),
                       record_float(in.acceleration.z));
    out += " tilt " + flag(in.tilt_sensor) + " " + flag(in.tilt_from_pad);
    out += " keys " + driving(in.driving);
    // The pad's values are written even when it isn't connected, which keeps the number of words
    // after the touches fixed.
    out += " pad " + flag(in.pad_connected) + " " + driving(in.pad);
    return out;
}

std::string record_device_line(const DeviceFacts& d) {
    return fmt::format("device {} {} {}", d.memory_mb, flag(d.network), flag(d.touch));
}

std::string record_log_line(const LogLine& line) {
    // Any level other than Error is written as "info".
    return std::string("log ") + (line.level == LogLevel::Error ? "error " : "info ") + record_quote(line.text);
}

std::string record_key_line(const KeyChange& c) {
    // "absent" stands where the kind would, and no value follows the key.
    if (!c.value) return "key absent " + record_quote(c.key);
    return "key " + stored_key(c.key, *c.value);
}

std::string record_advert_line(const AdAnswer& a) {
    using K = AdAnswer::Kind;
    auto about = [&a](const char* what) {
        return fmt::format("advert {} {} {}", what, ad_format_name(a.format), record_quote(a.unit));
    };
    // Starts with a space so it can be appended to any entry: " ok" without an error, else "
    // failed" with the code and the quoted message.
    auto outcome = [&a] {
        return a.error ? fmt::format(" failed {} {}", a.error->code, record_quote(a.error->message)) : " ok";
    };
    switch (a.kind) {
        case K::Initialized: return "advert initialised";
        case K::ConsentInfo: return "advert consent-info" + outcome();
        case K::ConsentForm: return "advert consent-form" + outcome();
        case K::Load: return about("load") + outcome();
        case K::Shown: return about("shown");
        case K::ShowFailed: {
            // Code and message are written even when the answer has no error, from a default
            // AdError, so the entry keeps its shape.
            AdError e = a.error.value_or(AdError{});
            return about("show-failed") + fmt::format(" {} {}", e.code, record_quote(e.message));
        }
        case K::Closed: return about("closed");
        case K::Reward: return about("reward") + " " + record_quote(a.reward.type) + " " + record_double(a.reward.amount);
    }
    return {};
}

std::string record_check_line(std::uint64_t frame, const FrameCheck& c) {
    std::string out = fmt::format("check {} scene {} clock {} truck {} camera {}", frame, record_quote(c.scene), c.clock,
                                  place(c.truck), place(c.camera));
    // Traffic comes last, so leaving it out shifts no other word. The digest is padded to 16 hex
    // digits: 255 becomes 00000000000000ff.
    if (c.traffic) out += fmt::format(" traffic {} {:016x}", c.traffic->cars, c.traffic->digest);
    return out;
}

}  // namespace tg
