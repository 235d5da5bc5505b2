// Fuzz target: a record of a session as `--replay` reads it. Every input is a record or a
// RecordError naming the file and a line; a record read is one that can be played frame by frame.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/time_state.h"
#include "replay/record_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        tg::Recording r = tg::parse_recording(text, "fuzz.rec");
        const double longest = static_cast<double>(tg::kMaxFrameTime);
        if (!std::isfinite(r.start.dt) || r.start.dt <= 0.0 || r.start.dt > longest) std::abort();
        if (!tg::in_calendar(r.start.clock)) std::abort();
        for (std::size_t i = 0; i < r.frames.size(); ++i) {
            const tg::RecordedFrame& f = r.frames[i];
            if (f.number != i + 1 || !std::isfinite(f.dt) || f.dt <= 0.0 || f.dt > longest || f.record_line <= 0)
                std::abort();
        }
    } catch (const tg::RecordError& e) {
        if (std::string(e.what()).rfind("fuzz.rec:", 0) != 0) std::abort();
    }
    return 0;
}
