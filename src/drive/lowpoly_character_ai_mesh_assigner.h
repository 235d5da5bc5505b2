#pragma once
// On a pedestrian template: shows one of its looks, picked at random from the engine's seeded
// random when the pedestrian is made, and tells the despawn component which body to watch.
#include <optional>
#include <vector>

#include "kits/traffic/traffic_despawn.h"
#include "platform/component.h"
#include "platform/render.h"

namespace tg {

class LowpolyCharacterAIMeshAssigner : public Component {
    TG_COMPONENT(LowpolyCharacterAIMeshAssigner)
public:
    std::vector<Handle<MeshRenderer>> meshRenderers;  // one body per look
    Handle<TrafficDespawn> dGO;
    template <class V>
    void describe(V& v) {
        v.field("meshRenderers", meshRenderers);
        v.field("dGO", dGO);
    }
    void start() override;
    std::optional<FieldProblem> check_scene_data() const override;
    // The look shown, or -1 before the first frame.
    int chosen() const { return chosen_; }

private:
    int chosen_ = -1;
};

}  // namespace tg
