#pragma once
// The engine: one frame per tick(), the active scene, time, routines, delayed calls, and the
// services a component reaches through it (store, log, device, clock, input, audio).
//
// One tick(dt) is one frame, in this order:
//  1. time advances (unscaled dt clamped to 1/3 s; scaled by the time scale), frame count + 1,
//     the device clock moves with the unscaled time;
//  2. posted events (input, advert network) are delivered;
//  3. a scene load started in an earlier frame completes: the old scene is destroyed (on_disable,
//     on_destroy), the store flushes, persistent objects stay, the new scene is activated;
//  4. fixed steps of 0.02 s game time (none while the time scale is 0): fixed_update, physics, contacts;
//  5. pending start() calls, then update() on every active, enabled component, in creation order;
//  6. routines whose wait is over resume in the order they were started; due delayed calls run;
//  7. late_update(); 8. frame hooks (the desktop renders); 9. end-of-frame waits resume, deferred
//     destruction, the store's periodic flush.
// Each phase visits only the components whose class has that hook (frame_hooks.h), in creation
// order, so components without per-frame work cost nothing a frame.
#include <cstdint>
#include <functional>
#include <random>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/audio_system.h"
#include "platform/component.h"
#include "platform/date_time.h"
#include "platform/device.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/quality.h"
#include "platform/routine.h"
#include "platform/save_store.h"
#include "platform/scene.h"
#include "platform/scheduler.h"
#include "platform/steering.h"
#include "platform/time_state.h"

namespace tg {

class PhysicsWorld;

// An asynchronous scene load; done once the new scene has replaced the current one. A scene that
// cannot be built never gets done: `error` then says why (its file and the fault).
struct AsyncOperation {
    std::string scene;
    bool is_done = false;
    std::string error;
    bool failed() const { return !error.empty(); }
};
using AsyncHandle = std::shared_ptr<AsyncOperation>;

// A scene load that failed: which scene, and why (the loader's line, naming the file).
struct SceneLoadFailure {
    std::string scene;
    std::string why;
};

// What an engine is built on; the caller owns all of it.
struct EngineServices {
    SaveStore& store;
    Log& log;
    Device& device;
    Clock& clock;
    Input& input;
    SceneSource& scenes;
};


// Events: where the desktop delivers window input. AfterEvents: once every Events hook has run,
// so what the frame took from outside is complete (a record of the session is taken there).
enum class FramePhase { Events, AfterEvents, Render };

// Runs the frame loop over the loaded scenes, with their routines and delayed calls.
class Engine {
public:
    explicit Engine(EngineServices services);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void tick(double dt);

    const TimeState& time() const { return time_; }
    void set_time_scale(float s) { time_.time_scale = s < 0.0f ? 0.0f : s; }

    // Scenes.
    void load_scene(const std::string& name);  // at once (start-up)
    AsyncHandle load_scene_async(const std::string& name);
    Scene* active_scene() const { return scene_.get(); }
    std::string active_scene_name() const { return scene_ ? scene_->name() : std::string(); }
    const std::vector<std::string>& build_order() const { return services_.scenes.build_order(); }
    void dont_destroy_on_load(GameObject& root);
    // Where a player goes when a scene cannot be loaded, so they are never left on a loading
    // screen: this scene is loaded at once instead (unless it is the one that failed). Empty: none.
    void set_fallback_scene(std::string name) { fallback_scene_ = std::move(name); }
    // The failed load the active scene stands in for, when it came as the fallback; else empty.
    const std::optional<SceneLoadFailure>& fallback_reason() const { return fallback_reason_; }
    // Every asynchronous load of this engine that failed, oldest first (each also has an error line).
    const std::vector<SceneLoadFailure>& failed_scene_loads() const { return failed_loads_; }
    // Persistent roots first, then the active scene's roots.
    std::vector<GameObject*> roots() const;
    GameObject* find(std::string_view path) const;
    // Both keep what they found in tree order until an object of that tag or a component of that
    // type joins, leaves or moves; active and destroyed are judged at each call.
    std::vector<GameObject*> find_with_tag(std::string_view tag) const;  // active objects only
    template <class T>
    std::vector<T*> find_objects_of_type(bool include_inactive = false) const;
    template <class T>
    T* find_object_of_type(bool include_inactive = false) const {
        auto all = find_objects_of_type<T>(include_inactive);
        return all.empty() ? nullptr : all.front();
    }

    // Objects.
    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    GameObject* instantiate(const std::string& resource, GameObject* parent = nullptr);
    void destroy(GameObject& object);  // at the end of the frame
    void destroy(Component& component);

    // Services.
    SaveStore& store() const { return services_.store; }
    Log& log() const { return services_.log; }
    Device& device() const { return services_.device; }
    Clock& clock() const { return services_.clock; }
    Input& input() const { return services_.input; }
    AudioSystem& audio() { return audio_; }
    QualitySettings& quality() { return quality_; }
    const QualitySettings& quality() const { return quality_; }
    SteeringSetting& steering() { return steering_; }
    void set_quality_level(int level);
    // Seeded once per launch, so headless runs repeat exactly.
    std::mt19937& random() { return rng_; }
    void seed_random(std::uint64_t seed) { rng_.seed(static_cast<std::mt19937::result_type>(seed)); }

    // Kit services (advert network, analytics sink, ...) that the application provides; the engine
    // does not own them. A missing service reads as nullptr.
    template <class T>
    void provide(T* service) { services_by_type_[std::type_index(typeid(T))] = service; }
    template <class T>
    T* service() const {
        auto it = services_by_type_.find(std::type_index(typeid(T)));
        return it == services_by_type_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Application events.
    void application_pause(bool paused);
    // Told of each pause or resume before the game hears of it (a record of the session keeps them).
    void set_pause_observer(std::function<void(bool)> fn) { pause_observer_ = std::move(fn); }
    void quit();

    // Work delivered at the start of the next frame, on the main thread.
    void post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }
    void add_frame_hook(FramePhase phase, std::function<void()> fn);
    void set_physics_step(std::function<void(float)> fn) { physics_step_ = std::move(fn); }
    // The rigid bodies and colliders of this engine; made on first use, stepped as the physics step.
    PhysicsWorld& physics();

    // Runs fn; an exception is caught, logged as one error line naming `where`, and swallowed.
    bool guarded(std::string_view where, const std::function<void()>& fn);

    // The running routines and pending delayed calls, for the dump and for tests.
    const Scheduler& scheduler() const { return scheduler_; }

    // Grows whenever an object or component joins or leaves this engine's trees, an object moves
    // or a tag changes, so a lookup kept with the number it was made at is good while it matches.
    std::uint64_t structure_version() const { return structure_version_; }

private:
    // Objects and components tell the engine what changes about them; nothing else may.
    friend class Component;
    friend class GameObject;
    friend class PhysicsWorld;  // delivers the contact hooks after each step

    // One lifecycle hook of `c`; the line ("Type.hook: what") is built only on failure, since
    // hooks run for every component every frame.
    template <class F>
    void run_hook(Component& c, const char* hook, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            log_hook_error(c, hook, e.what());
        } catch (...) {
            log_hook_error(c, hook, "unknown error");
        }
    }
    void log_hook_error(const Component& c, const char* hook, const char* what);
    // c woke: it joins the lists of the frame hooks it has, in creation order.
    void on_component_live(Component& c);
    // c's on_enable ran; it starts before its next update unless it has already started.
    void on_component_enabled(Component& c);
    void stop_routines_of_inactive() { scheduler_.stop_inactive(); }

    // Components that have one frame hook, in creation order.
    struct HookList {
        FrameHooks hook;
        std::vector<Handle<Component>> items;
    };
    template <class F>
    void run_phase(HookList& list, bool started_only, F&& fn);
    void activate_scene(std::unique_ptr<Scene> scene);
    // The fallback scene built for a failed load, or null when there is none or it fails too.
    std::unique_ptr<Scene> build_fallback(const SceneLoadFailure& failure);
    void unload_scene();
    void run_destroy_hooks(GameObject& root);
    void run_starts();
    void run_deferred_destruction();
    void prune_dead_handles();
    void merge_woken();
    // What find_with_tag and find_objects_of_type found, in tree order, active or not. A lookup
    // stays good until an object with its tag, or a component of its type, joins, leaves or moves.
    struct TagLookup {
        std::string tag;
        bool good = false;
        std::vector<Handle<GameObject>> objects;
    };
    struct TypeLookup {
        bool good = false;
        bool (*is_one)(const Component&) = nullptr;
        std::vector<std::pair<Handle<Component>, void*>> found;  // the component, and it as the type asked
    };
    // Everything may have moved (a scene came or went).
    void all_changed();
    // `root` and everything below it joined, left or moved.
    void subtree_changed(const GameObject& root);
    void component_changed(const Component& c);
    void tag_changed(std::string_view tag);
    std::uint64_t structure_version_ = 1;
    mutable std::vector<TagLookup> tag_lookups_;
    mutable std::unordered_map<std::type_index, TypeLookup> type_lookups_;

    EngineServices services_;
    TimeState time_;
    Scheduler scheduler_{time_, services_.log};
    AudioSystem audio_;
    QualitySettings quality_;
    SteeringSetting steering_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::unique_ptr<GameObject>> persistent_;
    AsyncHandle pending_load_;
    std::string fallback_scene_;
    std::optional<SceneLoadFailure> fallback_reason_;
    std::vector<SceneLoadFailure> failed_loads_;
    HookList fixed_update_list_{kFixedUpdateHook, {}};
    HookList update_list_{kUpdateHook, {}};
    HookList late_update_list_{kLateUpdateHook, {}};
    HookList pause_list_{kApplicationPauseHook, {}};
    std::vector<Handle<Component>> woken_;           // woke since the lists were last merged
    std::vector<Handle<Component>> pending_starts_;  // enabled and not yet started
    std::vector<Handle<GameObject>> doomed_objects_;
    std::vector<Handle<Component>> doomed_components_;
    std::vector<std::function<void()>> posted_;
    // The per-frame lists are swapped with these while they are worked off, so neither gives back
    // its capacity and nothing allocates in a steady frame.
    std::vector<Handle<Component>> merging_, starting_, destroying_components_;
    std::vector<Handle<GameObject>> destroying_objects_;
    std::vector<std::function<void()>> posted_running_;
    std::vector<std::function<void()>> event_hooks_;
    std::vector<std::function<void()>> after_event_hooks_;
    std::vector<std::function<void()>> render_hooks_;
    std::function<void(float)> physics_step_;
    std::function<void(bool)> pause_observer_;
    std::mt19937 rng_{1};
    std::unordered_map<std::type_index, void*> services_by_type_;
    std::unique_ptr<PhysicsWorld> physics_;  // last: the scene's bodies leave it before it goes
};

template <class T>
std::vector<T*> Engine::find_objects_of_type(bool include_inactive) const {
    TypeLookup& found = type_lookups_[std::type_index(typeid(T))];
    if (!found.good) {
        found.is_one = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        found.found.clear();
        // Components of an object in order, then its children's: what get_components_in_children gives.
        auto walk = [&found](const GameObject& o, auto& self) -> void {
            for (auto& c : o.components())
                if (T* t = dynamic_cast<T*>(c.get())) found.found.emplace_back(Handle<Component>(c.get()), t);
            for (auto& ch : o.children()) self(*ch, self);
        };
        for (GameObject* r : roots()) walk(*r, walk);
        found.good = true;
    }
    std::vector<T*> out;
    for (auto& [component, as_t] : found.found) {
        if (!component.get()) continue;
        T* t = static_cast<T*>(as_t);
        if (include_inactive || t->game_object().active_in_hierarchy()) out.push_back(t);
    }
    return out;
}

}  // namespace tg
