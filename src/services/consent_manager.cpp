#include "services/consent_manager.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/while_alive.h"
#include "services/ads_manager.h"
#include "services/required_service.h"

namespace tg {

AdsService& ConsentManager::ads() const { return required_service<AdsService>(engine(), "advertising"); }

void ConsentManager::start() { invoke(&ConsentManager::FuncStart, kStartDelay, "FuncStart"); }

void ConsentManager::FuncStart() {
    // The splash may be gone by the time the answer comes.
    ads().request_consent_info_update(ConsentRequest{.tag_for_under_age_of_consent = false},
                                      while_alive(*this, &ConsentManager::OnConsentInfoUpdated));
}

void ConsentManager::OnConsentInfoUpdated(std::optional<AdError> error) {
    if (error) {
        load_next_scene();
        log().error("Consent information update failed: " + error->message);
        return;
    }
    ads().load_and_show_consent_form_if_required(while_alive(*this, [](ConsentManager& m, std::optional<AdError> form_error) {
        if (form_error) {
            m.log().error("Consent form failed: " + form_error->message);
            m.load_next_scene();
            return;
        }
        if (m.ads().can_request_ads() && AdsManager::instance) AdsManager::instance->InitializeAds();
    }));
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
