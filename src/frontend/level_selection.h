#pragma once
// The numbered level screen: ten levels, the mode's title and the coin balance, a description of
// the selected level, Play for a level up to the highest unlocked one and an unlock button for a
// level above it. Its unlock buttons act at once; no advert is involved. Tapping an unlocked card
// stores it as the level to play; Play only loads the drive.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tg {

class Tween;

class LevelSelection : public Component {
    TG_COMPONENT(LevelSelection)
public:
    static inline Handle<LevelSelection> instance;

    AsyncHandle async;
    Handle<Text> TotalEarningTxt;
    Handle<Text> ModeNameTxt;
    Handle<Text> DescriptionTxt;
    std::vector<std::string> LevelStory;
    Handle<GameObject> PlayBtn;
    Handle<GameObject> AdBtn;
    int LevelIndex = 0;
    int LevelIndexWatchVideo = 0;
    std::vector<Handle<GameObject>> TotalLevels;
    Handle<GameObject> LockPanel;
    Handle<GameObject> LevelSelectionPanel;
    Handle<GameObject> ModePanel;
    Handle<GameObject> Levelselectionscript;
    Handle<GameObject> ModeScript;
    Handle<GameObject> LoadingPanel;
    Handle<Slider> LoadingSlider;
    Handle<Text> LoadingText;

    void awake() override;
    void start() override;
    void on_enable() override;
    void on_destroy() override;

    Routine CheckUnlock();
    void CheckLocking();
    void showDes();
    void LoadLevel(int LvlIndex);
    void PlayClick();
    void GiveReward();
    void watchVideoAd();
    void UnlockLevel();
    void UnlcokLevels();
    void LockOk();
    void BackBtn();
    Routine Loadnext();
    Routine LoadScene(float maxLoadingTime);
    Routine LoadBar(float maxLoadingTime);

    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("TotalEarningTxt", TotalEarningTxt);
        v.field("ModeNameTxt", ModeNameTxt);
        v.field("DescriptionTxt", DescriptionTxt);
        v.field("LevelStory", LevelStory);
        v.field("PlayBtn", PlayBtn);
        v.field("AdBtn", AdBtn);
        v.field("LevelIndex", LevelIndex);
        v.field("LevelIndexWatchVideo", LevelIndexWatchVideo);
        v.field("TotalLevels", TotalLevels);
        v.field("LockPanel", LockPanel);
        v.field("LevelSelectionPanel", LevelSelectionPanel);
        v.field("ModePanel", ModePanel);
        v.field("Levelselectionscript", Levelselectionscript);
        v.field("ModeScript", ModeScript);
        v.field("LoadingPanel", LoadingPanel);
        v.field("LoadingSlider", LoadingSlider);
        v.field("LoadingText", LoadingText);
        v.operation("CheckLocking", &LevelSelection::CheckLocking);
        v.operation("showDes", &LevelSelection::showDes);
        v.operation("LoadLevel", &LevelSelection::LoadLevel);
        v.operation("PlayClick", &LevelSelection::PlayClick);
        v.operation("GiveReward", &LevelSelection::GiveReward);
        v.operation("watchVideoAd", &LevelSelection::watchVideoAd);
        v.operation("UnlockLevel", &LevelSelection::UnlockLevel);
        v.operation("UnlcokLevels", &LevelSelection::UnlcokLevels);
        v.operation("LockOk", &LevelSelection::LockOk);
        v.operation("BackBtn", &LevelSelection::BackBtn);
    }

    static constexpr int kLevels = 10;
    static constexpr float kLoadingTime = 4.0f;
    static constexpr float kCheckDelay = 0.5f;
    static constexpr float kLoadingLeadIn = 0.1f;
    // The children of a level card, by index.
    static constexpr std::size_t kLockMark = 1;
    static constexpr std::size_t kSelectionGlow = 2;
    static constexpr std::size_t kLockedShade = 3;

    // The description of numbered level `index` (0 to 9); empty for any other.
    static std::string description_text(int index);

private:
    GameObject* card(int index) const;
    Tween& play_pulse() const;
    // Shows LevelStory entry `index`; an index outside the entries leaves the text as it is.
    void show_story(int index);
};

}  // namespace tg
