#pragma once
// The options a web address gives the browser build: its query turned into the command line the
// native game takes, so both read their options the same way.
//
//   ?autoplay          --autoplay (every level)
//   ?autoplay=N        --autoplay --autoplay-levels N
//   ?script=NAME       --script <scripts_dir>/NAME.qa (a packed QA script; letters, digits, - and _)
//   ?seed=N            --seed N
//   ?speed=N           the game's clock N times the page's (1 to 8): a test's bot on a slow renderer
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/options.h"

namespace tg {

struct AddressOptions {
    Options options;                  // what the good parts of the query asked for
    std::vector<std::string> args;    // the command line they make
    std::vector<std::string> errors;  // one line for each part left out, and why
    int speed = 1;                    // game seconds per real second; the browser's own, no flag
    // The script name the address asked for, as written (printable, cut), even one left out: a
    // page asked for a script that cannot run says so instead of playing something else.
    std::optional<std::string> script_asked;
};

// `query` is the address's search part, with or without its leading '?'. `base` is the command
// line every run starts from (the page's own data folder, say); it must parse. A part that is
// unknown, malformed or clashes with an earlier one is left out with an error: the game still
// plays with the rest.
AddressOptions options_from_address(std::string_view query, const std::vector<std::string>& base,
                                    const std::filesystem::path& scripts_dir);

// The address as the start line prints it: printable, and cut to `max` characters with "..." (an
// address can be any length, and the console line should stay readable).
std::string shown_address(std::string_view query, std::size_t max = 200);

// Percent escapes and '+' for a space, as forms write them; nullopt for a broken escape.
std::optional<std::string> decode_query_part(std::string_view text);

}  // namespace tg
