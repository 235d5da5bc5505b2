#pragma once
// The keyboard's side of the window: which drawn text fields a player can tap now (a page puts
// its own text input over them, SDL its input method's window), and what a page's keyboard typed
// handed to the input router.
#include <vector>

#include <glm/glm.hpp>

#include "desktop/page_services.h"
#include "desktop/ui_renderer.h"

namespace tg {

class Engine;
class InputRouter;

// The fields of `drawn` that a tap at their centre would reach, and the one being edited, in
// window coordinates: drawn pixels times `to_window` (the window's size over the drawable's).
std::vector<TextFieldSpot> text_field_spots(const Engine& engine, const InputRouter& router,
                                            const std::vector<DrawnField>& drawn, glm::vec2 to_window);

// The page's edits, each to the field it was made in: one the router no longer edits (the player
// tapped elsewhere meanwhile, or another field) drops them.
void apply_text_edits(InputRouter& router, const std::vector<TextFieldEdit>& edits);

}  // namespace tg
