/*
 * Plays the click and passes the share line to the device; the scene check refuses a StoreUrl that
 * web_address_problem reports.
 */
#include "frontend/share_button.h"

#include "frontend/scene_checks.h"
#include "platform/engine.h"
#include "services/sound_manager.h"

namespace tg {

void ShareButton::Share() {
    SoundManager::instance->ButtonClick();
    engine().device().share_text(share_text());
}

std::optional<FieldProblem> ShareButton::check_scene_data() const {
    if (auto why = web_address_problem(StoreUrl)) return FieldProblem{"StoreUrl", *why};
    return std::nullopt;
}

}  // namespace tg
