#pragma once
// The shipped missions build on the real assets: the numbered-level keys are written before the
// drive loads, then "GamePlay" is loaded as the menu's Play would, which in this build is the
// timed-mission scene in the city.
#include <string>
#include <vector>

#include "drive/gameplay_script.h"
#include "session/game_session.h"

namespace tgtest {

class MissionsWorld {
public:
    struct Setup {
        int mission = 0;  // the saved LevelIndex
        int truck = 0;
        int unlocked = 0;
    };
    explicit MissionsWorld(Setup setup);
    MissionsWorld() : MissionsWorld(Setup{}) {}

    tg::GameSession session;
    double dt = 1.0 / 64.0;  // exact in binary, so waits end on whole frames
    std::vector<std::string> played;  // clips, in the order they started

    tg::Engine& engine() { return session.engine(); }
    tg::SaveStore& store() { return session.store(); }
    tg::GamePlayScript& gs() { return *tg::GamePlayScript::instance; }
    tg::GameObject& obj(const std::string& path);
    bool active(const std::string& path) { return obj(path).active_self(); }
    std::string text(const std::string& path);
    void click(const std::string& path);
    std::string scene() { return session.engine().active_scene_name(); }
    bool logged(const std::string& line) { return session.log().contains(line); }

    double now() { return engine().time().time; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) session.tick(dt);
    }
    void run(double seconds) {
        double end = now() + seconds;
        while (now() + dt * 0.5 < end) session.tick(dt);
    }
    // Engine start, the objective dialog and its OK: the truck is free and the controls show.
    void start_driving();
    // Ticks until the scene named `name` is the active one (at most `seconds`); false if it never is.
    bool run_until_scene(const std::string& name, double seconds = 10.0);
};

}  // namespace tgtest
