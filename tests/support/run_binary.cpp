/*
 * Runs the game's binary through a shell pipe and returns its merged output with its exit code.
 */
#include "support/run_binary.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace tgtest {

RunResult run_truckgame(const std::string& args, const std::string& env) {
    std::string cmd = env + " " + std::string(TG_TRUCKGAME_BIN) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {-1, "cannot start: " + cmd};
    std::string out;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    // The output is read to its end first, since a full pipe would block the child.
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace tgtest
