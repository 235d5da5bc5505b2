#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "app/game_session.h"
#include "app/session_config.h"
#include "desktop/synth.h"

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

TEST(Synth, UnknownNamesAndEmptyLengthsMakeNothing) {
    EXPECT_TRUE(tg::synthesize_clip("kazoo", 1.0f).empty());
    EXPECT_TRUE(tg::synthesize_clip("horn", 0.0f).empty());
}

}  // namespace
