#pragma once
// How a QA script stops: a check that did not hold (exit 1), or a line that cannot be parsed or
// cannot run (exit 2). The runner adds the line number.
#include <stdexcept>
#include <string>

namespace tg {

// A line or an argument that does not read; thrown without the line number.
class QaSyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A script line that does not parse, with its number.
class QaParseError : public std::runtime_error {
public:
    QaParseError(int line, const std::string& message)
        : std::runtime_error("line " + std::to_string(line) + ": " + message), line(line) {}
    int line;
};

// A command that cannot run: its target is missing or ambiguous, or of the wrong kind.
class QaCannotRun : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A check that did not hold, printed as "expected E, got G".
class QaCheckFailed : public std::runtime_error {
public:
    QaCheckFailed(std::string expected_, std::string got_)
        : std::runtime_error("expected " + expected_ + ", got " + got_),
          expected(std::move(expected_)),
          got(std::move(got_)) {}
    std::string expected;
    std::string got;
};

}  // namespace tg
