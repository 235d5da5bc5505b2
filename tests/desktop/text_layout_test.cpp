/*
 * Checks line breaking, UTF-8 decoding and encoding, and the parsing of alignment names. The
 * wrapping cases go from UTF-8 through decoding, breaking and encoding again, so what is compared
 * is whole strings. A fixed-width measure stands in for a font, which makes the widths easy to
 * count by hand.
 */
#include <gtest/gtest.h>

#include "desktop/text_layout.h"

namespace {

// Every character one unit wide, so widths read as character counts.
float unit(char32_t, char32_t) { return 1.0f; }

// Takes only the text of the broken lines; their widths have a test of their own below.
std::vector<std::string> lines_of(const std::string& text, float width, bool wrap) {
    std::vector<std::string> out;
    for (auto& l : tg::break_lines(tg::decode_utf8(text), width, wrap, unit)) out.push_back(tg::encode_utf8(l.text));
    return out;
}

TEST(TextLayout, BreaksAtLineBreaksAndBetweenWords) {
    using V = std::vector<std::string>;
    // The limit is inclusive: "Deliver on" is exactly 10 wide and fits in 10. A word wider than
    // the line is cut by character, and its last piece shares a line only if there is room: "CK
    // go" would be 5 wide, so at 4 "go" moves down. Empty text still gives one empty line.
    struct Case {
        const char* text;
        float width;
        bool wrap;
        V lines;
    } cases[] = {
        {"Deliver on time", 100, true, V{"Deliver on time"}},
        {"Deliver on time", 10, true, V{"Deliver on", "time"}},
        {"Deliver on time", 7, true, V{"Deliver", "on time"}},
        {"Deliver on time", 5, false, V{"Deliver on time"}},
        {"one\ntwo\n\nfour", 100, true, V{"one", "two", "", "four"}},
        {"windows\r\nline", 100, true, V{"windows", "line"}},
        {"TRUCKTRUCK go", 4, true, V{"TRUC", "KTRU", "CK", "go"}},
        {"a     b", 3, true, V{"a", "b"}},
        {"Çağan Öztürk", 6, true, V{"Çağan", "Öztürk"}},
        {"", 10, true, V{""}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines_of(c.text, c.width, c.wrap), c.lines) << c.text << " in " << c.width;
}

TEST(TextLayout, LineWidthsLeaveOutTheSpacesAtAWrap) {
    auto lines = tg::break_lines(U"ab cd", 3, true, unit);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].width, 2.0f);
    EXPECT_FLOAT_EQ(lines[1].width, 2.0f);
}

TEST(TextLayout, BrokenBytesReadAsReplacementCharacters) {
    // A sequence cut short gives one U+FFFD for each of its bytes, so E2 82 becomes two, and the
    // plain character after it survives.
    EXPECT_EQ(tg::decode_utf8("a\xC3"), U"a\uFFFD");
    EXPECT_EQ(tg::decode_utf8("\xE2\x82x"), U"\uFFFD\uFFFDx");
    EXPECT_EQ(tg::encode_utf8(tg::decode_utf8("€ 5 – ok")), "€ 5 – ok");
}

TEST(TextLayout, AlignmentNames) {
    struct Case {
        const char* name;
        float x, y;
    } cases[] = {
        {"center", 0.5f, 0.5f}, {"left", 0.0f, 0.5f},     {"right", 1.0f, 0.5f},
        {"topLeft", 0.0f, 0.0f}, {"top", 0.5f, 0.0f},     {"bottomRight", 1.0f, 1.0f},
        {"BottomCenter", 0.5f, 1.0f}, {"upperLeft", 0.0f, 0.0f}, {"middleRight", 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        tg::TextAnchor a = tg::parse_alignment(c.name);
        EXPECT_EQ(a.x, c.x) << c.name;
        EXPECT_EQ(a.y, c.y) << c.name;
    }
}

}  // namespace
