#pragma once
// A fireball: each time its object is shown it swells from a spark to full size, its parts fade
// out, and it hides itself again. The parts are the object's mesh renderers and those of its
// children, drawn as any other mesh.
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"

namespace tg {

class BlastEffect : public Component {
    TG_COMPONENT(BlastEffect)
public:
    float growSeconds = 0.35f;  // from a spark to full size
    float seconds = 2.5f;       // until it has faded out and hides
    float startScale = 0.15f;

    float elapsed() const { return elapsed_; }

    template <class V>
    void describe(V& v) {
        v.field("growSeconds", growSeconds);
        v.field("seconds", seconds);
        v.field("startScale", startScale);
    }

    void on_enable() override;
    void on_disable() override;
    void update() override;

private:
    struct Part {
        class MeshRenderer* mesh;
        glm::vec4 color;
    };
    void apply(float t);
    void restore();
    std::vector<Part> parts_;
    glm::vec3 full_scale_{1.0f};
    float elapsed_ = 0.0f;
    bool playing_ = false;
};

}  // namespace tg
