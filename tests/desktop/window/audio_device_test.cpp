#include <gtest/gtest.h>

#include <SDL.h>

#include "desktop/audio_device.h"
#include "desktop/synth.h"
#include "platform/audio.h"
#include "support/engine_fixture.h"

namespace {

const char* kScene = R"({
  "name": "Splash",
  "objects": [
    { "name": "Music", "components": [{ "type": "AudioSource", "clip": "music_menu", "loop": true }] },
    { "name": "Sfx", "components": [{ "type": "AudioSource", "clip": "click" }] }
  ]
})";

// Runs with SDL's dummy audio driver: channels are real, the speaker is not.
class AudioDeviceTest : public ::testing::Test, public tgtest::EngineFixture {
protected:
    void SetUp() override { open(true); }
    // With `wait`, every clip is made before the first frame.
    void open(bool wait) {
        ASSERT_EQ(SDL_Init(0), 0);
        load(kScene);
        engine->audio().clip_lengths = {{"music_menu", 24.0f}, {"click", 0.12f}, {"horn", 0.9f}};
        device = std::make_unique<tg::AudioDevice>(log);
        ASSERT_TRUE(device->available()) << "SDL_AUDIODRIVER=dummy gives a device";
        device->attach(*engine);
        if (wait) device->wait_for_clips();
        engine->add_frame_hook(tg::FramePhase::Render, [this] { device->sync(*engine); });
    }
    void TearDown() override {
        device.reset();
        SDL_Quit();
    }
    tg::AudioSource& source(const char* path) { return *engine->find(path)->get_component<tg::AudioSource>(); }
    std::unique_ptr<tg::AudioDevice> device;
};

TEST_F(AudioDeviceTest, ChannelsFollowTheirSources) {
    auto& music = source("Music");
    auto& sfx = source("Sfx");
    music.play();
    frames(1);
    // One frame is enough for the hook to turn the play request into a voice.
    EXPECT_EQ(device->voices(), 1);

    sfx.play();
    sfx.play_one_shot("horn");  // rides alongside the source's own clip
    frames(1);
    EXPECT_EQ(device->voices(), 3);

    music.play();  // playing again restarts, it does not stack
    frames(1);
    EXPECT_EQ(device->voices(), 3);

    music.stop();
    frames(1);
    // The click and the horn remain, since stopping one source leaves the other's voices alone.
    EXPECT_EQ(device->voices(), 2);

    // A frame is 0.01 s here, so 100 of them outlast both the 0.12 s click and the 0.9 s horn.
    frames(100);  // 1 s: the click and the horn are over
    EXPECT_EQ(device->voices(), 0);
}

TEST_F(AudioDeviceTest, AClipWithoutASoundIsReportedOnce) {
    auto& sfx = source("Sfx");
    sfx.play_one_shot("kazoo");
    frames(1);
    sfx.play_one_shot("kazoo");
    frames(1);
    EXPECT_EQ(device->voices(), 0);
    int reports = 0;
    // The name is searched for with its quotes, and the second request must not add another
    // matching line.
    for (auto& l : log.lines()) reports += l.text.find("\"kazoo\"") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1);
}

// The window opens before its sounds are made; a source that plays at once (the menu's music,
// the longest clip, made last unless asked for) waits for its clip and then sounds from its start,
// with exactly the synthesizer's samples.
class AudioDeviceAtStart : public AudioDeviceTest {
protected:
    void SetUp() override { open(false); }
};

TEST_F(AudioDeviceAtStart, AClipPlayedBeforeItIsMadeSoundsOnceMadeAsSynthesized) {
    auto& music = source("Music");
    music.play();
    frames(1);
    EXPECT_FALSE(device->all_made()) << "the music takes longer to make than a frame";
    // Real time for the worker, frames for the game; no speed is asked, only the outcome.
    for (int i = 0; i < 2000 && device->voices() == 0; ++i) {
        SDL_Delay(5);
        frames(1);
    }
    ASSERT_EQ(device->voices(), 1) << "the music sounds once it is made";
    const std::vector<std::int16_t>* made = device->pcm("music_menu");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(*made == tg::stereo_pcm(tg::synthesize_clip("music_menu", 24.0f))) << "not the synthesizer's samples";
    device->wait_for_clips();
    EXPECT_TRUE(device->all_made());
    ASSERT_NE(device->pcm("click"), nullptr);
    EXPECT_TRUE(*device->pcm("click") == tg::stereo_pcm(tg::synthesize_clip("click", 0.12f)));
}

}  // namespace
