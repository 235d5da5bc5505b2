/*
 * Lets the player pick a numbered level and passes the choice on through the store: LoadLevel
 * writes keys::LevelIndex for a card within the unlocked range and keys::Watchvideo for one above
 * it. The member LevelIndex is not the tapped card but the highest unlocked level as CheckLocking
 * last read it. Enabling the screen opens level 0, shows the coins and, after a short wait, runs
 * CheckLocking, which also refills the descriptions. Play then runs the loading bar beside the
 * delayed load of the GamePlay scene.
 */
#include "frontend/level_selection.h"

#include "kits/tween.h"
#include "services/loading_sequences.h"
#include "services/sound_manager.h"
#include "services/transitions.h"
#include "state/keys.h"
#include "state/progress.h"

namespace tg {

namespace {

// The later levels have no story yet: a filler paragraph stands in front of their name.
constexpr const char* kFiller =
    "Lorem Ipsum is simply dummy text of the printing and typesetting industry. Lorem Ipsum has been the "
    "industry's standard dummy text ever since the 1500s, when an unknown printer took a galley of type and "
    "scrambled it to make a type specimen book.";

constexpr const char* kStories[] = {
    "Level 1: Drive Dize Rired From Start Pont And Attach The Trailer Along With Container and By Following Arrows "
    "Go To The Sea Port To Cargo Container On Ship.",
    "Level 2: Drive Dize Rired From Start Pont And Attach The Oil Tanker and By Following Arrows Go To The Gas "
    "Station To Fill The Tank Of Gas Station With Fuel.",
    "Level 3: Drive Dize Rired From Start Pont And Got To The Airport To Attach The Cargo Vehicle Trailer and By "
    "Following Arrows Reach The Destination and Deliver Cargo Vehicles.",
    "Level 4: Drive Dize Rired From Start Pont And Attach The Cargo Container and By Following Arrows Deliver The "
    "Cargo On Destination Point.",
    "Level 5: Drive Dize Rired From Start Pont And Go To The Mountain Side To Attach Log Trailer and By Following "
    "Arrows Go To The Destination And Deliver The Logs",
};

}  // namespace

std::string LevelSelection::description_text(int index) {
    if (index < 0 || index >= kLevels) return {};
    // The 5 has to match the number of entries in kStories. Index 4 gives the last story; index 5
    // gives the filler followed by "Description Level 6".
    if (index < 5) return kStories[index];
    return std::string(kFiller) + "Description Level " + std::to_string(index + 1);
}

void LevelSelection::awake() { instance = this; }

void LevelSelection::on_destroy() {
    // Another instance may have taken the handle in its awake, so only the one still registered
    // clears it.
    if (instance.get() == this) instance = nullptr;
}

void LevelSelection::start() { ModeNameTxt->text = store().get_string(keys::ModeName); }

void LevelSelection::on_enable() {
    Progress(store()).open_numbered_level(0);
    TotalEarningTxt->text = coin_label_spaced(Progress(store()).coins());
    start_routine("CheckUnlock", CheckUnlock());
}

Routine LevelSelection::CheckUnlock() {
    // Until this wait ends, LevelIndex holds its scene value or the one from the previous check,
    // and LoadLevel compares taps with that.
    co_await wait_seconds(kCheckDelay);
    CheckLocking();
}

void LevelSelection::CheckLocking() {
    Progress progress(store());
    if (progress.highest_unlocked() == 0) {
        progress.set_highest_unlocked(0);
        LevelIndex = progress.highest_unlocked();
    } else {
        // watchVideoAd adds one without looking at the limit, so with the last level unlocked a
        // stored 10 is brought back to 9 here.
        if (progress.highest_unlocked() > kLevels - 1) progress.set_highest_unlocked(kLevels - 1);
        LevelIndex = progress.highest_unlocked();
    }
    showDes();
}

void LevelSelection::showDes() {
    // A short list grows to ten entries and a longer one is not cut. The first ten are then
    // overwritten, so descriptions typed into the scene for them are not the ones shown.
    if (LevelStory.size() < static_cast<std::size_t>(kLevels)) LevelStory.resize(kLevels);
    for (int i = 0; i < kLevels; ++i) LevelStory[static_cast<std::size_t>(i)] = description_text(i);
    show_story(LevelIndex);
}

void LevelSelection::show_story(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= LevelStory.size()) {
        log().info("level " + std::to_string(index) + " has no description");
        return;
    }
    DescriptionTxt->text = LevelStory[static_cast<std::size_t>(index)];
}

GameObject* LevelSelection::card(int index) const {
    // Null for an index outside the cards, which lets watchVideoAd ask for LevelIndex - 1 even
    // when that is -1.
    if (index < 0 || static_cast<std::size_t>(index) >= TotalLevels.size()) return nullptr;
    return TotalLevels[static_cast<std::size_t>(index)].get();
}

// Needs a Tween on PlayBtn; check_scene_data reports a button that has none.
Tween& LevelSelection::play_pulse() const { return *PlayBtn->get_component<Tween>(); }

// Loads no scene; it only sorts the tapped card by the highest unlocked level. With LevelIndex at
// 3, card 3 brings up Play and is stored as the level to drive, while card 4 brings up the unlock
// button and leaves keys::LevelIndex as it was.
void LevelSelection::LoadLevel(int LvlIndex) {
    SoundManager::instance->ButtonClick();
    if (LevelIndex < LvlIndex) {
        PlayBtn->set_active(false);
        AdBtn->set_active(true);
        play_pulse().kill();
        // GiveReward reads this key later to learn which card to unlock.
        store().set_int(keys::Watchvideo, LvlIndex);
        LevelIndexWatchVideo = store().get_int(keys::Watchvideo);
    } else {
        PlayBtn->set_active(true);
        AdBtn->set_active(false);
        play_pulse().rewind();
        store().set_int(keys::LevelIndex, LvlIndex);
        log().info(std::to_string(LvlIndex));
    }
    show_story(LvlIndex);
}

void LevelSelection::PlayClick() {
    SoundManager::instance->ButtonClick();
    start_routine("Loadnext", Loadnext());
}

Routine LevelSelection::Loadnext() {
    // The bar and the scene load are given the same time, so the two have to be changed together.
    return quiet_loading_sequence(*this, kLoadingLeadIn, LoadingPanel, {"LoadBar", LoadBar(kLoadingTime)},
                                  {"LoadScene", LoadScene(kLoadingTime)});
}

Routine LevelSelection::LoadScene(float maxLoadingTime) {
    return delayed_scene_load(engine(), "GamePlay", maxLoadingTime, &async);
}

Routine LevelSelection::LoadBar(float maxLoadingTime) {
    return progress_bar(LoadingSlider, LoadingText, maxLoadingTime);
}

void LevelSelection::GiveReward() {
    SoundManager::instance->ButtonClick();
    LevelIndexWatchVideo = store().get_int(keys::Watchvideo);
    log().info(std::to_string(LevelIndexWatchVideo));
    Progress progress(store());
    // Both writes come before UnlockLevel, which takes the level and its open state from the store
    // again. The limit jumps straight to the tapped card: with 3 unlocked and card 7 tapped, it
    // becomes 7.
    progress.set_highest_unlocked(LevelIndexWatchVideo);
    progress.open_numbered_level(LevelIndexWatchVideo);
    UnlockLevel();
}

void LevelSelection::UnlockLevel() {
    log().info(std::to_string(LevelIndex));
    Progress progress(store());
    int u = progress.highest_unlocked();
    // An index outside the ten levels, or a level not opened yet, leaves the cards as they are.
    // Otherwise just the card of the highest unlocked level changes.
    if (u < 0 || u >= kLevels || !progress.numbered_level_open(u)) return;
    if (u == 0) log().info("FirstLevel");
    if (GameObject* c = card(u)) {
        c->child(kLockMark)->set_active(false);
        c->child(kSelectionGlow)->set_active(true);
        c->child(kLockedShade)->set_active(false);
    }
}

void LevelSelection::watchVideoAd() {
    SoundManager::instance->ButtonClick();
    Progress progress(store());
    int unlocked = progress.highest_unlocked();
    // The limit rises only when the stored level is the highest unlocked one. With both at 3 they
    // both become 4; with level 2 stored and 3 unlocked, only the stored level moves, to 3.
    if (unlocked == store().get_int(keys::LevelIndex)) progress.set_highest_unlocked(unlocked + 1);
    // Has to follow the raise: it takes the new limit into LevelIndex, which the card lookup below
    // counts back from.
    CheckLocking();
    store().set_int(keys::LevelIndex, store().get_int(keys::LevelIndex) + 1);
    PlayBtn->set_active(true);
    AdBtn->set_active(false);
    // With the first level the highest unlocked there is no card before it to mark.
    if (GameObject* c = card(LevelIndex - 1)) {
        c->child(kSelectionGlow)->set_active(false);
        c->child(kLockedShade)->set_active(true);
    }
}

void LevelSelection::UnlcokLevels() {
    Progress progress(store());
    for (int i = 0; i < kLevels; ++i) progress.open_numbered_level(i);
}

void LevelSelection::LockOk() {
    SoundManager::instance->ButtonClick();
    LockPanel->set_active(false);
}

void LevelSelection::BackBtn() {
    SoundManager::instance->ButtonClick();
    // Each screen has a panel and a separate script object, and both are switched so that neither
    // stays active without the other.
    LevelSelectionPanel->set_active(false);
    Levelselectionscript->set_active(false);
    ModePanel->set_active(true);
    ModeScript->set_active(true);
}

std::optional<FieldProblem> LevelSelection::check_scene_data() const {
    if (TotalLevels.size() < static_cast<std::size_t>(kLevels))
        return FieldProblem{"TotalLevels", "needs a card for each of the " + std::to_string(kLevels) +
                                               " levels, got " + std::to_string(TotalLevels.size())};
    for (std::size_t i = 0; i < TotalLevels.size(); ++i) {
        std::string field = "TotalLevels[" + std::to_string(i) + "]";
        const GameObject* c = TotalLevels[i].get();
        if (!c) return FieldProblem{field, "is not set"};
        // Cards are addressed by child index up to 3, so each needs at least four children; child
        // 0 is not used here.
        if (c->children().size() <= kLockedShade)
            return FieldProblem{field, "\"" + c->path() + "\" needs its lock mark, selection glow and locked shade "
                                       "as children 1 to 3"};
    }
    if (LevelStory.size() < static_cast<std::size_t>(kLevels))
        return FieldProblem{"LevelStory", "needs " + std::to_string(kLevels) + " entries, got " +
                                              std::to_string(LevelStory.size())};
    // An unset button is passed over here; only one that is set but has no Tween is reported.
    if (PlayBtn.get() && !PlayBtn->get_component<Tween>())
        return FieldProblem{"PlayBtn", "\"" + PlayBtn->path() + "\" needs a Tween for its pulse"};
    return std::nullopt;
}

}  // namespace tg
