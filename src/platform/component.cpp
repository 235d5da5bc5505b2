/*
 * Connects a component to the engine of its owning object: enabling runs the lifecycle hooks,
 * while routines and delayed calls go to the engine's scheduler under this component. Stopping and
 * cancelling do nothing without an engine, whereas engine() throws MissingReference.
 */
#include "platform/component.h"

#include "platform/engine.h"

namespace tg {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

bool Component::has_engine() const { return owner_ && owner_->engine(); }

Engine& Component::engine() const {
    if (!has_engine()) throw MissingReference(std::string(type_name()) + " is not in a running scene");
    return *owner_->engine();
}

SaveStore& Component::store() const { return engine().store(); }
Log& Component::log() const { return engine().log(); }

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // With the owner not live or inactive, only the flag changes and no hook runs here.
    if (!owner_ || !owner_->live() || !owner_->active_in_hierarchy()) return;
    Engine& e = engine();
    if (on) {
        if (!awoken_) {
            // Set before the hook runs, so a set_enabled() call made inside awake() cannot start
            // awake() a second time.
            awoken_ = true;
            e.on_component_live(*this);
            e.run_hook(*this, "awake", [this] { awake(); });
        }
        if (!enable_called_) {
            enable_called_ = true;
            e.on_component_enabled(*this);
            e.run_hook(*this, "on_enable", [this] { on_enable(); });
        }
    } else if (enable_called_) {
        enable_called_ = false;
        e.run_hook(*this, "on_disable", [this] { on_disable(); });
    }
}

RoutineId Component::start_routine(std::string_view name, Routine routine) {
    // An id of 0 means the routine was not started.
    if (!has_engine() || !owner_->live() || !owner_->active_in_hierarchy()) return 0;
    return engine().scheduler_.start(*this, name, std::move(routine));
}

void Component::stop_routine(RoutineId id) {
    if (has_engine()) engine().scheduler_.stop(id);
}

void Component::stop_all_routines() {
    if (has_engine()) engine().scheduler_.stop_all_of(*this);
}

void Component::invoke(std::string_view operation, float delay) {
    Describer d = describe();
    const OperationRef* op = d.find_operation(operation);
    // Checked at the time of the call, so an unknown operation or one that takes an argument
    // throws here and not after the delay.
    if (!op || op->arg != ValueKind::None)
        throw std::invalid_argument(std::string(type_name()) + " has no operation " + std::string(operation) +
                                    " without arguments to invoke");
    // op comes from the local describer d, so the callable is copied for the lambda, which may run
    // after d is gone.
    auto call = op->call;
    invoke_callable(std::string(operation), [call] { call(Value{}); }, delay);
}

void Component::invoke_callable(std::string name, std::function<void()> fn, float delay) {
    engine().scheduler_.add_call(*this, std::move(name), std::move(fn), delay);
}

void Component::cancel_invoke(std::string_view name) {
    if (has_engine()) engine().scheduler_.cancel_calls(*this, name);
}

void Component::cancel_invoke() {
    if (has_engine()) engine().scheduler_.cancel_calls(*this, {});
}

bool Component::is_invoking(std::string_view name) const {
    return has_engine() && owner_->engine()->scheduler_.has_call(*this, name);
}

Describer Component::describe() {
    Describer d(this);
    describe(d);
    return d;
}

}  // namespace tg
