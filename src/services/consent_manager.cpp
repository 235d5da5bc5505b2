/*
 * Runs the consent step as a chain of answers: a delayed start, the consent information update,
 * the form, then the start of the adverts. A handle to the component travels along the chain, and
 * an error at either answer moves to the next scene only while that handle is still set.
 */
#include "services/consent_manager.h"

#include <algorithm>

#include "platform/engine.h"
#include "services/ads_manager.h"
#include "services/required_service.h"

namespace tg {

namespace {

AdsService& ads_of(Engine& e) { return required_service<AdsService>(e, "advertising"); }

}  // namespace

void ConsentManager::start() { invoke(&ConsentManager::FuncStart, kStartDelay, "FuncStart"); }

void ConsentManager::FuncStart() {
    Handle<ConsentManager> self(this);
    Engine* e = &engine();
    // Engine pointer and handle are captured by value, because the answer may come after this
    // method has returned and its locals are gone.
    ads_of(*e).request_consent_info_update(ConsentRequest{.tag_for_under_age_of_consent = false},
                                           [e, self](std::optional<AdError> error) {
                                               e->guarded("ConsentManager.OnConsentInfoUpdated",
                                                          [&] { info_updated(*e, self, std::move(error)); });
                                           });
}

void ConsentManager::OnConsentInfoUpdated(std::optional<AdError> error) {
    info_updated(engine(), Handle<ConsentManager>(this), std::move(error));
}

void ConsentManager::info_updated(Engine& e, Handle<ConsentManager> self, std::optional<AdError> error) {
    if (error) {
        // Moving on is the splash's business; from a later scene it would skip a screen.
        if (self) load_next_scene(e);
        e.log().error("Consent information update failed: " + error->message);
        return;
    }
    Engine* ep = &e;
    ads_of(e).load_and_show_consent_form_if_required([ep, self](std::optional<AdError> form_error) {
        ep->guarded("ConsentManager.OnConsentFormDismissed", [&] { form_done(*ep, self, std::move(form_error)); });
    });
}

void ConsentManager::form_done(Engine& e, Handle<ConsentManager> self, std::optional<AdError> form_error) {
    if (form_error) {
        e.log().error("Consent form failed: " + form_error->message);
        if (self) load_next_scene(e);
        return;
    }
    // The handle is not tested here: the gateway is reached through its own instance, so an answer
    // counts even after this component has gone. If adverts may not be requested, or there is no
    // gateway, nothing is started.
    if (ads_of(e).can_request_ads() && AdsManager::instance) AdsManager::instance->InitializeAds();
}

void ConsentManager::load_next_scene(Engine& e) {
    const auto& order = e.build_order();
    std::string here = e.active_scene_name();
    auto it = std::find(order.begin(), order.end(), here);
    // The end test must come first, since std::next on end() is undefined. With the order A, B, C,
    // scene B leads to C, while C or an unlisted scene logs an error and loads nothing.
    if (it == order.end() || std::next(it) == order.end()) {
        e.log().error("Consent: no scene follows \"" + here + "\" in the build order");
        return;
    }
    e.load_scene_async(*std::next(it));
}

}  // namespace tg
