#include "services/consent_manager.h"

#include <algorithm>

#include "platform/engine.h"
#include "services/ads_manager.h"

namespace tg {

AdsService& ConsentManager::ads() const {
    auto* s = engine().service<AdsService>();
    if (!s) throw MissingReference("no advertising service was provided to the engine");
    return *s;
}

void ConsentManager::start() { invoke(&ConsentManager::FuncStart, kStartDelay, "FuncStart"); }

void ConsentManager::FuncStart() {
    Handle<ConsentManager> self(this);
    ads().request_consent_info_update(ConsentRequest{.tag_for_under_age_of_consent = false},
                                      [self](std::optional<AdError> error) {
                                          // The splash may be gone by the time the answer comes.
                                          if (self) self->OnConsentInfoUpdated(std::move(error));
                                      });
}

void ConsentManager::OnConsentInfoUpdated(std::optional<AdError> error) {
    if (error) {
        load_next_scene();
        log().error("Consent information update failed: " + error->message);
        return;
    }
    Handle<ConsentManager> self(this);
    ads().load_and_show_consent_form_if_required([self](std::optional<AdError> form_error) {
        if (!self) return;
        if (form_error) {
            self->log().error("Consent form failed: " + form_error->message);
            self->load_next_scene();
            return;
        }
        if (self->ads().can_request_ads() && AdsManager::instance) AdsManager::instance->InitializeAds();
    });
}

void ConsentManager::load_next_scene() {
    Engine& e = engine();
    const auto& order = e.build_order();
    std::string here = e.active_scene_name();
    auto it = std::find(order.begin(), order.end(), here);
    if (it == order.end() || std::next(it) == order.end()) {
        log().error("Consent: no scene follows \"" + here + "\" in the build order");
        return;
    }
    e.load_scene_async(*std::next(it));
}

}  // namespace tg
