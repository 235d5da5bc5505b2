#pragma once
// A burst of debris where a traffic car was taken away: each time its object comes on, a handful
// of small pieces fly out and fall for about a second, fading. Engine state only; the desktop
// draws the pieces as small boxes.
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"

namespace tg {

struct CrashPiece {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;  // seconds since the burst
};

class CrashEffect : public Component {
    TG_COMPONENT(CrashEffect)
public:
    int pieces = 24;
    float speed = 7.0f;      // m/s at the burst
    float lifetime = 1.0f;   // seconds a piece lives
    float size = 0.35f;      // metres, each piece a cube
    glm::vec4 color{1.0f, 0.55f, 0.1f, 1.0f};

    template <class V>
    void describe(V& v) {
        v.field("pieces", pieces);
        v.field("speed", speed);
        v.field("lifetime", lifetime);
        v.field("size", size);
        v.field("color", color);
    }

    const std::vector<CrashPiece>& live_pieces() const { return live_; }
    // A piece's colour at its age: it fades out over its life.
    glm::vec4 piece_color(const CrashPiece& p) const;

    void on_enable() override;
    void update() override;

private:
    std::vector<CrashPiece> live_;
    bool burst_pending_ = false;
};

}  // namespace tg
