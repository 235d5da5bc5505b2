/*
 * Runs a game one frame per tick() over two sets of root objects, the active scene's and the
 * persistent ones. Components that wake or become enabled are queued in woken_ and
 * pending_starts_, then merged by id into one list per frame hook, which the phases of tick()
 * walk. Destruction is deferred in the same way: destroy() queues a handle, and the end of the
 * frame runs the hooks and frees the object. The lists hold handles rather than pointers, so an
 * entry whose target has died reads null and is skipped until prune_dead_handles() drops it. Tag
 * and type lookups are cached, and code that changes a tree must mark them stale through the
 * *_changed methods.
 */
#include "platform/engine.h"

#include "platform/physics.h"

#include <algorithm>

#include <fmt/format.h>

namespace tg {

namespace {
constexpr double kTimeEpsilon = 1e-9;

// Puts h into list (sorted by creation id) at its place.
void insert_by_id(std::vector<Handle<Component>>& list, const Handle<Component>& h) {
    // New components usually carry the highest id, so appending is the common case. A component
    // created early but woken late goes in the middle: id 8 put into 3, 7, 9 lands before 9.
    if (list.empty() || list.back().id() < h.id()) {
        list.push_back(h);
        return;
    }
    auto pos = std::upper_bound(list.begin(), list.end(), h.id(),
                                [](std::uint64_t id, const Handle<Component>& x) { return id < x.id(); });
    list.insert(pos, h);
}

// Hooks may add roots (an effect spawned in on_destroy) or make one persistent while a list of
// roots is walked, so walk a copy.
std::vector<Handle<GameObject>> handles_of(const std::vector<std::unique_ptr<GameObject>>& roots) {
    // Handles, because a hook on one root may destroy another. Callers must test get() before
    // using an entry.
    std::vector<Handle<GameObject>> out;
    out.reserve(roots.size());
    for (auto& r : roots) out.emplace_back(r.get());
    return out;
}
}  // namespace

Engine::Engine(EngineServices services) : services_(services) {
    // The sink captures this, while the store belongs to the caller and may outlive the engine, so
    // the destructor has to replace it.
    services_.store.set_error_sink([this](const std::string& e) { services_.log.error(e); });
}

// Hooks run while their objects still exist: first the scene's, then those of the persistent
// roots, and only afterwards are the routines and objects dropped.
Engine::~Engine() {
    unload_scene();
    for (auto& h : handles_of(persistent_))
        if (GameObject* p = h.get()) run_destroy_hooks(*p);
    scheduler_.clear();
    // Cleared here and not left to member destruction: physics_ is declared last and so would be
    // destroyed before persistent_, whose bodies must leave it first.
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

// The first call also installs the physics step, replacing one set earlier through
// set_physics_step(). Until then physics_step_ may be empty, which tick() checks for.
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
    // Fixed for the whole frame here, so a hook that changes the time scale affects the next tick.
    // With a frame cap of 1/3 s and a scale of 0.5, a dt of 0.5 gives 1/3 s unscaled and 1/6 s
    // scaled; the time above the cap is lost to both totals.
    double sdt = udt * time_.time_scale;
    time_.unscaled_delta = static_cast<float>(udt);
    time_.unscaled_delta_exact = udt;
    time_.delta = static_cast<float>(sdt);
    time_.time += sdt;
    time_.unscaled_time += udt;
    ++time_.frame_count;
    services_.clock.advance(udt);

    // 2. events
    for (auto& hook : event_hooks_) guarded("input", hook);
    for (auto& hook : after_event_hooks_) guarded("input", hook);
    // A posted call that posts again writes to posted_, not to the list being run, so it waits for
    // the next frame and cannot keep this loop going. What the event hooks above posted still runs
    // in this frame.
    posted_running_.swap(posted_);
    for (std::size_t i = 0; i < posted_running_.size(); ++i) guarded("event", posted_running_[i]);
    posted_running_.clear();

    // 3. scene switch
    if (pending_load_ && !pending_load_->is_done) {
        // A copy, because hooks run by activate_scene() may request another load and replace
        // pending_load_. The comparison further down clears the slot only if it still holds this
        // operation.
        AsyncHandle op = pending_load_;
        std::unique_ptr<Scene> next;
        try {
            next = services_.scenes.build_scene(op->scene);
        } catch (const std::exception& e) {
            services_.log.error(fmt::format("cannot load scene \"{}\": {}", op->scene, e.what()));
            pending_load_.reset();
            // failed() tests for a non-empty error, so an exception with an empty message needs a
            // text of its own or the load would count as good.
            op->error = *e.what() ? e.what() : "the scene could not be built";
            failed_loads_.push_back({op->scene, op->error});
            next = build_fallback(failed_loads_.back());
        }
        if (next) {
            // Settled before activation, so the hooks of the new scene already read the right
            // reason. After a failure, build_fallback() has set it and it must stay.
            if (!op->failed()) fallback_reason_.reset();
            activate_scene(std::move(next));
            if (!op->failed()) op->is_done = true;
            if (pending_load_ == op) pending_load_.reset();
        }
    }

    // 4. fixed steps
    if (sdt > 0.0) {
        // Time left over carries to the next frame. With a step of 0.02, a frame of 0.05 runs two
        // steps and keeps 0.01; a following frame of 0.01 brings it to 0.02 and runs one more. The
        // epsilon lets a sum that rounding left just short of a step still count, so the remainder
        // can dip slightly below zero.
        time_.fixed_accumulator += sdt;
        while (time_.fixed_accumulator + kTimeEpsilon >= kFixedStep) {
            time_.fixed_accumulator -= kFixedStep;
            run_phase(fixed_update_list_, true, [this](Component& c) {
                run_hook(c, "fixed_update", [&c] { c.fixed_update(); });
            });
            if (physics_step_) guarded("physics", [this] { physics_step_(kFixedStep); });
        }
    }

    // 5. start, update.
    run_starts();
    run_phase(update_list_, true, [this](Component& c) { run_hook(c, "update", [&c] { c.update(); }); });

    // 6. routines, delayed calls
    scheduler_.resume_due();
    scheduler_.run_due_calls();
    scheduler_.sweep();

    // 7. late update
    run_phase(late_update_list_, true, [this](Component& c) {
        run_hook(c, "late_update", [&c] { c.late_update(); });
    });

    // 8. render
    for (auto& hook : render_hooks_) guarded("render", hook);

    // 9. end of frame
    scheduler_.resume_end_of_frame();
    // Comes after the end-of-frame routines, so what they destroy goes in this same frame.
    run_deferred_destruction();
    scheduler_.sweep();
    services_.store.tick(time_.unscaled_time);
}

// By index with a bound: a hook may load a scene at once, which prunes the lists under the walk.
template <class F>
void Engine::run_phase(HookList& list, bool started_only, F&& fn) {
    auto& items = list.items;
    std::size_t n = items.size();
    for (std::size_t i = 0; i < n && i < items.size(); ++i) {
        // Null when an earlier hook in this walk freed the component. With started_only set, a
        // component that woke too late to start is passed over until run_starts() reaches it.
        Component* c = items[i].get();
        if (c && (c->started_ || !started_only) && c->is_active_and_enabled() &&
            !c->game_object().destroy_requested())
            fn(*c);
    }
}

// Starts run in creation order. A start() may wake or enable more components; they start in this
// frame too, up to a bound so a chain of spawners cannot hold the frame.
void Engine::run_starts() {
    // Components woken since the last merge must be in the hook lists before the update phase, or
    // their first update would slip a frame. The merge at the end of each pass does the same for
    // those woken by a start().
    merge_woken();
    for (int pass = 0; pass < 16 && !pending_starts_.empty(); ++pass) {
        starting_.swap(pending_starts_);
        std::sort(starting_.begin(), starting_.end(),
                  [](const Handle<Component>& a, const Handle<Component>& b) { return a.id() < b.id(); });
        for (std::size_t i = 0; i < starting_.size(); ++i) {
            Component* c = starting_[i].get();
            // One that went inactive again comes back here with its next on_enable.
            if (c && !c->started_ && c->is_active_and_enabled()) {
                // Set before the call, so a start() that throws is not retried. It also covers a
                // component queued twice by being enabled, disabled and enabled again: the second
                // handle finds it started.
                c->started_ = true;
                run_hook(*c, "start", [c] { c->start(); });
            }
        }
        starting_.clear();
        merge_woken();
    }
}

void Engine::on_component_live(Component& c) { woken_.push_back(Handle<Component>(&c)); }

void Engine::on_component_enabled(Component& c) {
    if (!c.started_) pending_starts_.push_back(Handle<Component>(&c));
}

// Components join the hook lists in the order they were created (their ids grow with creation),
// not the order they woke in; joining waits for a point where no loop walks the lists.
void Engine::merge_woken() {
    if (woken_.empty()) return;
    merging_.swap(woken_);
    for (auto& h : merging_) {
        Component* c = h.get();
        if (!c) continue;
        // frame_hooks_ is a bit mask and a component joins each list whose bit it has. A value of
        // 6 (2 + 4) puts it in the update and late update lists only.
        for (HookList* list : {&fixed_update_list_, &update_list_, &late_update_list_, &pause_list_})
            if (c->frame_hooks_ & list->hook) insert_by_id(list->items, h);
    }
    merging_.clear();
}

void Engine::add_frame_hook(FramePhase phase, std::function<void()> fn) {
    auto& hooks = phase == FramePhase::Events        ? event_hooks_
                  : phase == FramePhase::AfterEvents ? after_event_hooks_
                                                     : render_hooks_;
    hooks.push_back(std::move(fn));
}

// ---- scenes ----

void Engine::load_scene(const std::string& name) {
    // Built before the old scene is touched: if this throws, the exception reaches the caller and
    // the current scene stays as it was. No fallback is tried on this path.
    std::unique_ptr<Scene> next = services_.scenes.build_scene(name);
    fallback_reason_.reset();
    activate_scene(std::move(next));
}

std::unique_ptr<Scene> Engine::build_fallback(const SceneLoadFailure& failure) {
    // Null makes tick() keep the scene that is running.
    if (fallback_scene_.empty() || failure.scene == fallback_scene_) return nullptr;
    try {
        std::unique_ptr<Scene> next = services_.scenes.build_scene(fallback_scene_);
        fallback_reason_ = failure;
        return next;
    } catch (const std::exception& e) {
        services_.log.error(fmt::format("cannot load scene \"{}\" either: {}", fallback_scene_, e.what()));
        return nullptr;
    }
}

AsyncHandle Engine::load_scene_async(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->scene = name;
    // There is one slot, so a newer request takes the place of one still waiting. A request from
    // an event hook is served in the same tick, since the scene switch follows the events; one
    // made in a later phase waits for the next.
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
    all_changed();
    // Handles of the old scene read empty now; drop them from the update list and the sound list.
    prune_dead_handles();
    // After the hooks, so that what an on_disable or on_destroy put into the store is included.
    services_.store.flush();
    services_.store.checkpoint();
}

// The old scene's hooks finish before the new one is in place. Then the whole new tree is made
// live before the first root is activated, so a waking component can already find objects in roots
// that have not woken yet.
void Engine::activate_scene(std::unique_ptr<Scene> next) {
    unload_scene();
    scene_ = std::move(next);
    for (auto& r : scene_->roots()) r->set_live_recursive(this);
    all_changed();
    // A root may leave the list while it wakes (dont_destroy_on_load), so walk a copy.
    for (auto& h : handles_of(scene_->roots()))
        if (GameObject* r = h.get(); r && r->active_self()) r->activate_pass();
}

// Runs the hooks but frees nothing; the caller drops the tree afterwards. Components that never
// awoke get no on_destroy, and routines owned by this subtree are stopped last.
void Engine::run_destroy_hooks(GameObject& root) {
    if (root.live() && root.active_in_hierarchy()) root.deactivate_pass();
    std::vector<Component*> all;
    root.get_components_in_children(all);
    for (Component* c : all)
        if (c->awoken_) run_hook(*c, "on_destroy", [c] { c->on_destroy(); });
    // Sorting by address loses the tree order, so it has to follow the hook loop.
    std::sort(all.begin(), all.end());
    scheduler_.stop_owned_by(all);
}

void Engine::dont_destroy_on_load(GameObject& object) {
    GameObject* root = &object;
    while (root->parent()) root = root->parent();
    if (root->persistent_) return;
    root->persistent_ = true;
    // roots() lists persistent roots first, so the move changes tree order and cached lookups
    // covering this subtree are stale.
    subtree_changed(*root);
    if (!scene_) return;
    auto& roots = scene_->roots();
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (it->get() == root) {
            // Only the owning pointer moves; the object keeps its address, so existing handles and
            // pointers to it hold.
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

// Splits off the first path part: for "a/b/c" it looks for roots named "a" and asks each for
// "b/c". Roots may share a name, so a miss under one moves on to the next.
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

namespace {
void collect_tagged(GameObject& o, std::string_view tag, std::vector<Handle<GameObject>>& out) {
    if (o.compare_tag(tag)) out.emplace_back(&o);
    for (auto& ch : o.children()) collect_tagged(*ch, tag, out);
}

// Neither it nor any ancestor switched off.
bool active_chain(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (!p->active_self()) return false;
    return true;
}
}  // namespace

std::vector<GameObject*> Engine::find_with_tag(std::string_view tag) const {
    auto it = std::find_if(tag_lookups_.begin(), tag_lookups_.end(), [tag](const TagLookup& l) { return l.tag == tag; });
    if (it == tag_lookups_.end()) it = tag_lookups_.insert(tag_lookups_.end(), TagLookup{std::string(tag), false, {}});
    // Inactive and doomed objects are cached too and filtered out below, so switching an object on
    // or off needs no new walk of the trees.
    if (!it->good) {
        it->objects.clear();
        for (GameObject* r : roots()) collect_tagged(*r, tag, it->objects);
        it->good = true;
    }
    std::vector<GameObject*> out;
    for (auto& h : it->objects) {
        GameObject* o = h.get();
        if (o && !o->destroy_requested() && active_chain(*o)) out.push_back(o);
    }
    return out;
}

void Engine::all_changed() {
    ++structure_version_;
    for (auto& l : tag_lookups_) l.good = false;
    for (auto& [type, l] : type_lookups_) l.good = false;
}

void Engine::tag_changed(std::string_view tag) {
    ++structure_version_;
    for (auto& l : tag_lookups_)
        if (l.tag == tag) l.good = false;
}

void Engine::component_changed(const Component& c) {
    ++structure_version_;
    // good is tested first because is_one is null until a lookup has been filled. is_one is a
    // dynamic_cast, so a lookup for a base class also goes stale when a derived component changes.
    for (auto& [type, l] : type_lookups_)
        if (l.good && l.is_one(c)) l.good = false;
}

// Raises structure_version_ once per tag and once per component, so an object with two components
// and no children adds 3. Compare versions for equality; the difference is not a count of changes.
void Engine::subtree_changed(const GameObject& root) {
    tag_changed(root.tag());
    for (auto& c : root.components()) component_changed(*c);
    for (auto& ch : root.children()) subtree_changed(*ch);
}

// ---- objects ----

GameObject& Engine::create_object(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(std::move(name));
    if (parent) return parent->add_child(std::move(obj));
    // An object made before a scene was loaded still needs an owner, so an empty scene is created
    // for it.
    if (!scene_) scene_ = std::make_unique<Scene>("Untitled");
    GameObject& ref = scene_->add_root(std::move(obj));
    ref.set_live(this);
    ref.activate_pass();
    return ref;
}

GameObject* Engine::instantiate(const std::string& resource, GameObject* parent) {
    std::unique_ptr<GameObject> obj = services_.scenes.build_resource(resource);
    if (!obj) return nullptr;
    if (parent) return &parent->add_child(std::move(obj));
    if (!scene_) scene_ = std::make_unique<Scene>("Untitled");
    GameObject& ref = scene_->add_root(std::move(obj));
    ref.set_live(this);
    ref.activate_pass();
    return &ref;
}

void Engine::destroy(GameObject& object) {
    if (object.destroy_requested_) return;
    // The object lives on until the end of the frame, but the frame phases and find_with_tag()
    // pass over it from here. The flag also keeps it from being queued twice.
    object.destroy_requested_ = true;
    doomed_objects_.push_back(Handle<GameObject>(&object));
}

// Queuing a component twice is harmless: the first handle frees it and the second then reads null.
void Engine::destroy(Component& component) { doomed_components_.push_back(Handle<Component>(&component)); }

void Engine::run_deferred_destruction() {
    if (doomed_components_.empty() && doomed_objects_.empty()) return;
    // on_destroy hooks may doom more; those go at the end of the next frame.
    auto& comps = destroying_components_;
    // Components go before objects, so one destroyed together with its object has left the
    // object's list by the time run_destroy_hooks() collects it, and gets its hooks once.
    comps.swap(doomed_components_);
    for (auto& h : comps) {
        Component* c = h.get();
        if (!c) continue;
        if (c->enable_called_) {
            c->enable_called_ = false;
            run_hook(*c, "on_disable", [c] { c->on_disable(); });
        }
        if (c->awoken_) run_hook(*c, "on_destroy", [c] { c->on_destroy(); });
        auto& list = c->owner_->components_;
        // Must precede the erase, since the type lookups inspect the component itself.
        component_changed(*c);
        std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    auto& objs = destroying_objects_;
    objs.swap(doomed_objects_);
    for (auto& h : objs) {
        GameObject* o = h.get();
        // Null when a doomed parent earlier in the list already took this object with it.
        if (!o) continue;
        run_destroy_hooks(*o);
        if (o->parent_) {
            o->parent_->detach_child(o);  // the returned owner dies here
        } else {
            auto drop = [o](std::vector<std::unique_ptr<GameObject>>& v) {
                std::erase_if(v, [o](const std::unique_ptr<GameObject>& p) { return p.get() == o; });
            };
            // Reads the tags, components and children of the subtree, so it has to run before the
            // root is dropped. The root is in one of the two lists, and drop leaves the other
            // unchanged.
            subtree_changed(*o);
            if (scene_) drop(scene_->roots());
            drop(persistent_);
        }
    }
    comps.clear();
    objs.clear();
    prune_dead_handles();
}

void Engine::prune_dead_handles() {
    auto dead = [](const Handle<Component>& h) { return !h; };
    for (HookList* list : {&fixed_update_list_, &update_list_, &late_update_list_, &pause_list_})
        std::erase_if(list->items, dead);
    std::erase_if(woken_, dead);
    std::erase_if(pending_starts_, dead);
    std::erase_if(audio_.sources, dead);
}

// ---- application ----

void Engine::set_quality_level(int level) {
    int n = static_cast<int>(quality_.names.size());
    quality_.level = std::clamp(level, 0, n - 1);
}

void Engine::application_pause(bool paused) {
    if (pause_observer_) pause_observer_(paused);
    services_.device.paused = paused;
    // Lets components that woke since the last frame hear of the pause. Passing false below
    // includes those that have not started yet.
    merge_woken();
    run_phase(pause_list_, false, [this, paused](Component& c) {
        run_hook(c, "on_application_pause", [&c, paused] { c.on_application_pause(paused); });
    });
    if (paused) {
        // After the hooks, so progress they save on pausing is written out. Resuming writes
        // nothing.
        services_.store.flush();
        services_.store.checkpoint();
    }
}

// Raises a flag on the device and saves; it neither unloads the scene nor stops the current frame.
void Engine::quit() {
    services_.device.quit_requested = true;
    services_.store.flush();
    services_.store.checkpoint();
}

}  // namespace tg
