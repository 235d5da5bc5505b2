#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "desktop/synth.h"
#include "session/game_session.h"
#include "session/session_config.h"

namespace {

// Every clip the game names is made at its listed length, is audible, never clips, and has no
// click where it ends or wraps round to its start (loops repeat; one-shots end in silence).
TEST(Synth, EveryListedClipIsMadeToLengthAndWrapsWithoutAClick) {
    auto clips = tg::load_clip_lengths(tg::assets_dir() / "audio" / "clips.json");
    ASSERT_FALSE(clips.empty());
    for (const auto& [name, seconds] : clips) {
        SCOPED_TRACE(name);
        std::vector<float> s = tg::synthesize_clip(name, seconds);
        ASSERT_EQ(s.size(), static_cast<std::size_t>(std::lround(seconds * tg::kSynthRate)));
        double energy = 0.0;
        float peak = 0.0f, steepest = 0.0f;
        for (std::size_t i = 0; i < s.size(); ++i) {
            energy += static_cast<double>(s[i]) * s[i];
            peak = std::max(peak, std::abs(s[i]));
            if (i) steepest = std::max(steepest, std::abs(s[i] - s[i - 1]));
        }
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(std::sqrt(energy / static_cast<double>(s.size())), 0.02) << "too quiet to hear";
        EXPECT_LE(std::abs(s.front() - s.back()), steepest + 1e-6f) << "a jump where the clip wraps";
    }
}

// The horn sounds for as long as it is held, round and round its clip: as loud at the end as in
// the middle, with no fade where it wraps.
TEST(Synth, TheHornHoldsItsLoudnessToTheEndOfItsLoop) {
    auto clips = tg::load_clip_lengths(tg::assets_dir() / "audio" / "clips.json");
    ASSERT_TRUE(clips.count("horn"));
    std::vector<float> s = tg::synthesize_clip("horn", clips.at("horn"));
    auto rms = [&](std::size_t from, std::size_t n) {
        double e = 0.0;
        for (std::size_t i = from; i < from + n; ++i) e += static_cast<double>(s[i]) * s[i];
        return std::sqrt(e / static_cast<double>(n));
    };
    const std::size_t window = tg::kSynthRate / 20;  // 50 ms
    double middle = rms(s.size() / 2 - window / 2, window);
    for (std::size_t from : {std::size_t{0}, s.size() - window}) {
        SCOPED_TRACE(from);
        EXPECT_GT(rms(from, window), middle * 0.8);
        EXPECT_LT(rms(from, window), middle * 1.25);
    }
}

TEST(Synth, UnknownNamesAndEmptyLengthsMakeNothing) {
    EXPECT_TRUE(tg::synthesize_clip("kazoo", 1.0f).empty());
    EXPECT_TRUE(tg::synthesize_clip("horn", 0.0f).empty());
}

}  // namespace
