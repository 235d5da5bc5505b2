// The game's JSON reader: comments, the file named in every error, numbers no double holds.
#include <fstream>

#include <gtest/gtest.h>

#include "platform/json_file.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// Turns a parse into something a table can compare: the message of the JsonFileError, or an empty
// string when the text reads. An exception of another type is not caught here, so it fails the
// calling test.
std::string error_of(const std::string& text) {
    try {
        tg::parse_json_text(text, "f.json");
    } catch (const tg::JsonFileError& e) {
        return e.what();
    }
    return "";
}

TEST(JsonFile, ReadsCommentsAndNamesTheFileInEveryError) {
    // The text holds a line comment and a block comment, so reading 2.5 at index 1 shows that both
    // are skipped.
    json j = tg::parse_json_text("// top\n{ \"a\": [1, 2.5] /* inline */ }", "f.json");
    EXPECT_EQ(j["a"][1].get<double>(), 2.5);

    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"{ \"a\": ", "f.json: not valid JSON"},
        {"", "f.json: not valid JSON"},
        {"{} {}", "f.json: not valid JSON"},
        {"[1e309, 1e309", "f.json: not valid JSON"},  // past a double and then cut short
    };
    // The expected text is searched for, not matched whole, so a message may carry more detail
    // after it. A text that parses gives an empty message, in which nothing is found, and the case
    // fails.
    for (auto& c : cases) EXPECT_NE(error_of(c.text).find(c.error), std::string::npos) << c.text;

    tgtest::TempDir dir;
    try {
        tg::read_json_file(dir / "missing.json");
        // Without this line a read that returned normally would let the test pass.
        ADD_FAILURE() << "read a missing file";
    } catch (const tg::JsonFileError& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "missing.json").string() + ": cannot read the file"),
                  std::string::npos);
    }
}

// Such a number is kept where it stands, so the reader of that value names its own field.
TEST(JsonFile, ANumberPastEveryDoubleIsAMarkerThatNoTypeTestTakes) {
    // The largest double is about 1.8e308, so 1e309, -4.5e99999 and 1E+400 all lie beyond it.
    json j = tg::parse_json_text(R"({ "big": 1e309, "small": -4.5e99999, "list": [0, 1E+400, "1e309"], "x": 2 })",
                                 "f.json");
    for (const char* key : {"big", "small"}) {
        const json& v = j[key];
        // is_structured covers arrays and objects, so a reader that asks for one of the ordinary
        // JSON types turns the marker down.
        EXPECT_FALSE(v.is_number() || v.is_string() || v.is_null() || v.is_boolean() || v.is_structured()) << key;
    }
    // The digits come back as they were written, with sign and exponent style kept: 1E+400 does
    // not become 1e400.
    EXPECT_EQ(tg::out_of_range_number(j["big"]), "1e309");
    EXPECT_EQ(tg::out_of_range_number(j["small"]), "-4.5e99999");
    EXPECT_EQ(tg::out_of_range_number(j["list"][1]), "1E+400");
    EXPECT_EQ(j["list"][2], "1e309") << "a text that reads like one stays a text";
    EXPECT_EQ(j["x"], 2);
    EXPECT_EQ(tg::json_kind(j["big"]), "1e309, beyond the range of any number");
    EXPECT_EQ(tg::json_kind(j["x"]), "number");
    // An ordinary number gives a result that tests false, so a caller can ask and fetch in one
    // call.
    EXPECT_FALSE(tg::out_of_range_number(j["x"]));

    // Three such numbers in one text were kept above, but two hundred are refused with an error
    // for the file. The closing 0 keeps the array valid after the last comma.
    std::string many = "[";
    for (int i = 0; i < 200; ++i) many += "1e999,";
    many += "0]";
    EXPECT_NE(error_of(many).find("f.json: the number 1e999 is beyond the range of any number"), std::string::npos);
}

// The library would keep the last of two equal keys and lose the first without a word.
TEST(JsonFile, AKeyGivenTwiceInOneObjectNamesTheFileBothLinesAndTheObject) {
    struct Case {
        const char* text;
        const char* error;  // empty: the text reads
    } cases[] = {
        {"{\"a\": 1, \"a\": 2}", "f.json:1: the key \"a\" is given twice in the top object (first on line 1)"},
        {"{\n \"objects\": [\n  {\"name\": \"x\"},\n  {\"name\": \"y\",\n   \"name\": \"z\"}\n ]\n}",
         "f.json:5: the key \"name\" is given twice in objects[1] (first on line 4)"},
        {"{\"o\": {\"l\": [0, {\"t\": 1,\n// \"t\": in a comment\n\"t\": 2}]}}",
         "f.json:3: the key \"t\" is given twice in o.l[1] (first on line 1)"},
        {"{\"a\": 1, /* \"a\": 2, */ \"b\": {\"a\": 3}, \"c\": [{\"a\": 4}, {\"a\": 5}]}", ""},
        {"{\"k\": \"a\", \"v\": \"a\"}", ""},  // equal values are not keys
        {"{\"\\u0061\": 1, \"a\": 2}", "the key \"a\" is given twice"},  // written two ways, one key
        {"{\"a\\\"\": 1, \"a\\\"\": 2}", "the key \"a\"\" is given twice"},
        {"[{\"x\": 1e309, \"x\": 2}]", "f.json:1: the key \"x\" is given twice in [0]"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string e = error_of(c.text);
        // An empty expectation needs an exact comparison, because searching for an empty string
        // succeeds in every message.
        if (!*c.error) EXPECT_EQ(e, "");
        else EXPECT_NE(e.find(c.error), std::string::npos) << e;
    }
}

// A float ends near 3.4028e38, so 3.4e38 has a value and 3.5e38 has none. Too small is not an
// error: 1e-50 gives zero. A quoted "2" and the marker for 1e309 are not numbers, so they give
// nothing.
TEST(JsonFile, FloatsOnlyWithinAFloatsRange) {
    struct Case {
        const char* text;
        std::optional<float> value;
    } cases[] = {
        {"1.5", 1.5f},
        {"-3", -3.0f},
        {"3.4e38", 3.4e38f},
        {"3.5e38", std::nullopt},
        {"-1e39", std::nullopt},
        {"1e-50", 0.0f},  // below a float's precision, it is zero
        {"18446744073709551615", 18446744073709551615.0f},
        {"\"2\"", std::nullopt},
        {"1e309", std::nullopt},
    };
    for (auto& c : cases) EXPECT_EQ(tg::json_float(tg::parse_json_text(c.text, "f.json")), c.value) << c.text;
}

}  // namespace
