// A held button: press and release reach their own lists once each, a hidden or locked button lets
// go, and a binding that fails is logged and the button goes on working.
#include <gtest/gtest.h>

#include "../platform/probe.h"
#include "platform/ui.h"
#include "scenes/button_hold.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

struct Held : EngineFixture {
    Held() {
        registry.add<Probe>();
        load(R"({"name":"T","objects":[
          {"name":"Down","components":[{"type":"Probe"}]},
          {"name":"Up","components":[{"type":"Probe"}]},
          {"name":"Panel","components":[{"type":"Canvas"}],"children":[
            {"name":"Pedal","components":[{"type":"Image"},{"type":"Button"},{"type":"ButtonHold",
              "onPress":[{"call":"Probe.Bump","target":"Down"}],
              "onRelease":[{"call":"Probe.Add","target":"Up","arg":10},{"call":"Probe.Bump","target":"Up"}]}]}]}]})");
        frames(1);
    }
    Button& pedal() { return *engine->find("Panel/Pedal")->get_component<Button>(); }
    int down() { return engine->find("Down")->get_component<Probe>()->counter; }
    int up() { return engine->find("Up")->get_component<Probe>()->counter; }
    void finger(bool on, int n = 3) {
        pedal().pressed = on;
        frames(n);
    }
};

}  // namespace

TEST(ButtonHold, PressAndReleaseEachCallTheirListOnce) {
    Held f;
    // (finger on?, presses so far, releases so far): each list runs once per change, not per frame.
    const struct {
        bool on;
        int down, up;
    } steps[] = {{true, 1, 0}, {true, 1, 0}, {false, 1, 11}, {false, 1, 11}, {true, 2, 11}, {false, 2, 22}};
    for (const auto& s : steps) {
        f.finger(s.on);
        EXPECT_EQ(f.down(), s.down);
        EXPECT_EQ(f.up(), s.up);
    }
}

TEST(ButtonHold, AHiddenOrLockedButtonLetsGo) {
    Held f;
    f.finger(true);
    f.engine->find("Panel")->set_active(false);  // the drive hides its controls while held
    f.frames(1);
    EXPECT_EQ(f.up(), 11);
    f.engine->find("Panel")->set_active(true);
    f.finger(false);
    EXPECT_EQ(f.up(), 11);  // no second release for the same press
    f.finger(true);
    EXPECT_EQ(f.down(), 2);
    f.pedal().interactable = false;
    f.frames(1);
    EXPECT_EQ(f.up(), 22);
}

TEST(ButtonHold, AFailingBindingIsLoggedAndTheButtonGoesOn) {
    Held f;
    f.finger(true);
    f.engine->destroy(*f.engine->find("Up"));  // the release list's target goes
    f.frames(1);
    f.finger(false);
    EXPECT_TRUE(f.error_logged_containing("Probe.Add(10)"));
    EXPECT_TRUE(f.error_logged_containing("Probe.Bump"));
    f.finger(true);
    EXPECT_EQ(f.down(), 2);
}
