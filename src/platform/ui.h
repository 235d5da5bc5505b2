#pragma once
// UI widgets as components: state, listeners and hit testing. The desktop draws them.
// Layout is in reference pixels with the origin at the top left, y down: scenes are made for
// 1920x1080, and a screen of another shape widens or heightens that canvas (see layout_rect).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/device.h"
#include "platform/describe.h"
#include "platform/operation_binding.h"

namespace tg {

inline constexpr glm::vec2 kReferenceSize{1920.0f, 1080.0f};

// A rectangle in reference pixels.
struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// The root of a UI tree; canvases draw and take taps in sort order, then scene order.
class Canvas : public Component {
    TG_COMPONENT(Canvas)
public:
    int sort_order = 0;
    template <class V>
    void describe(V& v) {
        v.field("sortOrder", sort_order);
    }
};

// Places a widget inside its parent's rectangle: the anchors pick a box in the parent (0..1),
// the offsets move its corners in reference pixels.
class RectLayout : public Component {
    TG_COMPONENT(RectLayout)
public:
    glm::vec2 anchor_min{0.0f};
    glm::vec2 anchor_max{1.0f};
    glm::vec2 offset_min{0.0f};
    glm::vec2 offset_max{0.0f};
    // The offsets are device-independent pixels (a banner's real size), not reference pixels.
    bool device_pixels = false;
    template <class V>
    void describe(V& v) {
        v.field("anchorMin", anchor_min);
        v.field("anchorMax", anchor_max);
        v.field("offsetMin", offset_min);
        v.field("offsetMax", offset_max);
    }
};

// The rectangle of an object in reference pixels (the whole screen where nothing says otherwise).
// A rect pinned at its parent's top-left corner was placed for the 1920x1080 design; in a larger
// parent one near an edge keeps to that edge (and inside the safe area), one spanning the parent
// stretches with it and one in between keeps its share of the way across.
Rect layout_rect(const GameObject& object);

// Where a rect of the 1920x1080 design lands on `screen` by that same rule (camera viewports).
Rect place_on_screen(const Screen& screen, Rect design);

// The screen of a window `size` pixels large with `pixels_per_dip` window pixels in one
// device-independent pixel and `insets` (left, top, right, bottom) window pixels kept free.
Screen screen_for_window(glm::vec2 size, float pixels_per_dip = 1.0f, glm::vec4 insets = glm::vec4(0.0f));

// How many window pixels one reference pixel is on a window of `size`.
float reference_scale(glm::vec2 size);

// Fades a widget and its children together and can make them untappable.
class CanvasGroup : public Component {
    TG_COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocks_raycasts = true;
    template <class V>
    void describe(V& v) {
        v.field("alpha", alpha);
        v.field("interactable", interactable);
        v.field("blocksRaycasts", blocks_raycasts);
    }
};

enum class FillMethod { None, Horizontal, Radial };

// A flat colour or picture, optionally filled only in part, as bars and rings are.
class Image : public Component {
    TG_COMPONENT(Image)
public:
    glm::vec4 color{1.0f};
    std::string sprite;          // picture name; empty draws a flat colour
    float fill_amount = 1.0f;    // 0..1
    std::string fill_method = "none";  // none, horizontal, radial
    bool raycast_target = true;  // blocks taps to what lies beneath
    float corner_radius = 0.0f;
    void set_fill_amount(float f) { fill_amount = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }
    template <class V>
    void describe(V& v) {
        v.field("color", color);
        v.field("sprite", sprite);
        v.field("fillAmount", fill_amount);
        v.field("fillMethod", fill_method);
        v.field("raycastTarget", raycast_target);
        v.field("cornerRadius", corner_radius);
    }
};

// A label, drawn with its own size, colour and alignment.
class Text : public Component {
    TG_COMPONENT(Text)
public:
    std::string text;
    int font_size = 36;
    glm::vec4 color{1.0f};
    std::string alignment = "center";  // left, center, right (+ "top"/"bottom" prefixes: "topLeft")
    bool bold = false;
    bool wrap = true;
    glm::vec4 background{0.0f};  // drawn (and blocking) when its alpha is above 0
    bool raycast_target = false;
    template <class V>
    void describe(V& v) {
        v.field("text", text);
        v.field("fontSize", font_size);
        v.field("color", color);
        v.field("alignment", alignment);
        v.field("bold", bold);
        v.field("wrap", wrap);
        v.field("background", background);
        v.field("raycastTarget", raycast_target);
    }
};

// A tappable widget that calls its bound operations and code listeners on a click.
class Button : public Component {
    TG_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<OperationBinding> on_click;  // from the scene file
    std::string shortcut;                    // keyboard key that taps it on the desktop
    glm::vec4 normal_color{1.0f};
    glm::vec4 pressed_color{0.8f, 0.8f, 0.8f, 1.0f};
    glm::vec4 disabled_color{0.6f, 0.6f, 0.6f, 0.6f};
    bool pressed = false;  // drawn state while a finger is down

    void add_listener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void remove_all_listeners() { listeners_.clear(); }
    // Runs the scene bindings, then the code listeners; each failure is logged, the rest still run.
    void click();
    std::vector<std::string> bound_operations() const;

    template <class V>
    void describe(V& v) {
        v.field("interactable", interactable);
        v.listeners("onClick", on_click);
        v.field("shortcut", shortcut);
        v.field("normalColor", normal_color);
        v.field("pressedColor", pressed_color);
        v.field("disabledColor", disabled_color);
    }

private:
    std::vector<std::function<void()>> listeners_;
};

// A value between a minimum and a maximum that the player drags.
class Slider : public Component {
    TG_COMPONENT(Slider)
public:
    float min_value = 0.0f;
    float max_value = 1.0f;
    bool whole_numbers = false;
    bool interactable = true;
    std::vector<OperationBinding> on_value_changed;  // get the new value as their argument
    glm::vec4 fill_color{0.2f, 0.8f, 0.3f, 1.0f};
    glm::vec4 background_color{0.15f, 0.15f, 0.2f, 1.0f};
    // The drawn track's height in reference pixels, centred in the rectangle, which stays what a
    // finger touches (a thumb needs more than a thin track); 0 draws it the rectangle's height.
    float track_height = 0.0f;

    float value() const { return value_; }
    // Clamps into range (and rounds with whole numbers); listeners run when the value changed.
    void set_value(float v);
    void set_value_without_notify(float v);
    float normalized() const;
    void add_listener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }

    template <class V>
    void describe(V& v) {
        v.field("minValue", min_value);
        v.field("maxValue", max_value);
        v.field("wholeNumbers", whole_numbers);
        v.field("value", value_);
        v.field("interactable", interactable);
        v.listeners("onValueChanged", on_value_changed, ValueKind::Float);
        v.field("fillColor", fill_color);
        v.field("backgroundColor", background_color);
        v.field("trackHeight", track_height);
    }
    void awake() override { set_value_without_notify(value_); }

private:
    float clamp(float v) const;
    float value_ = 0.0f;
    std::vector<std::function<void(float)>> listeners_;
};

// A text the player types, such as the profile name.
class InputField : public Component {
    TG_COMPONENT(InputField)
public:
    std::string text;
    std::string placeholder;
    int character_limit = 0;  // in characters, not bytes; 0: none
    bool interactable = true;
    int font_size = 36;
    std::vector<OperationBinding> on_end_edit;
    bool focused = false;
    // What an input method is composing while the field is edited (a word before it is picked):
    // drawn after the text, not part of it until the keyboard types it.
    std::string composition;
    void set_text(std::string t);  // cut to the character limit, runs the listeners
    // How many more characters the limit lets in.
    std::size_t room() const;
    void add_listener(std::function<void(const std::string&)> fn) { listeners_.push_back(std::move(fn)); }
    template <class V>
    void describe(V& v) {
        v.field("text", text);
        v.field("placeholder", placeholder);
        v.field("characterLimit", character_limit);
        v.field("interactable", interactable);
        v.field("fontSize", font_size);
        v.listeners("onEndEdit", on_end_edit, ValueKind::Text);
    }

private:
    std::vector<std::function<void(const std::string&)>> listeners_;
};

// A scroll position with the size of its handle.
class Scrollbar : public Component {
    TG_COMPONENT(Scrollbar)
public:
    float value = 0.0f;  // 0..1
    float size = 0.2f;   // handle size, 0..1
    bool vertical = true;
    // The handle keeps the size it is given; a scroll view only moves it.
    bool fixed_size = false;
    template <class V>
    void describe(V& v) {
        v.field("value", value);
        v.field("size", size);
        v.field("vertical", vertical);
        v.field("fixedSize", fixed_size);
    }
};

// Taps. A tap goes to the topmost blocking widget under the point, then to its nearest button
// ancestor, which must be active in the hierarchy and interactable.
struct HitResult {
    GameObject* widget = nullptr;  // topmost blocking widget under the point
    Button* button = nullptr;      // the button that takes the tap, when one does
};
class Engine;
HitResult hit_test(const Engine& engine, glm::vec2 point);
// The widgets in the order they are drawn (back to front): canvases by sort order.
std::vector<GameObject*> ui_draw_order(const Engine& engine);
bool blocks_taps(const GameObject& object);
// The box a widget is drawn and tapped in: the boxes of the scroll views around it, overlapped;
// empty when nothing clips it.
std::optional<Rect> ui_clip_rect(const GameObject& object);
bool group_interactable(const GameObject& object);
// Why a player could not tap `button` now (hidden, disabled, not interactable, or not the topmost
// thing under its centre); empty when they could.
std::string why_not_tappable(const Engine& engine, const Button& button);
float group_alpha(const GameObject& object);
// Taps `button` at the centre of its rectangle. Returns false (and does nothing) when another
// widget covers it or it cannot take taps.
bool tap_button(Engine& engine, Button& button);

}  // namespace tg
