#include "platform/engine.h"

#include "platform/physics.h"

#include <algorithm>

#include <fmt/format.h>

namespace tg {

namespace {
constexpr double kTimeEpsilon = 1e-9;

std::string describe_owner(const Component* c) {
    if (!c) return "a destroyed component";
    return fmt::format("{} on {}", c->type_name(), c->game_object().path());
}

// Hooks may add roots (an effect spawned in on_destroy) or make one persistent while a list of
// roots is walked, so walk a copy.
std::vector<Handle<GameObject>> handles_of(const std::vector<std::unique_ptr<GameObject>>& roots) {
    std::vector<Handle<GameObject>> out;
    out.reserve(roots.size());
    for (auto& r : roots) out.emplace_back(r.get());
    return out;
}
}  // namespace

struct Engine::RoutineEntry {
    RoutineId id = 0;
    Routine::handle_type h;
    Handle<Component> owner;
    std::string name;
    WaitKind kind = WaitKind::None;
    double until = 0.0;
    std::uint64_t min_frame = 0;
    bool stopped = false;
    bool running = false;
    bool done = false;
    ~RoutineEntry() {
        if (h) h.destroy();
    }
};

struct Engine::InvokeEntry {
    Handle<Component> owner;
    std::string name;
    std::function<void()> fn;
    double due = 0.0;
    std::uint64_t seq = 0;
    std::uint64_t min_frame = 0;
    bool cancelled = false;
};

Engine::Engine(EngineServices services) : services_(services) {
    services_.store.set_error_sink([this](const std::string& e) { services_.log.error(e); });
}

Engine::~Engine() {
    unload_scene();
    for (auto& h : handles_of(persistent_))
        if (GameObject* p = h.get()) run_destroy_hooks(*p);
    routines_.clear();
    persistent_.clear();
    services_.store.set_error_sink({});
}

bool Engine::guarded(std::string_view where, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        services_.log.error(fmt::format("{}: {}", where, e.what()));
    } catch (...) {
        services_.log.error(fmt::format("{}: unknown error", where));
    }
    return false;
}

void Engine::log_hook_error(const Component& c, const char* hook, const char* what) {
    services_.log.error(fmt::format("{}.{}: {}", c.type_name(), hook, what));
}

PhysicsWorld& Engine::physics() {
    if (!physics_) {
        physics_ = std::make_unique<PhysicsWorld>(*this);
        set_physics_step([this](float dt) { physics_->step(dt); });
    }
    return *physics_;
}

// ---- frame loop ----

void Engine::tick(double dt) {
    if (dt < 0.0) dt = 0.0;
    // Times add up in double so long runs at a fixed step land exactly on their frames.
    double udt = std::min(dt, static_cast<double>(kMaxFrameTime));
    double sdt = udt * time_.time_scale;
    time_.unscaled_delta = static_cast<float>(udt);
    time_.delta = static_cast<float>(sdt);
    time_.time += sdt;
    time_.unscaled_time += udt;
    ++time_.frame_count;
    services_.clock.advance(udt);

    // 2. events
    for (auto& hook : event_hooks_) guarded("input", hook);
    auto posted = std::move(posted_);
    posted_.clear();
    for (auto& fn : posted) guarded("event", fn);

    // 3. scene switch
    if (pending_load_ && !pending_load_->is_done) {
        AsyncHandle op = pending_load_;
        std::unique_ptr<Scene> next;
        try {
            next = services_.scenes.build_scene(op->scene);
        } catch (const std::exception& e) {
            services_.log.error(fmt::format("cannot load scene \"{}\": {}", op->scene, e.what()));
            pending_load_.reset();
        }
        if (next) {
            activate_scene(std::move(next));
            op->is_done = true;
            if (pending_load_ == op) pending_load_.reset();
        }
    }

    // 4. fixed steps
    if (sdt > 0.0) {
        time_.fixed_accumulator += sdt;
        while (time_.fixed_accumulator + kTimeEpsilon >= kFixedStep) {
            time_.fixed_accumulator -= kFixedStep;
            for_each_live_component([this](Component& c) {
                if (c.started_) run_hook(c, "fixed_update", [&c] { c.fixed_update(); });
            });
            if (physics_step_) guarded("physics", [this] { physics_step_(kFixedStep); });
        }
    }

    // 5. start, update. A start() may wake more components; they start in this frame too, up to
    // a bound so a chain of spawners cannot hold the frame.
    merge_woken();
    for (int pass = 0; pass < 16; ++pass) {
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c && !c->started_ && c->is_active_and_enabled()) {
                c->started_ = true;
                run_hook(*c, "start", [c] { c->start(); });
            }
        }
        if (woken_.empty()) break;
        merge_woken();
    }
    for_each_live_component([this](Component& c) {
        if (c.started_) run_hook(c, "update", [&c] { c.update(); });
    });

    // 6. routines, delayed calls
    resume_due(false);
    run_invokes();
    sweep_routines();

    // 7. late update
    for_each_live_component([this](Component& c) {
        if (c.started_) run_hook(c, "late_update", [&c] { c.late_update(); });
    });

    // 8. render
    for (auto& hook : render_hooks_) guarded("render", hook);

    // 9. end of frame
    in_end_of_frame_ = true;
    resume_due(true);
    in_end_of_frame_ = false;
    destroy_pending();
    sweep_routines();
    services_.store.tick(time_.unscaled_time);
}

void Engine::for_each_live_component(const std::function<void(Component&)>& fn) {
    std::size_t n = components_.size();
    for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c && c->is_active_and_enabled() && !c->game_object().destroy_pending()) fn(*c);
    }
}

void Engine::on_component_live(Component& c) { woken_.push_back(Handle<Component>(&c)); }

// Components join the update list in the order they were created (their ids grow with creation),
// not the order they woke in; joining waits for a point where no loop walks the list.
void Engine::merge_woken() {
    auto woken = std::move(woken_);
    woken_.clear();
    for (auto& h : woken) {
        if (!h) continue;
        auto pos = std::upper_bound(components_.begin(), components_.end(), h.id(),
                                    [](std::uint64_t id, const Handle<Component>& x) { return id < x.id(); });
        components_.insert(pos, h);
    }
}

void Engine::add_frame_hook(FramePhase phase, std::function<void()> fn) {
    (phase == FramePhase::Events ? event_hooks_ : render_hooks_).push_back(std::move(fn));
}

// ---- scenes ----

void Engine::load_scene(const std::string& name) {
    activate_scene(services_.scenes.build_scene(name));
}

AsyncHandle Engine::load_scene_async(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->scene = name;
    pending_load_ = op;
    return op;
}

void Engine::unload_scene() {
    if (!scene_) return;
    // Objects made while the scene unloads go with it, without hooks of their own.
    for (auto& h : handles_of(scene_->roots()))
        if (GameObject* r = h.get()) run_destroy_hooks(*r);
    stop_routines_of_inactive();
    scene_.reset();
    // Handles of the old scene read empty now; drop them from the update list and the sound list.
    prune_dead_handles();
    services_.store.flush();
    services_.store.checkpoint();
}

void Engine::activate_scene(std::unique_ptr<Scene> next) {
    unload_scene();
    scene_ = std::move(next);
    for (auto& r : scene_->roots()) r->set_live_recursive(this, true);
    // A root may leave the list while it wakes (dont_destroy_on_load), so walk a copy.
    for (auto& h : handles_of(scene_->roots()))
        if (GameObject* r = h.get(); r && r->active_self()) r->activate_pass();
}

void Engine::run_destroy_hooks(GameObject& root) {
    if (root.live() && root.active_in_hierarchy()) root.deactivate_pass();
    std::vector<Component*> all;
    root.get_components_in_children(all);
    for (Component* c : all)
        if (c->awoken_) run_hook(*c, "on_destroy", [c] { c->on_destroy(); });
    std::sort(all.begin(), all.end());
    for (auto& e : routines_)
        if (std::binary_search(all.begin(), all.end(), e->owner.get())) e->stopped = true;
}

void Engine::dont_destroy_on_load(GameObject& object) {
    GameObject* root = &object;
    while (root->parent()) root = root->parent();
    if (root->persistent_) return;
    root->persistent_ = true;
    if (!scene_) return;
    auto& roots = scene_->roots();
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (it->get() == root) {
            persistent_.push_back(std::move(*it));
            roots.erase(it);
            return;
        }
    }
}

std::vector<GameObject*> Engine::roots() const {
    std::vector<GameObject*> out;
    for (auto& p : persistent_) out.push_back(p.get());
    if (scene_)
        for (auto& r : scene_->roots()) out.push_back(r.get());
    return out;
}

GameObject* Engine::find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (GameObject* r : roots())
        if (r->name() == head) {
            if (slash == std::string_view::npos) return r;
            if (GameObject* f = r->find(path.substr(slash + 1))) return f;
        }
    return nullptr;
}

std::vector<GameObject*> Engine::find_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        if (!o->active_self()) return;
        if (o->compare_tag(tag) && !o->destroy_pending()) out.push_back(o);
        for (auto& ch : o->children()) walk(ch.get());
    };
    for (GameObject* r : roots()) walk(r);
    return out;
}

// ---- objects ----

GameObject& Engine::create_object(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(std::move(name));
    if (parent) return parent->add_child(std::move(obj));
    if (!scene_) scene_ = std::make_unique<Scene>("Untitled");
    GameObject& ref = scene_->add_root(std::move(obj));
    ref.set_live_recursive(this, true);
    ref.activate_pass();
    return ref;
}

GameObject* Engine::instantiate(const std::string& resource, GameObject* parent) {
    std::unique_ptr<GameObject> obj = services_.scenes.build_resource(resource);
    if (!obj) return nullptr;
    if (parent) return &parent->add_child(std::move(obj));
    if (!scene_) scene_ = std::make_unique<Scene>("Untitled");
    GameObject& ref = scene_->add_root(std::move(obj));
    ref.set_live_recursive(this, true);
    ref.activate_pass();
    return &ref;
}

void Engine::destroy(GameObject& object) {
    if (object.destroy_pending_) return;
    object.destroy_pending_ = true;
    doomed_objects_.push_back(Handle<GameObject>(&object));
}

void Engine::destroy(Component& component) { doomed_components_.push_back(Handle<Component>(&component)); }

void Engine::destroy_pending() {
    auto comps = std::move(doomed_components_);
    doomed_components_.clear();
    for (auto& h : comps) {
        Component* c = h.get();
        if (!c) continue;
        if (c->enable_called_) {
            c->enable_called_ = false;
            run_hook(*c, "on_disable", [c] { c->on_disable(); });
        }
        if (c->awoken_) run_hook(*c, "on_destroy", [c] { c->on_destroy(); });
        auto& list = c->owner_->components_;
        std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    auto objs = std::move(doomed_objects_);
    doomed_objects_.clear();
    for (auto& h : objs) {
        GameObject* o = h.get();
        if (!o) continue;
        run_destroy_hooks(*o);
        if (o->parent_) {
            o->parent_->detach_child(o);  // the returned owner dies here
        } else {
            auto drop = [o](std::vector<std::unique_ptr<GameObject>>& v) {
                std::erase_if(v, [o](const std::unique_ptr<GameObject>& p) { return p.get() == o; });
            };
            if (scene_) drop(scene_->roots());
            drop(persistent_);
        }
    }
    if (!comps.empty() || !objs.empty()) prune_dead_handles();
}

void Engine::prune_dead_handles() {
    auto dead = [](const Handle<Component>& h) { return !h; };
    std::erase_if(components_, dead);
    std::erase_if(audio_.sources, dead);
}

// ---- routines ----

RoutineId Engine::start_routine(Component& owner, std::string name, Routine routine) {
    if (!routine) return 0;
    auto e = std::make_unique<RoutineEntry>();
    e->id = next_routine_id_++;
    e->name = std::move(name);
    e->h = routine.release();
    e->owner = Handle<Component>(&owner);
    RoutineEntry& ref = *e;
    routines_.push_back(std::move(e));
    resume(ref);
    return ref.id;
}

void Engine::resume(RoutineEntry& e) {
    e.running = true;
    e.h.resume();
    e.running = false;
    auto& p = e.h.promise();
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& ex) {
            services_.log.error(fmt::format("routine {} of {}: {}", e.name, describe_owner(e.owner.get()), ex.what()));
        } catch (...) {
            services_.log.error(fmt::format("routine {} of {}: unknown error", e.name, describe_owner(e.owner.get())));
        }
        p.error = nullptr;
        e.done = true;
        return;
    }
    if (e.h.done() || e.stopped) {
        e.done = true;
        return;
    }
    e.kind = p.wait.kind;
    e.min_frame = time_.frame_count + 1;
    switch (e.kind) {
        case WaitKind::GameSeconds: e.until = time_.time + p.wait.seconds; break;
        case WaitKind::RealSeconds: e.until = time_.unscaled_time + p.wait.seconds; break;
        case WaitKind::EndOfFrame: e.min_frame = in_end_of_frame_ ? time_.frame_count + 1 : time_.frame_count; break;
        default: break;
    }
}

void Engine::resume_due(bool end_of_frame) {
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.done || e.stopped || e.running) continue;
        Component* owner = e.owner.get();
        if (!owner || !owner->game_object().active_in_hierarchy()) {
            e.stopped = true;
            continue;
        }
        if (time_.frame_count < e.min_frame) continue;
        bool due = false;
        switch (e.kind) {
            case WaitKind::GameSeconds: due = !end_of_frame && time_.time + kTimeEpsilon >= e.until; break;
            case WaitKind::RealSeconds: due = !end_of_frame && time_.unscaled_time + kTimeEpsilon >= e.until; break;
            case WaitKind::NextFrame: due = !end_of_frame; break;
            case WaitKind::EndOfFrame: due = end_of_frame; break;
            case WaitKind::None: due = !end_of_frame; break;
        }
        if (due) resume(e);
    }
}

void Engine::sweep_routines() {
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) {
        return !e->running && (e->done || e->stopped);
    });
}

void Engine::stop_routine(RoutineId id) {
    for (auto& e : routines_)
        if (e->id == id) e->stopped = true;
}

void Engine::stop_routines_of(const Component& owner) {
    for (auto& e : routines_)
        if (e->owner.get() == &owner) e->stopped = true;
}

void Engine::stop_routines_of_inactive() {
    for (auto& e : routines_) {
        Component* c = e->owner.get();
        if (!c || !c->game_object().active_in_hierarchy()) e->stopped = true;
    }
}

std::size_t Engine::running_routines() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                  [](auto& e) { return !e->done && !e->stopped; }));
}

// ---- delayed calls ----

void Engine::add_invoke(Component& owner, std::string name, std::function<void()> fn, float delay) {
    static std::uint64_t seq = 0;
    InvokeEntry e;
    e.owner = Handle<Component>(&owner);
    e.name = std::move(name);
    e.fn = std::move(fn);
    e.due = time_.time + std::max(0.0f, delay);
    e.seq = ++seq;
    e.min_frame = time_.frame_count + 1;
    invokes_.push_back(std::move(e));
}

void Engine::cancel_invokes(const Component& owner, std::string_view name) {
    for (auto* list : {&invokes_, &due_invokes_})
        for (auto& e : *list)
            if (e.owner.get() == &owner && (name.empty() || e.name == name)) e.cancelled = true;
}

bool Engine::has_invoke(const Component& owner, std::string_view name) const {
    auto pending = [&](const InvokeEntry& e) {
        return !e.cancelled && e.owner.get() == &owner && (name.empty() || e.name == name);
    };
    return std::any_of(invokes_.begin(), invokes_.end(), pending) ||
           std::any_of(due_invokes_.begin(), due_invokes_.end(), pending);
}

void Engine::run_invokes() {
    due_invokes_.clear();
    for (auto& e : invokes_) {
        if (e.cancelled || !e.owner) {
            e.cancelled = true;
            continue;
        }
        if (time_.frame_count >= e.min_frame && time_.time + kTimeEpsilon >= e.due) {
            due_invokes_.push_back(std::move(e));
            e.cancelled = true;
        }
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
    std::sort(due_invokes_.begin(), due_invokes_.end(),
              [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    // By index: a call may cancel a later one of this frame, or add new ones (to invokes_).
    for (std::size_t i = 0; i < due_invokes_.size(); ++i) {
        InvokeEntry& e = due_invokes_[i];
        if (e.cancelled || !e.owner) continue;
        e.cancelled = true;  // running now, no longer pending
        std::function<void()> fn = std::move(e.fn);
        guarded(fmt::format("{}.{} (delayed)", e.owner->type_name(), e.name), fn);
    }
    due_invokes_.clear();
}

// ---- application ----

void Engine::set_quality_level(int level) {
    int n = static_cast<int>(quality_.names.size());
    quality_.level = std::clamp(level, 0, n - 1);
}

void Engine::application_pause(bool paused) {
    services_.device.paused = paused;
    merge_woken();
    for_each_live_component([this, paused](Component& c) {
        run_hook(c, "on_application_pause", [&c, paused] { c.on_application_pause(paused); });
    });
    if (paused) {
        services_.store.flush();
        services_.store.checkpoint();
    }
}

void Engine::quit() {
    services_.device.quit_requested = true;
    services_.store.flush();
    services_.store.checkpoint();
}

}  // namespace tg
