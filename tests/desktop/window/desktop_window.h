#pragma once
// A real desktop window per test (under a virtual X server), and SDL events pushed into it as a
// player's mouse, fingers and keys would send them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "app/windowed_game.h"
#include "session/game_session.h"
#include "support/temp_dir.h"

namespace tgtest {

// Runs a program (no shell) and waits; `unset` names environment variables it must not see and
// `output` (when given) receives its standard output. Returns the exit code, -1 when it did not exit.
int run_program(std::vector<std::string> args, const std::vector<std::string>& unset = {},
                const std::string& output = {});

// The desktop game in a real window, with helpers to find its objects and send it events.
class DesktopWindow {
public:
    // `before_launch` is called with the session before its first scene (a record of the session
    // starts there); `clock` puts the session on a fake clock from that time.
    explicit DesktopWindow(const std::string& scene, glm::ivec2 size = {1280, 720},
                           std::optional<tg::DateTime> clock = std::nullopt,
                           const std::function<void(tg::GameSession&)>& before_launch = {});
    tg::GameSession& session() { return *session_; }
    tg::DesktopApp& app() { return game_->window(); }
    tg::Engine& engine() { return game_->engine(); }
    tg::GameObject& object(const std::string& path);
    template <class T>
    T& component(const std::string& path) {
        T* c = object(path).get_component<T>();
        if (!c) throw std::runtime_error(path + " has no such component");
        return *c;
    }
    void frames(int n = 1);

    // The centre of an object's layout rectangle, or a point `along` its width.
    glm::vec2 centre_of(const std::string& path);
    glm::vec2 along(const std::string& path, float fraction);

    void mouse_down(glm::vec2 reference);
    void mouse_move(glm::vec2 reference);
    void mouse_up(glm::vec2 reference);
    void click(glm::vec2 reference);
    void finger(Uint32 type, SDL_FingerID id, glm::vec2 reference);
    void key(SDL_Keycode key, bool down = true);
    void type_text(const char* text);

    static constexpr double kDt = 1.0 / 60.0;

private:
    void push(SDL_Event& e);
    TempDir data_;
    std::unique_ptr<tg::GameSession> session_;
    std::unique_ptr<tg::WindowedGame> game_;
};

}  // namespace tgtest
