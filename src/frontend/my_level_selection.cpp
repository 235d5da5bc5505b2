/*
 * Keeps the level cards, the two buttons and the saved progress in step. LevelIndex is the highest
 * unlocked level, read at the opening and after a reward, while tempindex is the level that Play
 * starts and a paid advert unlocks. Each opening first puts the cards in their locked look, then
 * lifts it from the playable ones; a tap repeats that test for a single card. Indexes count from
 * 0, although the texts shown to the player count from 1.
 */
#include "frontend/my_level_selection.h"

#include "services/ads_manager.h"
#include "services/analytics_reporter.h"
#include "services/loading_sequences.h"
#include "services/rewarded_request.h"
#include "services/sound_manager.h"
#include "services/transitions.h"
#include "state/keys.h"
#include "state/progress.h"

namespace tg {

namespace {

// The position is the level index, so entry 0 is "Level 1". If kLevels grows without a new text,
// the last entry is a null pointer, which objective_text must not turn into a string.
constexpr const char* kObjectives[MyLevelSelection::kLevels] = {
    "Level 1:\nDrive Dize Rired From Start Pont And Attach The Trailer Along With Container and By Following Arrows "
    "Go To The Sea Port To Cargo Container On Ship.",
    "Level 2:\nDrive Dize Rired From Start Pont And Attach The Oil Tanker and By Following Arrows Go To The Gas "
    "Station To Fill The Tank Of Gas Station With Fuel.",
    "Level 3:\nDrive Dize Rired From Start Pont And Got To The Airport To Attach The Cargo Vehicle Trailer and By "
    "Following Arrows Reach The Destination and Deliver Cargo Vehicles.",
    "Level 4:\nDrive Dize Rired From Start Pont And Attach The Cargo Container and By Following Arrows Deliver The "
    "Cargo On Destination Point.",
    "Level 5:\nDrive Dize Rired From Start Pont And Go To The Mountain Side To Attach Log Trailer and By Following "
    "Arrows Go To The Destination And Deliver The Logs.",
};

bool playable(SaveStore& store, int level) { return Progress(store).delivery_level_open(level); }

}  // namespace

std::string MyLevelSelection::objective_text(int index) {
    return index >= 0 && index < kLevels ? kObjectives[index] : std::string();
}

void MyLevelSelection::awake() { instance = this; }

void MyLevelSelection::on_destroy() {
    // Another screen object may have taken over instance in its own awake; only the current holder
    // clears it.
    if (instance.get() == this) instance = nullptr;
}

// The result can also be null for an entry inside the array that is not set, so a caller with an
// index from the store or a tap has to test it.
GameObject* MyLevelSelection::card(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= TotalLevels.size()) return nullptr;
    return TotalLevels[static_cast<std::size_t>(index)].get();
}

void MyLevelSelection::set_child(GameObject& card, std::size_t child, bool on) { card.child(child)->set_active(on); }

void MyLevelSelection::show_open(int index) {
    // The card is used without a test, so the index must be 0 to 4. Both callers keep to that, and
    // check_scene_data makes sure those cards exist.
    GameObject& c = *card(index);
    set_child(c, kLockMark, false);
    set_child(c, kLockedShade, false);
    set_child(c, kOpenGlow, true);
}

void MyLevelSelection::on_enable() {
    // The first opening ever makes level 0 playable; the stored flag keeps later openings from
    // doing it again.
    if (store().get_int(keys::intoFirstLevel) == 0) {
        Progress(store()).open_delivery_level(0);
        store().set_int(keys::intoFirstLevel, 1);
    }
    // Completing the last level leaves 5, one past the last card.
    Progress progress(store());
    // Only the upper end is corrected and saved. A negative value passes through and ends in the
    // log line below.
    if (progress.highest_unlocked() > kLevels - 1) progress.set_highest_unlocked(kLevels - 1);
    LevelIndex = progress.highest_unlocked();
    // This has to come before the highlighting and CheckLockingStart, because it would wipe the
    // glows they switch on.
    setOffGlow();
    if (GameObject* c = card(LevelIndex)) {
        set_child(*c, kOpenGlow, true);
        set_child(*c, kSelectionGlow, true);
        set_child(*c, kLockedShade, false);
    } else {
        log().info("LevelUnlocked " + std::to_string(LevelIndex) + " names no level card; none is highlighted");
    }
    CheckLockingStart();
    showLevelObjectiveTxt(LevelIndex);
}

// The notices' timers stop with this object; a notice still showing would come back with the
// screen and never hide, so it goes now.
void MyLevelSelection::on_disable() {
    for (auto* notice : {&internetPanel, &adnotavailpanel, &LockPanel})
        if (GameObject* n = notice->get()) n->set_active(false);
}

// The lock mark is not touched here; show_open is the one place that changes it, and it only hides
// it.
void MyLevelSelection::setOffGlow() {
    for (auto& c : TotalLevels) {
        set_child(*c, kOpenGlow, false);
        set_child(*c, kSelectionGlow, false);
        set_child(*c, kLockedShade, true);
    }
}

void MyLevelSelection::CheckLockingStart() {
    AdBtn->set_active(true);
    PlayBtn->set_active(false);
    for (int i = 0; i < kLevels; ++i) {
        if (!playable(store(), i)) continue;
        log().info(keys::indexed(keys::BuyLevel, i));
        // The loop leaves tempindex at the last playable level, which Play starts if no card is
        // tapped: with levels 0, 1 and 2 open it ends at 2. One playable level is enough to swap
        // the advert button for Play.
        tempindex = i;
        AdBtn->set_active(false);
        PlayBtn->set_active(true);
        show_open(i);
    }
}

void MyLevelSelection::CheckLock(int LockIndex) {
    AdBtn->set_active(true);
    PlayBtn->set_active(false);
    CarLock = true;
    // The range is tested first because show_open needs a real card. An index outside, or a locked
    // level, keeps the advert button.
    if (LockIndex >= 0 && LockIndex < kLevels && playable(store(), LockIndex)) {
        AdBtn->set_active(false);
        PlayBtn->set_active(true);
        show_open(LockIndex);
    }
}

void MyLevelSelection::showLevelObjectiveTxt(int DescriptionIndex) {
    // An index outside leaves the previous text standing, whereas objective_text returns an empty
    // one.
    if (DescriptionIndex < 0 || DescriptionIndex >= kLevels) return;
    DescriptionTxt->text = kObjectives[DescriptionIndex];
}

void MyLevelSelection::LevelSelect(int SelectIndex) {
    // A locked level is remembered too, since GiveReward unlocks whatever tempindex holds.
    tempindex = SelectIndex;
    CheckLock(SelectIndex);
    showLevelObjectiveTxt(SelectIndex);
    // Clearing every card first leaves at most one selected, whichever was selected before.
    for (auto& c : TotalLevels) set_child(*c, kSelectionGlow, false);
    if (GameObject* c = card(SelectIndex)) set_child(*c, kSelectionGlow, true);
}

void MyLevelSelection::PlayClick() {
    SoundManager::instance->ButtonClick();
    store().set_int(keys::LevelIndex, tempindex);
    start_routine("Loadnext", Loadnext());
    // The report carries the level highlighted at the opening, not the one tapped since.
    if (engine().device().network_reachable) AnalyticsReporter::LevelSelect(engine(), std::to_string(LevelIndex));
}

Routine MyLevelSelection::Loadnext() {
    // Both routines get the same 4 seconds; changing one alone would put the bar and the scene
    // load out of step.
    return loading_sequence(*this, LoadingPanel, {"LoadBar", LoadBar(kLoadingTime)},
                            {"LoadScene", LoadScene(kLoadingTime)});
}

Routine MyLevelSelection::LoadScene(float maxLoadingTime) {
    return delayed_scene_load(engine(), "GamePlay", maxLoadingTime, &async);
}

Routine MyLevelSelection::LoadBar(float maxLoadingTime) {
    return progress_bar(LoadingSlider, LoadingText, maxLoadingTime);
}

RewardedRequest MyLevelSelection::advert_request() {
    // The flag goes by address, so the request works on this object's own LSRewarcCheck, the one
    // GiveReward clears.
    return {internetPanel, adnotavailpanel, kNoticeTime, &LSRewarcCheck};
}

void MyLevelSelection::LSReward() { request_rewarded_advert(*this, advert_request()); }

void MyLevelSelection::GiveReward() {
    Progress progress(store());
    progress.open_delivery_level(tempindex);
    progress.set_highest_unlocked(tempindex);
    // Read back from the progress rather than copied from tempindex, so LevelIndex matches what
    // was kept. CheckLock then swaps the advert button for Play if that level is playable.
    LevelIndex = progress.highest_unlocked();
    CheckLock(LevelIndex);
    // Paid: a later advert, whoever asks for it, must not unlock another level.
    LSRewarcCheck = false;
}

void MyLevelSelection::AdNotAvailable() { show_not_available(*this, advert_request()); }

void MyLevelSelection::ShowLock() {
    LockPanel->set_active(true);
    start_routine("lockPanelpanelOff", lockPanelpanelOff());
}

void MyLevelSelection::BuyAllLevels() {
    Progress progress(store());
    // Only the saved progress changes. A card on display keeps its locked look until it is tapped
    // or the screen opens again.
    for (int i = 0; i < kLevels; ++i) progress.open_delivery_level(i);
}

void MyLevelSelection::BackBtn() {
    SoundManager::instance->ButtonClick();
    LevelSelectionPanel->set_active(false);
    Levelselectionscript->set_active(false);
    ModePanel->set_active(true);
    ModeScript->set_active(true);
}

Routine MyLevelSelection::lockPanelpanelOff() { return timed_hide(LockPanel, kNoticeTime); }

std::optional<FieldProblem> MyLevelSelection::check_scene_data() const {
    // The level loops index cards 0 to 4 directly, so fewer than five cannot work. Extra cards are
    // allowed but are checked below as well, because setOffGlow and LevelSelect walk the whole
    // array.
    if (TotalLevels.size() < static_cast<std::size_t>(kLevels))
        return FieldProblem{"TotalLevels", "needs a card for each of the " + std::to_string(kLevels) +
                                               " levels, got " + std::to_string(TotalLevels.size())};
    for (std::size_t i = 0; i < TotalLevels.size(); ++i) {
        std::string field = "TotalLevels[" + std::to_string(i) + "]";
        const GameObject* c = TotalLevels[i].get();
        if (!c) return FieldProblem{field, "is not set"};
        // The highest child used is number 4, so a card needs at least five children; with four, 4
        // <= 4 holds and the card is reported.
        if (c->children().size() <= kOpenGlow)
            return FieldProblem{field, "\"" + c->path() + "\" needs its lock mark, selection glow, locked shade and "
                                       "open glow as children 1 to 4"};
    }
    return std::nullopt;
}

}  // namespace tg
