#pragma once
// Callbacks that a service may call after the component that asked is gone.
#include <functional>
#include <utility>

#include "platform/object.h"

namespace tg {

// Wraps `fn` for a service's answer: while `component` lives, the answer runs
// fn(component, answer...); once it is destroyed, the answer is dropped. `fn` is a member
// function or anything callable with the component first.
template <class C, class F>
auto while_alive(C& component, F fn) {
    return [self = Handle<C>(&component), fn = std::move(fn)](auto&&... answer) {
        if (C* c = self.get()) std::invoke(fn, *c, std::forward<decltype(answer)>(answer)...);
    };
}

}  // namespace tg
