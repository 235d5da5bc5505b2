#pragma once
// What the window asks of the place it runs in: web addresses opened, shared texts passed on, the
// device's tilt where SDL sees no sensor, and a keyboard where SDL opens none. A computer has its
// own (desktop_page_services.h); a web page hands the browser's in through WindowOptions, so the
// window never knows which it has.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace tg {

class Log;

// A text field the player can tap now, where it shows, in the window's coordinates (a page's
// CSS pixels from the canvas's corner).
struct TextFieldSpot {
    std::uint64_t field = 0;  // the InputField's instance id
    glm::vec2 min{0.0f}, max{0.0f};
    std::string text;
    int character_limit = 0;  // characters; 0: none
    bool editing = false;     // the one being edited
    friend bool operator==(const TextFieldSpot&, const TextFieldSpot&) = default;
};

// What the page's own text input did to the field it was editing, in order.
struct TextFieldEdit {
    enum class Kind {
        Text,     // typed `text`
        Key,      // the key named `text`: "Backspace", "Return"
        Compose,  // an input method's composition is now `text` (empty: none)
        End,      // the page's input lost its focus: the edit is over
    };
    Kind kind = Kind::Text;
    std::uint64_t field = 0;  // the field the page was editing; edits for another are dropped
    std::string text;
};

class PageServices {
public:
    // Shows a short line over the game.
    using Notice = std::function<void(const std::string&)>;

    virtual ~PageServices() = default;
    // Opens a web address the game asked for; refuses, with a log line, what is not one.
    virtual void open_url(const std::string& url) = 0;
    // Passes a text the game shares on to where the player can send it, saying how it went.
    virtual void share(const std::string& text, Log& log, const Notice& notice) = 0;
    // Once a frame: answers that come later (a share sheet's) and housekeeping.
    virtual void poll(Log& log, const Notice& notice) = 0;
    // Gravity in the screen's axes (Input::acceleration) from a sensor SDL does not read, or
    // nullopt while there is none.
    virtual std::optional<glm::vec3> tilt() = 0;
    // Once a frame, after drawing: the text fields on screen (a page opens its keyboard over them).
    virtual void show_text_fields(const std::vector<TextFieldSpot>&) {}
    // What a keyboard of the page's own typed since the last call; a computer's reaches SDL instead.
    virtual std::vector<TextFieldEdit> take_text_edits() { return {}; }
    // What the screen's notch and rounded corners leave free, in device-independent pixels from
    // the left, top, right and bottom edges (a web page's safe area); none on a computer.
    virtual glm::vec4 safe_insets() { return glm::vec4(0.0f); }
    // The window closes: nothing more is asked.
    virtual void close() {}
};

}  // namespace tg
