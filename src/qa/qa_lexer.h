#pragma once
// Splits one line of a QA script into its words and quoted texts.
#include <string>
#include <string_view>
#include <vector>

namespace tg {

// One word or quoted text of a script line.
struct QaToken {
    std::string text;     // a quoted text with its escapes decoded, or a word as written
    bool quoted = false;  // the token was one quoted text
};

// `#` at the start of a word starts a comment; inside a word it belongs to it (`Canvas#2`).
// A word may hold a quoted part with spaces (`@Profile.SelectGender("Male")`), kept as written.
// Quoted texts know the escapes \n \" and \\. Throws QaSyntaxError.
std::vector<QaToken> qa_tokenize(std::string_view line);

// Decodes the quoted text that starts at text[pos] (a '"'); leaves pos after the closing quote.
std::string qa_unquote(std::string_view text, std::size_t& pos);

// A text written back as a quoted token, for messages.
std::string qa_quote(std::string_view text);

}  // namespace tg
