#pragma once
// The game in a window: SDL2 window and OpenGL 3.3 context, the renderer, input, audio and the
// desktop's web opener around one game session.
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <glm/glm.hpp>

#include "app/options.h"

namespace tg {

class Engine;
class GameSession;
struct WorldStats;

// Opens a window and plays; where there is no display, says so in one line and plays headless.
// Returns the process exit code.
int run_desktop(const Options& options);

// No window could be opened (no display, no video driver, no OpenGL 3.3).
class DisplayUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DesktopApp {
public:
    // Opens the window and the devices. Throws DisplayUnavailable, or std::runtime_error when the
    // game's own files (fonts, clip list) are missing.
    explicit DesktopApp(const Options& options);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Starts the game at its first scene. Throws StoreError or SceneError.
    void launch();
    // One frame of `dt` seconds: events, the engine's frame with rendering, then the picture is
    // shown. With `capture`, the frame is also written there as a PNG. False once the player or
    // the game asked to quit (or the capture failed).
    bool frame(double dt, const std::filesystem::path& capture = {});
    void shutdown();

    GameSession& session();
    Engine& engine();
    // Window coordinates (what SDL reports for the mouse) of a reference-layout point.
    glm::vec2 window_point(glm::vec2 reference) const;
    glm::ivec2 window_size() const;
    const WorldStats& world_stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tg
