/*
 * Turns a script into prepared steps without running any of them. Each line is tokenized, its
 * first word is looked up as a command, and that command's prepare function checks the arguments
 * and returns the action to run later. The first error ends the parse, so a caller gets a whole
 * script or none.
 */
#include "qa/qa_parser.h"

#include "platform/line_reader.h"
#include "qa/qa_errors.h"

namespace tg {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

QaScript parse_qa_script(std::string_view text, const QaCommands& commands) {
    QaScript script;
    int number = 0;
    // A last line without a newline ends at text.size(), which puts pos one past the end and stops
    // the loop.
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t nl = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        // Counted before blank and comment lines are skipped, so numbers match the script as
        // written.
        ++number;
        try {
            if (line.size() > kMaxTextLine)
                throw QaSyntaxError("the line is longer than " + std::to_string(kMaxTextLine) + " bytes (64 KB)");
            std::vector<QaToken> tokens = qa_tokenize(line);
            if (tokens.empty()) continue;
            if (tokens.front().quoted) throw QaSyntaxError("a line starts with a command, not a quoted text");
            QaStep step;
            step.line = number;
            step.source = std::string(trim(line));
            step.command = tokens.front().text;
            const QaCommandDef* def = commands.find(step.command);
            if (!def) throw QaSyntaxError("unknown command \"" + step.command + "\"");
            step.args.assign(tokens.begin() + 1, tokens.end());
            step.action = def->prepare(QaArgs(def->usage, step.args));
            step.after_quit = def->after_quit;
            script.steps.push_back(std::move(step));
        } catch (const std::exception& e) {
            // Catches every standard exception, so errors raised inside prepare get the line
            // number too.
            throw QaParseError(number, e.what());
        }
    }
    return script;
}

}  // namespace tg
