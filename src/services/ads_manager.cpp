#include "services/ads_manager.h"

#include "platform/engine.h"

namespace tg {

namespace {

struct SlotPlace {
    const char* name;
    AdSize size;
    AdPosition position;
};

constexpr SlotPlace kSlots[AdsManager::kSlotCount] = {
    {"Top", AdSize::banner(), AdPosition::Top},
    {"Bottom", AdSize::banner(), AdPosition::Bottom},
    {"TopLeft", AdSize::banner(), AdPosition::TopLeft},
    {"TopRight", AdSize::banner(), AdPosition::TopRight},
    {"BottomLeft", AdSize::banner(), AdPosition::BottomLeft},
    {"BottomRight", AdSize::banner(), AdPosition::BottomRight},
    {"Center", AdSize::banner(), AdPosition::Center},
    {"RectangleTop", AdSize::medium_rectangle(), AdPosition::Top},
    {"RectangleBottom", AdSize::medium_rectangle(), AdPosition::Bottom},
    {"RectangleTopLeft", AdSize::medium_rectangle(), AdPosition::TopLeft},
    {"RectangleTopRight", AdSize::medium_rectangle(), AdPosition::TopRight},
    {"RectangleBottomLeft", AdSize::medium_rectangle(), AdPosition::BottomLeft},
    {"RectangleBottomRight", AdSize::medium_rectangle(), AdPosition::BottomRight},
    {"RectangleCenter", AdSize::medium_rectangle(), AdPosition::Center},
    {"FullAdaptiveCentre", AdSize::full_width_adaptive(), AdPosition::Center},
    {"FullAdaptiveTop", AdSize::full_width_adaptive(), AdPosition::Top},
    {"FullAdaptiveBottom", AdSize::full_width_adaptive(), AdPosition::Bottom},
    {"CustomWidthAdaptiveCentre", AdSize::custom_width_adaptive(), AdPosition::Center},
    {"CustomWidthAdaptiveTop", AdSize::custom_width_adaptive(), AdPosition::Top},
    {"CustomWidthAdaptiveTopLeft", AdSize::custom_width_adaptive(), AdPosition::TopLeft},
    {"CustomWidthAdaptiveTopRight", AdSize::custom_width_adaptive(), AdPosition::TopRight},
    {"CustomWidthAdaptiveBottom", AdSize::custom_width_adaptive(), AdPosition::Bottom},
    {"CustomWidthAdaptiveBottomLeft", AdSize::custom_width_adaptive(), AdPosition::BottomLeft},
    {"CustomWidthAdaptiveBottomRight", AdSize::custom_width_adaptive(), AdPosition::BottomRight},
    {"SmartTop", AdSize::smart(), AdPosition::Top},
    {"SmartBottom", AdSize::smart(), AdPosition::Bottom},
};

AdRequest CreateAdRequest() { return AdRequest{}; }

std::string load_failure(const char* what, const std::optional<AdError>& err) {
    return std::string(what) + " failed to load: " + (err ? err->message : "no advert came back");
}

}  // namespace

const char* AdsManager::slot_name(int slot) { return slot >= 0 && slot < kSlotCount ? kSlots[slot].name : "?"; }

int AdsManager::slot_by_name(const std::string& name) {
    for (int i = 0; i < kSlotCount; ++i)
        if (name == kSlots[i].name) return i;
    return -1;
}

AdsService& AdsManager::ads() const {
    auto* s = engine().service<AdsService>();
    if (!s) throw MissingReference("no advertising service was provided to the engine");
    return *s;
}

std::string AdsManager::unit_or_test(const std::string& configured, AdFormat format) const {
    return ShowTestAds ? ads().test_unit(format) : configured;
}

// ---- lifecycle ----

void AdsManager::awake() {
    if (instance && instance.get() != this) {
        engine().destroy(game_object());
        return;
    }
    instance = this;
    minRamSize = kMinRamSize;
    deviceRam = static_cast<float>(engine().device().memory_mb);
    engine().dont_destroy_on_load(game_object());
    InitializeAds();
}

void AdsManager::on_destroy() {
    // Whatever this gateway put on screen goes with it.
    for (auto& v : bannerViews)
        if (v) v->destroy();
    for (auto& a : interstitialAd)
        if (a) a->destroy();
    for (auto* a : {&rewardedInterstitialAD, &videoAD, &thisAppOpenAd})
        if (*a) (*a)->destroy();
}

void AdsManager::InitializeAds() {
    if (suppressed()) return;
    checkForAdIds();
    Handle<AdsManager> self(this);
    ads().initialize([self] {
        if (self) self->OnInitializationComp();
    });
}

void AdsManager::checkForAdIds() {
    AdsService& s = ads();
    if (!bannerIds.empty() && bannerIds.front().empty()) bannerIds.front() = s.test_unit(AdFormat::Banner);
    for (auto& id : interstitialIds)
        if (id.empty()) id = s.test_unit(AdFormat::Interstitial);
    if (rewardedInterstitialID.empty()) rewardedInterstitialID = s.test_unit(AdFormat::RewardedInterstitial);
    if (rewardedVideoID.empty()) rewardedVideoID = s.test_unit(AdFormat::Rewarded);
    if (appOpenAdID.empty()) appOpenAdID = s.test_unit(AdFormat::AppOpen);
}

void AdsManager::OnInitializationComp() {
    invoke(&AdsManager::LoadVideoAD, 5.0f, "LoadVideoAD");
    tryToLoadAllInterstitials();
    invoke(&AdsManager::loadRewardedInterstitial, 6.0f, "loadRewardedInterstitial");
    if (showAppOpenAd) LoadAppOpenAd();
}

// ---- banners ----

void AdsManager::showBannerTop() { show_banner_slot(Top); }
void AdsManager::showBannerTopLeft() { show_banner_slot(TopLeft); }
void AdsManager::showRectangleBannerBottomLeft() { show_banner_slot(RectangleBottomLeft); }

void AdsManager::show_banner_slot(int slot) {
    if (suppressed()) return;
    if (bannerLoaded[slot]) {
        if (bannerViews[slot]) {
            bannerViews[slot]->show();
            bannerShowing[slot] = true;
        }
    } else {
        bannerViews[slot] = showBanner(slot);
    }
}

std::unique_ptr<BannerView> AdsManager::showBanner(int slot) {
    if (suppressed()) return nullptr;
    if (auto& old = bannerViews[slot]) {
        old->destroy();
        old.reset();
    }
    AdsService& s = ads();
    std::string unit = s.test_unit(AdFormat::Banner);
    if (!ShowTestAds) {
        // One rotation shared by every slot: each new view takes the next configured unit.
        int n = static_cast<int>(bannerIds.size());
        if (bannerInc >= 0 && bannerInc < n && !bannerIds[bannerInc].empty()) unit = bannerIds[bannerInc];
        if (++bannerInc >= n || bannerInc < 0) bannerInc = 0;
    }
    auto view = s.create_banner(unit, kSlots[slot].size, kSlots[slot].position);
    // A serial, not the view's address, tells which slot an answer belongs to: a replaced view's
    // late answer must not mark its successor.
    int serial = ++last_banner_serial_;
    banner_serial_[slot] = serial;
    banner_hidden_while_loading_[slot] = false;
    view->load(CreateAdRequest());
    ListenToAdEvents(*view, serial);
    return view;
}

void AdsManager::ListenToAdEvents(BannerView& view, int serial) {
    Handle<AdsManager> self(this);
    view.on_loaded = [self, serial] {
        if (self) self->changeBannerBools(serial, true);
    };
    view.on_load_failed = [self, serial](const AdError&) {
        if (self) self->changeBannerBools(serial, false);
    };
}

void AdsManager::changeBannerBools(int serial, bool loaded) {
    for (int i = 0; i < kSlotCount; ++i) {
        if (banner_serial_[i] != serial || !bannerViews[i]) continue;
        bannerLoaded[i] = loaded;
        // The service keeps a view hidden before its load hidden; the flag must agree, or the
        // app-open advert's closing would bring the banner back.
        bannerShowing[i] = loaded && !banner_hidden_while_loading_[i];
    }
}

void AdsManager::hide_slots(std::initializer_list<int> slots) {
    for (int s : slots) {
        if (bannerViews[s]) {
            bannerViews[s]->hide();
            if (!bannerLoaded[s]) banner_hidden_while_loading_[s] = true;
        }
        bannerShowing[s] = false;
    }
}

void AdsManager::hideTopBanner() { hide_slots({Top, RectangleTop, FullAdaptiveTop, CustomWidthAdaptiveTop, SmartTop}); }
void AdsManager::hideTopLeftBanner() { hide_slots({TopLeft, RectangleTopLeft, CustomWidthAdaptiveTopLeft}); }
void AdsManager::hideBottomLeftBanner() { hide_slots({BottomLeft, RectangleBottomLeft, CustomWidthAdaptiveBottomLeft}); }
void AdsManager::hideBottomBanner() {
    hide_slots({Bottom, RectangleBottom, FullAdaptiveBottom, CustomWidthAdaptiveBottom, SmartBottom});
}
void AdsManager::hideBottomRightBanner() {
    hide_slots({BottomRight, RectangleBottomRight, CustomWidthAdaptiveBottomRight});
}
void AdsManager::hideCenterBanner() {
    hide_slots({Center, RectangleCenter, FullAdaptiveCentre, CustomWidthAdaptiveCentre});
}
void AdsManager::hideTopRightBanner() { hide_slots({TopRight, RectangleTopRight, CustomWidthAdaptiveTopRight}); }

void AdsManager::hideAllBanners() {
    hideTopBanner();
    hideBottomBanner();
    hideBottomLeftBanner();
    hideBottomRightBanner();
    hideCenterBanner();
    hideTopLeftBanner();
    hideTopRightBanner();
}

void AdsManager::HideBannersForAppOpenAd() {
    if (suppressed()) return;
    for (int i = 0; i < kSlotCount; ++i)
        if (bannerShowing[i] && bannerViews[i]) bannerViews[i]->hide();
}

void AdsManager::ShowBannersForAppOpenAd() {
    if (suppressed()) return;
    for (int i = 0; i < kSlotCount; ++i)
        if (bannerShowing[i] && bannerViews[i]) bannerViews[i]->show();
}

// ---- interstitials ----

void AdsManager::showInterstitial() {
    if (suppressed()) return;
    for (auto& ad : interstitialAd) {
        if (ad && ad->can_show()) {
            ad->show();
            tryToLoadAllInterstitials();
            return;
        }
    }
    tryToLoadAllInterstitials();
}

void AdsManager::tryToLoadAllInterstitials() {
    invoke(&AdsManager::loadInterstital0, 0.5f, "loadInterstital0");
    invoke(&AdsManager::loadInterstital1, 1.0f, "loadInterstital1");
    invoke(&AdsManager::loadInterstital2, 1.5f, "loadInterstital2");
    invoke(&AdsManager::loadInterstital3, 2.0f, "loadInterstital3");
    invoke(&AdsManager::loadInterstital4, 2.5f, "loadInterstital4");
}

void AdsManager::loadInterstital(int slot) {
    if (suppressed()) return;
    if (auto& ad = interstitialAd[slot]) {
        ad->destroy();
        ad.reset();
    }
    std::string unit;
    if (ShowTestAds) unit = ads().test_unit(AdFormat::Interstitial);
    else if (static_cast<int>(interstitialIds.size()) > slot) unit = interstitialIds[slot];
    else return;
    loadInterstitialAdCustom(slot, unit);
}

void AdsManager::loadInterstitialAdCustom(int slot, const std::string& unit) {
    Handle<AdsManager> self(this);
    ads().load(AdFormat::Interstitial, unit, CreateAdRequest(),
               [self, slot](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> err) {
                   if (!self) return;
                   if (err || !ad) {
                       self->log().info(load_failure(("Interstitial " + std::to_string(slot)).c_str(), err));
                       return;
                   }
                   self->interstitialAd[slot] = std::move(ad);
                   self->RegisterInterEvents(slot);
               });
}

void AdsManager::RegisterInterEvents(int slot) {
    FullScreenAd& ad = *interstitialAd[slot];
    Handle<AdsManager> self(this);
    ad.on_impression = [self] {
        if (self) self->isAdAlreadyShowing = true;
    };
    ad.on_closed = [self, slot] {
        if (!self) return;
        self->wentToBackground = false;
        self->loadInterstital(slot);
        self->isAdAlreadyShowing = false;
    };
}

// ---- rewarded adverts ----

bool AdsManager::CheckIfRewardVideoRewardInterIsLoaded() {
    if (suppressed()) return false;
    if (videoAD && videoAD->can_show()) return true;
    if (checkIfRewardedInterstitialIsLoaded()) return true;
    reload_missing_rewarded();
    return false;
}

// On a "no" the reward screens show their notice and never ask to show, so without this a failed
// rewarded load would never be tried again. Kinds already loading or scheduled are left alone.
void AdsManager::reload_missing_rewarded() {
    if (video_loads_out_ == 0 && !is_invoking("LoadVideoAD")) LoadVideoAD();
    if (rewarded_inter_loads_out_ == 0 && !is_invoking("loadRewardedInterstitial")) loadRewardedInterstitial();
}

bool AdsManager::checkIfRewardedInterstitialIsLoaded() {
    if (suppressed()) return false;
    return rewardedInterstitialAD && rewardedInterstitialAD->can_show();
}

void AdsManager::ShowRewardVideoRewardInter() {
    if (suppressed()) return;
    if (videoAD && videoAD->can_show()) {
        ShowRewardedVideoAd();
    } else if (checkIfRewardedInterstitialIsLoaded()) {
        ShowRewardedInterstitial();
        LoadVideoAD();
    } else {
        LoadVideoAD();
        invoke(&AdsManager::loadRewardedInterstitial, 1.0f, "loadRewardedInterstitial");
    }
}

void AdsManager::ShowRewardedVideoAd() {
    if (videoAD && videoAD->can_show()) {
        Handle<AdsManager> self(this);
        videoAD->show([self](const AdReward& r) {
            if (self) self->HandleReward(r);
        });
    } else {
        LoadVideoAD();
    }
}

void AdsManager::ShowRewardedInterstitial() {
    if (!rewardedInterstitialAD || !rewardedInterstitialAD->can_show()) return;
    Handle<AdsManager> self(this);
    rewardedInterstitialAD->show([self](const AdReward& r) {
        if (self) self->HandleReward(r);
    });
}

void AdsManager::HandleReward(const AdReward& reward) {
    if (auto* routing = engine().service<RewardRouting>()) {
        if (!routing->route(reward)) log().info("Reward earned, but no screen asked for it");
    } else {
        log().info("Reward earned, but nothing routes rewards");
    }
}

void AdsManager::register_rewarded(FullScreenAd& ad, void (AdsManager::*reload)()) {
    Handle<AdsManager> self(this);
    ad.on_impression = [self] {
        if (self) self->isAdAlreadyShowing = true;
    };
    ad.on_closed = [self, reload] {
        if (!self) return;
        self->wentToBackground = false;
        self->isAdAlreadyShowing = false;
        ((*self).*reload)();
    };
}

void AdsManager::LoadVideoAD() {
    if (suppressed()) return;
    if (videoAD) {
        videoAD->destroy();
        videoAD.reset();
    }
    Handle<AdsManager> self(this);
    ++video_loads_out_;
    ads().load(AdFormat::Rewarded, unit_or_test(rewardedVideoID, AdFormat::Rewarded), CreateAdRequest(),
               [self](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> err) {
                   if (!self) return;
                   --self->video_loads_out_;
                   if (err || !ad) {
                       self->log().info(load_failure("Rewarded video", err));
                       return;
                   }
                   self->videoAD = std::move(ad);
                   self->register_rewarded(*self->videoAD, &AdsManager::LoadVideoAD);
               });
}

void AdsManager::loadRewardedInterstitial() {
    if (suppressed()) return;
    if (rewardedInterstitialAD) {
        rewardedInterstitialAD->destroy();
        rewardedInterstitialAD.reset();
    }
    Handle<AdsManager> self(this);
    ++rewarded_inter_loads_out_;
    ads().load(AdFormat::RewardedInterstitial,
               unit_or_test(rewardedInterstitialID, AdFormat::RewardedInterstitial), CreateAdRequest(),
               [self](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> err) {
                   if (!self) return;
                   --self->rewarded_inter_loads_out_;
                   if (err || !ad) {
                       self->log().info(load_failure("Rewarded interstitial", err));
                       return;
                   }
                   self->rewardedInterstitialAD = std::move(ad);
                   self->register_rewarded(*self->rewardedInterstitialAD, &AdsManager::loadRewardedInterstitial);
               });
}

// ---- app-open advert ----

void AdsManager::on_application_pause(bool paused) {
    if (paused) {
        wentToBackground = true;
        return;
    }
    cancel_invoke("DelayInAppOpen");
    invoke(&AdsManager::DelayInAppOpen, 0.15f, "DelayInAppOpen");
}

void AdsManager::DelayInAppOpen() {
    if (wentToBackground && showAppOpenAd && !isAdAlreadyShowing) ShowAppOpenAd();
}

void AdsManager::ShowAppOpenAd() {
    if (suppressed()) return;
    if (!thisAppOpenAd || !thisAppOpenAd->can_show()) LoadAppOpenAd();
    if (thisAppOpenAd && thisAppOpenAd->can_show() && !isShowingAppOpenAd) {
        thisAppOpenAd->show();
        HideBannersForAppOpenAd();
    }
}

void AdsManager::LoadAppOpenAd() {
    if (suppressed()) return;
    if (thisAppOpenAd) {
        thisAppOpenAd->destroy();
        thisAppOpenAd.reset();
    }
    Handle<AdsManager> self(this);
    ads().load(AdFormat::AppOpen, unit_or_test(appOpenAdID, AdFormat::AppOpen), CreateAdRequest(),
               [self](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> err) {
                   if (!self) return;
                   if (err || !ad) {
                       self->log().error(load_failure("App open ad", err));
                       return;
                   }
                   self->thisAppOpenAd = std::move(ad);
                   self->RegisterAppOpenEventHandlers(*self->thisAppOpenAd);
               });
}

void AdsManager::RegisterAppOpenEventHandlers(FullScreenAd& ad) {
    Handle<AdsManager> self(this);
    ad.on_impression = [self] {
        if (self) self->isShowingAppOpenAd = true;
    };
    ad.on_closed = [self] {
        if (!self) return;
        self->wentToBackground = false;
        self->thisAppOpenAd.reset();
        self->isShowingAppOpenAd = false;
        self->LoadAppOpenAd();
        self->ShowBannersForAppOpenAd();
    };
    ad.on_failed_to_show = [self](const AdError&) {
        if (!self) return;
        self->thisAppOpenAd.reset();
        self->isShowingAppOpenAd = false;
        self->ShowBannersForAppOpenAd();
    };
}

}  // namespace tg
