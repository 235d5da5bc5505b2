#pragma once
// Our advertising service: a simulated advert network. Loads answer after a delay of unscaled
// time, filled or not per format; with the device offline they fail. Shown adverts are UI in a
// persistent canvas above everything else, so they cover the game (and take its taps) without
// pausing it: a full-screen advert has a countdown and a close button and pays its reward only
// when its countdown has run out; banners are marked placeholders; the consent form is a dialog.
// These screens are the resources AdOverlay, AdBanner, AdFullScreen and AdConsentForm
// (assets/resources/), built through the engine's scene source like any scene content.
// Every answer and event is posted to the engine, so it arrives at the start of a frame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kits/ads_settings.h"
#include "platform/ads_service.h"
#include "platform/ui.h"

namespace tg {

class Engine;
struct AdNetworkCore;

// One answer or event of the network, as the game receives it.
struct AdAnswer {
    enum class Kind { Initialized, ConsentInfo, ConsentForm, Load, Shown, ShowFailed, Closed, Reward };
    Kind kind = Kind::Initialized;
    AdFormat format = AdFormat::Banner;  // for Load and the shown advert's events
    std::string unit;
    std::optional<AdError> error;  // Load, ConsentInfo and ConsentForm that failed; always on ShowFailed
    AdReward reward;               // Reward
};
using AdAnswerObserver = std::function<void(const AdAnswer&)>;

class SimulatedAdNetwork : public AdsService {
public:
    SimulatedAdNetwork(Engine& engine, AdNetworkConfig config);
    ~SimulatedAdNetwork() override;
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    void initialize(std::function<void()> on_complete) override;
    std::string test_unit(AdFormat format) const override;
    void request_consent_info_update(const ConsentRequest& request, ConsentCallback on_done) override;
    void load_and_show_consent_form_if_required(ConsentCallback on_done) override;
    bool can_request_ads() const override;
    std::unique_ptr<BannerView> create_banner(const std::string& unit, AdSize size, AdPosition position) override;
    void load(AdFormat format, const std::string& unit, const AdRequest& request, AdLoadCallback on_done) override;

    // What a player does, for QA scripts, the autopilot and tests.
    AdNetworkConfig& config();
    // The full-screen advert on screen, or null.
    const FullScreenAd* shown() const;
    // Plays the shown advert to its end (its reward is earned, where it has one), then closes it.
    bool watch_to_end();
    // Closes the shown advert before its end.
    bool close_shown();
    bool consent_form_shown() const;
    bool answer_consent_form(bool consent);

    bool on_screen(const BannerView& view) const;
    // Where a banner on screen is drawn (and takes the taps), in reference pixels; none when it is off screen.
    std::optional<Rect> screen_rect(const BannerView& view) const;
    bool on_screen(const FullScreenAd& ad) const;

    struct LoadRecord {
        AdFormat format;
        std::string unit;
        double game_time;  // when the request was made
    };
    // Every load request, banners included, in order.
    const std::vector<LoadRecord>& load_requests() const;
    int initialize_calls() const;
    // Hears every answer and event as it reaches the game (a record of the session writes them).
    void set_answer_observer(AdAnswerObserver observer);

    // The persistent root that holds what the network draws.
    static constexpr const char* kOverlayName = "AdNetworkOverlay";
    static constexpr int kOverlaySortOrder = 30000;

private:
    // Shared with the adverts and views it hands out, which may outlive the network.
    std::shared_ptr<AdNetworkCore> core_;
};

}  // namespace tg
