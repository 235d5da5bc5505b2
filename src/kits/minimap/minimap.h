#pragma once
// The minimap kit: icons on objects, and a top-down orthographic camera over the player drawn into
// the minimap viewport with the icons on top. Removing an icon takes it off the map for good.
#include <string>

#include <glm/glm.hpp>

#include "kits/vehicle/vehicle_controller.h"
#include "platform/component.h"
#include "platform/ui.h"

namespace tg {

class Engine;

// The mark an object leaves on the minimap.
class MinimapIcon : public Component {
    TG_COMPONENT(MinimapIcon)
public:
    std::string icon = "dot";  // player, goal, cargo, dot
    glm::vec4 color{1.0f, 0.8f, 0.1f, 1.0f};
    float size = 4.0f;  // metres on the map
    template <class V>
    void describe(V& v) {
        v.field("icon", icon);
        v.field("color", color);
        v.field("size", size);
    }
    // Takes this object's icon off the minimap.
    void remove();
    // Takes `object`'s icons off the minimap; true when it had one.
    static bool remove_from(Engine& engine, GameObject& object);
    bool removed() const { return removed_; }
    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void late_update() override;

private:
    void show(bool on);
    Handle<GameObject> marker_;
    bool removed_ = false;
};

// On a camera object: keeps the camera high above the followed object (the player vehicle when
// `target` is empty), looking straight down, orthographic, into its viewport. With a `group`, the
// camera draws only while that overlay group is visible, so hiding the minimap's frame and icons
// hides the map too.
class MinimapCamera : public Component {
    TG_COMPONENT(MinimapCamera)
public:
    Handle<GameObject> target;
    float height = 150.0f;
    float half_size = 60.0f;  // metres from the centre to the top edge
    bool rotate_with_target = true;
    Handle<CanvasGroup> group;
    template <class V>
    void describe(V& v) {
        v.field("target", target);
        v.field("height", height);
        v.field("halfSize", half_size);
        v.field("rotateWithTarget", rotate_with_target);
        v.field("group", group);
    }
    void late_update() override;

private:
    PlayerVehicleCache player_;
};

void register_minimap_kit(class ComponentRegistry& registry);

}  // namespace tg
