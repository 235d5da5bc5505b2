/*
 * Puts a flat marker high over each object that carries an icon, and steers an orthographic camera
 * that looks straight down on them. An icon creates its marker once, as a child object, then
 * repositions it in late_update; showing, hiding and removing all go through that one handle. The
 * camera follows its own target or, without one, the player's vehicle.
 */
#include "kits/minimap/minimap.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "kits/vehicle/vehicle_controller.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace tg {

namespace {
// Icons float this high, above every building and below the minimap camera, so the map draws them
// over the ground while the driving views, which look at the street, never meet them.
constexpr float kIconAltitude = 120.0f;
}  // namespace

void MinimapIcon::awake() {
    if (removed_) return;
    GameObject& m = engine().create_object("MinimapIcon", &game_object());
    auto& mesh = m.add_component<MeshRenderer>();
    mesh.primitive = icon == "player" ? "wedge" : icon == "dot" ? "cylinder" : "box";
    mesh.size = icon == "player" ? glm::vec3(size, 0.2f, size * 1.4f) : glm::vec3(size, 0.2f, size);
    mesh.color = color;
    marker_ = &m;
}

void MinimapIcon::on_enable() { show(!removed_); }
void MinimapIcon::on_disable() { show(false); }

void MinimapIcon::show(bool on) {
    if (GameObject* m = marker_.get()) m->set_active(on);
}

// The flag outlasts the marker: a later awake makes no new one, and the emptied handle turns show
// and late_update into no-ops.
void MinimapIcon::remove() {
    removed_ = true;
    if (GameObject* m = marker_.get()) engine().destroy(*m);
    marker_.reset();
}

// Icons already removed are passed over, so a second call on the same object returns false.
bool MinimapIcon::remove_from(Engine&, GameObject& object) {
    bool had = false;
    for (auto& c : object.components())
        if (auto* icon = dynamic_cast<MinimapIcon*>(c.get()); icon && !icon->removed()) {
            icon->remove();
            had = true;
        }
    return had;
}

void MinimapIcon::late_update() {
    GameObject* m = marker_.get();
    if (!m) return;
    glm::vec3 p = game_object().world_position();
    m->set_world_position({p.x, kIconAltitude, p.z});
    // Flat on the map, pointing where the object heads.
    glm::vec3 f = game_object().world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    float yaw = std::atan2(f.x, f.z);
    // The marker is a child, so the owner's rotation is undone first; a pitching or rolling
    // vehicle then does not tilt its icon.
    m->transform().rotation = glm::inverse(game_object().world_rotation()) * glm::angleAxis(yaw, glm::vec3(0, 1, 0));
}

void MinimapCamera::late_update() {
    GameObject* t = target.get();
    if (!t)
        if (VehicleController* v = player_.get(engine())) t = &v->game_object();
    if (auto* cam = get_component<Camera>()) {
        cam->orthographic = true;
        cam->orthographic_size = half_size;
        cam->far_clip = height + 50.0f;
        // Only the Camera is switched, so this component keeps running and can turn it on again
        // once the group's alpha rises above zero.
        if (CanvasGroup* g = group.get()) cam->set_enabled(g->alpha > 0.0f);
    }
    if (!t) return;
    glm::vec3 p = t->world_position();
    transform().position = {p.x, height, p.z};
    glm::vec3 f = t->world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    float yaw = rotate_with_target ? std::atan2(f.x, f.z) : 0.0f;
    // Straight down, with the heading up the map.
    transform().rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
}

void register_minimap_kit(ComponentRegistry& r) {
    r.add<MinimapIcon>();
    r.add<MinimapCamera>();
}

}  // namespace tg
