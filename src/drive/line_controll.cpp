/*
 * Draws a route as a line through scene objects and swaps its leading points for the truck as
 * markers are passed. Lr_Testing builds the array once and, after its delay, hands it over every
 * frame, while Line_Controll copies the points' current world positions into its renderer. Markers
 * reach the line only through the static _Inst, so a line must have started before the first one
 * is hit.
 */
#include "drive/line_controll.h"

#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "state/keys.h"

namespace tg {

void Line_Controll::awake() { lr = get_component<LineRenderer>(); }

void Line_Controll::start() {
    if (!_Inst) _Inst = this;
}

void Line_Controll::on_enable() { start_routine("Delay_Call", Delay_Call()); }

Routine Line_Controll::Delay_Call() {
    co_await wait_seconds(kDrawDelay);
    // Never set back to false here, so a line that is enabled again draws at once.
    ok = true;
}

void Line_Controll::SetUpLine(std::shared_ptr<PointArray> array) {
    // Keeps points non-null, since update dereferences it unchecked; a null array clears the line.
    if (!array) array = std::make_shared<PointArray>();
    lr->set_position_count(static_cast<int>(array->size()));
    points = std::move(array);
}

void Line_Controll::update() {
    if (!ok) return;
    LineRenderer& line = *lr;
    // Points wired in the scene may outnumber the renderer's count; draw every one of them.
    if (line.position_count() < static_cast<int>(points->size())) line.set_position_count(static_cast<int>(points->size()));
    for (i = 0; i < static_cast<int>(points->size()); ++i)
        line.points[static_cast<std::size_t>(i)] = (*points)[static_cast<std::size_t>(i)]->world_position();
}

void Line_Collision_controler::start() {
    count = 0;
    isone = true;
}

void Line_Collision_controler::update() {
    // The truck rarely changes; look again only when the one found is gone or no longer the player.
    GameObject* p = playerp.get();
    if (!p || !p->compare_tag("Player") || !p->active_in_hierarchy()) {
        auto found = engine().find_with_tag("Player");
        playerp = found.empty() ? nullptr : found.front();
    }
}

void Line_Collision_controler::on_trigger_enter(Collider& other) {
    GameObject& marker = other.game_object();
    if (marker.compare_tag("Path")) {
        if (isone) {
            isone = false;
            // The first "Path" marker makes this 1 and ties points 0 and 1, the next ties 0 to 2.
            // A "path_cycle" marker ties up to the current count without advancing it.
            ++count;
            Add_Into_Arry(count);
            log().info("done");
        }
    } else if (marker.compare_tag("path_cycle")) {
        if (isone) {
            isone = false;
            Add_Into_Arry(count);
            log().info("done1");
        }
    } else {
        return;
    }
    // Reached for both marker tags even while isone is false, so a marker hit within the 0.5 s
    // pause is used up without tying anything.
    marker.set_active(false);
}

void Line_Collision_controler::Add_Into_Arry(int x) {
    PointArray& line = *Line_Controll::_Inst->points;
    // A marker counting past the line's end ties every point there is.
    for (int k = 0; k <= x && k < static_cast<int>(line.size()); ++k) line[static_cast<std::size_t>(k)] = playerp;
    start_routine("Delay_Line_Draw", Delay_Line_Draw());
}

Routine Line_Collision_controler::Delay_Line_Draw() {
    co_await wait_seconds(kRearm);
    isone = true;
}

void Lr_Testing::start() {
    counter = store().get_int(keys::level);
    log().info(std::to_string(counter));
    auto route = std::make_shared<PointArray>();
    // A bad index or an unset group leaves the route empty rather than null, so the line draws
    // nothing.
    if (counter >= 0 && counter < static_cast<int>(points.size()) && points[static_cast<std::size_t>(counter)]) {
        GameObject& group = *points[static_cast<std::size_t>(counter)];
        for (std::size_t k = 0; k < group.child_count(); ++k) route->emplace_back(group.child(k));
    } else {
        log().error("Lr_Testing on " + game_object().path() + ": saved level " + std::to_string(counter) +
                    " has no point group among the " + std::to_string(points.size()) + "; the line stays empty");
    }
    Waypoints = std::move(route);
    start_routine("Processor", Processor());
}

Routine Lr_Testing::Processor() {
    co_await wait_seconds(kFeedDelay);
    waiting = true;
}

void Lr_Testing::update() {
    if (waiting) Line->SetUpLine(Waypoints);
}

}  // namespace tg
