#pragma once
// On each truck; the active truck's script turns the level's two trigger contacts into its
// story: driving into the cargo couples it (the truck stands still for 9 s and then carries the
// level's trailer, with the route to the delivery point shown), and driving into the delivery
// point freezes the truck and completes the level 4 s later. It also cycles the side mirrors.
#include <vector>

#include "platform/component.h"
#include "platform/physics.h"

namespace tg {

class PlayerScript : public Component {
    TG_COMPONENT(PlayerScript)
public:
    static inline Handle<PlayerScript> instance;

    std::vector<Handle<GameObject>> BackTrailers;  // one per level index
    int SideMirrorIndex = 0;
    Handle<GameObject> RightSideMirror, LeftSideMirror, RightSideMirrorCam, LeftSideMirrorCam;
    bool ContainerAttached = false;

    void awake() override;
    void on_trigger_enter(Collider& other) override;

    void SideMirrors();

    // The contact with `other`, cargo or delivery point; anything else ends at once.
    Routine Contact(Handle<GameObject> other);
    Routine CameraZoomOut0();
    Routine CameraZoomOut1();
    Routine CameraZoomOut2();
    Routine CameraZoomOut3();
    Routine CameraZoomOut4();
    Routine CameraZoomOut5();

    template <class V>
    void describe(V& v) {
        v.field("BackTrailers", BackTrailers);
        v.field("SideMirrorIndex", SideMirrorIndex);
        v.field("RightSideMirror", RightSideMirror);
        v.field("LeftSideMirror", LeftSideMirror);
        v.field("RightSideMirrorCam", RightSideMirrorCam);
        v.field("LeftSideMirrorCam", LeftSideMirrorCam);
        v.field("ContainerAttached", ContainerAttached);
        v.operation("SideMirrors", &PlayerScript::SideMirrors);
    }

    static constexpr float kLegsLeadIn = 1.0f;    // from the contact to the landing legs
    static constexpr float kLegsSeconds = 8.0f;   // the legs' motor; the truck stays frozen
    static constexpr float kDeliverySeconds = 4.0f;

private:
    Routine zoom_out();
    void spawner_and_camera(bool on);
};

}  // namespace tg
