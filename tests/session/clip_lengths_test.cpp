// The clip list the audio reads its lengths from.
#include <fstream>

#include <gtest/gtest.h>

#include "session/game_session.h"
#include "support/temp_dir.h"

namespace {

// Writes each JSON text to one temporary file and loads it with load_clip_lengths. The good text
// must give both lengths, and each bad one must throw a SceneError holding the file's path and the
// reason.
TEST(ClipLengths, EachLengthIsAPositiveFloatAndABadOneNamesTheFileAndClip) {
    // 1e39 fits a double but is above the largest float, about 3.4e38. 1e309 is too large even for
    // a double, so its message quotes the text as written.
    struct Case {
        const char* text;
        const char* error;  // empty: reads
    } cases[] = {
        {R"({ "Click": 0.25, /* the menu music */ "Theme": 90 })", ""},
        {R"({ "Click": 0 })", "clip \"Click\" needs a positive length in seconds, got 0"},
        {R"({ "Click": "short" })", "clip \"Click\" needs a positive length in seconds, got string"},
        {R"({ "Click": 1e39 })", "clip \"Click\" needs a positive length in seconds, got 1e+39"},
        {R"({ "Click": 1e309 })", "clip \"Click\" needs a positive length in seconds, got 1e309, beyond"},
        {R"([ 1e309 ])", "expected an object of clip lengths"},
        {R"({ "Click": )", "not valid JSON"},
    };
    tgtest::TempDir dir;
    auto file = dir / "clips.json";
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the load. Opening it also clears the previous case's text.
        std::ofstream(file) << c.text;
        if (!*c.error) {
            auto clips = tg::load_clip_lengths(file);
            EXPECT_FLOAT_EQ(clips.at("Click"), 0.25f);
            EXPECT_FLOAT_EQ(clips.at("Theme"), 90.0f);
            continue;
        }
        try {
            tg::load_clip_lengths(file);
            // Reached only when the load did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const tg::SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string() + ": "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

}  // namespace
