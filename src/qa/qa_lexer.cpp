/*
 * Cuts one script line into tokens in a single scan from left to right, and writes texts back in
 * quoted form. qa_tokenize keeps the position and lends it by reference to qa_unquote at each
 * quote, which moves it past the closing one. qa_quote escapes the same three characters that
 * qa_unquote decodes, so a quoted text reads back unchanged.
 */
#include "qa/qa_lexer.h"

#include "qa/qa_errors.h"

namespace tg {

namespace {
// The carriage return counts as space, so lines ending in \r\n leave nothing behind on the last
// word.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }
}  // namespace

// pos moves only on success. For "ab" starting at 0 the result is ab and pos becomes 4.
std::string qa_unquote(std::string_view text, std::size_t& pos) {
    std::string out;
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the very last character has nothing to escape, so the text counts as not
        // closed.
        if (++i == text.size()) break;
        switch (text[i]) {
            case 'n': out += '\n'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            default:
                throw QaSyntaxError(std::string("unknown escape \\") + text[i] +
                                    " in a quoted text (use \\n, \\\" or \\\\)");
        }
    }
    throw QaSyntaxError("a quoted text is not closed");
}

std::vector<QaToken> qa_tokenize(std::string_view line) {
    std::vector<QaToken> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (is_space(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        QaToken t;
        if (line[i] == '"') {
            t.text = qa_unquote(line, i);
            t.quoted = true;
            if (i < line.size() && !is_space(line[i]))
                throw QaSyntaxError("a quoted text must be followed by a space or the end of the line");
        } else {
            std::size_t start = i;
            while (i < line.size() && !is_space(line[i])) {
                if (line[i] == '"') {
                    // The decoded text is dropped, but the call moves i past the closing quote, so
                    // spaces inside the quotes do not end the word.
                    qa_unquote(line, i);  // checked here, decoded by whoever reads the word
                } else {
                    ++i;
                }
            }
            t.text = std::string(line.substr(start, i - start));
        }
        out.push_back(std::move(t));
    }
    return out;
}

std::string qa_quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace tg
