#pragma once
// Audio sources: headless state that tests read; the desktop plays what they say.
#include <string>

#include "platform/component.h"

namespace tg {

// Plays one clip, once or looping, at its own volume.
class AudioSource : public Component {
    TG_COMPONENT(AudioSource)
public:
    std::string clip;
    float volume = 1.0f;
    bool loop = false;
    bool play_on_awake = false;
    bool mute = false;
    float pitch = 1.0f;

    void play();
    void stop();
    void pause();
    void unpause();
    void play_one_shot(const std::string& other_clip);
    // Playing until the clip's length has passed (unscaled time), unless it loops.
    bool is_playing() const { return playing_; }
    bool is_paused() const { return paused_; }
    int play_count() const { return play_count_; }
    // Seconds into the clip.
    float position() const;
    void set_volume(float v) { volume = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

    template <class V>
    void describe(V& v) {
        v.field("clip", clip);
        v.field("volume", volume);
        v.field("loop", loop);
        v.field("playOnAwake", play_on_awake);
        v.field("mute", mute);
        v.field("pitch", pitch);
        v.operation("Play", &AudioSource::play);
        v.operation("Stop", &AudioSource::stop);
        v.operation("Pause", &AudioSource::pause);
    }

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void update() override;

private:
    void begin(const std::string& what);
    bool playing_ = false;
    bool paused_ = false;
    double started_at_ = 0.0;
    double paused_at_ = 0.0;
    float length_ = 0.0f;
    int play_count_ = 0;
};

}  // namespace tg
