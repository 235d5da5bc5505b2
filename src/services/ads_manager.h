#pragma once
// The advert gateway: the one component that talks to the advertising service. It lives from the
// splash to the end of the run (a later copy removes itself) and is reached through `instance`.
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads_service.h"
#include "platform/component.h"

namespace tg {

// Where an earned reward goes. The reward routing provides one to the engine
// (engine.provide<RewardRouting>); without one a reward is logged and dropped. A rewarded advert
// belongs to the screen that asked for it: the gateway learns who asks when a screen wants one
// shown, keeps that with the advert, and hands it back with the reward and with the advert's end.
class RewardRouting {
public:
    static constexpr int kNobody = -1;
    virtual ~RewardRouting() = default;
    // Who asks for the rewarded advert about to be shown, or kNobody.
    virtual int asking() = 0;
    // The advert `asker` asked for earned its reward. False when no screen took it.
    virtual bool route(int asker, const AdReward& reward) = 0;
    // The advert `asker` asked for is over: closed (after its reward or before), failed to show,
    // or there was none to show. The request is done, so the asker's flag goes.
    virtual void ended(int asker) = 0;
};

// The advert gateway: loads, shows and hides every kind of advert for the screens.
class AdsManager : public Component {
    TG_COMPONENT(AdsManager)
public:
    // The banner slots, in field order.
    enum Slot {
        Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center,
        RectangleTop, RectangleBottom, RectangleTopLeft, RectangleTopRight, RectangleBottomLeft,
        RectangleBottomRight, RectangleCenter,
        FullAdaptiveCentre, FullAdaptiveTop, FullAdaptiveBottom,
        CustomWidthAdaptiveCentre, CustomWidthAdaptiveTop, CustomWidthAdaptiveTopLeft, CustomWidthAdaptiveTopRight,
        CustomWidthAdaptiveBottom, CustomWidthAdaptiveBottomLeft, CustomWidthAdaptiveBottomRight,
        SmartTop, SmartBottom,
        kSlotCount
    };
    static const char* slot_name(int slot);
    static int slot_by_name(const std::string& name);  // -1 when there is none
    static constexpr int kInterstitialSlots = 5;
    static constexpr int kMinRamSize = 2048;

    static inline Handle<AdsManager> instance;

    // Runtime state (fields in the game's order).
    std::array<std::unique_ptr<BannerView>, kSlotCount> bannerViews;
    std::array<bool, kSlotCount> bannerLoaded{};
    std::array<bool, kSlotCount> bannerShowing{};
    std::array<std::shared_ptr<FullScreenAd>, kInterstitialSlots> interstitialAd;
    std::shared_ptr<FullScreenAd> rewardedInterstitialAD;
    std::shared_ptr<FullScreenAd> videoAD;
    std::shared_ptr<FullScreenAd> thisAppOpenAd;

    // Scene-set.
    std::string screenOrientation = "LandscapeLeft";
    bool showAppOpenAd = true;
    bool StopShowingAdsOnLowEndDevices = false;
    std::vector<std::string> bannerIds;
    std::vector<std::string> interstitialIds;
    std::string rewardedInterstitialID;
    std::string rewardedVideoID;
    std::string appOpenAdID;
    bool ShowTestAds = false;

    int minRamSize = kMinRamSize;
    bool isAdAlreadyShowing = false;
    float deviceRam = 0.0f;
    bool wentToBackground = false;
    int bannerInc = 0;
    bool isShowingAppOpenAd = false;

    void awake() override;
    void on_application_pause(bool paused) override;
    void on_destroy() override;

    // Banners.
    void showBannerTop();
    void showBannerTopLeft();
    void showRectangleBannerBottomLeft();
    void hideTopBanner();
    void hideTopLeftBanner();
    void hideBottomLeftBanner();
    void hideBottomBanner();
    void hideBottomRightBanner();
    void hideCenterBanner();
    void hideTopRightBanner();
    void hideAllBanners();
    void HideBannersForAppOpenAd();
    void ShowBannersForAppOpenAd();

    // Interstitials.
    void showInterstitial();
    void tryToLoadAllInterstitials();
    void loadInterstital0() { loadInterstital(0); }
    void loadInterstital1() { loadInterstital(1); }
    void loadInterstital2() { loadInterstital(2); }
    void loadInterstital3() { loadInterstital(3); }
    void loadInterstital4() { loadInterstital(4); }

    // Rewarded adverts. A "no" also starts loading whatever rewarded kind is missing.
    bool CheckIfRewardVideoRewardInterIsLoaded();
    bool checkIfRewardedInterstitialIsLoaded();
    void ShowRewardVideoRewardInter();
    // Both show for the screen `asker` (as the reward routing names it).
    void ShowRewardedVideoAd(int asker);
    void ShowRewardedInterstitial(int asker);
    void LoadVideoAD();
    void loadRewardedInterstitial();
    // Every rewarded advert is shown with this one handler, bound to the screen that asked.
    void HandleReward(int asker, const AdReward& reward);

    // App-open advert.
    void DelayInAppOpen();
    void ShowAppOpenAd();
    void LoadAppOpenAd();

    void InitializeAds();
    void OnInitializationComp();

    // Adverts off: the configured switch on a device below the memory threshold.
    bool suppressed() const { return StopShowingAdsOnLowEndDevices && deviceRam < static_cast<float>(minRamSize); }

    template <class V>
    void describe(V& v) {
        for (int i = 0; i < kSlotCount; ++i) v.field(std::string("bannerView") + slot_name(i) + "Loaded", bannerLoaded[i]);
        for (int i = 0; i < kSlotCount; ++i)
            v.field(std::string("bannerView") + slot_name(i) + "Showing", bannerShowing[i]);
        v.field("screenOrientation", screenOrientation);
        v.field("showAppOpenAd", showAppOpenAd);
        v.field("StopShowingAdsOnLowEndDevices", StopShowingAdsOnLowEndDevices);
        v.field("bannerIds", bannerIds);
        v.field("interstitialIds", interstitialIds);
        v.field("rewardedInterstitialID", rewardedInterstitialID);
        v.field("rewardedVideoID", rewardedVideoID);
        v.field("appOpenAdID", appOpenAdID);
        v.field("ShowTestAds", ShowTestAds);
        v.field("minRamSize", minRamSize);
        v.field("isAdAlreadyShowing", isAdAlreadyShowing);
        v.field("deviceRam", deviceRam);
        v.field("wentToBackground", wentToBackground);
        v.field("bannerInc", bannerInc);
        v.field("isShowingAppOpenAd", isShowingAppOpenAd);

        v.operation("showBannerTop", &AdsManager::showBannerTop);
        v.operation("showBannerTopLeft", &AdsManager::showBannerTopLeft);
        v.operation("showRectangleBannerBottomLeft", &AdsManager::showRectangleBannerBottomLeft);
        v.operation("hideTopBanner", &AdsManager::hideTopBanner);
        v.operation("hideTopLeftBanner", &AdsManager::hideTopLeftBanner);
        v.operation("hideBottomLeftBanner", &AdsManager::hideBottomLeftBanner);
        v.operation("hideBottomBanner", &AdsManager::hideBottomBanner);
        v.operation("hideBottomRightBanner", &AdsManager::hideBottomRightBanner);
        v.operation("hideCenterBanner", &AdsManager::hideCenterBanner);
        v.operation("hideTopRightBanner", &AdsManager::hideTopRightBanner);
        v.operation("hideAllBanners", &AdsManager::hideAllBanners);
        v.operation("showInterstitial", &AdsManager::showInterstitial);
        v.operation("tryToLoadAllInterstitials", &AdsManager::tryToLoadAllInterstitials);
        v.operation("loadInterstital0", &AdsManager::loadInterstital0);
        v.operation("loadInterstital1", &AdsManager::loadInterstital1);
        v.operation("loadInterstital2", &AdsManager::loadInterstital2);
        v.operation("loadInterstital3", &AdsManager::loadInterstital3);
        v.operation("loadInterstital4", &AdsManager::loadInterstital4);
        v.operation("CheckIfRewardVideoRewardInterIsLoaded", &AdsManager::CheckIfRewardVideoRewardInterIsLoaded);
        v.operation("ShowRewardVideoRewardInter", &AdsManager::ShowRewardVideoRewardInter);
        v.operation("LoadVideoAD", &AdsManager::LoadVideoAD);
        v.operation("loadRewardedInterstitial", &AdsManager::loadRewardedInterstitial);
        v.operation("DelayInAppOpen", &AdsManager::DelayInAppOpen);
        v.operation("ShowAppOpenAd", &AdsManager::ShowAppOpenAd);
        v.operation("LoadAppOpenAd", &AdsManager::LoadAppOpenAd);
        v.operation("InitializeAds", &AdsManager::InitializeAds);
    }

private:
    AdsService& ads() const;
    std::string unit_or_test(const std::string& configured, AdFormat format) const;
    void checkForAdIds();
    void show_banner_slot(int slot);
    std::unique_ptr<BannerView> showBanner(int slot);
    void ListenToAdEvents(BannerView& view, int serial);
    void changeBannerBools(int serial, bool loaded);
    void hide_slots(std::initializer_list<int> slots);
    void loadInterstital(int slot);
    void RegisterInterEvents(FullScreenAd& ad, int slot);
    void register_rewarded(FullScreenAd& ad, void (AdsManager::*reload)());
    void show_rewarded(FullScreenAd& ad, void (AdsManager::*reload)(), int asker);
    RewardRouting* routing();
    int asking();
    void request_ended(int asker);
    void RegisterAppOpenEventHandlers(FullScreenAd& ad);
    void reload_missing_rewarded();

    // How one full-screen format loads: the name its failure line gives it, which log that line
    // goes to, and the count of its loads not yet answered (none kept where null).
    struct FullScreenLoad {
        AdFormat format;
        std::string what;
        bool failure_is_error = false;
        int* loads_out = nullptr;
    };
    // Loads one advert into `held`, destroying the one there. Once it is in, `took` registers its
    // events; a failure is logged. An answer after this gateway is gone is dropped.
    void load_full_screen(std::shared_ptr<FullScreenAd>& held, const std::string& unit, FullScreenLoad how,
                          std::function<void(AdsManager&, FullScreenAd&)> took);

    std::array<int, kSlotCount> banner_serial_{};
    int last_banner_serial_ = 0;
    // Hidden by the game while its view was still loading: it must not come up once loaded.
    std::array<bool, kSlotCount> banner_hidden_while_loading_{};
    int video_loads_out_ = 0;
    int rewarded_inter_loads_out_ = 0;
};

}  // namespace tg
