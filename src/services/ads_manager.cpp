/*
 * Loads, shows and hides adverts through the engine's advertising service. awake() claims
 * `instance` and initializes the service, whose answer schedules the first loads. Full-screen
 * adverts then go through load_full_screen(), which stores the advert and registers its events,
 * and their close handlers load the next one. Banners take their own path, with one view per slot
 * and a serial tying load answers to slots. A rewarded advert also carries its asker, so its
 * reward and its end reach the right screen. Shared flags tell the app-open path whether the app
 * was away and whether another advert is up.
 */
#include "services/ads_manager.h"

#include "platform/engine.h"
#include "platform/while_alive.h"
#include "services/required_service.h"

namespace tg {

namespace {

struct SlotPlace {
    const char* name;
    AdSize size;
    AdPosition position;
};

// Rows must stand in the order of AdsManager::Slot, because the slot number is used directly as
// the index: a row out of place would request the wrong size or position. The names also build the
// field names in describe(), so row 0, "Top", gives "bannerViewTopLoaded", and renaming a row
// renames its fields.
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

// A delayed call of the gateway, with the name that cancelling it and asking about it use.
struct DelayedCall {
    void (AdsManager::*fn)();
    const char* name;
};

// The names are keys: is_invoking() and cancel_invoke() find a pending call by the same string
// that later() passed to invoke(), so code that asks about one of these calls takes the name from
// its constant.
constexpr DelayedCall kLoadVideoAD{&AdsManager::LoadVideoAD, "LoadVideoAD"};
constexpr DelayedCall kLoadRewardedInterstitial{&AdsManager::loadRewardedInterstitial, "loadRewardedInterstitial"};
constexpr DelayedCall kDelayInAppOpen{&AdsManager::DelayInAppOpen, "DelayInAppOpen"};
constexpr DelayedCall kLoadInterstitial[AdsManager::kInterstitialSlots] = {
    {&AdsManager::loadInterstital0, "loadInterstital0"}, {&AdsManager::loadInterstital1, "loadInterstital1"},
    {&AdsManager::loadInterstital2, "loadInterstital2"}, {&AdsManager::loadInterstital3, "loadInterstital3"},
    {&AdsManager::loadInterstital4, "loadInterstital4"},
};

void later(AdsManager& gateway, const DelayedCall& call, float delay) { gateway.invoke(call.fn, delay, call.name); }

// destroy() is called outright because the pointer is shared, so resetting it alone need not end
// the advert. Does nothing on an empty pointer.
void drop(std::shared_ptr<FullScreenAd>& ad) {
    if (ad) ad->destroy();
    ad.reset();
}

}  // namespace

const char* AdsManager::slot_name(int slot) { return slot >= 0 && slot < kSlotCount ? kSlots[slot].name : "?"; }

// Exact, case-sensitive match: "Top" gives 0, "top" gives -1.
int AdsManager::slot_by_name(const std::string& name) {
    for (int i = 0; i < kSlotCount; ++i)
        if (name == kSlots[i].name) return i;
    return -1;
}

AdsService& AdsManager::ads() const { return required_service<AdsService>(engine(), "advertising"); }

// ShowTestAds wins over a configured id. Ids left empty in the scene were already replaced by
// checkForAdIds() during initialization.
std::string AdsManager::unit_or_test(const std::string& configured, AdFormat format) const {
    return ShowTestAds ? ads().test_unit(format) : configured;
}

// ---- lifecycle ----

void AdsManager::awake() {
    // A later copy leaves before it touches `instance` or the service, so the first gateway keeps
    // its adverts and its state.
    if (instance && instance.get() != this) {
        engine().destroy(game_object());
        return;
    }
    instance = this;
    // Overwrites whatever value the field was given before awake(), so the threshold is the
    // constant from here on.
    minRamSize = kMinRamSize;
    // Must be set before InitializeAds(), which asks suppressed(). With deviceRam still at 0 and
    // the low-end switch on, every device would count as below the threshold. With the switch on,
    // 1536 MB is suppressed and 2048 MB is not, since the comparison is strict.
    deviceRam = static_cast<float>(engine().device().memory_mb);
    engine().dont_destroy_on_load(game_object());
    InitializeAds();
}

// Works on this object's own fields, so a duplicate turned away by awake(), which holds no
// adverts, destroys nothing of the running gateway's.
void AdsManager::on_destroy() {
    // Whatever this gateway put on screen goes with it.
    for (auto& v : bannerViews)
        if (v) v->destroy();
    for (auto& a : interstitialAd) drop(a);
    // Loops over pointers to the fields, so that drop() empties the fields themselves and not
    // copies of the shared pointers.
    for (auto* a : {&rewardedInterstitialAD, &videoAD, &thisAppOpenAd}) drop(*a);
}

void AdsManager::InitializeAds() {
    if (suppressed()) return;
    // Fills the empty ids before the service can answer, since the loads that follow the answer
    // read them.
    checkForAdIds();
    ads().initialize(while_alive(*this, &AdsManager::OnInitializationComp));
}

// Writes test units into the id fields themselves, and only where an id is empty. An empty list
// stays empty: showBanner() then falls back to a test unit, while interstitial slots without an id
// do not load.
void AdsManager::checkForAdIds() {
    AdsService& s = ads();
    // Only the first banner id is filled; an empty one further on is handled in showBanner(),
    // which keeps the test unit for that turn.
    if (!bannerIds.empty() && bannerIds.front().empty()) bannerIds.front() = s.test_unit(AdFormat::Banner);
    for (auto& id : interstitialIds)
        if (id.empty()) id = s.test_unit(AdFormat::Interstitial);
    if (rewardedInterstitialID.empty()) rewardedInterstitialID = s.test_unit(AdFormat::RewardedInterstitial);
    if (rewardedVideoID.empty()) rewardedVideoID = s.test_unit(AdFormat::Rewarded);
    if (appOpenAdID.empty()) appOpenAdID = s.test_unit(AdFormat::AppOpen);
}

// Spreads the first loads out: interstitials at 0.5 to 2.5 seconds, the rewarded video at 5, the
// rewarded interstitial at 6. The app-open advert is requested at once.
void AdsManager::OnInitializationComp() {
    later(*this, kLoadVideoAD, 5.0f);
    tryToLoadAllInterstitials();
    later(*this, kLoadRewardedInterstitial, 6.0f);
    if (showAppOpenAd) LoadAppOpenAd();
}

// ---- banners ----

void AdsManager::showBannerTop() { show_banner_slot(Top); }
void AdsManager::showBannerTopLeft() { show_banner_slot(TopLeft); }
void AdsManager::showRectangleBannerBottomLeft() { show_banner_slot(RectangleBottomLeft); }

// A loaded slot shows its existing view again without a new request. A slot not loaded, whether
// new, failed or still loading, gets a fresh view, and its showing flag waits for the load answer.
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
    // The old view goes before its replacement is created, so a slot does not hold two views at
    // once.
    if (auto& old = bannerViews[slot]) {
        old->destroy();
        old.reset();
    }
    AdsService& s = ads();
    // The test unit is the fallback for test mode, an empty list, an empty id or an index out of
    // range.
    std::string unit = s.test_unit(AdFormat::Banner);
    if (!ShowTestAds) {
        // One rotation shared by every slot: each new view takes the next configured unit.
        int n = static_cast<int>(bannerIds.size());
        if (bannerInc >= 0 && bannerInc < n && !bannerIds[bannerInc].empty()) unit = bannerIds[bannerInc];
        // Moves on even when the id was empty, and wraps at the end. With three ids and bannerInc
        // at 2, the third is used and 3 wraps to 0. With no ids, or a negative value that stays
        // below 0, it also returns to 0.
        if (++bannerInc >= n || bannerInc < 0) bannerInc = 0;
    }
    auto view = s.create_banner(unit, kSlots[slot].size, kSlots[slot].position);
    // A serial, not the view's address, tells which slot an answer belongs to: a replaced view's
    // late answer must not mark its successor.
    int serial = ++last_banner_serial_;
    // The counter is raised before use, so serials start at 1, and the initial 0 of a slot that
    // has had no view matches no answer.
    banner_serial_[slot] = serial;
    // A new request to show overrides an earlier hide, so the mark left on the replaced view must
    // not carry over.
    banner_hidden_while_loading_[slot] = false;
    view->load(CreateAdRequest());
    ListenToAdEvents(*view, serial);
    return view;
}

void AdsManager::ListenToAdEvents(BannerView& view, int serial) {
    view.on_loaded = while_alive(*this, [serial](AdsManager& m) { m.changeBannerBools(serial, true); });
    view.on_load_failed =
        while_alive(*this, [serial](AdsManager& m, const AdError&) { m.changeBannerBools(serial, false); });
}

// Finds the slot by serial. If a slot is shown again while serial 1 is loading, it now holds
// serial 2, and the late answer for 1 matches nothing.
void AdsManager::changeBannerBools(int serial, bool loaded) {
    for (int i = 0; i < kSlotCount; ++i) {
        if (banner_serial_[i] != serial || !bannerViews[i]) continue;
        // A failed load clears both flags, so the next show_banner_slot() builds a new view
        // instead of showing this one.
        bannerLoaded[i] = loaded;
        // The service keeps a view hidden before its load hidden; the flag must agree, or the
        // app-open advert's closing would bring the banner back.
        bannerShowing[i] = loaded && !banner_hidden_while_loading_[i];
    }
}

// Clears the showing flag even where there is no view, so ShowBannersForAppOpenAd() cannot bring
// back a banner the game has hidden.
void AdsManager::hide_slots(std::initializer_list<int> slots) {
    for (int s : slots) {
        if (bannerViews[s]) {
            bannerViews[s]->hide();
            if (!bannerLoaded[s]) banner_hidden_while_loading_[s] = true;
        }
        bannerShowing[s] = false;
    }
}

// Each hide method covers every banner size at its position, because the caller names a place and
// not the slot that was shown there. A new slot must be added to the matching list.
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

// The seven position groups together cover every slot in the enum.
void AdsManager::hideAllBanners() {
    hideTopBanner();
    hideBottomBanner();
    hideBottomLeftBanner();
    hideBottomRightBanner();
    hideCenterBanner();
    hideTopLeftBanner();
    hideTopRightBanner();
}

// Hides the views but leaves bannerShowing alone: those flags are the record
// ShowBannersForAppOpenAd() uses to restore exactly these banners. A banner the game hides in the
// meantime loses its flag and stays hidden.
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
    // None was ready, so nothing is shown for this call; the loads serve a later one.
    tryToLoadAllInterstitials();
}

// One after another, half a second apart.
void AdsManager::tryToLoadAllInterstitials() {
    for (int slot = 0; slot < kInterstitialSlots; ++slot)
        later(*this, kLoadInterstitial[slot], 0.5f * static_cast<float>(slot + 1));
}

void AdsManager::loadInterstital(int slot) {
    if (suppressed()) return;
    // Dropped before the unit is chosen, so a slot without a configured id ends up empty. With two
    // ids and test adverts off, slots 2 to 4 do not load.
    drop(interstitialAd[slot]);
    std::string unit;
    if (ShowTestAds) unit = ads().test_unit(AdFormat::Interstitial);
    else if (static_cast<int>(interstitialIds.size()) > slot) unit = interstitialIds[slot];
    else return;
    load_full_screen(interstitialAd[slot], unit, {AdFormat::Interstitial, "Interstitial " + std::to_string(slot)},
                     [slot](AdsManager& m, FullScreenAd& ad) { m.RegisterInterEvents(ad, slot); });
}

// ---- every full-screen format ----

void AdsManager::load_full_screen(std::shared_ptr<FullScreenAd>& held, const std::string& unit, FullScreenLoad how,
                                  std::function<void(AdsManager&, FullScreenAd&)> took) {
    AdsService& service = ads();
    drop(held);
    // A count and not a flag, because a kind can be requested again while a load is out: two
    // requests make 2, and the kind counts as idle only after both answers.
    if (how.loads_out) ++*how.loads_out;
    // `held` and `loads_out` are fields of this gateway: they last as long as the guard lets answers in.
    auto answer = [into = &held, how, took](AdsManager& m, std::shared_ptr<FullScreenAd> ad, std::optional<AdError> err) {
        // Comes before the failure check, so a failed load is counted off too; otherwise
        // reload_missing_rewarded() would take it as loading forever.
        if (how.loads_out) --*how.loads_out;
        if (err || !ad) {
            std::string line = how.what + " failed to load: " + (err ? err->message : "no advert came back");
            how.failure_is_error ? m.log().error(line) : m.log().info(line);
            return;
        }
        *into = std::move(ad);
        // Uses the stored advert, since `ad` is empty after the move.
        took(m, **into);
    };
    service.load(how.format, unit, CreateAdRequest(), while_alive(*this, std::move(answer)));
}

// isAdAlreadyShowing keeps DelayInAppOpen() from putting an app-open advert over this one. Closing
// clears wentToBackground too, so time spent in the advert does not count as a return to the app.
void AdsManager::RegisterInterEvents(FullScreenAd& ad, int slot) {
    ad.on_impression = while_alive(*this, [](AdsManager& m) { m.isAdAlreadyShowing = true; });
    ad.on_closed = while_alive(*this, [slot](AdsManager& m) {
        m.wentToBackground = false;
        m.loadInterstital(slot);
        m.isAdAlreadyShowing = false;
    });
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
    // The pending check matters after startup: a question 2 seconds after initialization finds the
    // video load scheduled for second 5 and does not start a second one.
    if (video_loads_out_ == 0 && !is_invoking(kLoadVideoAD.name)) LoadVideoAD();
    if (rewarded_inter_loads_out_ == 0 && !is_invoking(kLoadRewardedInterstitial.name)) loadRewardedInterstitial();
}

bool AdsManager::checkIfRewardedInterstitialIsLoaded() {
    if (suppressed()) return false;
    return rewardedInterstitialAD && rewardedInterstitialAD->can_show();
}

// Prefers the rewarded video and falls back to the rewarded interstitial. With neither ready, the
// request ends at once, and adverts that load afterwards wait for a new request.
void AdsManager::ShowRewardVideoRewardInter() {
    // The screen that set its flag for this request; whatever follows ends or pays its request.
    int asker = asking();
    if (suppressed()) {
        request_ended(asker);
        return;
    }
    if (videoAD && videoAD->can_show()) {
        ShowRewardedVideoAd(asker);
    } else if (checkIfRewardedInterstitialIsLoaded()) {
        ShowRewardedInterstitial(asker);
        // The fallback was used because no video was ready, so one is requested now; the
        // interstitial reloads itself when it closes.
        LoadVideoAD();
    } else {
        LoadVideoAD();
        later(*this, kLoadRewardedInterstitial, 1.0f);
        request_ended(asker);
    }
}

// Checks readiness again because it can be called directly. With no video to show, it starts a
// load and ends the request, so the asker is not left waiting.
void AdsManager::ShowRewardedVideoAd(int asker) {
    if (videoAD && videoAD->can_show()) {
        show_rewarded(*videoAD, &AdsManager::LoadVideoAD, asker);
    } else {
        LoadVideoAD();
        request_ended(asker);
    }
}

void AdsManager::ShowRewardedInterstitial(int asker) {
    if (!rewardedInterstitialAD || !rewardedInterstitialAD->can_show()) {
        request_ended(asker);
        return;
    }
    show_rewarded(*rewardedInterstitialAD, &AdsManager::loadRewardedInterstitial, asker);
}

// The advert carries its asker: its reward goes to that screen only, and its closing or a failed
// show ends that screen's request, so a flag is never left set for a later advert to take.
void AdsManager::show_rewarded(FullScreenAd& ad, void (AdsManager::*reload)(), int asker) {
    register_rewarded(ad, reload);  // afresh: an earlier show that failed leaves no asker behind
    auto ended = while_alive(*this, [asker](AdsManager& m) { m.request_ended(asker); });
    // The capture copies the current close handler before the assignment replaces it, so the new
    // handler runs the flag reset and reload first and then ends the request.
    ad.on_closed = [closed = ad.on_closed, ended] {
        if (closed) closed();
        ended();
    };
    ad.on_failed_to_show = [ended](const AdError&) { ended(); };
    ad.show(while_alive(*this, [asker](AdsManager& m, const AdReward& r) { m.HandleReward(asker, r); }));
}

// Looked up at each use, so routing provided to the engine after this gateway awoke is still
// found.
RewardRouting* AdsManager::routing() { return engine().service<RewardRouting>(); }

int AdsManager::asking() {
    RewardRouting* r = routing();
    return r ? r->asking() : RewardRouting::kNobody;
}

// `asker` may be kNobody (-1) when no screen had set its flag. It is passed on unfiltered, here
// and in HandleReward(), so a RewardRouting must accept it.
void AdsManager::request_ended(int asker) {
    if (RewardRouting* r = routing()) r->ended(asker);
}

void AdsManager::HandleReward(int asker, const AdReward& reward) {
    if (auto* r = routing()) {
        if (!r->route(asker, reward)) log().info("Reward earned, but no screen asked for it");
    } else {
        log().info("Reward earned, but nothing routes rewards");
    }
}

// Runs when the advert loads and again before each show. It replaces the close handler outright,
// which removes the asker bound by an earlier show. `reload` lets both rewarded kinds share it.
void AdsManager::register_rewarded(FullScreenAd& ad, void (AdsManager::*reload)()) {
    ad.on_impression = while_alive(*this, [](AdsManager& m) { m.isAdAlreadyShowing = true; });
    ad.on_closed = while_alive(*this, [reload](AdsManager& m) {
        m.wentToBackground = false;
        m.isAdAlreadyShowing = false;
        (m.*reload)();
    });
}

void AdsManager::LoadVideoAD() {
    if (suppressed()) return;
    load_full_screen(videoAD, unit_or_test(rewardedVideoID, AdFormat::Rewarded),
                     {AdFormat::Rewarded, "Rewarded video", false, &video_loads_out_},
                     [](AdsManager& m, FullScreenAd& ad) { m.register_rewarded(ad, &AdsManager::LoadVideoAD); });
}

void AdsManager::loadRewardedInterstitial() {
    if (suppressed()) return;
    load_full_screen(rewardedInterstitialAD, unit_or_test(rewardedInterstitialID, AdFormat::RewardedInterstitial),
                     {AdFormat::RewardedInterstitial, "Rewarded interstitial", false, &rewarded_inter_loads_out_},
                     [](AdsManager& m, FullScreenAd& ad) { m.register_rewarded(ad, &AdsManager::loadRewardedInterstitial); });
}

// ---- app-open advert ----

void AdsManager::on_application_pause(bool paused) {
    if (paused) {
        wentToBackground = true;
        return;
    }
    // Replaces a check still pending, so two quick resumes lead to one. The 0.15 second wait lets
    // a full-screen advert's close handler clear wentToBackground before DelayInAppOpen() reads
    // it.
    cancel_invoke(kDelayInAppOpen.name);
    later(*this, kDelayInAppOpen, 0.15f);
}

void AdsManager::DelayInAppOpen() {
    if (wentToBackground && showAppOpenAd && !isAdAlreadyShowing) ShowAppOpenAd();
}

void AdsManager::ShowAppOpenAd() {
    if (suppressed()) return;
    // With nothing ready, this starts a load, and the check below shows the advert only if it is
    // already in; otherwise it is kept for a later return to the app.
    if (!thisAppOpenAd || !thisAppOpenAd->can_show()) LoadAppOpenAd();
    if (thisAppOpenAd && thisAppOpenAd->can_show() && !isShowingAppOpenAd) {
        thisAppOpenAd->show();
        HideBannersForAppOpenAd();
    }
}

void AdsManager::LoadAppOpenAd() {
    if (suppressed()) return;
    // Unlike the other formats, a failure here goes to the error log.
    load_full_screen(thisAppOpenAd, unit_or_test(appOpenAdID, AdFormat::AppOpen),
                     {AdFormat::AppOpen, "App open ad", true}, &AdsManager::RegisterAppOpenEventHandlers);
}

void AdsManager::RegisterAppOpenEventHandlers(FullScreenAd& ad) {
    ad.on_impression = while_alive(*this, [](AdsManager& m) { m.isShowingAppOpenAd = true; });
    ad.on_closed = while_alive(*this, [](AdsManager& m) {
        m.wentToBackground = false;
        // Let go before LoadAppOpenAd(), whose drop() then finds nothing to destroy.
        m.thisAppOpenAd.reset();
        m.isShowingAppOpenAd = false;
        m.LoadAppOpenAd();
        m.ShowBannersForAppOpenAd();
    });
    // Brings back the banners that ShowAppOpenAd() hid. It requests no replacement, but the field
    // is now empty, so the next ShowAppOpenAd() loads one.
    ad.on_failed_to_show = while_alive(*this, [](AdsManager& m, const AdError&) {
        m.thisAppOpenAd.reset();
        m.isShowingAppOpenAd = false;
        m.ShowBannersForAppOpenAd();
    });
}

}  // namespace tg
