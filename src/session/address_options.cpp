/*
 * Splits a web query at each '&', decodes each part and turns it into command-line arguments that
 * are kept only if the whole line still parses. The line tried is the base, the parts kept so far
 * and the new one, so a clash counts against the later part. The result's args and options are
 * replaced together; a refused part leaves both as they were and adds a line to errors. The speed
 * part skips the command line and goes straight into the result.
 */
#include "session/address_options.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tg {

namespace {

// The -1 for a character that is no hex digit must be tested before two digits are combined.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A script is named, never given as a path: only files of the packed folder can run.
bool is_script_name(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// What an address prints back: printable ASCII, and not too long for one console line.
std::string shown(std::string_view text, std::size_t max = 80) {
    std::string out;
    for (char c : text.substr(0, max)) out.push_back(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F ? c : '?');
    // The dots come on top of `max`, so the text returned can be max + 3 characters long.
    if (text.size() > max) out += "...";
    return out;
}

// Takes exactly one digit, so "04" and "4.0" are refused like 0 and 9, and so is a bare key.
std::optional<int> speed_of(const std::optional<std::string>& value) {
    if (!value || value->size() != 1 || (*value)[0] < '1' || (*value)[0] > '8') return std::nullopt;
    return (*value)[0] - '0';
}

struct Part {
    std::string key;
    std::optional<std::string> value;  // empty for a bare key
};

// An empty result means the part is refused, with the reason in `error`; an accepted part gives at
// least one argument.
std::vector<std::string> args_of(const Part& p, const std::filesystem::path& scripts_dir, std::string& error) {
    const std::string& key = p.key;
    if (key == "autoplay") {
        if (!p.value) return {"--autoplay"};
        // An empty value, as in ?autoplay=, is passed on unchanged for parse_options to judge.
        return {"--autoplay", "--autoplay-levels", *p.value};
    }
    if (key == "seed" || key == "script") {
        if (!p.value || p.value->empty()) {
            error = key + " needs a value, as in ?" + key + (key == "seed" ? "=42" : "=main_menu");
            return {};
        }
        if (key == "seed") return {"--seed", *p.value};
        // Joining an absolute path would discard scripts_dir and "../x" would climb out of it, so
        // the name is checked before the join.
        if (!is_script_name(*p.value)) {
            error = "script takes the name of a packed QA script (letters, digits, - and _), got \"" + shown(*p.value) +
                    "\"";
            return {};
        }
        return {"--script", (scripts_dir / (*p.value + ".qa")).string()};
    }
    error = "unknown option \"" + shown(key) + "\" (the address takes autoplay, autoplay=N, script=NAME, seed=N, speed=N)";
    return {};
}

}  // namespace

std::string shown_address(std::string_view query, std::size_t max) { return shown(query, max); }

std::optional<std::string> decode_query_part(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Two characters must follow the '%': in "a%4" i is 1, and 1 + 2 is not below the size
            // 3.
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hex_value(text[i + 1]);
            int lo = hex_value(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // "%2B" gives 2 * 16 + 11 = 43, a '+' that stays a '+', since only one written plainly
            // becomes a space.
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

AddressOptions options_from_address(std::string_view query, const std::vector<std::string>& base,
                                    const std::filesystem::path& scripts_dir) {
    AddressOptions result;
    result.args = base;
    // Parsing the base first gives the result valid options even when the query adds nothing. A
    // base that fails is the caller's mistake, so it throws instead of going into errors.
    ParseResult first = parse_options(base);
    if (!first.options) throw std::invalid_argument("the page's own options do not parse: " + first.message);
    result.options = *first.options;

    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    // A fragment is the page's own, never an option.
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        std::size_t amp = query.find('&');
        std::string_view raw = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (raw.empty()) continue;  // "a&&b" or a trailing '&'
        // The split is made on the still encoded text, so %26 or %3D inside a value cannot end it.
        // Only the first '=' counts: "a=b=c" has the value "b=c".
        std::size_t eq = raw.find('=');
        std::optional<std::string> key = decode_query_part(raw.substr(0, eq));
        std::optional<std::string> value;
        if (eq != std::string_view::npos) {
            value = decode_query_part(raw.substr(eq + 1));
            if (!value) {
                result.errors.push_back("the address part \"" + shown(raw) + "\" has a broken % escape; left out");
                continue;
            }
        }
        if (!key) {
            result.errors.push_back("the address part \"" + shown(raw) + "\" has a broken % escape; left out");
            continue;
        }
        if (*key == "speed") {
            if (std::optional<int> n = speed_of(value)) result.speed = *n;
            else result.errors.push_back("speed takes a whole number from 1 to 8, as in ?speed=4; got \"" + shown(raw) + "\"; left out");
            continue;
        }
        // Only the first script part is recorded, before its name is checked; a bare ?script
        // stores an empty string, which still counts as asked.
        if (*key == "script" && !result.script_asked) result.script_asked = shown(value.value_or(""));
        std::string error;
        std::vector<std::string> more = args_of(Part{*key, value}, scripts_dir, error);
        if (more.empty()) {
            result.errors.push_back(error + "; left out");
            continue;
        }
        // The command line's own checks decide, together with what the address gave before.
        std::vector<std::string> tried = result.args;
        tried.insert(tried.end(), more.begin(), more.end());
        ParseResult parsed = parse_options(tried);
        if (!parsed.options) {
            std::string why = parsed.message;
            // Drops the 11 characters of the program's prefix, then all after the first line, to
            // keep one line per refused part.
            if (why.rfind("truckgame: ", 0) == 0) why.erase(0, 11);
            why = why.substr(0, why.find('\n'));
            result.errors.push_back("the address part \"" + shown(raw) + "\": " + why + "; left out");
            continue;
        }
        result.args = std::move(tried);
        result.options = *parsed.options;
    }
    return result;
}

}  // namespace tg
