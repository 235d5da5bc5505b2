#pragma once
// The global side of audio: master volume and pause, clip lengths, and a record of what played.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/object.h"

namespace tg {

class Component;

// One start of a sound: which source, where it sits and what clip.
struct PlayEvent {
    std::uint64_t source_id;
    std::string object_path;
    std::string clip;
};

// The audio state every source shares: master volume, pause and the clip lengths.
struct AudioSystem {
    float volume = 1.0f;  // applies to every source
    bool paused = false;
    std::unordered_map<std::string, float> clip_lengths;  // seconds, by clip name
    std::vector<Handle<Component>> sources;               // every AudioSource that woke
    std::function<void(const PlayEvent&)> on_play;         // QA scripts and the desktop listen here

    float clip_length(const std::string& clip) const {
        auto it = clip_lengths.find(clip);
        return it == clip_lengths.end() ? 1.0f : it->second;
    }
};

}  // namespace tg
