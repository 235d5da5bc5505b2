/*
 * Collects a route line's points from the first of three sources that yields one: a component's
 * object list, the drawn line, or the objects below it.
 */
#include "bot/bot_route.h"

#include "platform/component.h"
#include "platform/describe.h"
#include "platform/game_object.h"
#include "platform/render.h"

namespace tg {

namespace {

// A parent comes before its own children: A with child A1, then B, gives A, A1, B.
void below(const GameObject& o, std::vector<glm::vec3>& out) {
    for (const auto& c : o.children()) {
        out.push_back(c->world_position());
        below(*c, out);
    }
}

}  // namespace

std::vector<glm::vec3> route_points(const GameObject& line) {
    std::vector<glm::vec3> out;
    for (const auto& c : line.components()) {
        Describer d = c->describe();
        const FieldRef* f = d.find_field("points_objs");
        if (!f) continue;
        const auto* list = std::get_if<ArraySlot>(&f->slot);
        if (!list) continue;
        for (std::size_t i = 0; i < list->size(); ++i) {
            FieldRef at = list->at(i);
            if (auto** h = std::get_if<Handle<GameObject>*>(&at.slot); h && (*h)->get())
                out.push_back((*h)->get()->world_position());
        }
        // A list with no live objects doesn't end the search; the next component is tried.
        if (!out.empty()) return out;
    }
    // Else the line as it is drawn.
    if (const auto* drawn = line.get_component<LineRenderer>(); drawn && !drawn->points.empty()) {
        // Points in local space are turned and moved by the line's own transform; its scale isn't
        // applied.
        for (glm::vec3 p : drawn->points)
            out.push_back(drawn->world_space ? p : line.world_position() + line.world_rotation() * p);
        return out;
    }
    below(line, out);
    return out;
}

}  // namespace tg
