#pragma once
// What the page does for the game beyond the canvas: the device's tilt, and on the first tap
// full screen in landscape and the motion sensors' permission where the browser asks for one.
#include <optional>

#include <glm/glm.hpp>

namespace tg {

// Starts listening for the device's tilt and waits for the first tap. Once per page.
void start_browser_page();

// The device's latest tilt as gravity in the screen's axes (Input::acceleration), or nullopt
// while the device has given none (a computer, or permission not given).
std::optional<glm::vec3> browser_tilt();

// The page's safe area (`env(safe-area-inset-*)`): CSS pixels kept free from the left, top,
// right and bottom edges by a notch or rounded corners; zeros where the phone has none.
glm::vec4 browser_safe_insets();

}  // namespace tg
