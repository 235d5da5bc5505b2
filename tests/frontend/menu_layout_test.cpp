// The menu's layout as a player's thumb meets it: targets big enough, neighbours apart, every
// widget inside the screen.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

bool overlap(const tg::Rect& a, const tg::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Everything below an object, hidden or not, with its path.
void walk(tg::GameObject& o, const std::function<void(tg::GameObject&)>& fn) {
    fn(o);
    for (auto& c : o.children()) walk(*c, fn);
}

// The scene as its file gives it, before any controller changes what is shown.
class MenuLayout : public ::testing::Test {
protected:
    GameFixture game;
    std::unique_ptr<tg::Scene> scene = game.session.scenes().build_scene("MainMenu");
    tg::GameObject& canvas() { return *scene->find("Canvas"); }
};

TEST_F(MenuLayout, EveryButtonIsATouchTargetOfAtLeast96Pixels) {
    int buttons = 0;
    walk(canvas(), [&](tg::GameObject& o) {
        if (!o.get_component<tg::Button>()) return;
        ++buttons;
        tg::Rect r = tg::layout_rect(o);
        EXPECT_GE(r.size().x, 96.0f) << o.path();
        EXPECT_GE(r.size().y, 96.0f) << o.path();
    });
    EXPECT_GT(buttons, 30);
}

TEST_F(MenuLayout, NoTwoSiblingWidgetsOverlapAndNothingLeavesTheScreen) {
    tg::Rect screen{{0.0f, 0.0f}, tg::kReferenceSize};
    walk(canvas(), [&](tg::GameObject& o) {
        tg::Rect r = tg::layout_rect(o);
        EXPECT_TRUE(r.min.x >= screen.min.x - 0.5f && r.min.y >= screen.min.y - 0.5f && r.max.x <= screen.max.x + 0.5f &&
                    r.max.y <= screen.max.y + 0.5f)
            << o.path() << " leaves the screen";
        // The canvas's own children are whole-screen panels, dialogs and notices drawn over each other.
        if (&o == &canvas()) return;
        const auto& kids = o.children();
        for (std::size_t i = 0; i < kids.size(); ++i)
            for (std::size_t j = i + 1; j < kids.size(); ++j) {
                if (!kids[i]->get_component<tg::RectLayout>() || !kids[j]->get_component<tg::RectLayout>()) continue;
                // Alternatives shown one at a time (a badge's pictures, pop-ups over their panel)
                // start hidden; what starts shown together must stand apart.
                if (!kids[i]->active_self() || !kids[j]->active_self()) continue;
                EXPECT_FALSE(overlap(tg::layout_rect(*kids[i]), tg::layout_rect(*kids[j])))
                    << kids[i]->path() << " overlaps " << kids[j]->name();
            }
    });
}

}  // namespace
}  // namespace tgtest
