#pragma once
// Which per-frame hooks a component class overrides, worked out when the class is known at
// compile time (add_component<T>, the component registry). The frame loop visits a component only
// in the phases it has a hook for, so thousands of idle renderers and widgets cost nothing a frame.
#include <cstdint>
#include <memory>
#include <type_traits>

namespace tg {

class Component;

using FrameHooks = std::uint8_t;
inline constexpr FrameHooks kFixedUpdateHook = 1;
inline constexpr FrameHooks kUpdateHook = 2;
inline constexpr FrameHooks kLateUpdateHook = 4;
inline constexpr FrameHooks kApplicationPauseHook = 8;
// What a component made without its class in sight gets: every phase, as if it overrode them all.
inline constexpr FrameHooks kAllFrameHooks = 15;

// `&T::hook` names Component's own hook exactly when no class between Component and T declares
// it. A hook that cannot be named from here (private, overloaded) counts as overridden.
#define TG_DETAIL_INHERITS_HOOK(T, hook, Sig)                                                 \
    [] {                                                                                       \
        if constexpr (requires { &T::hook; }) return std::is_same_v<decltype(&T::hook), Sig>; \
        else return false;                                                                     \
    }()

template <class T>
constexpr FrameHooks frame_hooks_of() {
    FrameHooks m = 0;
    if (!TG_DETAIL_INHERITS_HOOK(T, fixed_update, void (Component::*)())) m |= kFixedUpdateHook;
    if (!TG_DETAIL_INHERITS_HOOK(T, update, void (Component::*)())) m |= kUpdateHook;
    if (!TG_DETAIL_INHERITS_HOOK(T, late_update, void (Component::*)())) m |= kLateUpdateHook;
    if (!TG_DETAIL_INHERITS_HOOK(T, on_application_pause, void (Component::*)(bool))) m |= kApplicationPauseHook;
    return m;
}
#undef TG_DETAIL_INHERITS_HOOK

// Makes a component of class T that knows its frame hooks. Defined in component.h.
template <class T, class... Args>
std::unique_ptr<T> make_component(Args&&... args);

}  // namespace tg
