#pragma once
// A QA script read into its steps: one command a line, each checked and prepared before anything runs.
#include <string>
#include <string_view>
#include <vector>

#include "qa/qa_commands.h"

namespace tg {

// One prepared line of a script, ready to run.
struct QaStep {
    int line = 0;
    std::string source;   // the line as written, for --verbose
    std::string command;
    std::vector<QaToken> args;
    QaAction action;
    bool after_quit = false;
};

// A whole script, its lines in order.
struct QaScript {
    std::vector<QaStep> steps;
};

// Throws QaParseError for the first line that does not parse.
QaScript parse_qa_script(std::string_view text, const QaCommands& commands);

}  // namespace tg
