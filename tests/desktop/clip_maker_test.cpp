// The sounds made away from the frames are exactly the synthesizer's, whichever way they are
// made, in whatever order they are asked for.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "session/game_session.h"
#include "session/session_config.h"
#include "desktop/clip_maker.h"
#include "desktop/synth.h"

namespace {

std::vector<std::pair<std::string, float>> game_clips() {
    auto lengths = tg::load_clip_lengths(tg::assets_dir() / "audio" / "clips.json");
    return {lengths.begin(), lengths.end()};
}

TEST(ClipMaker, EveryClipIsTheSynthesizersOwnOnAThreadAndWithout) {
    auto clips = game_clips();
    ASSERT_FALSE(clips.empty());
    std::map<std::string, std::vector<float>> direct;
    for (const auto& [name, seconds] : clips) direct[name] = tg::synthesize_clip(name, seconds);
    for (bool threaded : {true, false}) {
        SCOPED_TRACE(threaded ? "on a worker thread" : "a clip a call");
        tg::ClipMaker maker(clips, threaded);
        std::map<std::string, std::vector<float>> made;
        // A clip asked for before its turn; then whatever is ready; then the rest, waited for.
        maker.prefer("music_drive3");
        for (auto& m : maker.take()) made[m.name] = std::move(m.samples);
        EXPECT_FALSE(maker.finished());
        for (auto& m : maker.take_all()) made[m.name] = std::move(m.samples);
        EXPECT_TRUE(maker.finished());
        ASSERT_EQ(made.size(), direct.size());
        for (const auto& [name, samples] : direct) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(made.count(name));
            ASSERT_EQ(made[name].size(), samples.size());
            EXPECT_TRUE(made[name] == samples) << "not the same samples";
            EXPECT_FALSE(maker.pending(name));
        }
    }
}

// Without a thread, each call makes one clip: the shortest first, unless one was asked for.
TEST(ClipMaker, ShortestFirstAndAClipAskedForGoesNext) {
    tg::ClipMaker maker({{"music_menu", 24.0f}, {"horn", 0.9f}, {"click", 0.12f}, {"pageflip", 0.25f}}, false);
    auto next = [&maker] {
        auto made = maker.take();
        return made.size() == 1 ? made[0].name : std::string("(") + std::to_string(made.size()) + " clips)";
    };
    EXPECT_EQ(next(), "click");
    EXPECT_TRUE(maker.pending("music_menu"));
    maker.prefer("music_menu");
    maker.prefer("kazoo");  // not in the list: nothing changes
    EXPECT_EQ(next(), "music_menu");
    EXPECT_FALSE(maker.pending("music_menu"));
    EXPECT_EQ(next(), "pageflip");
    EXPECT_EQ(next(), "horn");
    EXPECT_TRUE(maker.take().empty());
    EXPECT_TRUE(maker.finished());
}

TEST(ClipMaker, AnUnknownClipComesBackEmptyAndANewMakerStopsAtOnce) {
    {
        tg::ClipMaker maker({{"kazoo", 1.0f}, {"click", 0.12f}}, true);
        std::map<std::string, std::size_t> sizes;
        for (auto& m : maker.take_all()) sizes[m.name] = m.samples.size();
        EXPECT_EQ(sizes.at("kazoo"), 0u);
        EXPECT_GT(sizes.at("click"), 0u);
    }
    // Closing the game while the music is still being made waits for one clip at most.
    tg::ClipMaker leaving(game_clips(), true);
}

}  // namespace
