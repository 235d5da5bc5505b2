#pragma once
// Small behaviours of the road world's props: scenery that turns see-through while the drive
// camera's trigger volume overlaps it, props whose animation starts when the truck drives into
// them, and the port's smoke.
#include <optional>
#include <string>

#include "platform/component.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace tg {

// Something the camera's volume can meet.
class IInteractable {
public:
    virtual ~IInteractable() = default;
    virtual void OnInteractEnter() = 0;
    virtual void OnInteractStay() = 0;
    virtual void OnInteractExit() = 0;
};

// Scenery that shows the see-through material while the camera's volume overlaps it.
class ObjectOnTrigger : public Component, public IInteractable {
    TG_COMPONENT(ObjectOnTrigger)
public:
    std::string defaultMaterial;
    std::string transparentMaterial;
    Handle<MeshRenderer> meshRenderer;

    void awake() override;
    void start() override;
    std::optional<FieldProblem> check_scene_data() const override;
    void OnInteractEnter() override;
    void OnInteractStay() override;
    void OnInteractExit() override;

    template <class V>
    void describe(V& v) {
        v.field("defaultMaterial", defaultMaterial);
        v.field("transparentMaterial", transparentMaterial);
        v.field("meshRenderer", meshRenderer);
        v.operation("OnInteractEnter", &ObjectOnTrigger::OnInteractEnter);
        v.operation("OnInteractStay", &ObjectOnTrigger::OnInteractStay);
        v.operation("OnInteractExit", &ObjectOnTrigger::OnInteractExit);
    }

private:
    // Before start() there is no material of its own to show yet; a meeting then waits for it.
    bool ready_ = false;
};

// On the drive camera, with a trigger volume: tells what the volume meets.
class CameraOnTrigger : public Component {
    TG_COMPONENT(CameraOnTrigger)
public:
    void on_trigger_enter(Collider& other) override;
    void on_trigger_stay(Collider& other) override;
    void on_trigger_exit(Collider& other) override;

    template <class V>
    void describe(V&) {}

private:
    static IInteractable* interactable_on(Collider& other);
};

// A prop (barrier arm, windmill) whose animation starts when the truck drives into its volume.
class Rotator : public Component {
    TG_COMPONENT(Rotator)
public:
    Handle<Animation> rotator;

    void on_trigger_enter(Collider& other) override;
    std::optional<FieldProblem> check_scene_data() const override;
    Routine Contact(Handle<GameObject> other);

    template <class V>
    void describe(V& v) {
        v.field("rotator", rotator);
    }
};

// The port's chimney smoke; the particle object is scene content.
class Smoke : public Component {
    TG_COMPONENT(Smoke)
public:
    Handle<GameObject> SmokeParticle;
    template <class V>
    void describe(V& v) {
        v.field("SmokeParticle", SmokeParticle);
    }
};

}  // namespace tg
