#pragma once
// The menu's notice that a level could not be loaded: when the menu comes up in place of a scene
// that failed to load (the engine's fallback), the notice shows and hides itself a moment later,
// so the player knows why they are back in the menu and not stuck on a loading screen.
#include <optional>

#include "platform/component.h"
#include "platform/engine.h"

namespace tg {

class LevelLoadNotice : public Component {
    TG_COMPONENT(LevelLoadNotice)
public:
    Handle<GameObject> Notice;  // the panel with "This level could not be loaded"
    float ShowTime = 3.0f;      // seconds of game time it stays

    void start() override;
    Routine NoticeOff();

    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("Notice", Notice);
        v.field("ShowTime", ShowTime);
    }
};

}  // namespace tg
