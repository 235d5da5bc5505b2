/*
 * Reads JSON, comments allowed, and refuses what the library would accept silently or report
 * poorly, with errors that name the origin. The text is first parsed for errors alone; a number
 * too large for a double is replaced by a marked string and the parse starts over. Once it passes,
 * a scan looks for repeated keys, a second parse builds the value, and the marked strings become
 * binary values. The small helpers at the end let callers recognise such a value, name it in a
 * message, or take a number as a float.
 */
#include "platform/json_file.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

namespace tg {

using json = nlohmann::json;

namespace {

// A number too large for a double is rewritten as a string with this prefix, then turned into a
// binary value of this subtype: no reader takes a binary value for a number, a text or anything else.
constexpr char kMarkerPrefix[] = "\\u0000out-of-range:";
// The length is given because the text starts with a NUL, where a plain C string would end. It is
// what the parser makes of the escaped prefix above.
constexpr std::string_view kMarkerText{"\0out-of-range:", 14};
constexpr std::uint64_t kMarkerSubtype = 0x4e;
// Each rewrite parses the text again; a file with more such numbers is refused outright.
constexpr int kMaxRewrites = 64;

// Listens to a parse only for its first error.
struct ErrorProbe {
    std::size_t position = 0;
    std::string token;
    std::string message;
    int id = 0;

    // Returning true tells the parser to go on; the values themselves are ignored.
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(std::string&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t at, const std::string& last_token, const nlohmann::detail::exception& e) {
        position = at;
        token = last_token;
        message = e.what();
        id = e.id;
        // False stops the parse, so the fields describe the first error.
        return false;
    }
};

// The JSON library's error id for a number that overflows a double, such as 1e999.
constexpr int kNumberOverflow = 406;

// Where the overflowing number starts: it ends where the parser stopped.
std::optional<std::size_t> token_start(const std::string& text, const ErrorProbe& p) {
    // The position is trusted only if the token's own text is found there. For [1e999] the parser
    // stops at 6, the token has 5 characters, and the start is 1.
    if (p.token.empty() || p.position < p.token.size() || p.position > text.size()) return std::nullopt;
    std::size_t start = p.position - p.token.size();
    if (text.compare(start, p.token.size(), p.token) != 0) return std::nullopt;
    return start;
}

void mark_rewritten_numbers(json& root) {
    // An explicit stack instead of recursion, so deeply nested input does not use up the call
    // stack.
    std::vector<json*> todo{&root};
    while (!todo.empty()) {
        json* v = todo.back();
        todo.pop_back();
        if (v->is_string()) {
            const std::string& s = v->get_ref<const std::string&>();
            if (s.size() > kMarkerText.size() && std::string_view(s).substr(0, kMarkerText.size()) == kMarkerText) {
                // Copied out first: s lives inside *v, and the assignment below destroys it.
                std::string token = s.substr(kMarkerText.size());
                *v = json::binary(std::vector<std::uint8_t>(token.begin(), token.end()), kMarkerSubtype);
            }
        } else if (v->is_structured()) {
            for (auto& child : *v) todo.push_back(&child);
        }
    }
}

// The JSON library keeps the last of two equal keys in one object and says nothing; a file that
// says a thing twice is a slip (one value is silently lost), so it is refused with both lines.
// The text has parsed already, so this walk only tracks strings, comments and nesting.
class DuplicateKeyScan {
public:
    // Keeps references to both strings, so they must outlive the scan.
    DuplicateKeyScan(const std::string& text, const std::string& origin) : t_(text), origin_(origin) {}

    void run() {
        while (i_ < t_.size()) {
            char c = t_[i_];
            // Newlines are counted here and in skip_comment. Strings need no counting, since valid
            // JSON has no raw newline inside one.
            if (c == '\n') {
                ++line_;
                ++i_;
            } else if (c == '/' && i_ + 1 < t_.size() && (t_[i_ + 1] == '/' || t_[i_ + 1] == '*')) {
                skip_comment();
            } else if (c == '"') {
                // Reads the string to its end, so braces, commas and slashes inside it are not
                // taken for structure.
                string_token();
            } else if (c == '{' || c == '[') {
                stack_.emplace_back();
                stack_.back().object = c == '{';
                ++i_;
            } else if (c == '}' || c == ']') {
                if (!stack_.empty()) stack_.pop_back();
                ++i_;
            } else if (c == ',') {
                if (!stack_.empty()) {
                    // After a comma an object expects a key again, while an array moves on to its
                    // next entry.
                    if (stack_.back().object) stack_.back().want_key = true;
                    else ++stack_.back().index;
                }
                ++i_;
            } else {
                ++i_;
            }
        }
    }

private:
    struct Frame {
        bool object = false;
        bool want_key = true;       // objects: the next string is a key
        std::size_t index = 0;      // arrays: the entry being read
        std::string key;            // objects: the key being read
        std::unordered_map<std::string, int> lines;  // keys seen, with their lines
    };

    void skip_comment() {
        bool block = t_[i_ + 1] == '*';
        i_ += 2;
        while (i_ < t_.size()) {
            if (block && t_[i_] == '*' && i_ + 1 < t_.size() && t_[i_ + 1] == '/') {
                i_ += 2;
                return;
            }
            if (t_[i_] == '\n') {
                // Leaves the newline where it is for run to count; stepping over it here would
                // make later line numbers one too small.
                if (!block) return;
                ++line_;
            }
            ++i_;
        }
    }

    // Writes one code point as one to four bytes: a lead byte with the top bits, then six bits in
    // each following byte. U+00E9 becomes C3 A9.
    static void append_utf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::uint32_t hex4() {
        std::uint32_t v = 0;
        for (int k = 0; k < 4 && i_ < t_.size(); ++k, ++i_) {
            char h = t_[i_];
            // Setting bit 0x20 turns A to F into lower case. The digits need no check because the
            // text has parsed already; 00e9 gives 14 * 16 + 9 = 233.
            v = v * 16 + static_cast<std::uint32_t>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
        }
        return v;
    }

    // Reads a string (the opening quote at i_), decoded, so "a" and "\u0061" are the same key.
    std::string read_string() {
        std::string out;
        ++i_;
        while (i_ < t_.size() && t_[i_] != '"') {
            char c = t_[i_++];
            if (c != '\\' || i_ >= t_.size()) {
                out += c;
                continue;
            }
            char e = t_[i_++];
            switch (e) {
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t cp = hex4();
                    if (cp >= 0xD800 && cp < 0xDC00 && i_ + 1 < t_.size() && t_[i_] == '\\' && t_[i_ + 1] == 'u') {
                        i_ += 2;
                        std::uint32_t low = hex4();
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    append_utf8(out, cp);
                    break;
                }
                default: out += e;  // \" \\ \/
            }
        }
        // Past the closing quote, so run does not take it for the start of another string.
        ++i_;
        return out;
    }

    void string_token() {
        int at = line_;
        std::string s = read_string();
        // Strings that are values or array entries have now been stepped over and need nothing
        // more.
        if (stack_.empty() || !stack_.back().object || !stack_.back().want_key) return;
        Frame& f = stack_.back();
        // The next string in this object is a value, until a comma asks for a key again.
        f.want_key = false;
        // emplace leaves an existing entry untouched, so for a repeated key the stored line is the
        // first one.
        auto [it, fresh] = f.lines.emplace(s, at);
        if (!fresh)
            throw JsonFileError(fmt::format("{}:{}: the key \"{}\" is given twice in {} (first on line {}); the "
                                            "game would keep only the last",
                                            origin_, at, s, where(), it->second));
        // Kept while the value is read, so that where can name the way to an object nested in it.
        f.key = std::move(s);
    }

    // The object that holds the key, as a path from the top: "objects[3].components[0]".
    std::string where() const {
        std::string out;
        // Stops before the innermost frame, which is the object holding the key: its place is
        // given by the keys and indexes of the frames around it.
        for (std::size_t k = 0; k + 1 < stack_.size(); ++k) {
            const Frame& f = stack_[k];
            if (f.object) {
                if (!out.empty()) out += '.';
                out += f.key;
            } else {
                out += '[';
                out += std::to_string(f.index);
                out += ']';
            }
        }
        return out.empty() ? "the top object" : out;
    }

    const std::string& t_;
    const std::string& origin_;
    std::size_t i_ = 0;
    int line_ = 1;
    std::vector<Frame> stack_;
};

}  // namespace

// Each round mends one number and parses from the start, so a text with two oversized numbers is
// parsed three times before the scan. An error of another kind, or a 65th such number, is thrown
// to the caller.
json parse_json_text(std::string_view text, const std::string& origin) {
    std::string work(text);
    int rewrites = 0;
    for (;;) {
        ErrorProbe probe;
        bool ok = false;
        try {
            ok = json::sax_parse(work, &probe, json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true);
        } catch (const json::exception& e) {
            throw JsonFileError(origin + ": not valid JSON: " + e.what());
        }
        if (ok) {
            // Works on the rewritten text, yet its line numbers fit the file, because a
            // replacement adds no newline.
            DuplicateKeyScan(work, origin).run();
            break;
        }
        if (probe.id != kNumberOverflow) throw JsonFileError(origin + ": not valid JSON: " + probe.message);
        auto start = token_start(work, probe);
        if (!start || ++rewrites > kMaxRewrites)
            throw JsonFileError(origin + ": the number " + probe.token + " is beyond the range of any number");
        work.replace(*start, probe.token.size(), std::string("\"") + kMarkerPrefix + probe.token + "\"");
    }
    json j;
    try {
        j = json::parse(work, nullptr, true, /*ignore_comments=*/true);
    } catch (const json::exception& e) {
        throw JsonFileError(origin + ": not valid JSON: " + e.what());
    }
    if (rewrites) mark_rewritten_numbers(j);
    return j;
}

std::string read_file_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw JsonFileError(file.string() + ": cannot read the file");
    std::ostringstream ss;
    // An empty file marks ss as failed, not in, so it comes back as empty text, which the parser
    // then refuses.
    ss << in.rdbuf();
    if (in.bad()) throw JsonFileError(file.string() + ": cannot read the file");
    return ss.str();
}

json read_json_file(const std::filesystem::path& file) { return parse_json_text(read_file_text(file), file.string()); }

std::optional<std::string> out_of_range_number(const json& value) {
    if (!value.is_binary()) return std::nullopt;
    const auto& b = value.get_binary();
    // The subtype tells the marked numbers from other binary values a caller may pass in.
    if (!b.has_subtype() || b.subtype() != kMarkerSubtype) return std::nullopt;
    return std::string(b.begin(), b.end());
}

// Words for an error message: "string" or "array" for ordinary values, and for a marked number its
// own digits, as in "1e999, beyond the range of any number".
std::string json_kind(const json& value) {
    if (auto n = out_of_range_number(value)) return *n + ", beyond the range of any number";
    return value.type_name();
}

std::optional<float> json_float(const json& value) {
    if (!value.is_number()) return std::nullopt;
    double d = value.get<double>();
    // Tested while still a double, because converting a value outside float's range is undefined.
    // 1e39 is refused, as the largest float is about 3.4e38; 0.1 passes and is rounded. A marked
    // number has already failed is_number.
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}

}  // namespace tg
