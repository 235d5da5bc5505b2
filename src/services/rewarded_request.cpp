/*
 * Turns a screen's request into one of three answers, testing the network before the advert, so an
 * offline player gets the no-internet notice whether or not an advert is loaded.
 */
#include "services/rewarded_request.h"

#include "services/ads_manager.h"
#include "services/transitions.h"

namespace tg {

void show_timed_notice(Component& screen, std::string_view routine, Handle<GameObject> notice, float seconds) {
    notice->set_active(true);
    screen.start_routine(routine, timed_hide(notice, seconds));
}

void show_not_available(Component& screen, const RewardedRequest& request) {
    show_timed_notice(screen, "adnotavailpanelOff", request.not_available, request.notice_time);
}

RequestAnswer request_rewarded_advert(Component& screen, const RewardedRequest& request) {
    if (!screen.engine().device().network_reachable) {
        show_timed_notice(screen, "netPanelOff", request.no_internet, request.notice_time);
        return RequestAnswer::Offline;
    }
    if (!AdsManager::instance->CheckIfRewardVideoRewardInterIsLoaded()) {
        show_not_available(screen, request);
        return RequestAnswer::NoAdvert;
    }
    // A null flag is allowed: the advert is still requested, but this call then marks no screen as
    // the asker.
    if (request.flag) *request.flag = true;
    AdsManager::instance->ShowRewardVideoRewardInter();
    return RequestAnswer::Asked;
}

}  // namespace tg
