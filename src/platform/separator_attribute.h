#pragma once
// A titled separator that the scene-editing tools draw above a field, so a long description reads
// in groups ("Levels Data"). It changes nothing while the game runs.
#include <string>
#include <utility>

namespace tg {

struct SeparatorAttribute {
    std::string title;

    SeparatorAttribute() = default;
    explicit SeparatorAttribute(std::string title) : title(std::move(title)) {}
};

}  // namespace tg
