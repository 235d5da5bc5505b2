/*
 * Keeps a drawn line in step with a list of point objects and blinks its colour. Activation picks
 * the redraw rate, finds the player, sizes the line and starts the blink routine. On a redraw
 * frame, update hands point after point to ReachPoint, which may move the object, and then copies
 * its position into the vertex of the same index. Points and vertices therefore share one order
 * and one count, and SetUpLine replaces both together.
 */
#include "drive/line_renderer_path_drawer.h"

#include <cmath>
#include <string>

#include "platform/engine.h"
#include "state/keys.h"

namespace tg {

namespace {
GameObject* first_tagged(Engine& engine, const char* tag) {
    auto found = engine.find_with_tag(tag);
    return found.empty() ? nullptr : found.front();
}
}  // namespace

void LineRendererPathDrawer::on_enable() {
    SetupUpdateRate();
    player = first_tagged(engine(), "Player");
    // The vertex count has to match the point list, because update writes vertices by point index.
    lineRenderer->set_position_count(static_cast<int>(points_objs.size()));
    material = lineRenderer;
    start_routine("MaterialBlinker", MaterialBlinker());
}

// Turns the stored quality setting into a redraw interval: 0 gives every 3rd frame, 1 every 2nd
// and 2 every frame. A value outside 0 to 2 leaves updateRate as it was.
void LineRendererPathDrawer::SetupUpdateRate() {
    int v = store().get_int(keys::QualitySetting);
    if (v >= 0 && v <= 2) updateRate = 3 - v;
}

void LineRendererPathDrawer::SetUpLine(std::vector<Handle<GameObject>> list) {
    lineRenderer->set_position_count(static_cast<int>(list.size()));
    points_objs = std::move(list);
}

void LineRendererPathDrawer::update() {
    // The test for a rate below 1 comes first, since a modulo by zero would be undefined.
    if (updateRate < 1 || engine().time().frame_count % static_cast<std::uint64_t>(updateRate) != 0) return;
    LineRenderer& lr = *lineRenderer;
    if (lr.position_count() != static_cast<int>(points_objs.size()))
        lr.set_position_count(static_cast<int>(points_objs.size()));
    const glm::vec3 up{0.0f, 1.0f, 0.0f};
    for (int i = 0; i < static_cast<int>(points_objs.size()); ++i) {
        // The point is pulled before its position is read, so the vertex written next already
        // shows the move.
        ReachPoint(i);
        lr.points[static_cast<std::size_t>(i)] =
            points_objs[static_cast<std::size_t>(i)]->world_position() + up * PathHeightOffset;
    }
}

// Pulls a point within reach onto the truck together with those before it, so points the truck
// skipped do not leave the line running backwards. Reaching point 3, for example, also moves 0, 1
// and 2.
void LineRendererPathDrawer::ReachPoint(int pointIndex) {
    // Without a truck there is nothing to reach; the line still shows the way.
    GameObject* truck = player.get();
    if (!truck || pointIndex < 0 || pointIndex >= static_cast<int>(points_objs.size())) return;
    glm::vec3 at = truck->world_position();
    GameObject& point = *points_objs[static_cast<std::size_t>(pointIndex)];
    if (glm::distance(at, point.world_position()) > distance) return;
    point.set_world_position(at);
    for (int k = 0; k < pointIndex; ++k) points_objs[static_cast<std::size_t>(k)]->set_world_position(at);
    if (disableOnEnd && pointIndex == static_cast<int>(points_objs.size()) - 1) game_object().set_active(false);
}

// With length 1, t = 0.25 gives 0.25, while t = 1.5 is past the peak and gives 2 - 1.5 = 0.5. A
// negative remainder from fmod is shifted up by one full period first.
double LineRendererPathDrawer::ping_pong(double t, double length) {
    if (length <= 0.0) return 0.0;
    double m = std::fmod(t, 2.0 * length);
    if (m < 0.0) m += 2.0 * length;
    return m <= length ? m : 2.0 * length - m;
}

Routine LineRendererPathDrawer::MaterialBlinker() {
    while (blinkPath) {
        double t = ping_pong(engine().time().time, pingPongDuration);
        // Dividing by the duration brings the blend to 0..1 whatever the blink length; halfway, at
        // 0.5, each colour channel is 0.75.
        lerp = static_cast<float>(t / pingPongDuration);
        material->material_color = kWhite + (kGrey - kWhite) * lerp;
        co_await next_frame();
    }
}

std::optional<FieldProblem> LineRendererPathDrawer::check_scene_data() const {
    if (updateRate < 1) return FieldProblem{"updateRate", "must be 1 or more (redraw every n-th frame), got " + std::to_string(updateRate)};
    // Written as a negated comparison so that NaN is rejected too; the distance check does the
    // same.
    if (!(pingPongDuration > 0.0f))
        return FieldProblem{"pingPongDuration", "must be above 0 seconds, got " + std::to_string(pingPongDuration)};
    if (!(distance >= 0.0f)) return FieldProblem{"distance", "must be 0 or more metres, got " + std::to_string(distance)};
    if (!lineRenderer) return FieldProblem{"lineRenderer", "is not set: the route has nothing to draw with"};
    for (std::size_t i = 0; i < points_objs.size(); ++i)
        if (!points_objs[i]) return FieldProblem{"points_objs", "entry " + std::to_string(i) + " is not set"};
    return std::nullopt;
}

}  // namespace tg
