// The settings operations of the main menu's controller: quality, steering, traffic, sounds.
#include <cmath>

#include <fmt/format.h>

#include "frontend/main_menu_script.h"
#include "services/loading_sequences.h"
#include "services/sound_manager.h"
#include "services/transitions.h"
#include "state/keys.h"

namespace tg {

// Both limits are inclusive: a device with exactly 3072 MB is still "low" and gets quality 0 and
// traffic 5, while 3073 MB is "medium" with 1 and 8. The quality stays within 0 to 2, the range
// mark_quality accepts.
MemoryClass memory_class(float memory_mb) {
    if (memory_mb <= 3072.0f) return {"low", 0, 5};
    if (memory_mb <= 6144.0f) return {"medium", 1, 8};
    return {"high", 2, 10};
}

void MainMenuScript::SettingBtn() {
    SoundManager::instance->ButtonClick();
    LoadingPanel->set_active(true);
    // The bar runs for 4 seconds in a routine of its own. The switch to the settings panel is
    // started beside it and does not wait for the bar's end.
    start_routine("LoadingProgress", LoadingProgress(kSettingsLoadingTime));
    start_routine("loadSetting", loadSetting());
}

Routine MainMenuScript::LoadingProgress(float maxLoadingTime) {
    return progress_bar(slider, LoadingText, maxLoadingTime);
}

Routine MainMenuScript::loadSetting() { return screen_switch({{SettingsPanel, true}, {LoadingPanel, false}}); }

void MainMenuScript::SettingOffBtn() {
    SoundManager::instance->ButtonClick();
    SettingsPanel->set_active(false);
}

void MainMenuScript::mark_quality(int level) {
    // An unknown level leaves the marks as they were instead of clearing all three.
    if (level < 0 || level > 2) return;
    set_mark(LowBG, level == 0);
    set_mark(MediumBG, level == 1);
    set_mark(HighBG, level == 2);
}

void MainMenuScript::mark_sounds() {
    // The volumes belong to the sound manager and its buttons change them; the marks follow them
    // every frame, as the coin balance does, whatever changed them (a tap, the defaults, a start).
    SoundManager* sm = SoundManager::instance.get();
    // Without a sound manager the marks keep their last state.
    if (!sm) return;
    bool sound = sm->ButtonsSound->volume > 0.0f;
    bool music = sm->MusicSound->volume > 0.0f;
    // The two buttons of a pair get opposite values, so one of them is marked at a time: at volume
    // 0 the off button, at anything above it the on button. A button the scene leaves unset is
    // skipped.
    for (auto [button, on] : {std::pair{&SoundOnBtn, sound}, {&SoundOffBtn, !sound}, {&MusicOnBtn, music},
                              {&MusicOffBtn, !music}})
        if (button->get()) set_mark(*button, on);
}

void MainMenuScript::AutoDetectGraphicSetting() {
    int level = memory_class(deviceMem).quality;
    engine().set_quality_level(level);
    mark_quality(level);
}

void MainMenuScript::AutoDetectTrafficIntensity() {
    TrafficIntensitySlider->set_value(static_cast<float>(memory_class(deviceMem).traffic));
    store().set_int(keys::TrafficIntensity, static_cast<int>(std::trunc(TrafficIntensitySlider->value())));
}

// The level takes effect at once but is not stored here; QIndex carries it until SettingSave
// writes it.
void MainMenuScript::GameQuality(int QNum) {
    QIndex = QNum;
    SoundManager::instance->ButtonClick();
    mark_quality(QIndex);
    engine().set_quality_level(QIndex);
}

void MainMenuScript::apply_control(int mode) {
    // The test stands before the cast, so a number without a control never becomes a SteeringMode.
    // The numbers 0, 1 and 2 also choose the marks below, so the two must change together.
    if (mode < 0 || mode > 2) return;
    engine().steering().mode = static_cast<SteeringMode>(mode);
    set_mark(SteeringControl, mode == 0);
    set_mark(TouchControl, mode == 1);
    set_mark(GyroControl, mode == 2);
}

void MainMenuScript::GameControls(int CNum) {
    CIndex = CNum;
    SoundManager::instance->ButtonClick();
    apply_control(CIndex);
    // Unlike the quality, the control is stored at the tap, without waiting for SettingSave.
    store().set_int(keys::ControlIndex, CIndex);
}

void MainMenuScript::UpdateTrafficIntesity() {
    // For example, 8.0 shows as "8" and 7.5 as "7.5", though storing truncates, so 7.5 is saved as
    // 7.
    float v = TrafficIntensitySlider->value();
    // A whole value prints without decimals; others as the shortest text that reads back.
    TraffiIntensityTxt->text = v == std::trunc(v) ? std::to_string(static_cast<int>(v)) : fmt::format("{}", v);
}

void MainMenuScript::SettingSave() {
    SoundManager::instance->ButtonClick();
    store().set_int(keys::QualityIndex, QIndex);
    store().set_int(keys::ControlIndex, CIndex);
    store().set_int(keys::TrafficIntensity, static_cast<int>(std::trunc(TrafficIntensitySlider->value())));
    SoundManager::instance->SoundSettingSave();
    SettingsPanel->set_active(false);
}

void MainMenuScript::RestoreDefault() {
    SoundManager::instance->ButtonClick();
    MemoryClass mc = memory_class(deviceMem);
    // The device decides what applies now: with 2048 MB, quality 0 is set and marked and the
    // slider goes to 5.
    GameQuality(mc.quality);
    TrafficIntensitySlider->set_value(static_cast<float>(mc.traffic));
    GameControls(0);
    store().set_int(keys::QualityIndex, 1);  // the fixed default, whatever the device
    store().set_int(keys::ControlIndex, 0);
    UpdateTrafficIntesity();
    store().set_int(keys::TrafficIntensity, static_cast<int>(std::trunc(TrafficIntensitySlider->value())));
    SoundManager::instance->RestoreDefaultSounds();
}

}  // namespace tg
