// Fuzz target: the QA script parser with the game's whole command table. A script that does not
// parse must be a QaParseError naming its line; anything else that escapes is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qa/qa_errors.h"
#include "qa/qa_parser.h"
#include "qa/qa_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tg::QaCommands& commands = tg::qa_game_commands();
    try {
        tg::parse_qa_script(std::string_view(reinterpret_cast<const char*>(data), size), commands);
    } catch (const tg::QaParseError&) {
    }
    return 0;
}
