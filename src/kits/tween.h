#pragma once
// The tween kit: a widget that pulses, as the numbered level screen's Play button does to ask for
// a tap. It grows to `scaleTo` times its size and back, eased, `duration` seconds each way, for as
// long as it plays. The layout and the tap area keep the widget's own size; only the drawing
// (of the widget and everything below it) follows the pulse.
#include "platform/component.h"
#include "platform/ui.h"

namespace tg {

class Tween : public Component {
    TG_COMPONENT(Tween)
public:
    float scale_to = 1.08f;
    float duration = 0.6f;  // one way, in game seconds
    bool auto_play = true;  // plays whenever its object is shown

    // From where it stands; a killed pulse starts again from rest.
    void play();
    // Back to rest; a playing pulse goes on from there, a stopped one stays at rest.
    void rewind();
    // Stops and discards the pulse: back to rest, and rewinding does nothing until it plays again.
    void kill();

    bool is_playing() const { return playing_; }
    bool IsPlaying() { return playing_; }  // for scripts
    bool is_killed() const { return killed_; }
    float elapsed() const { return elapsed_; }
    // The size factor now: 1 at rest, up to scale_to at the top of a pulse.
    float scale() const;

    void on_enable() override;
    void update() override;
    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("scaleTo", scale_to);
        v.field("duration", duration);
        v.field("autoPlay", auto_play);
        v.operation("Play", &Tween::play);
        v.operation("Rewind", &Tween::rewind);
        v.operation("Kill", &Tween::kill);
        v.operation("IsPlaying", &Tween::IsPlaying);
    }

private:
    float elapsed_ = 0.0f;
    bool playing_ = false;
    bool killed_ = false;
};

// How an object is drawn under the pulses of itself and its ancestors: its rectangle scaled about
// the centre of each pulsing one, and the factor its text and corners grow by.
struct PulsedRect {
    Rect rect;
    float zoom = 1.0f;
};
PulsedRect pulsed_rect(const GameObject& object, Rect rect);

}  // namespace tg
