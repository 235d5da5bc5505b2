#include "desktop/desktop_app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <SDL.h>
#include "desktop/gl_api.h"

#include "desktop/audio_device.h"
#include "desktop/canvas_fit.h"
#include "desktop/font_atlas.h"
#include "desktop/frame_capture.h"
#include "platform/input_router.h"
#include "desktop/ui_renderer.h"
#include "desktop/desktop_page_services.h"
#include "desktop/text_fields.h"
#include "desktop/world_renderer.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace tg {

namespace {

bool display_configured() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#endif
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    // An explicit SDL video driver (offscreen, kmsdrm) needs neither variable.
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

#ifdef __EMSCRIPTEN__
constexpr const char* kGlNeeded = "WebGL 2 is needed";
// The context asked for is WebGL 2 or none at all.
bool gl_version_enough() { return true; }
#else
constexpr const char* kGlNeeded = "OpenGL 3.3 is needed";
// epoxy reports the version as major times ten plus minor, so 3.3 reads as 33. It asks the current
// context, so one has to exist by now.
bool gl_version_enough() { return epoxy_gl_version() >= 33; }
#endif

// Names follow the keyboard layout, since they come from the key symbol. driving() goes by
// scancode instead, so the steering keys keep their physical place on any layout.
std::string key_name(const SDL_Keysym& k) {
    if (k.scancode == SDL_SCANCODE_AC_BACK) return "Escape";  // a phone's back key
    return SDL_GetKeyName(k.sym);
}

// Pad buttons stand for the keys the scenes already name.
const char* pad_key(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
        case SDL_CONTROLLER_BUTTON_START: return "Escape";
        case SDL_CONTROLLER_BUTTON_X: return "H";
        case SDL_CONTROLLER_BUTTON_Y: return "C";
        default: return nullptr;
    }
}

// A stick as it reads, -1..1; the vehicle kit applies its own dead zone.
float raw_stick(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

// SDL reports the push against gravity in m/s^2; the engine keeps gravity itself, in g.
glm::vec3 gravity_from(const float data[3]) { return glm::vec3(-data[0], -data[1], -data[2]) / SDL_STANDARD_GRAVITY; }

// Inside the dead zone the result is 0, and the rest is stretched to start from 0 there, so there
// is no jump at the edge. A reading of 0.15 gives 0, 0.575 gives (0.575 - 0.15) / 0.85 = 0.5, and
// 1 gives 1. The triggers use this; steering uses raw_stick().
float stick(Sint16 raw) {
    constexpr float kDeadZone = 0.15f;
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    if (std::abs(v) < kDeadZone) return 0.0f;
    return (v - std::copysign(kDeadZone, v)) / (1.0f - kDeadZone);
}

std::filesystem::path screenshot_name() {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::filesystem::path p = std::string("truckgame-") + stamp + ".png";
    // The stamp is only as fine as a second, so a second picture within it gets "-2", the next
    // "-3". The path is relative and lands in the working directory.
    for (int i = 2; std::filesystem::exists(p); ++i) p = std::string("truckgame-") + stamp + "-" + std::to_string(i) + ".png";
    return p;
}

}  // namespace

struct DesktopApp::Impl {
    explicit Impl(Log& l) : log(l) {}

    Log& log;
    Engine* engine = nullptr;  // the attached one
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool sdl = false;
    std::unique_ptr<FontAtlas> fonts;
    std::unique_ptr<WorldRenderer> world;
    std::unique_ptr<UiRenderer> ui;
    std::unique_ptr<AudioDevice> audio;
    std::shared_ptr<PageServices> page;
    std::unique_ptr<InputRouter> router;
    std::vector<SDL_Event> queued;
    std::set<SDL_Scancode> keys_down;
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    SDL_Sensor* accelerometer = nullptr;  // a phone's or tablet's own
    WorldStats stats;
    bool quit = false, minimized = false, focused = true, background = false;
    bool screensaver_held = false, text_input = false, screenshot_wanted = false;
    std::optional<SDL_Rect> text_input_rect;  // where the input method was told the field is
    bool watch_only = false;
    // How far render() has read into the engine's lists of links and shared texts. It does not
    // empty those lists, so these positions keep an entry from being handled twice.
    std::size_t urls_seen = 0, shares_seen = 0;
    UiNotice notice;  // what the desktop says about a share

    ~Impl() { close(); }

    void open(const WindowOptions& o) {
        // Without either variable SDL would try drivers that cannot work and be slow to say so.
        if (!display_configured()) throw DisplayUnavailable("DISPLAY and WAYLAND_DISPLAY are unset");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // held off only while the game asks
        SDL_SetHint(SDL_HINT_APP_NAME, "City Cargo Truck");
        // A composition longer than an event's 32 bytes (a few words of Chinese) comes whole.
        SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw DisplayUnavailable(SDL_GetError());
        sdl = true;
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // no pads is fine
        if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0)   // no sensor is fine too
            for (int i = 0; i < SDL_NumSensors() && !accelerometer; ++i)
                if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accelerometer = SDL_SensorOpen(i);
#ifdef __EMSCRIPTEN__
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);  // WebGL 2
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window = SDL_CreateWindow("City Cargo Truck", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.size.x, o.size.y,
                                  flags);
        if (!window) throw DisplayUnavailable(std::string("cannot open a window: ") + SDL_GetError());
        SDL_SetWindowMinimumSize(window, 320, 180);
        gl = SDL_GL_CreateContext(window);
        if (!gl) throw DisplayUnavailable(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
        if (!gl_version_enough()) throw DisplayUnavailable(kGlNeeded);
        // Play follows the display (adaptively where the driver can).
        if (o.unthrottled) SDL_GL_SetSwapInterval(0);
        else if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
        SDL_StopTextInput();
        SDL_EnableScreenSaver();
        watch_only = o.watch_only;

        log.info(std::string("window ") + std::to_string(o.size.x) + "x" + std::to_string(o.size.y) + " on " +
                 SDL_GetCurrentVideoDriver() + ", OpenGL " + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
                 " (" + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ")");
        fonts = std::make_unique<FontAtlas>(default_font(false), default_font(true));
        world = std::make_unique<WorldRenderer>();
        ui = std::make_unique<UiRenderer>(*fonts, log, o.images_dir);
        audio = std::make_unique<AudioDevice>(log);
        page = o.page_services ? o.page_services : std::make_shared<DesktopPageServices>(log);
    }

    // The hooks added in attach() stay registered with the engine and use router and engine
    // without a test, so the engine must not tick after this.
    void detach() {
        router.reset();
        engine = nullptr;
    }

    void close() {
        detach();
        ui.reset();
        world.reset();
        audio.reset();
        if (page) page->close();
        page.reset();
        for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
        pads.clear();
        if (accelerometer) SDL_SensorClose(accelerometer);
        accelerometer = nullptr;
        if (gl) SDL_GL_DeleteContext(gl);
        gl = nullptr;
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        if (sdl) SDL_Quit();
        sdl = false;
    }

    void attach(Engine& e) {
        engine = &e;
        router = std::make_unique<InputRouter>(e);
        update_screen();
        // Pinch to zoom where the computer has a touch screen; the mouse wheel everywhere else.
        e.device().touch_supported = SDL_GetNumTouchDevices() > 0;
        audio->attach(e);
        // Sources that started while the first scene woke up.
        for (auto& h : e.audio().sources)
            if (auto* s = dynamic_cast<AudioSource*>(h.get()); s && s->is_playing() && e.audio().on_play)
                e.audio().on_play(PlayEvent{s->instance_id(), s->game_object().path(), s->clip});
        e.add_frame_hook(FramePhase::Events, [this] { deliver_events(); });
        e.add_frame_hook(FramePhase::Render, [this] { render(); });
    }

    glm::ivec2 window_size() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return {w, h};
    }
    glm::ivec2 drawable_size() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return {w, h};
    }
    // The screen the window is now: its shape, its pixels per device-independent pixel (a high
    // density display's), and the page's safe area.
    Screen current_screen() const {
        glm::vec2 ws = glm::max(glm::vec2(window_size()), glm::vec2(1.0f));
        glm::vec2 ds = glm::max(glm::vec2(drawable_size()), glm::vec2(1.0f));
        float per_dip = ds.x / ws.x;
        return screen_for_window(ds, per_dip, page->safe_insets() * per_dip);
    }
    // Follows a resize, a turn of the phone or a change of the safe area before anything is laid out.
    void update_screen() {
        if (!engine) return;
        Screen now = current_screen();
        Screen& was = engine->device().screen;
        bool turned = now.upright != was.upright;
        was = now;
        if (turned) set_background();
    }
    CanvasFit fit() const { return fit_canvas(drawable_size(), engine ? engine->device().screen : Screen{}); }
    // Window coordinates to reference-layout pixels.
    glm::vec2 reference(float x, float y) const {
        glm::vec2 ws = glm::max(glm::vec2(window_size()), glm::vec2(1.0f));
        glm::vec2 ds = drawable_size();
        return fit().to_reference(glm::vec2(x, y) * ds / ws);
    }
    bool upright() const { return engine && engine->device().screen.upright; }

    void set_background() {
        // Held upright, the game waits under the notice that asks to turn the phone.
        bool bg = (minimized || !focused || upright()) && !watch_only;
        if (bg == background || !engine) return;
        background = bg;
        engine->application_pause(bg);
        audio->sync(*engine);  // silent at once, even if no frame follows while minimised
    }

    // Window and system events act at once; input waits for the engine's event step.
    void pump() {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT: quit = true; break;
                case SDL_WINDOWEVENT:
                    switch (ev.window.event) {
                        case SDL_WINDOWEVENT_MINIMIZED: minimized = true; break;
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_MAXIMIZED: minimized = false; break;
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            focused = false;
                            keys_down.clear();  // releases while away are never reported
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED: focused = true; break;
#ifdef __EMSCRIPTEN__
                        // A page in a background tab, or a phone's browser sent away: the
                        // browser's minimised window.
                        case SDL_WINDOWEVENT_HIDDEN: minimized = true; break;
                        case SDL_WINDOWEVENT_SHOWN: minimized = false; break;
#endif
                        default: break;
                    }
                    set_background();
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    minimized = true;
                    set_background();
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    minimized = false;
                    set_background();
                    break;
                case SDL_CONTROLLERDEVICEADDED:
                    // Here `which` is a device index, while in the removal event below it is an
                    // instance id, so the id is looked up for the map key.
                    if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
                        pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
                        // SDL leaves a pad's sensor off until it is enabled; read_pads_and_tilt()
                        // skips pads where it is not.
                        if (SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL))
                            SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE);
                    }
                    break;
                case SDL_CONTROLLERDEVICEREMOVED:
                    if (auto it = pads.find(ev.cdevice.which); it != pads.end()) {
                        SDL_GameControllerClose(it->second);
                        pads.erase(it);
                    }
                    break;
                default: queued.push_back(ev); break;
            }
        }
    }

    void deliver_events() {
        if (watch_only) {
            for (const SDL_Event& ev : queued) free_event(ev);
            queued.clear();
            page->take_text_edits();
            return;
        }
        update_screen();
        router->begin_frame();
        // The page's keyboard first: the page hears a tap before the window does, and ends its
        // edit there (a word still being composed typed first), so a tap on a button after the
        // name finds the name in its field. Its text only comes after the tap that focused it.
        if (!upright()) apply_text_edits(*router, page->take_text_edits());
        for (const SDL_Event& ev : queued) {
            if (!upright()) deliver(ev);
            free_event(ev);
        }
        queued.clear();
        Input& in = engine->input();
        in.driving = driving();
        read_pads_and_tilt(in);
    }

    // Pads steer, accelerate and brake through their own struct; tilt comes from the device's
    // accelerometer, or else from a pad that has one.
    void read_pads_and_tilt(Input& in) {
        in.pad = DrivingInput{};
        in.pad_connected = !pads.empty();
        in.tilt_sensor = false;
        in.tilt_from_pad = false;
        float data[3];
        if (accelerometer && SDL_SensorGetData(accelerometer, data, 3) == 0) {
            in.acceleration = gravity_from(data);
            in.tilt_sensor = true;
        }
        // A phone's browser gives its sensors through the page's events instead.
        if (!in.tilt_sensor)
            if (std::optional<glm::vec3> g = page->tilt()) {
                in.acceleration = *g;
                in.tilt_sensor = true;
            }
        for (auto& [id, pad] : pads) {
            float dpad = (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ? 1.0f : 0.0f) -
                         (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) ? 1.0f : 0.0f);
            float steer = std::clamp(raw_stick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)) + dpad, -1.0f, 1.0f);
            if (std::abs(steer) > std::abs(in.pad.steer)) in.pad.steer = steer;
            in.pad.throttle = std::max(in.pad.throttle, stick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)));
            in.pad.brake = std::max(in.pad.brake, stick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
            in.pad.handbrake = in.pad.handbrake || SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A);
            if (!in.tilt_sensor && SDL_GameControllerIsSensorEnabled(pad, SDL_SENSOR_ACCEL) &&
                SDL_GameControllerGetSensorData(pad, SDL_SENSOR_ACCEL, data, 3) == 0) {
                in.acceleration = gravity_from(data);
                in.tilt_sensor = true;
                in.tilt_from_pad = true;
            }
        }
    }

    void deliver(const SDL_Event& ev) {
        glm::vec2 ws = window_size();
        switch (ev.type) {
            // Touch screens also report a pretend mouse; the fingers already count.
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                    router->pointer_down(InputRouter::kMouse, reference(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                if (ev.motion.state & SDL_BUTTON_LMASK)
                    router->pointer_move(InputRouter::kMouse, reference(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
                else
                    router->pointer_hover(reference(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                    router->pointer_up(InputRouter::kMouse, reference(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                break;
            case SDL_MOUSEWHEEL:
                if (ev.wheel.which != SDL_TOUCH_MOUSEID) {
                    float y = ev.wheel.preciseY;
                    if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
                    router->wheel(y);
                }
                break;
            case SDL_FINGERDOWN:
                engine->device().touch_supported = true;  // a touch screen that came later
                router->pointer_down(ev.tfinger.fingerId, reference(ev.tfinger.x * ws.x, ev.tfinger.y * ws.y));
                break;
            case SDL_FINGERMOTION:
                router->pointer_move(ev.tfinger.fingerId, reference(ev.tfinger.x * ws.x, ev.tfinger.y * ws.y));
                break;
            case SDL_FINGERUP:
                router->pointer_up(ev.tfinger.fingerId, reference(ev.tfinger.x * ws.x, ev.tfinger.y * ws.y));
                break;
            case SDL_KEYDOWN: {
                keys_down.insert(ev.key.keysym.scancode);
                // While an input method composes, the keys that reach the window (its Backspace,
                // its Return that picks a word) are its own: the composition is their text.
                if (const InputField* f = router->editing_field(); f && !f->composition.empty()) break;
                bool erasing = router->editing() && ev.key.keysym.sym == SDLK_BACKSPACE;
                if (ev.key.repeat && !erasing) break;
                if (ev.key.keysym.sym == SDLK_F12) screenshot_wanted = true;
                else if (ev.key.keysym.sym == SDLK_F11) toggle_fullscreen();
                else router->key(key_name(ev.key.keysym));
                break;
            }
            case SDL_KEYUP: keys_down.erase(ev.key.keysym.scancode); break;
            case SDL_TEXTINPUT: router->text_input(ev.text.text); break;
            case SDL_TEXTEDITING: router->compose(ev.edit.text); break;
#if SDL_VERSION_ATLEAST(2, 0, 22)
            case SDL_TEXTEDITING_EXT:
                if (ev.editExt.text) router->compose(ev.editExt.text);
                break;
#endif
            case SDL_CONTROLLERBUTTONDOWN:
                if (const char* k = pad_key(ev.cbutton.button)) router->key(k);
                break;
            default: break;
        }
    }

    // What an event holds that SDL made for it alone.
    static void free_event(const SDL_Event& ev) {
#if SDL_VERSION_ATLEAST(2, 0, 22)
        if (ev.type == SDL_TEXTEDITING_EXT) SDL_free(ev.editExt.text);
#else
        (void)ev;
#endif
    }

    // The field being edited takes the keyboard: SDL's text input (a touch screen's keyboard,
    // an input method's window beside the field) while it shows, and the page's spots.
    void follow_text_fields(Engine& e) {
        glm::vec2 ds = glm::max(glm::vec2(drawable_size()), glm::vec2(1.0f));
        std::vector<TextFieldSpot> spots = text_field_spots(e, *router, ui->drawn_fields(), glm::vec2(window_size()) / ds);
        page->show_text_fields(spots);
        std::optional<SDL_Rect> rect;
        for (const TextFieldSpot& s : spots)
            if (s.editing) {
                glm::ivec2 lo(glm::floor(s.min)), hi(glm::ceil(s.max));
                rect = SDL_Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
            }
        bool changed = rect && (!text_input_rect || rect->x != text_input_rect->x || rect->y != text_input_rect->y ||
                                rect->w != text_input_rect->w || rect->h != text_input_rect->h);
        if (changed) {
            text_input_rect = rect;
            SDL_SetTextInputRect(&*rect);
        }
        if (router->editing() != text_input) {
            text_input = router->editing();
            if (text_input) {
                SDL_StartTextInput();
            } else {
                SDL_StopTextInput();
                text_input_rect.reset();
            }
        }
    }

    void toggle_fullscreen() {
        bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    // The keyboard's pedals and steering.
    DrivingInput driving() const {
        DrivingInput d;
        auto held = [this](SDL_Scancode a, SDL_Scancode b) { return keys_down.count(a) || keys_down.count(b); };
        // While a text field is edited everything stays at zero, so typing "w" does not press the
        // throttle. Otherwise left and right held together cancel out.
        if (!router->editing()) {
            d.throttle = held(SDL_SCANCODE_W, SDL_SCANCODE_UP) ? 1.0f : 0.0f;
            d.brake = held(SDL_SCANCODE_S, SDL_SCANCODE_DOWN) ? 1.0f : 0.0f;
            d.steer = (held(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) ? 1.0f : 0.0f) - (held(SDL_SCANCODE_A, SDL_SCANCODE_LEFT) ? 1.0f : 0.0f);
            d.handbrake = keys_down.count(SDL_SCANCODE_SPACE) != 0;
        }
        d.steer = std::clamp(d.steer, -1.0f, 1.0f);
        return d;
    }

    void render() {
        Engine& e = *engine;
        auto& shared = e.device().shared_texts;
        PageServices::Notice say = [this, &e](const std::string& text) { show_notice(e, text); };
        for (; shares_seen < shared.size(); ++shares_seen) page->share(shared[shares_seen], e.log(), say);
        page->poll(e.log(), say);
        if (!minimized) {
            update_screen();
            glm::ivec2 size = drawable_size();
            CanvasFit f = fit();
            if (upright()) {
                ui->draw_turn_sideways(f);
            } else {
                stats = world->draw(e, size, f);
                ui->draw(e, f, notice.until > e.time().unscaled_time ? &notice : nullptr);
                // Where this frame drew its fields; a frame not drawn leaves the keyboard as it was.
                if (!watch_only) follow_text_fields(e);
            }
        }
        audio->sync(e);
        auto& urls = e.device().opened_urls;
        for (; urls_seen < urls.size(); ++urls_seen) page->open_url(urls[urls_seen]);
        bool hold = e.device().sleep_timeout == kSleepNever;
        if (hold != screensaver_held) {
            screensaver_held = hold;
            hold ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
        }
    }

    static constexpr double kNoticeSeconds = 2.5;

    void show_notice(Engine& e, std::string text, double seconds = kNoticeSeconds) {
        // One notice at a time: a new text replaces the old one and its time starts again. Shown
        // at 10.0 with the default length, it is drawn until 12.5.
        notice.text = std::move(text);
        notice.until = e.time().unscaled_time + seconds;
    }

    double budget_time = 0.0;
    int budget_frames = 0;

    // Holds 30 frames a second in a browser: the world's pixels go down while frames come slowly
    // and back up while there is room, within the quality preset's bounds; the UI stays sharp.
    void keep_to_budget(double dt) {
        budget_time += dt;
        ++budget_frames;
        if (budget_time < 1.0) return;
        double per_frame = budget_time / budget_frames;
        budget_time = 0.0;
        budget_frames = 0;
        float lowest = std::clamp(engine->quality().current().min_render_scale, 0.25f, 1.0f);
        float s = world->render_scale();
        if (per_frame > 1.0 / 28.0) s -= 0.1f;
        else if (per_frame < 1.0 / 40.0) s += 0.05f;
        world->set_render_scale(std::clamp(s, lowest, 1.0f));
    }

    bool frame(double dt, const std::filesystem::path& capture) {
        if (!engine) throw std::logic_error("no engine is attached to the window");
#ifdef __EMSCRIPTEN__
        keep_to_budget(dt);
#endif
        pump();
        if (quit) return false;
        if (minimized && capture.empty() && !watch_only) {
#ifndef __EMSCRIPTEN__
            SDL_Delay(50);  // nothing to draw; wait for the window to come back (a page's frames stop by themselves)
#endif
            return true;
        }
        engine->tick(dt);
        bool ok = true;
        if (!capture.empty() || screenshot_wanted) {
            std::filesystem::path file = capture.empty() ? screenshot_name() : capture;
            if (write_png(file, read_frame(drawable_size()))) {
                if (screenshot_wanted) log.info("screenshot " + std::filesystem::absolute(file).string());
            } else {
                log.error("cannot write the screenshot " + file.string());
                ok = capture.empty();
            }
            screenshot_wanted = false;
        }
        SDL_GL_SwapWindow(window);
        return ok && !quit && !engine->device().quit_requested;
    }
};

DesktopApp::DesktopApp(const WindowOptions& options, Log& log) : impl_(std::make_unique<Impl>(log)) {
    impl_->open(options);
}
DesktopApp::~DesktopApp() = default;
void DesktopApp::attach(Engine& engine) { impl_->attach(engine); }
void DesktopApp::detach() { impl_->detach(); }
bool DesktopApp::frame(double dt, const std::filesystem::path& capture) { return impl_->frame(dt, capture); }
Engine& DesktopApp::engine() {
    if (!impl_->engine) throw std::logic_error("no engine is attached to the window");
    return *impl_->engine;
}
glm::ivec2 DesktopApp::window_size() const { return impl_->window_size(); }
const WorldStats& DesktopApp::world_stats() const { return impl_->stats; }
bool DesktopApp::sounds_made() const { return !impl_->audio || impl_->audio->all_made(); }
WorldRenderer& DesktopApp::world_renderer() { return *impl_->world; }
void DesktopApp::show_notice(const std::string& text, double seconds) { impl_->show_notice(engine(), text, seconds); }

glm::vec2 DesktopApp::window_point(glm::vec2 reference) const {
    glm::vec2 ws = impl_->window_size();
    glm::vec2 ds = glm::max(glm::vec2(impl_->drawable_size()), glm::vec2(1.0f));
    return impl_->fit().to_window(reference) * ws / ds;
}

}  // namespace tg
