#pragma once
// A computer's own ways out of the game: its web opener and its clipboard. Tilt comes from SDL's
// sensors, which the window reads itself.
#include "desktop/page_services.h"
#include "desktop/url_opener.h"

namespace tg {

class DesktopPageServices : public PageServices {
public:
    explicit DesktopPageServices(Log& log) : opener_(log) {}

    void open_url(const std::string& url) override { opener_.open(url); }
    // A computer has no share sheet: the text goes to the clipboard, and a notice says so.
    void share(const std::string& text, Log& log, const Notice& notice) override;
    void poll(Log&, const Notice&) override { opener_.reap(false); }
    std::optional<glm::vec3> tilt() override { return std::nullopt; }
    void close() override { opener_.reap(false); }

private:
    UrlOpener opener_;
};

}  // namespace tg
