#pragma once
// The consent step: asks the advertising service whether the player must answer its consent
// form, shows it if so, and then lets the advert gateway start. When the consent facility fails,
// the game moves on to the next scene at once rather than wait on it. The form stays up over the
// next scene when the splash moves on first; the player's answer still reaches the gateway then.
#include <optional>

#include "platform/ads_service.h"
#include "platform/component.h"

namespace tg {

// Asks for the player's advert consent shortly after its scene starts, then lets the advert gateway start.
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
    // The answers work through the engine, not this component, which may be gone by then.
    static void info_updated(Engine& e, Handle<ConsentManager> self, std::optional<AdError> error);
    static void form_done(Engine& e, Handle<ConsentManager> self, std::optional<AdError> form_error);
    static void load_next_scene(Engine& e);
};

}  // namespace tg
