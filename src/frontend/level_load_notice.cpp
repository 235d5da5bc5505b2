/*
 * Shows the notice panel at start only when the engine reports a fallback reason, and starts a
 * routine that hides it after ShowTime.
 */
#include "frontend/level_load_notice.h"

#include <string>

#include "services/transitions.h"

namespace tg {

void LevelLoadNotice::start() {
    if (!engine().fallback_reason()) return;
    Notice->set_active(true);
    start_routine("NoticeOff", NoticeOff());
}

Routine LevelLoadNotice::NoticeOff() { return timed_hide(Notice, ShowTime); }

std::optional<FieldProblem> LevelLoadNotice::check_scene_data() const {
    if (!Notice) return FieldProblem{"Notice", "is not set: the notice has nothing to show"};
    // Written as a negation so that a NaN is refused too.
    if (!(ShowTime > 0.0f)) return FieldProblem{"ShowTime", "must be above 0 seconds, got " + std::to_string(ShowTime)};
    return std::nullopt;
}

}  // namespace tg
