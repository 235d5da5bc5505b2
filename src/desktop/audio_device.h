#pragma once
// Plays the engine's audio sources through SDL2_mixer: each play starts a channel, and every frame
// the channels follow their sources (stop, pause, volume, loop) and the global volume and pause.
// Clips are synthesized at start-up. Without an audio device the game runs silent.
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio_system.h"
#include "platform/object.h"

struct Mix_Chunk;

namespace tg {

class Engine;
class Log;

class AudioDevice {
public:
    explicit AudioDevice(Log& log);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool available() const { return open_; }
    // Starts making every clip of the engine's clip list, in the background, and listens to its
    // plays. A play waits (briefly, at start-up) until its clip is made.
    void attach(Engine& engine);
    void sync(Engine& engine);
    void wait_for_clips();
    bool all_made() const { return making_.empty(); }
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

    std::map<std::string, Clip> clips_;
    std::map<std::string, std::future<std::vector<float>>> making_;
    std::vector<PlayEvent> pending_;
    std::vector<Voice> voices_;
    std::vector<std::string> reported_;
};

}  // namespace tg
