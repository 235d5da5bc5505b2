/*
 * Fills a profile badge from the store on each enable: after a short wait it writes the saved
 * name, if a text is set, and turns on the picture of the saved avatar index.
 */
#include "frontend/display_name.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/engine.h"
#include "state/keys.h"

namespace tg {

void DisplayName::awake() { instance = this; }

void DisplayName::on_enable() { start_routine("waitforDisplay", waitforDisplay()); }

// Other avatars are left as they are: a badge shown again after a change shows both.
Routine DisplayName::waitforDisplay() {
    co_await wait_seconds(0.1);
    if (PlayerName) {
        PlayerName->text = store().get_string(keys::ProfileName);
        log().info("Player name shown on " + PlayerName->game_object().path());
    }
    int stored = store().get_int(keys::ProfileImage);
    int last = static_cast<int>(ProfilePic.size()) - 1;
    // std::clamp needs an upper bound of at least 0, which is why check_scene_data reports an
    // empty ProfilePic. With 6 pictures a stored 8 becomes 5 and a stored -1 becomes 0.
    int index = std::clamp(stored, 0, last);
    if (index != stored)
        log().info(fmt::format("ProfileImage {} is not an avatar of this badge; showing avatar {}", stored, index));
    ProfilePic.at(static_cast<std::size_t>(index))->set_active(true);
}

std::optional<FieldProblem> DisplayName::check_scene_data() const {
    if (ProfilePic.empty()) return FieldProblem{"ProfilePic", "needs one picture per avatar"};
    for (std::size_t i = 0; i < ProfilePic.size(); ++i)
        if (!ProfilePic[i]) return FieldProblem{fmt::format("ProfilePic[{}]", i), "is not set"};
    return std::nullopt;
}

}  // namespace tg
