#pragma once
// Reads a text file a line at a time with a bounded buffer, so a huge file, an endless pipe or the
// zero device costs at most one line of memory.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace tg {

// The longest line a record or a QA script may hold, its newline aside.
inline constexpr std::size_t kMaxTextLine = 64 * 1024;

class LineReader {
public:
    enum class Got {
        Line,          // a whole line, ended by a newline
        Unterminated,  // the last line of the input, with no newline after it
        End,           // nothing more
        TooLong,       // a line longer than the limit; reading stops there
    };

    explicit LineReader(std::istream& in, std::size_t max_line = kMaxTextLine);

    // The next line into `line`, without its newline and a carriage return before it.
    Got next(std::string& line);
    // The number of the line last given (from 1).
    int number() const { return number_; }
    // Bytes taken from the input so far.
    std::uint64_t bytes() const { return bytes_; }

private:
    bool refill();

    std::istream& in_;
    std::size_t max_;
    std::vector<char> buf_;
    std::size_t pos_ = 0, end_ = 0;
    int number_ = 0;
    std::uint64_t bytes_ = 0;
    bool stopped_ = false;
};

}  // namespace tg
