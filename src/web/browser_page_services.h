#pragma once
// The page services a web page hands the window: links open in a new tab, shared texts go to the
// browser's share sheet or clipboard, and tilt comes from the page's motion events.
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
    glm::vec4 safe_insets() override;

private:
    Log& log_;
};

}  // namespace tg
