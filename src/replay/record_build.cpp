// The build's description, from what CMakeLists.txt knew when it configured this build.
#include "replay/record_format.h"

#ifndef TG_BUILD_COMPILER
#define TG_BUILD_COMPILER "an unnamed compiler"
#endif
#ifndef TG_BUILD_TARGET
#define TG_BUILD_TARGET "an unnamed target"
#endif
#ifndef TG_BUILD_FP_FLAGS
#define TG_BUILD_FP_FLAGS ""
#endif

namespace tg {

std::string_view record_build() {
    static const std::string text = [] {
        std::string t = std::string(TG_BUILD_COMPILER) + ", " + TG_BUILD_TARGET;
        std::string flags = TG_BUILD_FP_FLAGS;
        if (!flags.empty()) t += ", " + flags;
        return t;
    }();
    return text;
}

}  // namespace tg
