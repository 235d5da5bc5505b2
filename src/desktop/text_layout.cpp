/*
 * Lays out text from code points and advances alone. fit_text runs break_lines again at each
 * smaller scale until the block fits, and break_lines cuts at newlines and passes each paragraph
 * to wrap_paragraph when wrapping is on. Line widths stay in font units: fit_text divides the box
 * width by the scale on the way in and multiplies by it to compare.
 */
#include "desktop/text_layout.h"

#include <algorithm>
#include <cctype>

namespace tg {

std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        char32_t c = b;
        if (b >= 0x80) {
            if ((b & 0xE0) == 0xC0) extra = 1, c = b & 0x1F;
            else if ((b & 0xF0) == 0xE0) extra = 2, c = b & 0x0F;
            else if ((b & 0xF8) == 0xF0) extra = 3, c = b & 0x07;
            else extra = 99;
        }
        // A sequence cut off by the end of the string is bad: a lead byte that wants two more
        // needs i + 2 to be a valid index.
        bool ok = i + extra < s.size() || extra == 0;
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            auto cb = static_cast<unsigned char>(s[i + k]);
            ok = (cb & 0xC0) == 0x80;
            c = (c << 6) | (cb & 0x3F);
        }
        // Only the lead byte is used up, so what follows gets a fresh try: the bytes E2 41 give
        // U+FFFD and then "A".
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

std::string encode_utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // U+20AC splits into 2, 2 and 0x2C, which gives the bytes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

namespace {

float measure(std::u32string_view s, const AdvanceFn& advance) {
    float w = 0.0f;
    char32_t prev = 0;
    for (char32_t c : s) {
        w += advance(prev, c);
        prev = c;
    }
    return w;
}

// Measures again because the dropped spaces counted in the width; a line of nothing but spaces
// becomes empty with width 0.
void trim_trailing_spaces(TextLine& line, const AdvanceFn& advance) {
    std::size_t n = line.text.find_last_not_of(U' ');
    line.text.resize(n == std::u32string::npos ? 0 : n + 1);
    line.width = measure(line.text, advance);
}

// Wraps one paragraph (no line breaks inside), word by word.
void wrap_paragraph(std::u32string_view para, float max_width, const AdvanceFn& advance, std::vector<TextLine>& out) {
    TextLine line;
    auto flush = [&] {
        trim_trailing_spaces(line, advance);
        out.push_back(std::move(line));
        line = {};
    };
    std::size_t i = 0;
    while (i < para.size()) {
        std::size_t start = i;
        while (i < para.size() && para[i] == U' ') ++i;
        std::size_t word_start = i;
        while (i < para.size() && para[i] != U' ') ++i;
        // The spaces before the word belong to the candidate, so they are kept inside a line and
        // lost when the word moves to the next. Measuring it whole counts the kerning at the join.
        std::u32string candidate = line.text + std::u32string(para.substr(start, i - start));
        float w = measure(candidate, advance);
        if (w <= max_width) {
            line = {std::move(candidate), w};
            continue;
        }
        if (!line.text.empty()) flush();
        std::u32string_view word = para.substr(word_start, i - word_start);
        if (float ww = measure(word, advance); ww <= max_width) {
            line = {std::u32string(word), ww};
            continue;
        }
        // A word wider than a whole line: as many letters as fit on each line.
        for (char32_t c : word) {
            std::u32string next = line.text + c;
            // An empty line takes a letter even if it is too wide, so no blank lines come out.
            // With letters 10 wide and a limit of 25, "abcde" gives "ab" and "cd", and "e" stays
            // open for the next word.
            if (measure(next, advance) > max_width && !line.text.empty()) {
                flush();
                next = std::u32string(1, c);
            }
            line.text = std::move(next);
            line.width = measure(line.text, advance);
        }
    }
    // Added even when empty, so a blank paragraph still takes up a line.
    trim_trailing_spaces(line, advance);
    out.push_back(std::move(line));
}

}  // namespace

std::vector<TextLine> break_lines(std::u32string_view text, float max_width, bool wrap, const AdvanceFn& advance) {
    std::vector<TextLine> out;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find(U'\n', start);
        std::u32string_view para = text.substr(start, nl == std::u32string_view::npos ? std::u32string_view::npos : nl - start);
        // Text with CR LF line ends would otherwise keep the CR as a letter of the line.
        if (!para.empty() && para.back() == U'\r') para.remove_suffix(1);
        if (wrap && max_width > 0.0f) {
            wrap_paragraph(para, max_width, advance, out);
        } else {
            out.push_back({std::u32string(para), measure(para, advance)});
        }
        // Checked after the paragraph is added, so "a\n" gives two lines and an empty text gives
        // one.
        if (nl == std::u32string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

FittedText fit_text(std::u32string_view text, float width, float height, float scale, float line_height, bool wrap,
                    bool shrink, const AdvanceFn& advance) {
    FittedText out;
    float k = scale;
    for (;;) {
        out.lines = break_lines(text, width / k, wrap, advance);
        float widest = 0.0f;
        for (auto& l : out.lines) widest = std::max(widest, l.width);
        bool fits = static_cast<float>(out.lines.size()) * line_height * k <= height * 1.05f && widest * k <= width * 1.02f;
        if (fits || !shrink || k <= scale * 0.5f) break;
        // From scale 1 the tries are 1, 0.92, 0.846 and so on, and the last is exactly 0.5, where
        // the loop stops whether or not the text fits. The scale must be above zero.
        k = std::max(k * 0.92f, scale * 0.5f);
    }
    out.scale = k;
    return out;
}

TextAnchor parse_alignment(std::string_view a) {
    std::string s;
    for (char c : a) s.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    TextAnchor out;
    // Only a prefix sets y, while x is searched for anywhere: "topLeft" gives 0, 0 and "right"
    // alone gives x 1 with y still at 0.5.
    if (s.rfind("top", 0) == 0 || s.rfind("upper", 0) == 0) out.y = 0.0f;
    else if (s.rfind("bottom", 0) == 0 || s.rfind("lower", 0) == 0) out.y = 1.0f;
    if (s.find("left") != std::string::npos) out.x = 0.0f;
    else if (s.find("right") != std::string::npos) out.x = 1.0f;
    return out;
}

}  // namespace tg
