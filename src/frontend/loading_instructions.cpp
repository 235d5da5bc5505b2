#include "frontend/loading_instructions.h"

#include <fmt/format.h>

namespace tg {

// Every showing starts from picture and tip 0; what the last run left shown (picture 2, tip 3)
// would otherwise lie over the next ones.
void LoadingInstructions::on_enable() {
    for (std::size_t i = 0; i < kLoadings; ++i) Loadings.at(i)->set_active(i == 0);
    for (std::size_t i = 0; i < kTips; ++i) Tips.at(i)->set_active(i == 0);
    start_routine("ChangeText", ChangeText());
}

// The last tip comes just after a 4-second bar is full, while the next scene loads.
Routine LoadingInstructions::ChangeText() {
    co_await wait_seconds(0.6);
    Loadings.at(0)->set_active(false);
    Tips.at(0)->set_active(false);
    co_await wait_seconds(0.01);
    Loadings.at(1)->set_active(true);
    Tips.at(1)->set_active(true);
    co_await wait_seconds(1.3);
    Loadings.at(1)->set_active(false);
    Tips.at(1)->set_active(false);
    co_await wait_seconds(0.01);
    Loadings.at(2)->set_active(true);
    Tips.at(2)->set_active(true);
    co_await wait_seconds(2.1);
    Tips.at(2)->set_active(false);
    co_await wait_seconds(0.01);
    Tips.at(3)->set_active(true);
}

std::optional<FieldProblem> LoadingInstructions::check_scene_data() const {
    auto check = [](const std::vector<Handle<GameObject>>& list, const char* field,
                    std::size_t used) -> std::optional<FieldProblem> {
        if (list.size() < used) return FieldProblem{field, fmt::format("needs {} entries, got {}", used, list.size())};
        for (std::size_t i = 0; i < used; ++i)
            if (!list[i]) return FieldProblem{fmt::format("{}[{}]", field, i), "is not set"};
        return std::nullopt;
    };
    if (auto p = check(Loadings, "Loadings", kLoadings)) return p;
    return check(Tips, "Tips", kTips);
}

}  // namespace tg
