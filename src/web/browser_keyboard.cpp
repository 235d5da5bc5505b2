#include "web/browser_keyboard.h"

#include <algorithm>

#include <emscripten.h>

// browser_services.js
extern "C" {
void tg_js_text_fields_clear();
void tg_js_text_field_add(double field, double x0, double y0, double x1, double y1, int limit, int editing,
                          const char* text);
void tg_js_text_fields_done();
}

namespace tg {

namespace {
std::vector<TextFieldEdit>& edits() {
    static std::vector<TextFieldEdit> queue;
    return queue;
}
}  // namespace

void browser_show_text_fields(const std::vector<TextFieldSpot>& spots) {
    static std::vector<TextFieldSpot> told;
    static bool said = false;
    // While a field is edited the page hears every frame: it may have typed past the field's
    // limit since, and takes the field's text back.
    bool editing = std::any_of(spots.begin(), spots.end(), [](const TextFieldSpot& s) { return s.editing; });
    if (said && !editing && spots == told) return;
    said = true;
    told = spots;
    tg_js_text_fields_clear();
    // The ids are counted from 1 and stay far below 2^53, so the page's numbers hold them exactly.
    for (const TextFieldSpot& s : spots)
        tg_js_text_field_add(static_cast<double>(s.field), s.min.x, s.min.y, s.max.x, s.max.y, s.character_limit,
                             s.editing ? 1 : 0, s.text.c_str());
    tg_js_text_fields_done();
}

std::vector<TextFieldEdit> take_browser_text_edits() {
    std::vector<TextFieldEdit> out;
    out.swap(edits());
    return out;
}

}  // namespace tg

// kind: 0 typed text, 1 a key by name, 2 the composition, 3 the end of the edit.
extern "C" EMSCRIPTEN_KEEPALIVE void tg_browser_text_edit(int kind, double field, const char* text) {
    using K = tg::TextFieldEdit::Kind;
    K k = kind == 1 ? K::Key : kind == 2 ? K::Compose : kind == 3 ? K::End : K::Text;
    tg::edits().push_back({k, static_cast<std::uint64_t>(field), text ? text : ""});
}
