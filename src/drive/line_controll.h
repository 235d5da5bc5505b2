#pragma once
// The second kind of route line. `Lr_Testing` picks one of several point groups (by the saved
// `level`) and feeds its children to a `Line_Controll`, which draws through them every frame; the
// truck's `Line_Collision_controler` ties the line's first points to the truck as it drives
// through marker objects tagged "Path" or "path_cycle".
//
// The point array is shared, not copied: the line keeps the very array it was given, so a marker
// that ties entries to the truck changes the feeder's array too, and feeding it again every frame
// keeps those ties.
#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace tg {

using PointArray = std::vector<Handle<GameObject>>;

class Line_Controll : public Component {
    TG_COMPONENT(Line_Controll)
public:
    static inline Handle<Line_Controll> _Inst;  // the first line that started; markers write into it

    Handle<LineRenderer> lr;
    std::shared_ptr<PointArray> points = std::make_shared<PointArray>();
    bool ok = false;  // drawing is on, 0.3 s after activation
    int i = 0;
    int counter = 0;

    void awake() override;
    void start() override;
    void on_enable() override;
    void update() override;

    void SetUpLine(std::shared_ptr<PointArray> array);
    Routine Delay_Call();

    static constexpr double kDrawDelay = 0.3;

    template <class V>
    void describe(V& v) {
        v.field("points", *points);
        v.field("ok", ok);
        v.field("i", i);
        v.field("counter", counter);
    }
};

// On the truck: each marker it drives through ties the line's points up to the marker's count.
class Line_Collision_controler : public Component {
    TG_COMPONENT(Line_Collision_controler)
public:
    Handle<GameObject> playerp;  // the object tagged "Player"
    bool isone = true;           // armed; off for 0.5 s after each marker taken
    int count = 0;

    void start() override;
    void update() override;
    void on_trigger_enter(Collider& other) override;

    void Add_Into_Arry(int x);
    Routine Delay_Line_Draw();

    static constexpr double kRearm = 0.5;

    template <class V>
    void describe(V& v) {
        v.field("playerp", playerp);
        v.field("isone", isone);
        v.field("count", count);
        v.operation("Add_Into_Arry", &Line_Collision_controler::Add_Into_Arry);
    }
};

// Chooses the point group of the saved `level` and feeds it to `Line`, 0.4 s after it starts.
class Lr_Testing : public Component {
    TG_COMPONENT(Lr_Testing)
public:
    std::vector<Handle<GameObject>> points;  // groups; the children of each are one route
    std::shared_ptr<PointArray> Waypoints = std::make_shared<PointArray>();
    Handle<Line_Controll> Line;
    bool waiting = false;
    int counter = 0;

    void start() override;
    void update() override;
    Routine Processor();

    static constexpr double kFeedDelay = 0.4;

    template <class V>
    void describe(V& v) {
        v.field("points", points);
        v.field("Waypoints", *Waypoints);
        v.field("Line", Line);
        v.field("waiting", waiting);
        v.field("counter", counter);
    }
};

}  // namespace tg
