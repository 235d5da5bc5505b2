#pragma once
// Runs the game's binary as a player or CI would, for tests of exit codes and printed lines.
#include <string>

namespace tgtest {

struct RunResult {
    int exit_code;       // -1 when the process did not exit normally
    std::string output;  // standard output and standard error together
};

// Runs `truckgame ARGS` through the shell with `env` (assignments such as "A=1 B=2") before it.
RunResult run_truckgame(const std::string& args, const std::string& env = "");

}  // namespace tgtest
