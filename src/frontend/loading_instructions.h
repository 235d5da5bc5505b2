#pragma once
// Steps a loading screen through its three pictures and four tips while its bar fills.
#include <vector>

#include "platform/component.h"

namespace tg {

// Shows a loading screen's pictures and tips in turn while its bar fills.
class LoadingInstructions : public Component {
    TG_COMPONENT(LoadingInstructions)
public:
    std::vector<Handle<GameObject>> Loadings;  // entries 0 to 2 are used
    std::vector<Handle<GameObject>> Tips;      // entries 0 to 3 are used

    void on_enable() override;
    Routine ChangeText();

    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("Loadings", Loadings);
        v.field("Tips", Tips);
    }

    static constexpr std::size_t kLoadings = 3;
    static constexpr std::size_t kTips = 4;
};

}  // namespace tg
