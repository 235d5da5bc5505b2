/*
 * Runs the garage screen around activeObjectIdx, the zero-based index of the truck on show. awake
 * settles prices, stats and names before the other steps read them. on_enable, the tabs and the
 * arrows go through choose, which redraws the widgets for one index, while update works out the
 * lock again from the stored ownership. Next acts on that lock: an owned truck is stored and mode
 * selection follows, a locked one leads to showDialogs and a coin purchase. The advert path goes
 * from the OnVsReward methods through Reward and is paid in GiveReward, with RewardCheck as its
 * flag.
 */
#include "frontend/vehicle_selection.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/truck_data.h"
#include "rewards/truck_cooldowns.h"
#include "services/ads_manager.h"
#include "services/loading_sequences.h"
#include "services/rewarded_request.h"
#include "services/sound_manager.h"
#include "services/transitions.h"
#include "state/keys.h"
#include "state/progress.h"

namespace tg {

namespace {

// The names the garage shows when neither the scene nor the truck file gives them.
const std::array<const char*, 6> kDefaultNames = {"VUVAV 1997", "VUVAV 1998", "VUVAV 1999",
                                                  "VUVAV 2000", "VUVAV 2001", "VUVAV 2002"};

void click_sound() { SoundManager::instance->ButtonClick(); }

}  // namespace

// --- Lifecycle -------------------------------------------------------------------------------

void VehicleSelection::awake() {
    instance = this;
    fill_from_truck_data();
}

// Clears the shared handle only while it still points here, so a garage that woke later and took
// over `instance` stays reachable when this one goes.
void VehicleSelection::on_destroy() {
    if (instance.get() == this) instance = nullptr;
}

// Scene values win over the truck file. The file is used only if the scene gives no shown prices,
// and then it replaces the charged prices too, so both kinds come from one source. A scene that
// does give prices must therefore give the four stat lists as well, or the size test at the end
// throws.
void VehicleSelection::fill_from_truck_data() {
    const TruckCatalog* catalog = engine().service<TruckCatalog>();
    if (vehicleprice.empty() && catalog && catalog->trucks.size() == kTrucks) {
        const auto& t = catalog->trucks;
        vehicleprice.clear();
        for (const TruckData& d : t) vehicleprice.push_back(d.shown_price);
        // Slot n - 1 belongs to truck index n: index 1 goes to Vehicle2Price and index 5 to
        // Vehicle6Price. Index 0 has no slot because it is never sold.
        int* charged[] = {&Vehicle2Price, &Vehicle3Price, &Vehicle4Price, &Vehicle5Price, &Vehicle6Price};
        for (int n = 1; n < kTrucks; ++n) *charged[n - 1] = t[n].charged_price;
        // Copies one stat of each truck, picked by member pointer, and leaves a list the scene
        // already filled as it is.
        auto column = [&](std::vector<int>& out, int TruckData::*stat) {
            if (!out.empty()) return;
            for (const TruckData& d : t) out.push_back(d.*stat);
        };
        column(speed, &TruckData::speed);
        column(handling, &TruckData::handling);
        column(grip, &TruckData::grip);
        column(brake, &TruckData::brake);
        if (truckNames.empty())
            for (const TruckData& d : t) truckNames.push_back(d.name);
    }
    if (truckNames.empty()) truckNames.assign(kDefaultNames.begin(), kDefaultNames.end());
    // Later code indexes these lists by truck number, so a wrong length stops the garage here
    // instead of in the middle of a frame.
    for (auto* list : {&vehicleprice, &speed, &handling, &grip, &brake}) {
        if (list->size() != kTrucks)
            throw MissingReference("the garage has no prices and stats for its " + std::to_string(kTrucks) +
                                   " trucks: neither the scene nor the truck file gives them");
    }
}

// Truck 0 is recorded as owned before choose runs, so there is a truck the player can take from
// the first visit on. The buy button and the real lock state follow from setLocks at the next
// update.
void VehicleSelection::on_enable() {
    Progress(store()).own_truck(0);
    isLocked = false;
    // The kept truck is shown whole, as a player left it: name, marker, model, price and buttons
    // agree (truck 1 on the first visit). No click: nothing was pressed.
    choose(activeObjectIdx);
    move_stat_bars();
}

void VehicleSelection::update() {
    TotalEarningTxt->text = coin_label_spaced(Progress(store()).coins());
    setLocks();
    move_stat_bars();
}

// Moves each bar a share of its remaining gap, so it starts fast and slows near the target. With a
// delta of 0.02, k is 0.06: a bar at 0.50 heading for a stat of 80 (0.80) moves by 0.30 * 0.06 to
// 0.518.
void VehicleSelection::move_stat_bars() {
    float k = engine().time().delta * kBarSpeed;
    std::size_t n = static_cast<std::size_t>(activeObjectIdx);
    auto step = [&](Handle<Image>& bar, const std::vector<int>& stat) {
        float target = static_cast<float>(stat.at(n)) / 100.0f;
        bar->set_fill_amount(bar->fill_amount + (target - bar->fill_amount) * k);
    };
    step(Speedfill, speed);
    step(handlingfill, handling);
    step(Brakefill, brake);
    step(Gripfill, grip);
}

// --- Ownership and locks ---------------------------------------------------------------------

bool VehicleSelection::owned(int index) const {
    return Progress(store()).owns_truck(index);
}

// Valid for index 1 to 5 only, since index 0 would read before the array; callers test the range
// first. Index 1 gives Vehicle2Price.
int VehicleSelection::charged_price(int index) const {
    const int prices[] = {Vehicle2Price, Vehicle3Price, Vehicle4Price, Vehicle5Price, Vehicle6Price};
    return prices[index - 1];
}

// Entry k serves truck index k + 1, hence the n - 1 wherever this array is indexed. The entries
// point at the member handles themselves and are valid only as long as this component.
std::array<Handle<GameObject>*, 5> VehicleSelection::advert_buttons() {
    return {&AdBtn1, &AdBtn2, &AdBtn3, &AdBtn4, &AdBtn5};
}

std::array<Handle<GameObject>*, 5> VehicleSelection::time_bars() {
    return {&RemainingTimebar1, &RemainingTimebar2, &RemainingTimebar3, &RemainingTimebar4, &RemainingTimebar5};
}

// Starts from unlocked and locks again if the store says the truck is not owned, so ownership
// gained elsewhere shows at the next frame. It only ever turns an advert button on; hiding them is
// left to choose and to the methods that grant a truck.
void VehicleSelection::setLocks() {
    buyBtn->set_active(false);
    isLocked = false;
    int n = activeObjectIdx;
    if (!owned(n)) {
        buyBtn->set_active(true);
        isLocked = true;
        if (n >= 1) (*advert_buttons()[n - 1])->set_active(true);
    }
}

// --- Choosing and browsing -------------------------------------------------------------------

void VehicleSelection::show_truck(int n) {
    vehicleList.at(n)->set_active(true);
    vehicles.at(n)->set_active(true);
    // Hiding the whole list first means no caller has to know which model was on show before.
    for (auto& v : vehicles) v->set_active(false);
    vehicles.at(n)->set_active(true);
}

std::string VehicleSelection::price_text(int n) const {
    if (n == 0) return kOwn;
    if (owned(n)) return kPurchased;
    return coin_label_trailing(vehicleprice.at(n));
}

// Redraws everything that depends on the selected index, so callers need not undo the previous
// choice. It leaves isLocked and buyBtn to setLocks. An index outside the lists throws from at().
void VehicleSelection::choose(int n) {
    activeObjectIdx = n;
    show_truck(n);
    TruckNumberTxt->text = truckNames.at(n);
    auto ads = advert_buttons();
    auto bars = time_bars();
    if (n == 0) {
        vehiclepricetxt->text = kOwn;
        for (auto* b : ads) (*b)->set_active(false);
        for (auto* b : bars) (*b)->set_active(false);
    } else if (owned(n)) {
        vehiclepricetxt->text = kPurchased;
        for (auto* b : ads) (*b)->set_active(false);
        // Lights one bar and darkens the other four: for n = 3 only k = 2, RemainingTimebar3, is
        // on.
        for (int k = 0; k < 5; ++k) (*bars[k])->set_active(k == n - 1);
    } else {
        vehiclepricetxt->text = price_text(n);
        for (auto* b : bars) (*b)->set_active(false);
        for (int k = 0; k < 5; ++k) (*ads[k])->set_active(k == n - 1);
    }
    // The selected tab shows its mark and cannot be pressed again; the other tabs become
    // pressable.
    for (int k = 0; k < kTrucks; ++k) {
        Button& b = *ChooseTruckBtns.at(k);
        b.game_object().child(0)->set_active(k == n);
        b.interactable = k != n;
    }
}

// The arrows and the tabs select alike: a browsed truck shows its own name, price tag, advert
// button or time bar and tab mark, never those of the truck chosen before.
void VehicleSelection::Truck1() { click_sound(); choose(0); }
void VehicleSelection::Truck2() { click_sound(); choose(1); }
void VehicleSelection::Truck3() { click_sound(); choose(2); }
void VehicleSelection::Truck4() { click_sound(); choose(3); }
void VehicleSelection::Truck5() { click_sound(); choose(4); }
void VehicleSelection::Truck6() { click_sound(); choose(5); }

void VehicleSelection::RightFun() {
    log().info(std::to_string(activeObjectIdx));
    click_sound();
    int n = activeObjectIdx + 1;
    // Wraps past the end of the shorter list: with six entries in both, 5 goes to 6 and then to 0.
    if (n >= static_cast<int>(vehicleList.size()) || n >= static_cast<int>(vehicles.size())) n = 0;
    choose(n);
}

void VehicleSelection::LeftFun() {
    click_sound();
    int n = activeObjectIdx - 1;
    // Wraps the other way: from 0 to -1 and then to the last entry, 5 when there are six.
    if (n < 0) n = static_cast<int>(vehicleList.size()) - 1;
    choose(n);
}

// --- Next, Back and buying -------------------------------------------------------------------

void VehicleSelection::NextBtnFun() {
    click_sound();
    // The choice is stored only for an unlocked truck. A locked one stays on this screen and goes
    // to the purchase step instead.
    if (isLocked) {
        showDialogs();
        return;
    }
    store().set_int(keys::Vehicle, activeObjectIdx);
    LoadingPanel->set_active(true);
    start_routine("LoadingProgress", LoadingProgress(kLoadingTime));
    start_routine("loadloading", loadloading());
}

Routine VehicleSelection::LoadingProgress(float maxLoadingTime) {
    return progress_bar(slider, LoadingText, maxLoadingTime);
}

Routine VehicleSelection::loadloading() {
    return screen_switch({{vehcicleselectionPanel, false}, {ModePanel, true}, {ModeSelectionScript, true},
                          {LoadingPanel, false}});
}

void VehicleSelection::BackButtonFun() {
    click_sound();
    GameObject& cam = mainCamera->game_object();
    cam.set_world_position(StartPos->world_position());
    // The camera takes a rotation relative to its parent, while StartPos gives one in world space.
    // World is parent times local, so local is the inverse of parent times world: with a parent
    // turned 90 degrees about an axis and a target of 120 about the same axis, the local turn is
    // 30. Without a parent the identity (w = 1) leaves the target unchanged.
    glm::quat parent = cam.parent() ? cam.parent()->world_rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    cam.transform().rotation = glm::inverse(parent) * StartPos->world_rotation();
    Mcam->set_active(true);
    Vcam->set_active(false);
    vehcicleselectionPanel->set_active(false);
    mainMenuPanel->set_active(true);
    MainMenuScript->set_active(true);
}

// With more coins than the charged price, the purchase is made within this call through
// UnlockYesFun. The range test on n must stay ahead of charged_price, which is only valid for 1 to
// 5.
void VehicleSelection::showDialogs() {
    int n = activeObjectIdx;
    if (n >= 1 && n < kTrucks && !owned(n) && Progress(store()).coins() > charged_price(n)) {
        unlockDialog->set_active(true);
        start_routine("OffDialog1", OffDialog1());
        UnlockYesFun();
    } else {
        insuficientCash->set_active(true);
        start_routine("OffDialog", OffDialog());
    }
}

void VehicleSelection::unlockFunction() {
    int n = activeObjectIdx;
    if (n < 1 || n >= kTrucks) return;
    Progress progress(store());
    // Payment comes before ownership: if the spend is refused, the method returns with the truck
    // still locked and the widgets untouched.
    if (!progress.try_spend(charged_price(n))) return;
    progress.own_truck(n);
    buyBtn->set_active(false);
    (*advert_buttons()[n - 1])->set_active(false);
    vehiclepricetxt->text = kPurchased;
    isLocked = false;
}

// unlockFunction checks range and coins itself and may change nothing; the coin label is refreshed
// and the dialog closed either way.
void VehicleSelection::UnlockYesFun() {
    unlockFunction();
    TotalEarningTxt->text = coin_label_trailing(Progress(store()).coins());
    unlockDialog->set_active(false);
}

void VehicleSelection::UnlockNoBtn() {
    click_sound();
    unlockDialog->set_active(false);
}

void VehicleSelection::CashOKBtnFun() {
    click_sound();
    insuficientCash->set_active(false);
}

Routine VehicleSelection::OffDialog() { return timed_hide(insuficientCash, kDialogTime); }
Routine VehicleSelection::OffDialog1() { return timed_hide(unlockDialog, kDialogTime); }

// --- Advert unlock ---------------------------------------------------------------------------

bool VehicleSelection::ready_to_unlock(int n) {
    switch (n) {
        case 1: return DailyReward1::instance->Ready1();
        case 2: return DailyReward2::instance->Ready2();
        case 3: return DailyReward3::instance->Ready3();
        case 4: return DailyReward4::instance->Ready4();
        case 5: return DailyReward5::instance->Ready5();
    }
    return false;
}

void VehicleSelection::after_advert_granted(int n) {
    switch (n) {
        case 1: DailyReward1::instance->Click1(); break;
        case 2: DailyReward2::instance->Click2(); break;
        case 3: DailyReward3::instance->Click3(); break;
        case 4: DailyReward4::instance->Click4(); break;
        case 5: DailyReward5::instance->Click5(); break;
    }
}

// While the cooldown is not ready a tap does nothing. RewardCheck is raised before Reward because
// Reward may lower it again when no advert was asked for; the reverse order would leave it raised.
void VehicleSelection::OnVsReward1() { if (ready_to_unlock(1)) { RewardCheck = true; Reward(); } }
void VehicleSelection::OnVsReward2() { if (ready_to_unlock(2)) { RewardCheck = true; Reward(); } }
void VehicleSelection::OnVsReward3() { if (ready_to_unlock(3)) { RewardCheck = true; Reward(); } }
void VehicleSelection::OnVsReward4() { if (ready_to_unlock(4)) { RewardCheck = true; Reward(); } }
void VehicleSelection::OnVsReward5() { if (ready_to_unlock(5)) { RewardCheck = true; Reward(); } }

// Passes the address of RewardCheck, not a copy, so the request works on this component's own
// flag.
RewardedRequest VehicleSelection::advert_request() {
    return {internetPanel, adnotavailpanel, kNoticeTime, &RewardCheck};
}

// A request that shows no advert is over at once: its flag must not wait for another screen's
// advert to pay this truck.
void VehicleSelection::Reward() {
    if (request_rewarded_advert(*this, advert_request()) != RequestAnswer::Asked) RewardCheck = false;
}

void VehicleSelection::AdNotAvailable() { show_not_available(*this, advert_request()); }

// Unlocks the truck selected at the time of the call, without spending coins. The matching
// cooldown object is told first, then ownership is recorded and the time bar takes the place of
// the advert button.
void VehicleSelection::GiveReward() {
    int n = activeObjectIdx;
    if (n < 1 || n >= kTrucks) return;
    after_advert_granted(n);
    Progress(store()).own_truck(n);
    buyBtn->set_active(false);
    (*advert_buttons()[n - 1])->set_active(false);
    (*time_bars()[n - 1])->set_active(true);
    vehiclepricetxt->text = kPurchased;
    isLocked = false;
    RewardCheck = false;
    log().info("Give Reward " + std::to_string(n));
}

// Index 5 is the sixth truck, whichever one is selected, and AdBtn5 is its advert button. No coins
// are spent and no cooldown object is called.
void VehicleSelection::GiveTruckRewardOnDailyReward() {
    log().info(" Vehicle Unlock Called");
    Progress(store()).own_truck(5);
    buyBtn->set_active(false);
    AdBtn5->set_active(false);
    vehiclepricetxt->text = kPurchased;
    isLocked = false;
    log().info("Give Reward 5");
}

// --- Scene data ------------------------------------------------------------------------------

std::optional<FieldProblem> VehicleSelection::check_scene_data() const {
    auto six = [](std::size_t n) { return n == static_cast<std::size_t>(kTrucks); };
    for (auto [field, list] : {std::pair{"ChooseTruckBtns", ChooseTruckBtns.size()}, {"vehicleList", vehicleList.size()},
                               {"vehicles", vehicles.size()}}) {
        if (!six(list)) return FieldProblem{field, "needs " + std::to_string(kTrucks) + " entries, got " + std::to_string(list)};
    }
    for (std::size_t k = 0; k < ChooseTruckBtns.size(); ++k) {
        const auto& b = ChooseTruckBtns[k];
        std::string field = "ChooseTruckBtns[" + std::to_string(k) + "]";
        if (!b.get()) return FieldProblem{field, "is not set"};
        // choose switches child 0 of each tab on or off, so a tab without children cannot be used.
        if (b->game_object().children().empty())
            return FieldProblem{field, "\"" + b->game_object().path() + "\" needs its selection mark as its first child"};
    }
    for (auto [field, list] : {std::pair{"vehicleprice", &vehicleprice}, {"speed", &speed}, {"handling", &handling},
                               {"grip", &grip}, {"brake", &brake}}) {
        // Empty lists come from the truck file when the garage wakes.
        if (!list->empty() && !six(list->size()))
            return FieldProblem{field, "needs " + std::to_string(kTrucks) + " entries or none, got " +
                                           std::to_string(list->size())};
        // Compared as a string_view because field is a plain character pointer, and == on pointers
        // would compare addresses. Stats stop at 100 because the bars divide by 100 to get a fill
        // of at most 1; prices have no upper limit.
        bool stat = std::string_view(field) != "vehicleprice";
        for (std::size_t k = 0; k < list->size(); ++k) {
            int v = (*list)[k];
            if (v < 0 || (stat && v > 100))
                return FieldProblem{std::string(field) + "[" + std::to_string(k) + "]",
                                    (stat ? "is a stat from 0 to 100, got " : "is a price of 0 or more, got ") +
                                        std::to_string(v)};
        }
    }
    // An empty list is allowed: awake fills it from the truck file or the default names.
    if (!truckNames.empty() && !six(truckNames.size()))
        return FieldProblem{"truckNames", "needs " + std::to_string(kTrucks) + " names or none"};
    for (auto [field, price] : {std::pair{"Vehicle2Price", Vehicle2Price}, {"Vehicle3Price", Vehicle3Price},
                                {"Vehicle4Price", Vehicle4Price}, {"Vehicle5Price", Vehicle5Price},
                                {"Vehicle6Price", Vehicle6Price}}) {
        if (price < 0) return FieldProblem{field, "is a price of 0 or more, got " + std::to_string(price)};
    }
    return std::nullopt;
}

}  // namespace tg
