#pragma once
// Plays the engine's audio sources through SDL2_mixer: each play starts a channel, and every frame
// the channels follow their sources (stop, pause, volume, loop) and the global volume and pause.
// Clips are synthesized in the background from start-up on. Without an audio device the game runs silent.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/clip_maker.h"
#include "platform/audio_system.h"
#include "platform/object.h"

struct Mix_Chunk;

namespace tg {

class Engine;
class Log;

// What the mixer plays of a synthesized clip: 16-bit stereo, both sides the same.
std::vector<std::int16_t> stereo_pcm(const std::vector<float>& mono);

class AudioDevice {
public:
    explicit AudioDevice(Log& log);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool available() const { return open_; }
    // Starts making every clip of the engine's clip list, in the background, and listens to its
    // plays. A play of a clip not made yet moves it to the front and sounds once it is made.
    void attach(Engine& engine);
    void sync(Engine& engine);
    void wait_for_clips();
    bool all_made() const { return makers_.empty(); }
    // The samples a clip plays, once it is made (tests compare them with the synthesizer's).
    const std::vector<std::int16_t>* pcm(const std::string& clip) const;
    int voices() const { return static_cast<int>(voices_.size()); }

private:
    struct Clip {
        std::vector<std::int16_t> pcm;  // interleaved stereo
        Mix_Chunk* chunk = nullptr;
    };
    struct Voice {
        Handle<Component> source;
        int channel = -1;
        bool one_shot = false;
    };

    Log& log_;
    bool open_ = false;
    void take_made_clips(bool wait);
    bool being_made(const std::string& clip) const;

    std::map<std::string, Clip> clips_;
    std::vector<std::unique_ptr<ClipMaker>> makers_;
    std::vector<PlayEvent> pending_;
    std::vector<Voice> voices_;
    std::vector<std::string> reported_;
};

}  // namespace tg
