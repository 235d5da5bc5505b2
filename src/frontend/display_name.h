#pragma once
// A profile badge: the stored player name and avatar, read each time the badge is shown.
#include <vector>

#include "platform/component.h"
#include "platform/ui.h"

namespace tg {

// Shows the stored player name and avatar on a profile badge.
class DisplayName : public Component {
    TG_COMPONENT(DisplayName)
public:
    static inline Handle<DisplayName> instance;

    Handle<Text> PlayerName;                     // may be absent
    std::vector<Handle<GameObject>> ProfilePic;  // one picture per avatar index

    void awake() override;
    void on_enable() override;
    Routine waitforDisplay();

    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("PlayerName", PlayerName);
        v.field("ProfilePic", ProfilePic);
    }
};

}  // namespace tg
