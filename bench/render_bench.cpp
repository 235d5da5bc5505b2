// Milliseconds per frame of the desktop renderer at 1280x720: an empty scene (the cost of a frame
// with nothing to draw), the splash, and the developer scenes: the world gallery (about 500
// primitives, fog, transparency, a line, a map camera), the UI gallery, and the TestTrack yard
// as a driver sees it (follow camera, two mirrors, the minimap), and the city at the first start. Each frame is a whole desktop
// frame (events, engine, drawing, showing). Run it on a display, or under `xvfb-run -a` where
// there is none.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/game_session.h"
#include "app/options.h"
#include "app/session_config.h"
#include "app/windowed_game.h"
#include "desktop/world_renderer.h"

namespace {

constexpr int kWarmUp = 30;
constexpr int kFrames = 300;

struct Scene {
    const char* name;
    // The splash moves on after 3 s of game time; its frames run on a shorter step so that all of
    // them show the splash.
    double dt;
};

struct Result {
    double median, p90;
    int meshes;
};

Result measure(const Scene& scene, const std::filesystem::path& data) {
    tg::Options o;
    o.scene = scene.name;
    o.data_dir = data;
    o.window_width = 1280;
    o.window_height = 720;
    o.frames = kFrames;  // unthrottled: no waiting for the display
    tg::SessionConfig config = tg::session_config_from(o);
    tg::GameSession session(config);
    tg::WindowedGame app(session, tg::window_options(o, config));
    std::printf("%s\n", session.log().lines().front().text.c_str());
    app.launch();
    for (int i = 0; i < kWarmUp; ++i) app.frame(scene.dt);
    std::vector<double> ms;
    for (int i = 0; i < kFrames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        app.frame(scene.dt);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    if (app.engine().active_scene_name() != scene.name)
        throw std::runtime_error(std::string("the scene moved on from ") + scene.name + " while it was measured");
    std::sort(ms.begin(), ms.end());
    Result r{ms[ms.size() / 2], ms[ms.size() * 9 / 10], app.window().world_stats().meshes};
    app.shutdown();
    return r;
}

}  // namespace

int main() {
    auto data = std::filesystem::temp_directory_path() / ("truckgame-render-bench-" + std::to_string(::getpid()));
    int rc = 0;
    try {
        const Scene scenes[] = {
            {"GameOver", 1.0 / 120.0}, {"Splash", 1.0 / 120.0}, {"WorldGallery", 1.0 / 60.0}, {"UiGallery", 1.0 / 60.0}, {"TestTrack", 1.0 / 60.0}, {"CityPreview", 1.0 / 60.0}};
        double empty = 0.0;
        for (const Scene& s : scenes) {
            Result r = measure(s, data);
            if (empty == 0.0) empty = r.median;
            std::printf("%-13s 1280x720  %4d meshes  median %6.2f ms/frame  p90 %6.2f ms  (%d frames)  %5.2fx empty\n",
                        s.name, r.meshes, r.median, r.p90, kFrames, r.median / empty);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render_bench: %s\n", e.what());
        rc = 1;
    }
    std::filesystem::remove_all(data);
    return rc;
}
