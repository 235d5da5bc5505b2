#pragma once
// Turns pointer, key and text events (already in reference-layout pixels) into the engine's
// touch state and into what the widgets take: taps on buttons, slider and scroll-bar drags,
// scroll-view drags and wheel turns, typing into input fields, and key shortcuts. The desktop
// feeds it from the window; QA scripts feed it the same way, so both take one path.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input.h"
#include "platform/object.h"

namespace tg {

class Engine;
class Button;
class Slider;
class Scrollbar;
class ScrollView;
class InputField;

// Told of every event a router is given from outside, in order, before it acts on it. An engine
// that provides one (a record of the session) hears the desktop's and the scripts' input alike.
class InputTap {
public:
    virtual ~InputTap() = default;
    virtual void pointer_down(std::int64_t pointer, glm::vec2 at) = 0;
    virtual void pointer_move(std::int64_t pointer, glm::vec2 at) = 0;
    virtual void pointer_up(std::int64_t pointer, glm::vec2 at, bool cancelled) = 0;
    virtual void pointer_hover(glm::vec2 at) = 0;
    virtual void wheel(float notches) = 0;
    virtual void key(std::string_view name) = 0;
    virtual void text_input(std::string_view utf8) = 0;
    virtual void end_edit() = 0;
};

// Routes pointer, key and text events to the touch state and the widgets they reach.
class InputRouter {
public:
    static constexpr std::int64_t kMouse = INT64_MIN;
    // The "Mouse ScrollWheel" axis moves a tenth per notch, as the engine's axis usually does.
    static constexpr float kAxisPerNotch = 0.1f;
    // A finger that moves this far (reference pixels) inside a scroll view scrolls it instead of
    // pressing the button it started on.
    static constexpr float kScrollSlop = 16.0f;

    explicit InputRouter(Engine& engine) : engine_(engine) {}

    // At the start of each frame's events: touches that ended last frame go, the rest stand still.
    void begin_frame();

    // `pointer` tells fingers apart (the mouse is kMouse). A tap is a press and a release over the
    // same button, each found by the hit rule of hit_test.
    void pointer_down(std::int64_t pointer, glm::vec2 at);
    void pointer_move(std::int64_t pointer, glm::vec2 at);
    void pointer_up(std::int64_t pointer, glm::vec2 at, bool cancelled = false);
    // The mouse without a button held: where a wheel turn lands.
    void pointer_hover(glm::vec2 at);
    // A wheel turn of `notches` (positive: away from the player). Over a scroll view with more
    // to show it scrolls the view; elsewhere it moves the "Mouse ScrollWheel" axis.
    void wheel(float notches);

    // A key by its name ("Escape", "H", "Return", "Backspace"). While an input field has the
    // focus every key goes to it; otherwise the topmost button whose shortcut names the key is
    // tapped. True when something took the key.
    bool key(std::string_view name);
    // Text the keyboard typed into the field being edited: whole characters, as many as its limit
    // has room for (a phone's keyboard may type a whole word at once). It ends any composition.
    void text_input(std::string_view utf8);
    // What an input method is composing for the field being edited, shown in it until the
    // keyboard types the chosen text (text_input) or empties it. Only shown: nothing else here
    // depends on it, so a record of the session leaves it out and no tap hears it. (Keys pressed
    // while it shows are the input method's; the window keeps them from the router.)
    void compose(std::string_view utf8);
    bool editing() const { return static_cast<bool>(focus_); }
    // The field being edited, or null.
    InputField* editing_field() const { return focus_.get(); }
    void end_edit();

private:
    // One finger or the mouse while it is down, and what it took hold of.
    struct Press {
        std::int64_t pointer = 0;
        int finger_id = 0;
        Handle<Button> button;
        Handle<Slider> slider;
        Handle<Scrollbar> scrollbar;
        Handle<InputField> field;
        Handle<ScrollView> view;
        float grab = 0.0f;  // where on a scroll-bar handle it was taken, 0..1
        glm::vec2 start{0.0f}, last{0.0f};
        bool scrolling = false;
    };
    // Calls the router makes of itself (a press cancelling an earlier one) are not new events.
    struct Nested {
        explicit Nested(InputRouter& r) : router(r) { ++router.depth_; }
        ~Nested() { --router.depth_; }
        InputRouter& router;
    };
    InputTap* outer_tap() const;
    Press* find(std::int64_t pointer);
    Touch* follow(int finger_id, glm::vec2 at);
    void drag(Press& p, glm::vec2 at);
    void focus(InputField& field);

    Engine& engine_;
    std::vector<Press> presses_;
    Handle<InputField> focus_;
    std::optional<glm::vec2> hover_;
    int depth_ = 0;
};

}  // namespace tg
