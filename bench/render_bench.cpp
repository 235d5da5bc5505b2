// Milliseconds per frame of the desktop renderer at 1280x720 on the developer scenes: the world
// gallery (about 500 primitives, fog, transparency, a line, a map camera), the UI gallery, and the
// TestTrack yard as a driver sees it (follow camera, two mirrors, the minimap). Each frame is a
// whole desktop frame (events, engine, drawing, showing). Run it on a display, or under
// `xvfb-run -a` where there is none.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/game_session.h"
#include "app/options.h"
#include "desktop/desktop_app.h"
#include "desktop/world_renderer.h"

namespace {

constexpr int kWarmUp = 30;
constexpr int kFrames = 300;

struct Result {
    double median, p90;
    int meshes;
};

Result measure(const std::string& scene, const std::filesystem::path& data) {
    tg::Options o;
    o.scene = scene;
    o.data_dir = data;
    o.window_width = 1280;
    o.window_height = 720;
    o.frames = kFrames;  // unthrottled: no waiting for the display
    tg::DesktopApp app(o);
    std::printf("%s\n", app.session().log().lines().front().text.c_str());
    app.launch();
    for (int i = 0; i < kWarmUp; ++i) app.frame(1.0 / 60.0);
    std::vector<double> ms;
    for (int i = 0; i < kFrames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        app.frame(1.0 / 60.0);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    Result r{ms[ms.size() / 2], ms[ms.size() * 9 / 10], app.world_stats().meshes};
    app.shutdown();
    return r;
}

}  // namespace

int main() {
    auto data = std::filesystem::temp_directory_path() / ("truckgame-render-bench-" + std::to_string(::getpid()));
    int rc = 0;
    try {
        for (const char* scene : {"WorldGallery", "UiGallery", "TestTrack"}) {
            Result r = measure(scene, data);
            std::printf("%-13s 1280x720  %4d meshes  median %6.2f ms/frame  p90 %6.2f ms  (%d frames)\n", scene,
                        r.meshes, r.median, r.p90, kFrames);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render_bench: %s\n", e.what());
        rc = 1;
    }
    std::filesystem::remove_all(data);
    return rc;
}
