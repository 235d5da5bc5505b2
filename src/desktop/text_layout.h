#pragma once
// Breaking a text into lines and placing the lines in a box, apart from any font or GPU.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tg {

std::u32string decode_utf8(std::string_view text);  // bad bytes read as U+FFFD
std::string encode_utf8(std::u32string_view text);

struct TextLine {
    std::u32string text;
    float width = 0.0f;
};

// Width of `c` following `prev` (0 at a line start), kerning included.
using AdvanceFn = std::function<float(char32_t prev, char32_t c)>;

// Splits at line breaks, and with `wrap` also between words where a line would pass `max_width`
// (a word longer than a whole line is split between letters). Spaces at a wrap are dropped.
std::vector<TextLine> break_lines(std::u32string_view text, float max_width, bool wrap, const AdvanceFn& advance);

// A text set at `scale` (pixels per font unit) in a box of `width` x `height` pixels. One too big
// for its box gets smaller, to half its scale at most, instead of spilling out (with `shrink`).
struct FittedText {
    std::vector<TextLine> lines;
    float scale = 0.0f;  // pixels per font unit, as set
};
FittedText fit_text(std::u32string_view text, float width, float height, float scale, float line_height, bool wrap,
                    bool shrink, const AdvanceFn& advance);

// Where a text block sits in its box: 0 left/top, 0.5 centre, 1 right/bottom.
struct TextAnchor {
    float x = 0.5f;
    float y = 0.5f;
};
// "left", "center", "right", optionally prefixed with "top", "middle" or "bottom" ("topLeft").
TextAnchor parse_alignment(std::string_view alignment);

}  // namespace tg
