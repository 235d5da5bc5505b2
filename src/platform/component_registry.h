#pragma once
// Component classes by the names scene files use, with the static handle of those that have one.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/component.h"

namespace tg {

// The static handle a controller keeps to its live instance, by any of the names the game uses
// for it: `instance`, `_Inst` (the route line) or `manager` (the traffic controller). Taking the
// address tells a static member (a plain pointer) from a wired field of the same name.
template <class P>
concept StaticHandleAddress =
    std::is_pointer_v<P> && requires(P p) { { p->get() } -> std::convertible_to<Component*>; };
template <class T>
concept HasStaticInstance = requires { requires StaticHandleAddress<decltype(&T::instance)>; };
template <class T>
concept HasStaticInst = requires { requires StaticHandleAddress<decltype(&T::_Inst)>; };
template <class T>
concept HasStaticManager = requires { requires StaticHandleAddress<decltype(&T::manager)>; };

// Makes the components that scene files name, and reads the static handle of each class that has one.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    using InstanceGetter = std::function<Component*()>;

    // Registering a class with a static handle is enough for QA scripts to reach that instance.
    template <class T>
    void add() {
        Entry& e = entries_[T::kTypeName];
        e.make = [] { return std::unique_ptr<Component>(make_component<T>()); };
        if constexpr (HasStaticInstance<T>) e.instance = [] { return static_cast<Component*>(T::instance.get()); };
        else if constexpr (HasStaticInst<T>) e.instance = [] { return static_cast<Component*>(T::_Inst.get()); };
        else if constexpr (HasStaticManager<T>) e.instance = [] { return static_cast<Component*>(T::manager.get()); };
        else e.instance = nullptr;
    }
    std::unique_ptr<Component> create(const std::string& type) const {
        auto it = entries_.find(type);
        return it == entries_.end() ? nullptr : it->second.make();
    }
    bool has(const std::string& type) const { return entries_.count(type) != 0; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& [k, v] : entries_) out.push_back(k);
        return out;
    }
    // What the class's static handle holds now; nullptr when the class has none or it is empty.
    Component* instance_of(std::string_view type) const {
        auto it = entries_.find(type);
        return it == entries_.end() || !it->second.instance ? nullptr : it->second.instance();
    }

private:
    // How to make one class, and how to read its static handle when it has one.
    struct Entry {
        Factory make;
        InstanceGetter instance;  // empty for classes without a static handle
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

// The engine's own components (widgets, audio, render, layout).
void register_platform_components(ComponentRegistry& registry);

}  // namespace tg
