#pragma once
// Turned widgets (the steering wheel as it is dragged round): each widget turns, with all that
// lies on it, about the centre of its layout rectangle by its transform's turn about the screen's
// normal. That turn reads as in the world seen from the camera: a positive angle is
// counter-clockwise on screen.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tg {

class GameObject;

// The screen turn of a rotation, in degrees clockwise on the screen (whose y grows downwards).
float screen_turn_degrees(const glm::quat& rotation);

// Where a widget's drawing lands: reference pixels to reference pixels, its own turn and those of
// the widgets under it up to its canvas. The identity when nothing on the way is turned.
glm::mat3 widget_turn(const GameObject& widget);

}  // namespace tg
