/*
 * Runs the windowed game inside a test and plays the user by putting hand-made SDL events on the
 * queue. Pointer positions come in reference coordinates and go through window_point before they
 * enter an event. Sending an event only queues it, so a caller runs frames afterwards to let the
 * game act on it; click does this itself. A separate helper starts another program and waits for
 * its exit code.
 */
#include "desktop_window.h"

#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <stdexcept>

#include "platform/engine.h"
#include "platform/ui.h"
#include "session/session_config.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace tgtest {

// Returns the child's exit code, or -1 if it could not be started or did not exit normally. `args`
// must not be empty, and its first entry is a path, as posix_spawn does not search PATH.
int run_program(std::vector<std::string> args, const std::vector<std::string>& unset, const std::string& output) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        bool drop = false;
        // The added "=" makes whole names match: unsetting HOME drops "HOME=/x" but keeps
        // "HOMEPAGE=1".
        for (const std::string& u : unset) drop = drop || kv.rfind(u + "=", 0) == 0;
        if (!drop) env.push_back(kv);
    }
    // These arrays point into the strings of `args` and `env`, so neither may change from here
    // until the spawn. Each array must end in a null pointer.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    for (auto& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is redirected; with no output path the child shares the caller's.
    if (!output.empty()) posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same options feed both the session and the window, so the two agree. `before_launch` sees
// the session before the window is made.
DesktopWindow::DesktopWindow(const std::string& scene, glm::ivec2 size, std::optional<tg::DateTime> clock,
                             const std::function<void(tg::GameSession&)>& before_launch) {
    tg::Options o;
    o.scene = scene;
    o.data_dir = data_.path();
    o.window_width = size.x;
    o.window_height = size.y;
    o.frames = 1;  // render unthrottled
    o.clock = clock;
    tg::SessionConfig config = tg::session_config_from(o);
    session_ = std::make_unique<tg::GameSession>(config);
    if (before_launch) before_launch(*session_);
    game_ = std::make_unique<tg::WindowedGame>(*session_, tg::window_options(o, config));
    game_->launch();
    frames(2);
}

tg::GameObject& DesktopWindow::object(const std::string& path) {
    tg::GameObject* o = engine().find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

void DesktopWindow::frames(int n) {
    for (int i = 0; i < n; ++i) game_->frame(kDt);
}

glm::vec2 DesktopWindow::centre_of(const std::string& path) { return tg::layout_rect(object(path)).center(); }

// Fraction 0 is the left edge and 1 the right: on a rect from x 100 to 500, 0.25 gives 200, at mid
// height.
glm::vec2 DesktopWindow::along(const std::string& path, float fraction) {
    tg::Rect r = tg::layout_rect(object(path));
    return {r.min.x + r.size().x * fraction, r.center().y};
}

// SDL copies the event into its queue, so callers may pass a local one.
void DesktopWindow::push(SDL_Event& e) {
    if (SDL_PushEvent(&e) < 0) throw std::runtime_error(std::string("SDL_PushEvent: ") + SDL_GetError());
}

void DesktopWindow::mouse_down(glm::vec2 reference) {
    glm::vec2 p = app().window_point(reference);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(p.x);
    e.button.y = static_cast<Sint32>(p.y);
    push(e);
}

void DesktopWindow::mouse_move(glm::vec2 reference) {
    glm::vec2 p = app().window_point(reference);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // The left button is marked as held, which makes each move a drag.
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = static_cast<Sint32>(p.x);
    e.motion.y = static_cast<Sint32>(p.y);
    push(e);
}

void DesktopWindow::mouse_up(glm::vec2 reference) {
    glm::vec2 p = app().window_point(reference);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_RELEASED;
    e.button.x = static_cast<Sint32>(p.x);
    e.button.y = static_cast<Sint32>(p.y);
    push(e);
}

void DesktopWindow::click(glm::vec2 reference) {
    mouse_down(reference);
    // A frame between press and release keeps the two from arriving in the same one.
    frames();
    mouse_up(reference);
    frames();
}

void DesktopWindow::finger(Uint32 type, SDL_FingerID id, glm::vec2 reference) {
    // SDL gives finger positions as fractions of the window, so x 640 in a window 1280 wide
    // becomes 0.5.
    glm::vec2 p = app().window_point(reference) / glm::vec2(app().window_size());
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = p.x;
    e.tfinger.y = p.y;
    e.tfinger.pressure = 1.0f;
    push(e);
}

void DesktopWindow::key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    push(e);
}

void DesktopWindow::type_text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copying one byte less than the buffer holds keeps the final zero from the initialiser;
    // longer text is cut.
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    push(e);
}

}  // namespace tgtest
