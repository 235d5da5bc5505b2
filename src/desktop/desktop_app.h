#pragma once
// An engine in a window: SDL2 window and OpenGL 3.3 context, the renderer, input, audio and the
// page services (web opener, sharing, extra tilt). Whoever runs the game makes the engine and hands it over.
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <glm/glm.hpp>

namespace tg {

class Engine;
class Log;
struct WorldStats;
class WorldRenderer;
class PageServices;

// How the window opens.
struct WindowOptions {
    glm::ivec2 size{1280, 720};
    bool fullscreen = false;
    // Draw as fast as possible instead of following the display (fixed frame counts, benchmarks).
    bool unthrottled = false;
    std::filesystem::path images_dir;  // the pictures that images name: NAME.png
    // Show the game only: the player's input and the window's focus do not reach it (a replay).
    bool watch_only = false;
    // Where links and shared texts go and extra tilt comes from; empty: the computer's own.
    std::shared_ptr<PageServices> page_services;
};

// No window could be opened (no display, no video driver, no OpenGL 3.3).
class DisplayUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DesktopApp {
public:
    // Opens the window and the devices, which write to `log`. Throws DisplayUnavailable, or
    // std::runtime_error when the desktop's own files (fonts) are missing.
    DesktopApp(const WindowOptions& options, Log& log);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Plays `engine` here from now on: its input, pictures, sounds and web addresses. Its hooks
    // call this window, so the engine must end before the window closes.
    void attach(Engine& engine);
    // Lets go of the engine once it has ended; frames need a new one attached.
    void detach();
    // One frame of `dt` seconds: events, the engine's frame with rendering, then the picture is
    // shown. With `capture`, the frame is also written there as a PNG. False once the player or
    // the game asked to quit (or the capture failed).
    bool frame(double dt, const std::filesystem::path& capture = {});

    Engine& engine();
    // Window coordinates (what SDL reports for the mouse) of a reference-layout point.
    glm::vec2 window_point(glm::vec2 reference) const;
    glm::ivec2 window_size() const;
    const WorldStats& world_stats() const;
    // Every sound of the attached engine is made and can play (true without an audio device).
    bool sounds_made() const;
    // How the world is drawn (benchmarks and tests compare its settings).
    WorldRenderer& world_renderer();
    // A short line over the game for `seconds` of the attached engine's unscaled time.
    void show_notice(const std::string& text, double seconds);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tg
