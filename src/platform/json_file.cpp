/*
 * Reads JSON in two stages so that a number too large for a double does not stop the file from
 * loading. A probing parse finds such a number, the text is patched to hold it as a marked string,
 * and the probe runs again until it passes; only then is the document built and the marked strings
 * turned into binary values. Callers recognise those values through out_of_range_number or
 * json_kind, while failures to read or parse leave as JsonFileError.
 */
#include "platform/json_file.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace tg {

using json = nlohmann::json;

namespace {

// A number too large for a double is rewritten as a string with this prefix, then turned into a
// binary value of this subtype: no reader takes a binary value for a number, a text or anything else.
constexpr char kMarkerPrefix[] = "\\u0000out-of-range:";
// The length is given because the text starts with a NUL, which would otherwise end it at once: 1
// byte plus the 13 of "out-of-range:". It must match what kMarkerPrefix becomes once the parser
// has decoded its escape.
constexpr std::string_view kMarkerText{"\0out-of-range:", 14};
// mark_rewritten_numbers and out_of_range_number must agree on this value, as it sets the marker
// apart from other binary values.
constexpr std::uint64_t kMarkerSubtype = 0x4e;
// Each rewrite parses the text again; a file with more such numbers is refused outright.
constexpr int kMaxRewrites = 64;

// Listens to a parse only for its first error.
struct ErrorProbe {
    std::size_t position = 0;
    std::string token;
    std::string message;
    int id = 0;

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
        return false;
    }
};

// The library's error id for a number that overflows a double; parse_json_text treats any other id
// as a plain syntax error.
constexpr int kNumberOverflow = 406;

// Where the overflowing number starts: it ends where the parser stopped.
std::optional<std::size_t> token_start(const std::string& text, const ErrorProbe& p) {
    // Checks the bounds before subtracting, since the unsigned result would wrap if the token were
    // longer than the text read so far.
    if (p.token.empty() || p.position < p.token.size() || p.position > text.size()) return std::nullopt;
    std::size_t start = p.position - p.token.size();
    // Confirms that the token really stands there; otherwise the replacement would overwrite other
    // text.
    if (text.compare(start, p.token.size(), p.token) != 0) return std::nullopt;
    return start;
}

// Uses its own stack instead of recursion, so deep nesting does not use up the call stack. The
// stored pointers stay valid because values are replaced in place and no container changes its
// size.
void mark_rewritten_numbers(json& root) {
    std::vector<json*> todo{&root};
    while (!todo.empty()) {
        json* v = todo.back();
        todo.pop_back();
        if (v->is_string()) {
            const std::string& s = v->get_ref<const std::string&>();
            if (s.size() > kMarkerText.size() && std::string_view(s).substr(0, kMarkerText.size()) == kMarkerText) {
                // Copies the token out first: s refers to the string inside *v, which the
                // assignment destroys.
                std::string token = s.substr(kMarkerText.size());
                *v = json::binary(std::vector<std::uint8_t>(token.begin(), token.end()), kMarkerSubtype);
            }
        } else if (v->is_structured()) {
            for (auto& child : *v) todo.push_back(&child);
        }
    }
}

}  // namespace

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
        if (ok) break;
        if (probe.id != kNumberOverflow) throw JsonFileError(origin + ": not valid JSON: " + probe.message);
        auto start = token_start(work, probe);
        // The count rises with each overflow, so 64 rewrites are allowed and the 65th such number
        // is an error.
        if (!start || ++rewrites > kMaxRewrites)
            throw JsonFileError(origin + ": the number " + probe.token + " is beyond the range of any number");
        // The quotes make the number a string, so the next probe gets past it and stops at the
        // next overflow, if there is one.
        work.replace(*start, probe.token.size(), std::string("\"") + kMarkerPrefix + probe.token + "\"");
    }
    json j;
    try {
        j = json::parse(work, nullptr, true, /*ignore_comments=*/true);
    } catch (const json::exception& e) {
        throw JsonFileError(origin + ": not valid JSON: " + e.what());
    }
    // Skipped when nothing was rewritten, which spares ordinary files the walk over the whole
    // tree.
    if (rewrites) mark_rewritten_numbers(j);
    return j;
}

std::string read_file_text(const std::filesystem::path& file) {
    // Binary mode keeps line endings as they are in the file.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw JsonFileError(file.string() + ": cannot read the file");
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw JsonFileError(file.string() + ": cannot read the file");
    return ss.str();
}

json read_json_file(const std::filesystem::path& file) { return parse_json_text(read_file_text(file), file.string()); }

// Gives back the number exactly as the file spelled it, since the marker holds its characters and
// not a value.
std::optional<std::string> out_of_range_number(const json& value) {
    if (!value.is_binary()) return std::nullopt;
    const auto& b = value.get_binary();
    if (!b.has_subtype() || b.subtype() != kMarkerSubtype) return std::nullopt;
    return std::string(b.begin(), b.end());
}

std::string json_kind(const json& value) {
    // Asked first, because type_name would call the marker "binary", which tells the reader of an
    // error nothing about the number.
    if (auto n = out_of_range_number(value)) return *n + ", beyond the range of any number";
    return value.type_name();
}

std::optional<float> json_float(const json& value) {
    if (!value.is_number()) return std::nullopt;
    double d = value.get<double>();
    // Tested before the cast because a double can exceed a float: 1e39 is a valid double but lies
    // above the float limit of about 3.4e38, so it gives nullopt.
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}

}  // namespace tg
