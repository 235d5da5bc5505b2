// Fuzz target: the command line, one argument per NUL-separated part of the input. Every outcome
// is options, help (exit 0) or a bad value (exit 2); what is accepted is usable as it stands.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "session/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back().push_back(static_cast<char>(data[i]));
    }
    tg::ParseResult r = tg::parse_options(args);
    if (!r.options) {
        if (r.exit_code != 0 && r.exit_code != 2) std::abort();
        if (r.message.empty()) std::abort();
        return 0;
    }
    const tg::Options& o = *r.options;
    if (!std::isfinite(o.dt) || o.dt <= 0.0 || o.dt > static_cast<double>(tg::kMaxFrameTime)) std::abort();
    if (o.memory_mb <= 0 || (o.frames && *o.frames < 0)) std::abort();
    if (o.clock && !tg::in_calendar(*o.clock)) std::abort();
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--data-dir" && o.data_dir.empty()) std::abort();
    return 0;
}
