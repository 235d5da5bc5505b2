/*
 * Turns the engine's play events into mixer channels. `attach` hands the clips still missing to a
 * background maker and hooks the engine's play callback, which only queues events in `pending_`.
 * `sync` does the rest in a fixed order: it drops ended voices, takes over finished clips, starts
 * the queued plays and then applies pause and volume to every voice. Without an open device
 * `attach` and `sync` do nothing.
 */
#include "desktop/audio_device.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

#include "desktop/synth.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace tg {

namespace {
#ifdef __EMSCRIPTEN__
constexpr bool kThreaded = false;  // a page without threads makes a clip a frame
#else
constexpr bool kThreaded = true;
#endif
constexpr int kChannels = 32;
}  // namespace

AudioDevice::AudioDevice(Log& log) : log_(log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.info(std::string("no audio device (") + SDL_GetError() + "): the game runs silent");
        return;
    }
    // Exactly this format, so the synthesized samples can be handed over as they are.
    if (Mix_OpenAudioDevice(kSynthRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        log_.info(std::string("no audio device (") + Mix_GetError() + "): the game runs silent");
        // Undone here because the destructor skips its cleanup when `open_` is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
}

AudioDevice::~AudioDevice() {
    if (!open_) return;
    // Silence comes first: the channels play straight from the buffers that are released
    // afterwards.
    Mix_HaltChannel(-1);
    for (auto& [name, c] : clips_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::vector<std::int16_t> stereo_pcm(const std::vector<float>& mono) {
    std::vector<std::int16_t> pcm(mono.size() * 2);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        // Clamped before scaling, so loud samples flatten instead of wrapping round: 1.5 becomes
        // 32767 and -2 becomes -32767.
        auto v = static_cast<std::int16_t>(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32767.0f));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    return pcm;
}

void AudioDevice::attach(Engine& engine) {
    if (!open_) return;
    // Made while the splash shows, which plays nothing; the menu's clicks and music come first.
    std::vector<std::pair<std::string, float>> missing;
    // Attaching again makes only what is neither made nor on its way.
    for (auto& [name, seconds] : engine.audio().clip_lengths)
        if (!clips_.count(name) && !being_made(name)) missing.emplace_back(name, seconds);
    if (!missing.empty()) makers_.push_back(std::make_unique<ClipMaker>(std::move(missing), kThreaded));
    // An earlier listener is kept and called first. The new one holds `this`, so the device must
    // outlive the engine's plays.
    auto previous = std::move(engine.audio().on_play);
    engine.audio().on_play = [this, previous](const PlayEvent& e) {
        if (previous) previous(e);
        pending_.push_back(e);
    };
}

void AudioDevice::wait_for_clips() { take_made_clips(true); }

bool AudioDevice::being_made(const std::string& clip) const {
    return std::any_of(makers_.begin(), makers_.end(), [&clip](const auto& m) { return m->pending(clip); });
}

const std::vector<std::int16_t>* AudioDevice::pcm(const std::string& clip) const {
    auto it = clips_.find(clip);
    return it == clips_.end() ? nullptr : &it->second.pcm;
}

void AudioDevice::take_made_clips(bool wait) {
    for (auto& maker : makers_)
        for (ClipMaker::Made& m : wait ? maker->take_all() : maker->take()) {
            // No entry is stored for such a clip, so `pcm` returns null for it.
            if (m.samples.empty()) {
                log_.error("no sound is made for the clip \"" + m.name + "\"; it plays silent");
                continue;
            }
            Clip& c = clips_[m.name];
            c.pcm = stereo_pcm(m.samples);
            // The chunk points into `c.pcm` without copying it, so the vector must not change
            // while the chunk is in use. Map entries stay in place when others are added.
            c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()),
                                        static_cast<Uint32>(c.pcm.size() * sizeof(std::int16_t)));
        }
    // Removing finished makers is what lets `all_made` become true.
    std::erase_if(makers_, [](const auto& m) { return m->finished(); });
}

void AudioDevice::sync(Engine& engine) {
    if (!open_) return;
    AudioSystem& sys = engine.audio();

    // Channels whose source stopped, went away, or that ran out.
    std::erase_if(voices_, [this](Voice& v) {
        auto* src = dynamic_cast<AudioSource*>(v.source.get());
        if (!src || !src->is_playing()) {
            Mix_HaltChannel(v.channel);
            return true;
        }
        if (Mix_Playing(v.channel) != 0) return false;
        // A source switched to looping after it started keeps going.
        auto it = clips_.find(src->clip);
        // One-shots and sources that don't loop end here, which frees the channel for the plays
        // started below.
        if (v.one_shot || !src->loop || it == clips_.end() || !it->second.chunk) return true;
        v.channel = Mix_PlayChannel(v.channel, it->second.chunk, -1);
        return v.channel < 0;
    });

    take_made_clips(false);
    std::vector<PlayEvent> waiting;
    for (const PlayEvent& e : pending_) {
        // The event waits for a later `sync`, while its clip moves to the front of the queue.
        if (being_made(e.clip)) {
            for (auto& m : makers_) m->prefer(e.clip);
            waiting.push_back(e);
            continue;
        }
        AudioSource* src = nullptr;
        for (auto& h : sys.sources)
            if (h && h->instance_id() == e.source_id) src = dynamic_cast<AudioSource*>(h.get());
        // A source that stopped or went away while its clip was being made gets no late sound.
        if (!src || !src->is_playing()) continue;
        auto it = clips_.find(e.clip);
        if (it == clips_.end() || !it->second.chunk) {
            // Each missing clip is reported once, however often it is played.
            if (std::find(reported_.begin(), reported_.end(), e.clip) == reported_.end()) {
                reported_.push_back(e.clip);
                log_.error("no sound for the clip \"" + e.clip + "\" (" + e.object_path + ")");
            }
            continue;
        }
        // An event whose clip isn't the source's own is taken as a one-shot: it plays over the
        // source's main sound and never loops.
        bool one_shot = e.clip != src->clip;
        if (!one_shot) {
            // Playing a source again restarts it; its one-shots ring on.
            std::erase_if(voices_, [src](const Voice& v) {
                if (v.one_shot || v.source.get() != src) return false;
                Mix_HaltChannel(v.channel);
                return true;
            });
        }
        // The first -1 asks for any free channel; as the loop count, -1 repeats endlessly and 0
        // plays once.
        int ch = Mix_PlayChannel(-1, it->second.chunk, !one_shot && src->loop ? -1 : 0);
        if (ch < 0) continue;  // every channel busy: the least of the sounds is dropped
        voices_.push_back({Handle<Component>(src), ch, one_shot});
    }
    pending_ = std::move(waiting);

    bool paused = sys.paused || engine.device().paused;
    float master = std::clamp(sys.volume, 0.0f, 1.0f);
    for (const Voice& v : voices_) {
        // The cast needs no check: voices whose source was gone were removed at the start of this
        // call.
        auto* src = static_cast<AudioSource*>(v.source.get());
        if (paused || src->is_paused()) Mix_Pause(v.channel);
        else Mix_Resume(v.channel);
        float vol = src->mute ? 0.0f : std::clamp(src->volume, 0.0f, 1.0f) * master;
        // Source volume 0.5 under a global 0.5 gives 0.25, which is 32 of the mixer's 128 steps.
        Mix_Volume(v.channel, static_cast<int>(std::lround(vol * MIX_MAX_VOLUME)));
    }
}

}  // namespace tg
