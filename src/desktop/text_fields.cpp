/*
 * Turns drawn fields into window-space spots for an outside text input, and replays the edits
 * typed there into the router, matched by instance id.
 */
#include "desktop/text_fields.h"

#include "platform/engine.h"
#include "platform/input_router.h"
#include "platform/ui.h"

namespace tg {

std::vector<TextFieldSpot> text_field_spots(const Engine& engine, const InputRouter& router,
                                            const std::vector<DrawnField>& drawn, glm::vec2 to_window) {
    std::vector<TextFieldSpot> out;
    const InputField* editing = router.editing_field();
    for (const DrawnField& d : drawn) {
        const InputField& f = *d.field;
        const GameObject& o = f.game_object();
        // The hit test must return this very object, so a field covered at its centre by another
        // widget is left out. The field being edited stays listed even then.
        bool tappable = f.interactable && group_interactable(o) && hit_test(engine, layout_rect(o).center()).widget == &o;
        if (!tappable && &f != editing) continue;
        TextFieldSpot s;
        s.field = f.instance_id();
        s.min = d.min * to_window;
        s.max = d.max * to_window;
        s.text = f.text;
        s.character_limit = f.character_limit;
        s.editing = &f == editing;
        out.push_back(std::move(s));
    }
    return out;
}

void apply_text_edits(InputRouter& router, const std::vector<TextFieldEdit>& edits) {
    for (const TextFieldEdit& e : edits) {
        // Asked again for each edit, because an End earlier in the same list may leave no field
        // being edited, and the edits after it are then dropped.
        const InputField* f = router.editing_field();
        if (!f || f->instance_id() != e.field) continue;
        switch (e.kind) {
            case TextFieldEdit::Kind::Text: router.text_input(e.text); break;
            case TextFieldEdit::Kind::Key: router.key(e.text); break;
            case TextFieldEdit::Kind::Compose: router.compose(e.text); break;
            case TextFieldEdit::Kind::End: router.end_edit(); break;
        }
    }
}

}  // namespace tg
