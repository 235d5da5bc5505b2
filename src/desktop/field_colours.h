#pragma once
// The colours a text field draws its own text in, on its white box: the typed text navy, the
// placeholder a muted grey that still reads (WCAG AA on white).
#include <glm/glm.hpp>

namespace tg {

inline constexpr glm::vec4 kFieldText{0.106f, 0.165f, 0.286f, 1.0f};         // #1B2A49
inline constexpr glm::vec4 kFieldPlaceholder{0.353f, 0.408f, 0.522f, 1.0f};  // #5A6885

}  // namespace tg
