/*
 * Runs the main menu and the player's profile, moving values between the store, the widgets and
 * the shared services. At start the saved profile is loaded into the widgets, then keys::CharPanel
 * decides whether the profile panel or the menu comes up. Avatar, flag, age and name choices reach
 * the store when SelectProfile confirms them, while a gender tap is stored at once. Stored avatar
 * and flag indices count from 0, but SelectProfilePic, SelectCountry and the members they set
 * count from 1. The instances of the sound, advert and daily reward services must exist before the
 * methods here use them.
 */
#include "frontend/main_menu_script.h"

#include <algorithm>
#include <cmath>

#include "frontend/scene_checks.h"
#include "rewards/daily_rewards_interface.h"
#include "services/ads_manager.h"
#include "services/analytics_reporter.h"
#include "services/rewarded_request.h"
#include "services/sound_manager.h"
#include "services/transitions.h"
#include "state/keys.h"
#include "state/progress.h"

namespace tg {

namespace {

// Throws instead of returning null, so a missing Animation is reported with the path of the entry
// that lacks it.
Animation& animation_of(const Handle<GameObject>& entry) {
    auto* a = entry->get_component<Animation>();
    if (!a) throw MissingReference("\"" + entry->path() + "\" has no Animation to mark it");
    return *a;
}

}  // namespace

void MainMenuScript::set_mark(const Handle<GameObject>& button, bool on) {
    // The mark is found by position, so it has to stay the button's first child.
    GameObject* mark = button->child(0);
    if (!mark) throw MissingReference("\"" + button->path() + "\" has no selection mark");
    mark->set_active(on);
}

void MainMenuScript::awake() {
    instance = this;
    // Silent until the first frame, so nothing of the scene's set-up is heard.
    engine().audio().volume = 0.0f;
    // Audio still paused would stay silent even after start restores the volume.
    engine().audio().paused = false;
}

void MainMenuScript::on_destroy() {
    // Leaves the handle alone if another instance has registered itself since.
    if (instance.get() == this) instance = nullptr;
}

void MainMenuScript::start() {
    // A scale of 0 left from a paused drive would freeze whatever in the menu runs on game time.
    engine().set_time_scale(1.0f);
    engine().audio().volume = 1.0f;
    engine().device().sleep_timeout = kSleepNever;
    TrafficIntensitySlider->set_value(static_cast<float>(store().get_int(keys::TrafficIntensity)));
    deviceMem = static_cast<float>(engine().device().memory_mb);
    AutoDetectGraphicSetting();
    // PlayClick sets this key to 1, so the intensity is detected at each start until Play is first
    // pressed, and the stored one is kept from then on.
    if (store().get_int(keys::Traffic) == 0) AutoDetectTrafficIntensity();
    // A first launch has no gender yet; one chosen before is the player's and stays.
    if (store().get_string(keys::GenderName).empty()) store().set_string(keys::GenderName, "Male");
    // Comes after the default gender is stored; with an empty gender neither button's mark would
    // be set.
    show_saved_profile();
    CIndex = store().get_int(keys::ControlIndex);
    apply_control(CIndex);

    // SelectProfile sets this key to 1, so the profile panel opens at each start until a profile
    // has been confirmed. In that case the daily reward waits too, and SelectProfile brings it up.
    if (store().get_int(keys::CharPanel) != 0) {
        ProfilePanel->set_active(false);
        MainmenuPanel->set_active(true);
        if (DailyRewardsInterface::instance->isRewardAvailableNow)
            DailyRewardsInterface::instance->DailyRewardPanel->set_active(true);
    } else {
        ProfilePanel->set_active(true);
        MainmenuPanel->set_active(false);
        invoke(&MainMenuScript::FlipSoundPlay, 0.3f, "FlipSoundPlay");
    }

    // Written once, as a float, on the first launch; the choices themselves are the saved ones.
    if (store().get_float(keys::ProfileImagAndCountry, 0.0f) == 0.0f)
        store().set_float(keys::ProfileImagAndCountry, 1.0f);

    Gerage->set_active(true);
    // Clears the banners first, so that the top one is the only one left showing.
    AdsManager::instance->hideAllBanners();
    AdsManager::instance->showBannerTop();
    if (engine().device().network_reachable) AnalyticsReporter::MainMenu(engine());
}

void MainMenuScript::update() {
    // Read from the store each frame, so coins earned while the menu is open show without anyone
    // telling it.
    TotalEarningTxt->text = coin_label_spaced(Progress(store()).coins());
    mark_sounds();
}

// --- Profile ---------------------------------------------------------------------------------

void MainMenuScript::StoreName() {
    // An empty field stores kDefaultName and also writes it into the input, so the player sees the
    // name that was saved. A name made only of spaces is not empty and is kept.
    if (inputFieldName->text.empty()) {
        theName = kDefaultName;
        TextInputName->get_component<InputField>()->set_text(theName);
    } else {
        theName = inputFieldName->text;
    }
    store().set_string(keys::ProfileName, theName);
}

void MainMenuScript::set_gender_marks(const std::string& gender) {
    // Any other string leaves both marks as they are.
    if (gender == "Male") {
        set_mark(MaleBtn, true);
        set_mark(FemaleBtn, false);
    } else if (gender == "Female") {
        set_mark(FemaleBtn, true);
        set_mark(MaleBtn, false);
    }
}

void MainMenuScript::SelectGender(std::string gender) {
    SelectedGender = gender;
    set_gender_marks(gender);
    store().set_string(keys::GenderName, SelectedGender);
}

void MainMenuScript::SelectAge() {
    // The fraction is dropped, not rounded: 24.9 gives 24.
    Age = static_cast<int>(std::trunc(AgeSlider->value()));
    log().info("Age:" + std::to_string(Age));
    AgeCounterTxt->text = std::to_string(Age);
}

// Moves the animated mark to one entry and returns the index really used, counted from 0. With six
// entries, index 8 becomes 5, and the log, which counts from 1, says that 9 is not among the 1 to
// 6 and that 6 is chosen.
int MainMenuScript::mark_choice(std::vector<Handle<GameObject>>& entries, int index, const char* what) {
    int last = static_cast<int>(entries.size()) - 1;
    // std::clamp needs a lower bound no higher than the upper one. An empty list makes last -1, so
    // the bound is raised to 0, and the at() below then throws.
    int chosen = std::clamp(index, 0, std::max(last, 0));
    if (chosen != index)
        log().info(std::string(what) + " " + std::to_string(index + 1) + " is not among the 1 to " +
                   std::to_string(last + 1) + " on show; choosing " + std::to_string(chosen + 1));
    for (auto& e : entries) {
        Animation& a = animation_of(e);
        // Rewinding and sampling put the entry back in its first pose before the animation stops;
        // disabling alone would leave it frozen partway.
        a.rewind();
        a.sample();
        a.set_enabled(false);
    }
    animation_of(entries.at(chosen)).set_enabled(true);
    return chosen;
}

void MainMenuScript::SelectProfilePic(int num) {
    // Tapping picture 3 marks entry 2 and keeps 3 in the member. The member holds the choice after
    // clamping, while the log line below shows the number asked for.
    ProfileImgindex = mark_choice(Profileimg, num - 1, "Avatar") + 1;
    log().info(std::to_string(num));
}

void MainMenuScript::SelectCountry(int num) {
    CountryIndex = mark_choice(Country, num - 1, "Flag") + 1;
    log().info(std::to_string(num));
}

void MainMenuScript::SelectProfile() {
    SoundManager::instance->ButtonClick();
    StoreName();
    store().set_int(keys::CharPanel, 1);
    // Back to counting from 0, the form in which show_saved_profile reads the index.
    store().set_int(keys::ProfileImage, ProfileImgindex - 1);
    store().set_int(keys::Country, CountryIndex - 1);
    store().set_int(keys::SelectedAge, Age);
    // The call is delayed, so the panels below have been swapped by the time the reward panel may
    // open over the menu.
    invoke(&MainMenuScript::ShowDailyReward, 0.01f, "ShowDailyReward");
    ProfilePanel->set_active(false);
    MainmenuPanel->set_active(true);
}

// Fills the widgets from the store and also the members that SelectProfile saves, so confirming
// without a change writes the same choices back, apart from values that had to be brought into
// range.
void MainMenuScript::show_saved_profile() {
    AvatarIndexNum = store().get_int(keys::ProfileImage);
    CountryIndexNum = store().get_int(keys::Country);
    ProfileNameEdit = store().get_string(keys::ProfileName);
    EditGender = store().get_string(keys::GenderName);
    EditAge = store().get_int(keys::SelectedAge);
    theName = ProfileNameEdit;
    // Empty on a first launch, so confirming an untouched field still gives the default name.
    inputFieldName->set_text(ProfileNameEdit);
    // The slider keeps the age inside its range (a first launch's 0 shows its lowest age), and
    // the age confirmed is the one it shows, moved or not.
    AgeSlider->set_value(static_cast<float>(EditAge));
    Age = static_cast<int>(std::trunc(AgeSlider->value()));
    AgeCounterTxt->text = std::to_string(Age);
    set_gender_marks(EditGender);
    SelectedGender = EditGender;
    // A stored index that no longer fits the arrays marks the nearest entry.
    AvatarIndexNum = mark_choice(Profileimg, AvatarIndexNum, "Avatar");
    CountryIndexNum = mark_choice(Country, CountryIndexNum, "Flag");
    ProfileImgindex = AvatarIndexNum + 1;
    CountryIndex = CountryIndexNum + 1;
}

void MainMenuScript::EditProfile() {
    log().info("Click Profile");
    invoke(&MainMenuScript::FlipSoundPlay, 0.3f, "FlipSoundPlay");
    // Reading the store again drops avatar, flag, age and name changes that were never confirmed.
    show_saved_profile();
    log().info("ProfileName:" + ProfileNameEdit);
    log().info("AvatarNumber:" + std::to_string(AvatarIndexNum));
    log().info("CountryNumber:" + std::to_string(CountryIndexNum));
    // The choices on show: the saved ones, an index that no longer fitted brought inside.
    store().set_int(keys::ProfileImage, ProfileImgindex - 1);
    store().set_int(keys::Country, CountryIndex - 1);
    MainmenuPanel->set_active(false);
    ProfilePanel->set_active(true);
}

void MainMenuScript::AvatarExitClick() {
    SoundManager::instance->ButtonClick();
    AvatarExitDialog->set_active(true);
}

void MainMenuScript::AvatarExitNoClick() {
    SoundManager::instance->ButtonClick();
    AvatarExitDialog->set_active(false);
}

// --- Calendar, exit, pages -------------------------------------------------------------------

void MainMenuScript::ShowDailyReward() {
    // Without a reward due, neither the panel nor its sound comes up.
    if (!DailyRewardsInterface::instance->isRewardAvailableNow) return;
    DailyRewardsInterface::instance->DailyRewardPanel->set_active(true);
    FlipSound->play();
}

// Opens the calendar whether or not a reward is due, unlike ShowDailyReward.
void MainMenuScript::DailyRewardClick() { DailyRewardsInterface::instance->DailyRewardPanel->set_active(true); }

void MainMenuScript::FlipSoundPlay() { FlipSound->play(); }

void MainMenuScript::ExitClick() {
    SoundManager::instance->ButtonClick();
    ExitDialog->set_active(true);
    // The top banner gives way to the rectangle while the dialog is open; ExitNoClick swaps them
    // back.
    AdsManager::instance->hideTopBanner();
    AdsManager::instance->showRectangleBannerBottomLeft();
}

void MainMenuScript::ExitNoClick() {
    SoundManager::instance->ButtonClick();
    ExitDialog->set_active(false);
    AdsManager::instance->showBannerTop();
    AdsManager::instance->hideBottomLeftBanner();
}

void MainMenuScript::ExitYesClick() {
    SoundManager::instance->ButtonClick();
    engine().quit();
}

void MainMenuScript::open_page(const std::string& url) {
    SoundManager::instance->ButtonClick();
    engine().device().open_url(url);
}

void MainMenuScript::MoreAppClick() { open_page(MoreAppsUrl); }
void MainMenuScript::RateUsClick() { open_page(RateUsUrl); }
void MainMenuScript::PrivacyPolicyClick() { open_page(PrivacyPolicyUrl); }

// --- Play and coins --------------------------------------------------------------------------

void MainMenuScript::PlayClick() {
    SoundManager::instance->ButtonClick();
    MainmenuPanel->set_active(false);
    MainmenuScript->set_active(false);
    VehicleSelectionPanel->set_active(true);
    // The menu camera goes off before the vehicle camera comes on, so the two are not active
    // together.
    Mcam->set_active(false);
    Vcam->set_active(true);
    store().set_int(keys::Traffic, 1);
}

RewardedRequest MainMenuScript::advert_request() {
    // The request carries the address of coinRewardCheck, so this component has to outlive any use
    // of it. Both callers below build it here and so share the same panels and notice time.
    return {internetPanel, adnotavailpanel, kNoticeTime, &coinRewardCheck};
}

void MainMenuScript::GiveReward() { request_rewarded_advert(*this, advert_request()); }
void MainMenuScript::AdNotAvailable() { show_not_available(*this, advert_request()); }

void MainMenuScript::GiveCoinsReward() {
    // The flag is not tested here: each call pays kCoinReward, and the caller decides when one is
    // due.
    Progress(store()).earn(kCoinReward);
    coinRewardCheck = false;
}


// --- Scene data ------------------------------------------------------------------------------

std::optional<FieldProblem> MainMenuScript::check_scene_data() const {
    for (auto* list : {&Profileimg, &Country}) {
        // Told apart by address, since both lists have the same type but differ in name and
        // minimum size.
        bool avatars = list == &Profileimg;
        const char* field = avatars ? "Profileimg" : "Country";
        std::size_t least = avatars ? kMinAvatars : kMinFlags;
        if (list->size() < least)
            return FieldProblem{field, "needs at least " + std::to_string(least) + " entries, got " +
                                           std::to_string(list->size())};
        // Goes through the whole list, not just the required minimum, because mark_choice resets
        // every entry and throws at one without an Animation.
        for (std::size_t i = 0; i < list->size(); ++i) {
            const auto& e = (*list)[i];
            if (!e.get()) return FieldProblem{std::string(field) + "[" + std::to_string(i) + "]", "is not set"};
            if (!e->get_component<Animation>())
                return FieldProblem{std::string(field) + "[" + std::to_string(i) + "]",
                                    "\"" + e->path() + "\" needs an Animation to mark the choice"};
        }
    }
    // The first entry spells out std::pair to fix the element type; the braced ones after it
    // convert to that type.
    for (auto [field, button] : {std::pair{"MaleBtn", &MaleBtn}, {"FemaleBtn", &FemaleBtn}, {"TouchControl", &TouchControl},
                                 {"SteeringControl", &SteeringControl}, {"GyroControl", &GyroControl},
                                 {"LowBG", &LowBG}, {"MediumBG", &MediumBG}, {"HighBG", &HighBG},
                                 {"SoundOnBtn", &SoundOnBtn}, {"SoundOffBtn", &SoundOffBtn},
                                 {"MusicOnBtn", &MusicOnBtn}, {"MusicOffBtn", &MusicOffBtn}}) {
        // Unset buttons are passed over; one that is set needs a child 0, or set_mark would throw.
        if (button->get() && button->get()->children().empty())
            return FieldProblem{field, "\"" + (*button)->path() + "\" needs its selection mark as its first child"};
    }
    // StoreName writes the default name through this component.
    if (TextInputName.get() && !TextInputName->get_component<InputField>())
        return FieldProblem{"TextInputName", "\"" + TextInputName->path() + "\" needs the name's InputField"};
    // show_saved_profile relies on the slider to keep a stored age in range, so the slider's own
    // limits are checked here.
    if (auto p = check_slider_range(AgeSlider, "AgeSlider", kAgeRange)) return p;
    if (auto p = check_slider_range(TrafficIntensitySlider, "TrafficIntensitySlider", kTrafficRange)) return p;
    for (auto [field, url] : {std::pair{"MoreAppsUrl", &MoreAppsUrl}, {"RateUsUrl", &RateUsUrl},
                              {"PrivacyPolicyUrl", &PrivacyPolicyUrl}}) {
        if (auto why = web_address_problem(*url)) return FieldProblem{field, *why};
    }
    return std::nullopt;
}

}  // namespace tg
