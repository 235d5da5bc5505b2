/*
 * Cuts a stream into lines, taking 64 KiB blocks straight from its stream buffer and joining the
 * pieces of a line that crosses blocks. What next() has not used of a block waits between pos_ and
 * end_ for the following call. After Unterminated or TooLong, stopped_ makes each later call give
 * End with an empty line.
 */
#include "platform/line_reader.h"

#include <cstring>

namespace tg {

LineReader::LineReader(std::istream& in, std::size_t max_line) : in_(in), max_(max_line), buf_(64 * 1024) {}

bool LineReader::refill() {
    pos_ = 0;
    end_ = 0;
    if (!in_.rdbuf()) return false;
    std::streamsize n = in_.rdbuf()->sgetn(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    return end_ > 0;
}

LineReader::Got LineReader::next(std::string& line) {
    line.clear();
    if (stopped_) return Got::End;
    bool any = false;
    for (;;) {
        if (pos_ == end_ && !refill()) {
            if (!any) return Got::End;
            ++number_;
            stopped_ = true;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line.size() > max_ ? Got::TooLong : Got::Unterminated;
        }
        any = true;
        const char* start = buf_.data() + pos_;
        const char* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
        std::size_t n = nl ? static_cast<std::size_t>(nl - start) : end_ - pos_;
        // One byte more than the limit may be the carriage return of a CRLF line.
        if (line.size() + n > max_ + 1) {
            ++number_;
            stopped_ = true;
            return Got::TooLong;
        }
        line.append(start, n);
        pos_ += n;
        bytes_ += n;
        if (!nl) continue;
        ++pos_;
        ++bytes_;
        ++number_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // With a limit of 4, "abcd\r\n" passes the earlier test at 5 bytes and fits once its
        // carriage return is gone; "abcde\n" passes it too and is refused here.
        if (line.size() > max_) {
            stopped_ = true;
            return Got::TooLong;
        }
        return Got::Line;
    }
}

}  // namespace tg
