/*
 * Hides every candidate body, then shows the drawn one and hands it on.
 */
#include "drive/lowpoly_character_ai_mesh_assigner.h"

#include <random>

#include "platform/engine.h"

namespace tg {

std::optional<FieldProblem> LowpolyCharacterAIMeshAssigner::check_scene_data() const {
    if (meshRenderers.empty()) return FieldProblem{"meshRenderers", "a pedestrian needs at least one look"};
    return std::nullopt;
}

void LowpolyCharacterAIMeshAssigner::start() {
    for (auto& r : meshRenderers) r->game_object().set_active(false);
    // Both bounds are inclusive, so three looks give 0 to 2. An empty list would make the upper
    // bound -1, which check_scene_data reports.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(meshRenderers.size()) - 1);
    chosen_ = pick(engine().random());
    MeshRenderer& body = *meshRenderers[static_cast<std::size_t>(chosen_)];
    body.game_object().set_active(true);
    dGO->myBody = Handle<MeshRenderer>(body);
}

}  // namespace tg
