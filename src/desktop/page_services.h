#pragma once
// What the window asks of the place it runs in: web addresses opened, shared texts passed on, and
// the device's tilt where SDL sees no sensor. A computer has its own (desktop_page_services.h); a
// web page hands the browser's in through WindowOptions, so the window never knows which it has.
#include <functional>
#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace tg {

class Log;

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
    // What the screen's notch and rounded corners leave free, in device-independent pixels from
    // the left, top, right and bottom edges (a web page's safe area); none on a computer.
    virtual glm::vec4 safe_insets() { return glm::vec4(0.0f); }
    // The window closes: nothing more is asked.
    virtual void close() {}
};

}  // namespace tg
