#pragma once
// Facts about the phone the game runs on, and the requests the game makes of it. Owned by the
// application so they outlive one engine (a relaunch keeps them); tests set them directly.
#include <string>
#include <vector>

namespace tg {

inline constexpr int kSleepNever = -1;
inline constexpr int kSleepSystemSetting = -2;

struct Device {
    int memory_mb = 4096;
    bool network_reachable = true;
    bool touch_supported = true;
    int sleep_timeout = kSleepSystemSetting;
    bool quit_requested = false;
    bool paused = false;  // the application is in the background
    std::vector<std::string> opened_urls;  // the desktop opens them; headless only records

    void open_url(const std::string& url) { opened_urls.push_back(url); }
};

}  // namespace tg
