#pragma once
// Facts about the phone the game runs on, and the requests the game makes of it. Owned by the
// application so they outlive one engine (a relaunch keeps them); tests set them directly.
#include <string>
#include <vector>

namespace tg {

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

    void open_url(const std::string& url) { opened_urls.push_back(url); }
    void share_text(const std::string& text) { shared_texts.push_back(text); }
};

}  // namespace tg
