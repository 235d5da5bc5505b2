#pragma once
// Components and their lifecycle hooks.
//
// Order of the hooks, for every component:
//   awake()        once, the first time its object is active in the hierarchy;
//   on_enable()    right after awake, and whenever the object (or the component) becomes active again;
//   start()        once, before its first update(), in the frame it was activated or the next one;
//   fixed_update() every physics step of 0.02 s game time, then the collected trigger/collision hooks;
//   update()       every frame; late_update() after the routines of the frame;
//   on_disable()   when the object or component is deactivated, and before on_destroy;
//   on_destroy()   when the component or its object is destroyed (end of frame) or its scene unloads.
// Inside one set_active(true), objects are visited depth-first, parent before children, and each
// component gets awake then on_enable, in the order the components were added.
// The per-frame hooks are called only on classes that override them (worked out in frame_hooks.h
// when the component is made), so a class without them costs nothing a frame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/describe.h"
#include "platform/frame_hooks.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace tg {

class Engine;
class GameObject;
class Collider;
struct Collision;
class SaveStore;
class Log;
struct Transform;

// A scene value that a component cannot work with: its field, as the scene file names it, and why.
struct FieldProblem {
    std::string field;
    std::string what;
};

// A piece of behaviour or state on a game object, called by the engine through the hooks above.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    virtual const char* type_name() const = 0;
    // Runs the class's `describe` block (TG_COMPONENT provides it); the no-argument form returns
    // the filled list of this instance's fields, operations and listener lists.
    virtual void describe(Describer&) {}
    Describer describe();
    using tg_described = Component;  // the nearest described class, for TG_COMPONENT

    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixed_update() {}
    virtual void late_update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_trigger_stay(Collider&) {}
    virtual void on_trigger_exit(Collider&) {}
    virtual void on_collision_enter(Collision&) {}
    virtual void on_application_pause(bool) {}
    // Asked once its scene file is loaded and every reference resolved; a problem fails the load,
    // naming the file and the object, so bad data never reaches a player.
    virtual std::optional<FieldProblem> check_scene_data() const { return std::nullopt; }

    GameObject& game_object() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;
    bool has_engine() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled, and its object active in the hierarchy.
    bool is_active_and_enabled() const;

    template <class T>
    T* get_component() const;

    // Starts a timed routine on this component: it runs at once up to its first wait, and stops
    // when this component's object (or an ancestor) is deactivated or the component destroyed.
    // Starting on an inactive object does nothing.
    // `name` is the routine's own name (e.g. "loadloading"); error lines and the dump show it as
    // "Type.name" with this component's object path.
    RoutineId start_routine(std::string_view name, Routine routine);
    void stop_routine(RoutineId id);
    void stop_all_routines();

    // Calls a described operation (no argument) by name after `delay` seconds of game time.
    void invoke(std::string_view operation, float delay);
    template <class C>
    void invoke(void (C::*fn)(), float delay, std::string_view name) {
        C* self = static_cast<C*>(this);
        invoke_callable(std::string(name), [self, fn] { (self->*fn)(); }, delay);
    }
    void cancel_invoke(std::string_view name);
    void cancel_invoke();  // all of this component's
    bool is_invoking(std::string_view name) const;

    // Shortcuts to the engine's services.
    SaveStore& store() const;
    Log& log() const;

private:
    friend class GameObject;
    friend class Engine;
    template <class T, class... Args>
    friend std::unique_ptr<T> make_component(Args&&... args);
    void invoke_callable(std::string name, std::function<void()> fn, float delay);

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enable_called_ = false;  // on_enable ran and on_disable has not yet
    FrameHooks frame_hooks_ = kAllFrameHooks;  // the phases the frame loop visits it in
};

}  // namespace tg

#include "platform/game_object.h"

template <class T>
T* tg::Component::get_component() const {
    return owner_->get_component<T>();
}

inline bool tg::Component::is_active_and_enabled() const {
    return enabled_ && owner_ && owner_->active_in_hierarchy();
}

template <class T, class... Args>
std::unique_ptr<T> tg::make_component(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->frame_hooks_ = frame_hooks_of<T>();
    return c;
}
