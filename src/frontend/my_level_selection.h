#pragma once
// The delivery level screen: five level cards, the objective of the selected level, and either
// Play (a playable level) or the advert button that unlocks the selected level. Play stores the
// level and loads the drive behind the loading bar. A level is playable when its BuyLevel flag
// is 1; every opening rebuilds the cards and buttons from the store.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tg {

struct RewardedRequest;

class MyLevelSelection : public Component {
    TG_COMPONENT(MyLevelSelection)
public:
    static inline Handle<MyLevelSelection> instance;

    AsyncHandle async;
    std::vector<Handle<GameObject>> TotalLevels;
    Handle<GameObject> AdBtn;
    Handle<GameObject> PlayBtn;
    Handle<GameObject> LevelSelectionPanel;
    Handle<GameObject> ModePanel;
    Handle<GameObject> Levelselectionscript;
    Handle<GameObject> ModeScript;
    Handle<GameObject> LoadingPanel;
    Handle<GameObject> internetPanel;
    Handle<GameObject> adnotavailpanel;
    Handle<GameObject> LockPanel;
    Handle<Slider> LoadingSlider;
    Handle<Text> LoadingText;
    Handle<Text> ModeNameTxt;  // wired, not used
    Handle<Text> DescriptionTxt;
    int LevelIndex = 0;
    int tempindex = 0;
    bool LSRewarcCheck = false;
    std::vector<std::string> LevelStory;  // wired, not used
    bool CarLock = false;

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    void LevelSelect(int SelectIndex);
    void PlayClick();
    void LSReward();
    void GiveReward();
    void AdNotAvailable();
    void ShowLock();
    void BuyAllLevels();
    void BackBtn();
    void setOffGlow();
    void CheckLockingStart();
    void CheckLock(int LockIndex);
    void showLevelObjectiveTxt(int DescriptionIndex);
    Routine Loadnext();
    Routine LoadScene(float maxLoadingTime);
    Routine LoadBar(float maxLoadingTime);
    Routine lockPanelpanelOff();

    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("TotalLevels", TotalLevels, SeparatorAttribute("Levels Data"));
        v.field("AdBtn", AdBtn);
        v.field("PlayBtn", PlayBtn);
        v.field("LevelSelectionPanel", LevelSelectionPanel);
        v.field("ModePanel", ModePanel);
        v.field("Levelselectionscript", Levelselectionscript);
        v.field("ModeScript", ModeScript);
        v.field("LoadingPanel", LoadingPanel);
        v.field("internetPanel", internetPanel);
        v.field("adnotavailpanel", adnotavailpanel);
        v.field("LockPanel", LockPanel);
        v.field("LoadingSlider", LoadingSlider);
        v.field("LoadingText", LoadingText);
        v.field("ModeNameTxt", ModeNameTxt);
        v.field("DescriptionTxt", DescriptionTxt);
        v.field("LevelIndex", LevelIndex);
        v.field("tempindex", tempindex);
        v.field("LSRewarcCheck", LSRewarcCheck);
        v.field("LevelStory", LevelStory);
        v.field("CarLock", CarLock);
        v.operation("LevelSelect", &MyLevelSelection::LevelSelect);
        v.operation("PlayClick", &MyLevelSelection::PlayClick);
        v.operation("LSReward", &MyLevelSelection::LSReward);
        v.operation("GiveReward", &MyLevelSelection::GiveReward);
        v.operation("AdNotAvailable", &MyLevelSelection::AdNotAvailable);
        v.operation("ShowLock", &MyLevelSelection::ShowLock);
        v.operation("BuyAllLevels", &MyLevelSelection::BuyAllLevels);
        v.operation("BackBtn", &MyLevelSelection::BackBtn);
        v.operation("setOffGlow", &MyLevelSelection::setOffGlow);
        v.operation("CheckLockingStart", &MyLevelSelection::CheckLockingStart);
        v.operation("CheckLock", &MyLevelSelection::CheckLock);
        v.operation("showLevelObjectiveTxt", &MyLevelSelection::showLevelObjectiveTxt);
    }

    static constexpr int kLevels = 5;
    static constexpr float kLoadingTime = 4.0f;
    static constexpr float kNoticeTime = 2.5f;
    // The children of a level card, by index.
    static constexpr std::size_t kLockMark = 1;
    static constexpr std::size_t kSelectionGlow = 2;
    static constexpr std::size_t kLockedShade = 3;
    static constexpr std::size_t kOpenGlow = 4;

    // The objective of delivery level `index` (0 to 4); empty for any other.
    static std::string objective_text(int index);

private:
    // This screen's notices, their time and its flag, for the rewarded advert request.
    RewardedRequest advert_request();
    // Card `index` of TotalLevels, or nullptr outside the array.
    GameObject* card(int index) const;
    static void set_child(GameObject& card, std::size_t child, bool on);
    void show_open(int index);
};

}  // namespace tg
