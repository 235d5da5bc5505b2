/*
 * Activation sets the redraw rate, looks up the truck and starts the blink routine; from then on
 * update() redraws on each updateRate-th frame. A redraw tests the points in order against one
 * truck position, moves those reached, then copies positions into the line's vertices. SetUpLine
 * replaces points_objs, while update() and ReachPoint() move the objects it refers to. The blink
 * runs apart from this and changes only the colour.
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
    lineRenderer->set_position_count(static_cast<int>(points_objs.size()));
    material = lineRenderer;
    start_routine("MaterialBlinker", MaterialBlinker());
}

// Settings 0, 1 and 2 give a redraw every 3, 2 and 1 frames; any other value keeps the rate
// already in the field.
void LineRendererPathDrawer::SetupUpdateRate() {
    int v = store().get_int(keys::QualitySetting);
    if (v >= 0 && v <= 2) updateRate = 3 - v;
}

void LineRendererPathDrawer::SetUpLine(std::vector<Handle<GameObject>> list) {
    // The count is read before the move below empties `list`.
    lineRenderer->set_position_count(static_cast<int>(list.size()));
    points_objs = std::move(list);
}

void LineRendererPathDrawer::update() {
    // The rate is tested first because a modulo by zero is undefined.
    if (updateRate < 1 || engine().time().frame_count % static_cast<std::uint64_t>(updateRate) != 0) return;
    LineRenderer& lr = *lineRenderer;
    const int n = static_cast<int>(points_objs.size());
    if (lr.position_count() != n) lr.set_position_count(n);
    const glm::vec3 up{0.0f, 1.0f, 0.0f};
    GameObject* truck = player.get();
    const glm::vec3 at = truck ? truck->world_position() : glm::vec3(0.0f);
    // What reaching each point in turn does, with every point pulled once: a point in reach takes
    // the truck's place along with all before it, and those already pulled this redraw are there.
    // The points are siblings, so pulling one leaves the others where they are.
    int pulled = 0;
    for (int i = 0; i < n; ++i) {
        GameObject& point = *points_objs[static_cast<std::size_t>(i)];
        if (truck && in_reach(at, point)) {
            // With points 0 and 3 in reach, i = 0 moves 0..0 and sets pulled to 1, then i = 3
            // moves only 1..3.
            pull(at, pulled, i);
            pulled = i + 1;
            if (disableOnEnd && i == n - 1) game_object().set_active(false);
        }
        lr.points[static_cast<std::size_t>(i)] = point.world_position() + up * PathHeightOffset;
    }
}

bool LineRendererPathDrawer::in_reach(glm::vec3 at, const GameObject& point) const {
    // A point exactly at the radius counts as reached, so a radius of 0 still takes one lying on
    // the truck.
    return !(glm::distance(at, point.world_position()) > distance);
}

void LineRendererPathDrawer::pull(glm::vec3 at, int first, int last) {
    for (int k = first; k <= last; ++k) points_objs[static_cast<std::size_t>(k)]->set_world_position(at);
}

void LineRendererPathDrawer::ReachPoint(int pointIndex) {
    // Without a truck there is nothing to reach; the line still shows the way.
    GameObject* truck = player.get();
    if (!truck || pointIndex < 0 || pointIndex >= static_cast<int>(points_objs.size())) return;
    glm::vec3 at = truck->world_position();
    if (!in_reach(at, *points_objs[static_cast<std::size_t>(pointIndex)])) return;
    pull(at, 0, pointIndex);
    if (disableOnEnd && pointIndex == static_cast<int>(points_objs.size()) - 1) game_object().set_active(false);
}

double LineRendererPathDrawer::ping_pong(double t, double length) {
    if (length <= 0.0) return 0.0;
    double m = std::fmod(t, 2.0 * length);
    // fmod keeps the sign of t, so a negative time is shifted into the period: with length 1,
    // -0.25 becomes 1.75 and folds to 0.25.
    if (m < 0.0) m += 2.0 * length;
    return m <= length ? m : 2.0 * length - m;
}

Routine LineRendererPathDrawer::MaterialBlinker() {
    while (blinkPath) {
        double t = ping_pong(engine().time().time, pingPongDuration);
        // Dividing by the duration makes lerp run 0..1; halfway, at 0.5, each colour channel is
        // 0.75.
        lerp = static_cast<float>(t / pingPongDuration);
        material->material_color = kWhite + (kGrey - kWhite) * lerp;
        co_await next_frame();
    }
}

std::optional<FieldProblem> LineRendererPathDrawer::check_scene_data() const {
    if (updateRate < 1) return FieldProblem{"updateRate", "must be 1 or more (redraw every n-th frame), got " + std::to_string(updateRate)};
    // The negated comparison also rejects NaN; a zero duration would make the blinker divide zero
    // by zero.
    if (!(pingPongDuration > 0.0f))
        return FieldProblem{"pingPongDuration", "must be above 0 seconds, got " + std::to_string(pingPongDuration)};
    if (!(distance >= 0.0f)) return FieldProblem{"distance", "must be 0 or more metres, got " + std::to_string(distance)};
    if (!lineRenderer) return FieldProblem{"lineRenderer", "is not set: the route has nothing to draw with"};
    // Redraws dereference each entry without a null test, so an unset one is reported here.
    for (std::size_t i = 0; i < points_objs.size(); ++i)
        if (!points_objs[i]) return FieldProblem{"points_objs", "entry " + std::to_string(i) + " is not set"};
    return std::nullopt;
}

}  // namespace tg
