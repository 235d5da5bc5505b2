#pragma once
// The main menu and the player profile, and the settings that open from the menu. One controller
// for the three panels: the menu start restores the settings, opens the profile once per launch,
// arranges the banners and shows the coin balance every frame.
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace tg {

struct RewardedRequest;

// Memory classes of the device: quality level and traffic intensity by system memory.
struct MemoryClass {
    const char* name;
    int quality;
    int traffic;
};
// Takes the memory in megabytes, the unit of deviceMem.
MemoryClass memory_class(float memory_mb);

// The controller of the main menu, the profile and the settings panels.
class MainMenuScript : public Component {
    TG_COMPONENT(MainMenuScript)
public:
    // Set by awake; on_destroy clears it only while it still points to the object being destroyed.
    static inline Handle<MainMenuScript> instance;

    AsyncHandle async;  // wired in the game's original scenes; never used
    Handle<GameObject> LoadingPanel;
    Handle<Slider> slider;
    Handle<Text> LoadingText;
    Handle<AudioSource> FlipSound;
    std::string MainMenuMusic;
    Handle<Slider> TrafficIntensitySlider;
    Handle<Text> TraffiIntensityTxt;
    int QIndex = 0;
    int CIndex = 0;
    int SIndex = 0;
    float deviceMem = 0.0f;
    Handle<Text> TotalEarningTxt;
    Handle<GameObject> Gerage;
    Handle<GameObject> ExitDialog;
    Handle<GameObject> AvatarExitDialog;
    Handle<GameObject> SettingsPanel;
    Handle<GameObject> MainmenuPanel;
    Handle<GameObject> VehicleSelectionPanel;
    Handle<GameObject> ProfilePanel;
    Handle<GameObject> MainmenuScript;
    Handle<GameObject> Vehicleselectionscript;
    Handle<GameObject> Mcam;
    Handle<GameObject> Vcam;
    Handle<GameObject> TouchControl;
    Handle<GameObject> SteeringControl;
    Handle<GameObject> GyroControl;
    Handle<GameObject> LowBG;
    Handle<GameObject> MediumBG;
    Handle<GameObject> HighBG;
    // The sound and music on/off buttons; the first child of each marks the volume in force.
    Handle<GameObject> SoundOnBtn;
    Handle<GameObject> SoundOffBtn;
    Handle<GameObject> MusicOnBtn;
    Handle<GameObject> MusicOffBtn;
    // One entry per avatar, at least kMinAvatars; each must be set and carry an Animation, whose
    // enabled state is the mark.
    std::vector<Handle<GameObject>> Profileimg;
    // Same rules as Profileimg, with kMinFlags as the least number.
    std::vector<Handle<GameObject>> Country;
    std::string theName;
    Handle<InputField> inputFieldName;
    // Chosen avatar counted from 1, so 3 means Profileimg[2] and is stored as 2.
    int ProfileImgindex = 0;
    // Chosen flag, counted from 1 in the same way.
    int CountryIndex = 0;
    // Avatar index counted from 0 as in the store; EditProfile replaces it with the index
    // mark_choice really marked.
    int AvatarIndexNum = 0;
    int CountryIndexNum = 0;
    // Age last read from the store by EditProfile, which moves AgeSlider to it; SelectProfile
    // saves Age, not this field.
    int EditAge = 0;
    Handle<GameObject> MaleBtn;
    Handle<GameObject> FemaleBtn;
    std::string ProfileNameEdit;
    std::string EditGender;
    Handle<GameObject> internetPanel;
    Handle<GameObject> adnotavailpanel;
    Handle<Slider> AgeSlider;
    // The object that carries the name's InputField; StoreName writes the default name through it,
    // but reads the typed name through inputFieldName.
    Handle<GameObject> TextInputName;
    int Age = 0;
    Handle<Text> AgeCounterTxt;
    // True from just before GiveReward shows the advert until GiveCoinsReward has added the coins.
    bool coinRewardCheck = false;
    std::string SelectedGender;
    std::string SelectedGenderName;

    // The external pages: the maker's list of games, this game's store page, the privacy policy.
    std::string MoreAppsUrl;
    std::string RateUsUrl;
    std::string PrivacyPolicyUrl;

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    // Profile.
    void StoreName();
    // Expects "Male" or "Female" in this spelling; another text is stored too but moves no mark.
    void SelectGender(std::string gender);
    void SelectAge();
    // num counts from 1; a number past the entries picks the last one, and one below 1 the first.
    void SelectProfilePic(int num);
    void SelectCountry(int num);
    void SelectProfile();
    void EditProfile();
    void AvatarExitClick();
    // The dialog's way back to the profile; the quit choice is ExitYesClick.
    void AvatarExitNoClick();

    // Calendar, exit, pages, play, coins.
    void ShowDailyReward();
    void DailyRewardClick();
    void FlipSoundPlay();
    void ExitClick();
    void ExitYesClick();
    void ExitNoClick();
    void MoreAppClick();
    void RateUsClick();
    void PrivacyPolicyClick();
    void PlayClick();
    void GiveReward();
    void AdNotAvailable();
    void GiveCoinsReward();

    // Settings.
    void SettingBtn();
    Routine LoadingProgress(float maxLoadingTime);
    Routine loadSetting();
    void SettingOffBtn();
    void AutoDetectGraphicSetting();
    void AutoDetectTrafficIntensity();
    void GameQuality(int QNum);
    void GameControls(int CNum);
    void UpdateTrafficIntesity();
    void SettingSave();
    void RestoreDefault();

    // Whole scene values this controller cannot work with, found right after loading.
    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("LoadingPanel", LoadingPanel);
        v.field("slider", slider);
        v.field("LoadingText", LoadingText);
        v.field("FlipSound", FlipSound);
        v.field("MainMenuMusic", MainMenuMusic);
        v.field("TrafficIntensitySlider", TrafficIntensitySlider);
        v.field("TraffiIntensityTxt", TraffiIntensityTxt);
        v.field("QIndex", QIndex);
        v.field("CIndex", CIndex);
        v.field("SIndex", SIndex);
        v.field("deviceMem", deviceMem);
        v.field("TotalEarningTxt", TotalEarningTxt);
        v.field("Gerage", Gerage);
        v.field("ExitDialog", ExitDialog);
        v.field("AvatarExitDialog", AvatarExitDialog);
        v.field("SettingsPanel", SettingsPanel);
        v.field("MainmenuPanel", MainmenuPanel);
        v.field("VehicleSelectionPanel", VehicleSelectionPanel);
        v.field("ProfilePanel", ProfilePanel);
        v.field("MainmenuScript", MainmenuScript);
        v.field("Vehicleselectionscript", Vehicleselectionscript);
        v.field("Mcam", Mcam);
        v.field("Vcam", Vcam);
        v.field("TouchControl", TouchControl);
        v.field("SteeringControl", SteeringControl);
        v.field("GyroControl", GyroControl);
        v.field("LowBG", LowBG);
        v.field("MediumBG", MediumBG);
        v.field("HighBG", HighBG);
        v.field("SoundOnBtn", SoundOnBtn);
        v.field("SoundOffBtn", SoundOffBtn);
        v.field("MusicOnBtn", MusicOnBtn);
        v.field("MusicOffBtn", MusicOffBtn);
        v.field("Profileimg", Profileimg);
        v.field("Country", Country);
        v.field("theName", theName);
        v.field("inputFieldName", inputFieldName);
        v.field("ProfileImgindex", ProfileImgindex);
        v.field("CountryIndex", CountryIndex);
        v.field("AvatarIndexNum", AvatarIndexNum);
        v.field("CountryIndexNum", CountryIndexNum);
        v.field("EditAge", EditAge);
        v.field("MaleBtn", MaleBtn);
        v.field("FemaleBtn", FemaleBtn);
        v.field("ProfileNameEdit", ProfileNameEdit);
        v.field("EditGender", EditGender);
        v.field("internetPanel", internetPanel);
        v.field("adnotavailpanel", adnotavailpanel);
        v.field("AgeSlider", AgeSlider);
        v.field("TextInputName", TextInputName);
        v.field("Age", Age);
        v.field("AgeCounterTxt", AgeCounterTxt);
        v.field("coinRewardCheck", coinRewardCheck);
        v.field("SelectedGender", SelectedGender);
        v.field("SelectedGenderName", SelectedGenderName);
        v.field("MoreAppsUrl", MoreAppsUrl);
        v.field("RateUsUrl", RateUsUrl);
        v.field("PrivacyPolicyUrl", PrivacyPolicyUrl);

        v.operation("StoreName", &MainMenuScript::StoreName);
        v.operation("SelectGender", &MainMenuScript::SelectGender);
        v.operation("SelectAge", &MainMenuScript::SelectAge);
        v.operation("SelectProfilePic", &MainMenuScript::SelectProfilePic);
        v.operation("SelectCountry", &MainMenuScript::SelectCountry);
        v.operation("SelectProfile", &MainMenuScript::SelectProfile);
        v.operation("EditProfile", &MainMenuScript::EditProfile);
        v.operation("ShowDailyReward", &MainMenuScript::ShowDailyReward);
        v.operation("DailyRewardClick", &MainMenuScript::DailyRewardClick);
        v.operation("FlipSoundPlay", &MainMenuScript::FlipSoundPlay);
        v.operation("AvatarExitClick", &MainMenuScript::AvatarExitClick);
        v.operation("AvatarExitNoClick", &MainMenuScript::AvatarExitNoClick);
        v.operation("ExitClick", &MainMenuScript::ExitClick);
        v.operation("ExitYesClick", &MainMenuScript::ExitYesClick);
        v.operation("ExitNoClick", &MainMenuScript::ExitNoClick);
        v.operation("MoreAppClick", &MainMenuScript::MoreAppClick);
        v.operation("RateUsClick", &MainMenuScript::RateUsClick);
        v.operation("PrivacyPolicyClick", &MainMenuScript::PrivacyPolicyClick);
        v.operation("PlayClick", &MainMenuScript::PlayClick);
        v.operation("GiveReward", &MainMenuScript::GiveReward);
        v.operation("AdNotAvailable", &MainMenuScript::AdNotAvailable);
        v.operation("GiveCoinsReward", &MainMenuScript::GiveCoinsReward);
        v.operation("SettingBtn", &MainMenuScript::SettingBtn);
        v.operation("SettingOffBtn", &MainMenuScript::SettingOffBtn);
        v.operation("AutoDetectGraphicSetting", &MainMenuScript::AutoDetectGraphicSetting);
        v.operation("AutoDetectTrafficIntensity", &MainMenuScript::AutoDetectTrafficIntensity);
        v.operation("GameQuality", &MainMenuScript::GameQuality);
        v.operation("GameControls", &MainMenuScript::GameControls);
        v.operation("UpdateTrafficIntesity", &MainMenuScript::UpdateTrafficIntesity);
        v.operation("SettingSave", &MainMenuScript::SettingSave);
        v.operation("RestoreDefault", &MainMenuScript::RestoreDefault);
    }

    static constexpr float kSettingsLoadingTime = 4.0f;
    // Seconds that the no-network and no-advert notices stay on screen.
    static constexpr float kNoticeTime = 2.5f;
    // Coins added to the balance by one GiveCoinsReward call.
    static constexpr int kCoinReward = 300;
    // Saved as the player's name when the input is left empty.
    static constexpr const char* kDefaultName = "Quorvane";
    // The profile needs room for a choice: the fewest avatars and flags the scene may give.
    static constexpr std::size_t kMinAvatars = 6;
    // A least number, not an exact one: check_scene_data accepts more, and mark_choice takes its
    // range from the list itself.
    static constexpr std::size_t kMinFlags = 8;

private:
    // This screen's notices, their time and its flag, for the rewarded advert request.
    RewardedRequest advert_request();
    // The first child of a choice button is its selection mark.
    static void set_mark(const Handle<GameObject>& button, bool on);
    void apply_control(int mode);
    void mark_quality(int level);
    void mark_sounds();
    // Fills the profile panel with the saved profile: name, gender, avatar, flag and age.
    void show_saved_profile();
    void set_gender_marks(const std::string& gender);
    // Marks one entry (0-based) of the avatars or flags; an index outside is clamped, with a log line.
    int mark_choice(std::vector<Handle<GameObject>>& entries, int index, const char* what);
    void open_page(const std::string& url);
};

}  // namespace tg
