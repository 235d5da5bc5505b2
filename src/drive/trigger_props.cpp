/*
 * Links trigger volumes to changes in props. CameraOnTrigger finds an IInteractable on the object
 * it meets and forwards enter, stay and exit to it; ObjectOnTrigger answers by swapping its
 * material, once start has stored both. Rotator works apart from these and enables an animation
 * when the player's vehicle enters.
 */
#include "drive/trigger_props.h"

#include "drive/gameplay_manager.h"
#include "platform/log.h"

namespace tg {

void ObjectOnTrigger::awake() {
    // What turns see-through never pushes the follow camera in front of itself.
    for (auto& c : game_object().components())
        if (auto* box = dynamic_cast<Collider*>(c.get())) box->camera_sees_through = true;
}

void ObjectOnTrigger::start() {
    if (!meshRenderer) meshRenderer = get_component<MeshRenderer>();
    // Remembers the material in use so that leaving can restore it; this must happen before ready_
    // lets the first swap through. A value set in the scene is overwritten.
    defaultMaterial = meshRenderer->material;
    transparentMaterial = GamePlayManager::instance->transparentMaterial;
    ready_ = true;
}

std::optional<FieldProblem> ObjectOnTrigger::check_scene_data() const {
    if (!meshRenderer && !get_component<MeshRenderer>())
        return FieldProblem{"meshRenderer", "is not set and the object has no MeshRenderer to turn see-through"};
    return std::nullopt;
}

void ObjectOnTrigger::OnInteractEnter() {
    if (ready_) meshRenderer->material = transparentMaterial;
}

// Repeats the swap because an enter that came before start was ignored; the next stay then makes
// up for it.
void ObjectOnTrigger::OnInteractStay() {
    if (ready_) meshRenderer->material = transparentMaterial;
}

void ObjectOnTrigger::OnInteractExit() {
    if (ready_) meshRenderer->material = defaultMaterial;
}

// Returns the first component that implements the interface. Null is the normal answer for objects
// that do not react, and callers then do nothing.
IInteractable* CameraOnTrigger::interactable_on(Collider& other) {
    for (auto& c : other.game_object().components())
        if (auto* i = dynamic_cast<IInteractable*>(c.get())) return i;
    return nullptr;
}

void CameraOnTrigger::on_trigger_enter(Collider& other) {
    if (IInteractable* i = interactable_on(other)) i->OnInteractEnter();
}

void CameraOnTrigger::on_trigger_stay(Collider& other) {
    if (IInteractable* i = interactable_on(other)) i->OnInteractStay();
}

void CameraOnTrigger::on_trigger_exit(Collider& other) {
    if (IInteractable* i = interactable_on(other)) i->OnInteractExit();
}

void Rotator::on_trigger_enter(Collider& other) {
    // A vehicle's boxes sit on its parts; what drives in is the vehicle that carries them.
    Rigidbody* body = other.attached_rigidbody();
    GameObject& entering = body ? body->game_object() : other.game_object();
    start_routine("Contact", Contact(Handle<GameObject>(&entering)));
}

std::optional<FieldProblem> Rotator::check_scene_data() const {
    if (!rotator) return FieldProblem{"rotator", "is not set: the prop has no animation to start"};
    return std::nullopt;
}

// Only the tag "Player" starts the animation. Nothing here stops it again, and a repeated entry
// just enables it once more.
Routine Rotator::Contact(Handle<GameObject> other) {
    if (other && other->compare_tag("Player")) {
        log().info("Truck Enter");
        rotator->set_enabled(true);
    }
    co_await wait_seconds(1.0);
}

}  // namespace tg
