#pragma once
// The consent step: asks the advertising service whether the player must answer its consent
// form, shows it if so, and then lets the advert gateway start. When the consent facility fails,
// the game moves on to the next scene at once rather than wait on it.
#include <optional>

#include "platform/ads_service.h"
#include "platform/component.h"

namespace tg {

class ConsentManager : public Component {
    TG_COMPONENT(ConsentManager)
public:
    Handle<GameObject> _consentForm;  // wired by scenes; the steps below do not use it

    static constexpr float kStartDelay = 0.25f;

    void start() override;
    void FuncStart();
    void OnConsentInfoUpdated(std::optional<AdError> error);

    template <class V>
    void describe(V& v) {
        v.field("_consentForm", _consentForm);
        v.operation("FuncStart", &ConsentManager::FuncStart);
    }

private:
    AdsService& ads() const;
    void load_next_scene();
};

}  // namespace tg
