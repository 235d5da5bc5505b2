#pragma once
// Facts about the phone the game runs on, and the requests the game makes of it. Owned by the
// application so they outlive one engine (a relaunch keeps them); tests set them directly.
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace tg {

// The screen the UI is laid out on, in reference pixels: the layout was made for 1920x1080 and
// the screen is scaled to keep all of it, so a wider window gives a wider canvas and a squarer
// one a taller canvas. Headless keeps 1920x1080, so scripts and replays tap where they always did.
struct Screen {
    glm::vec2 canvas{1920.0f, 1080.0f};
    float reference_per_dip = 1.0f;  // reference pixels of one device-independent pixel
    // What the phone's notch and rounded corners leave free, in reference pixels from each edge.
    glm::vec4 safe_insets{0.0f};  // left, top, right, bottom
    bool upright = false;  // taller than wide: the game asks to be turned sideways
};

inline constexpr int kSleepNever = -1;
inline constexpr int kSleepSystemSetting = -2;

// The facts of the phone the game runs on, and what the game asked of it.
struct Device {
    int memory_mb = 4096;
    bool network_reachable = true;
    bool touch_supported = true;
    int sleep_timeout = kSleepSystemSetting;
    bool quit_requested = false;
    bool paused = false;  // the application is in the background
    std::vector<std::string> opened_urls;  // the desktop opens them; headless only records
    // Texts handed to the phone's share sheet: the desktop puts each on the clipboard and says so;
    // headless only records them.
    std::vector<std::string> shared_texts;
    Screen screen;

    void open_url(const std::string& url) { opened_urls.push_back(url); }
    void share_text(const std::string& text) { shared_texts.push_back(text); }
};

}  // namespace tg
