#pragma once
// What the test yard's trigger box does, so that a trigger contact visibly lands somewhere: it
// counts what drives in, and glows while something is inside.
#include <set>

#include <glm/glm.hpp>

#include "platform/physics.h"

namespace tg {

// Counts what drives into its trigger and glows while something is inside.
class TrackCheckpoint : public Component {
    TG_COMPONENT(TrackCheckpoint)
public:
    int entries = 0;  // trigger entries so far
    int inside = 0;   // colliders inside now
    glm::vec4 idle_color{0.18f, 0.5f, 0.93f, 0.33f};
    glm::vec4 lit_color{1.0f, 0.85f, 0.1f, 0.6f};
    template <class V>
    void describe(V& v) {
        v.field("entries", entries);
        v.field("inside", inside);
        v.field("idleColor", idle_color);
        v.field("litColor", lit_color);
    }
    void on_trigger_enter(Collider&) override;
    void on_trigger_exit(Collider&) override;
    void on_disable() override { inside = 0; }

private:
    void paint();
};

}  // namespace tg
