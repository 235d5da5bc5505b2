#pragma once
// The page services a web page hands the window: links open in a new tab, shared texts go to the
// browser's share sheet or clipboard, tilt comes from the page's motion events, and text from a
// text input of the page's own (the only way to a phone's keyboard).
#include "desktop/page_services.h"

namespace tg {

class BrowserPageServices : public PageServices {
public:
    explicit BrowserPageServices(Log& log) : log_(log) {}

    void open_url(const std::string& url) override;
    // The share sheet where the browser has one, else its clipboard; the answer comes later.
    void share(const std::string& text, Log& log, const Notice& notice) override;
    void poll(Log& log, const Notice& notice) override;
    std::optional<glm::vec3> tilt() override;
    // The page's own text input over the field being edited brings up the phone's keyboard.
    void show_text_fields(const std::vector<TextFieldSpot>& spots) override;
    std::vector<TextFieldEdit> take_text_edits() override;
    glm::vec4 safe_insets() override;

private:
    Log& log_;
};

}  // namespace tg
