#pragma once
// The advertising service as the advert gateway calls it: initialisation, the consent facility,
// banner views and the full-screen formats. Every completion and event reaches the game at the
// start of a frame, on the main thread, never inside the call that caused it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tg {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
inline constexpr int kAdFormatCount = 5;

// The names scripts and configuration use: banner, interstitial, rewarded, rewarded-interstitial, app-open.
inline const char* ad_format_name(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::RewardedInterstitial: return "rewarded-interstitial";
        case AdFormat::AppOpen: return "app-open";
    }
    return "?";
}

inline std::optional<AdFormat> parse_ad_format(std::string_view name) {
    for (int i = 0; i < kAdFormatCount; ++i)
        if (name == ad_format_name(static_cast<AdFormat>(i))) return static_cast<AdFormat>(i);
    return std::nullopt;
}

// Why an advert or the consent form failed, as the advert service reports it.
struct AdError {
    int code = 0;
    std::string message;
};

// Extras of a load request; the game always sends the default one.
struct AdRequest {};

// What the service reports for a rewarded advert watched to the end.
struct AdReward {
    std::string type;
    double amount = 0.0;
};
using RewardHandler = std::function<void(const AdReward&)>;

// Width kFullWidth spans the screen; the adaptive sizes take their height from the width.
inline constexpr int kFullWidth = -1;
// The width and height of a banner view.
struct AdSize {
    int width = 320;
    int height = 50;
    static constexpr AdSize banner() { return {320, 50}; }
    static constexpr AdSize medium_rectangle() { return {300, 250}; }
    static constexpr AdSize full_width_adaptive() { return {kFullWidth, 60}; }
    static constexpr AdSize custom_width_adaptive() { return {360, 56}; }
    static constexpr AdSize smart() { return {kFullWidth, 50}; }
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// A banner placed at a fixed position. A loaded banner is on screen unless hidden; hiding before
// the load has finished keeps it hidden once it has loaded.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Takes it off the screen for good; the view answers nothing afterwards.
    virtual void destroy() = 0;

    std::function<void()> on_loaded;
    std::function<void(const AdError&)> on_load_failed;
};

// An interstitial, rewarded, rewarded-interstitial or app-open advert. Each can be shown once.
// Destroying one that is on screen leaves it there until the player closes it, and its closing is
// still reported, so the game never waits for a close that does not come.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual AdFormat format() const = 0;
    virtual const std::string& unit() const = 0;
    virtual bool can_show() const = 0;
    // The reward handler runs when the player has earned the reward (rewarded formats only).
    virtual void show(RewardHandler on_reward = {}) = 0;
    virtual void destroy() = 0;

    std::function<void()> on_impression;
    std::function<void()> on_closed;
    std::function<void(const AdError&)> on_failed_to_show;
};

// The advert comes back with no error, or the error with no advert.
using AdLoadCallback = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;
using ConsentCallback = std::function<void(std::optional<AdError>)>;

// What the game tells the consent facility about the player.
struct ConsentRequest {
    bool tag_for_under_age_of_consent = false;
};

// The advertising service as the advert gateway calls it.
class AdsService {
public:
    virtual ~AdsService() = default;

    virtual void initialize(std::function<void()> on_complete) = 0;
    // The service's published test unit of a format.
    virtual std::string test_unit(AdFormat format) const = 0;

    virtual void request_consent_info_update(const ConsentRequest& request, ConsentCallback on_done) = 0;
    // Shows the consent form when the player still has to answer it; completes at once otherwise.
    virtual void load_and_show_consent_form_if_required(ConsentCallback on_done) = 0;
    virtual bool can_request_ads() const = 0;

    virtual std::unique_ptr<BannerView> create_banner(const std::string& unit, AdSize size, AdPosition position) = 0;
    // Interstitial, rewarded, rewarded-interstitial and app-open adverts.
    virtual void load(AdFormat format, const std::string& unit, const AdRequest& request, AdLoadCallback on_done) = 0;
};

}  // namespace tg
