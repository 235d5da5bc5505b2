#pragma once
// The phone's keyboard in a web page: the page keeps a text input of its own over the field
// being edited (a browser opens its on-screen keyboard only for one, and only from a tap), and
// what is typed there comes back as edits of that field.
#include <vector>

#include "desktop/page_services.h"

namespace tg {

// Tells the page where the tappable fields are, so its own tap handler can focus its input over
// the one tapped. Said again when something changed, and every frame while one is edited.
void browser_show_text_fields(const std::vector<TextFieldSpot>& spots);

// What the page's input typed since the last call, oldest first.
std::vector<TextFieldEdit> take_browser_text_edits();

}  // namespace tg
