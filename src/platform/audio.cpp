/*
 * Models playback as timestamps on the unscaled clock: begin() stamps the start, position()
 * measures from it, and update() ends a clip that does not loop once its length has passed.
 * Listeners hear of each start through on_play.
 */
#include "platform/audio.h"

#include "platform/engine.h"

namespace tg {

void AudioSource::awake() { engine().audio().sources.push_back(Handle<Component>(this)); }

void AudioSource::on_enable() {
    if (play_on_awake && !playing_) play();
}

void AudioSource::on_disable() {
    playing_ = false;
    paused_ = false;
}

void AudioSource::begin(const std::string& what) {
    Engine& e = engine();
    playing_ = true;
    paused_ = false;
    started_at_ = e.time().unscaled_time;
    // A clip with no entry in clip_lengths counts as one second long.
    length_ = e.audio().clip_length(what);
    ++play_count_;
    if (e.audio().on_play) e.audio().on_play(PlayEvent{instance_id(), game_object().path(), what});
}

void AudioSource::play() {
    if (!is_active_and_enabled()) return;  // an inactive source stays silent
    begin(clip);
}

void AudioSource::play_one_shot(const std::string& other_clip) {
    if (!is_active_and_enabled()) return;
    begin(other_clip);
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
}

void AudioSource::pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    paused_at_ = has_engine() ? engine().time().unscaled_time : 0.0;
}

void AudioSource::unpause() {
    if (!paused_) return;
    paused_ = false;
    // Moving the start by the time spent paused keeps position() continuous: started at 10, paused
    // at 12 and resumed at 20, the start becomes 18 and the position is still 2 seconds.
    if (has_engine()) started_at_ += engine().time().unscaled_time - paused_at_;
}

float AudioSource::position() const {
    if (!playing_ || !has_engine()) return 0.0f;
    double now = paused_ ? paused_at_ : engine().time().unscaled_time;
    return static_cast<float>(now - started_at_);
}

void AudioSource::update() {
    if (!playing_ || paused_ || loop) return;
    Engine& e = engine();
    if (e.audio().paused) {
        started_at_ += e.time().unscaled_delta;  // global pause holds every clip where it is
        return;
    }
    if (e.time().unscaled_time - started_at_ >= length_) playing_ = false;
}

}  // namespace tg
