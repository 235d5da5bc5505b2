#include <cstdio>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"

#ifdef TG_HAVE_DESKTOP
#include "desktop/desktop_app.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tg::ParseResult parsed = tg::parse_options(args);
    if (!parsed.options) {
        std::fprintf(parsed.exit_code == 0 ? stdout : stderr, "%s\n", parsed.message.c_str());
        return parsed.exit_code;
    }
    const tg::Options& options = *parsed.options;
#ifdef TG_HAVE_DESKTOP
    if (!options.headless) return tg::run_desktop(options);
#endif
    return tg::run_headless(options);
}
