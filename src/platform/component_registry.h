#pragma once
// Component classes by the names scene files use.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"

namespace tg {

class ComponentRegistry {
public:
    template <class T>
    void add() {
        factories_[T::kTypeName] = [] { return std::unique_ptr<Component>(make_component<T>()); };
    }
    std::unique_ptr<Component> create(const std::string& type) const {
        auto it = factories_.find(type);
        return it == factories_.end() ? nullptr : it->second();
    }
    bool has(const std::string& type) const { return factories_.count(type) != 0; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& [k, v] : factories_) out.push_back(k);
        return out;
    }

private:
    std::map<std::string, std::function<std::unique_ptr<Component>()>> factories_;
};

// The engine's own components (widgets, audio, render, layout).
void register_platform_components(ComponentRegistry& registry);

}  // namespace tg
