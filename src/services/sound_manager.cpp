/*
 * Keeps the live volumes in the two audio sources themselves. The store is read on enable and
 * written only by the save and the reset, so enabling again puts the stored volumes back over an
 * unsaved change.
 */
#include "services/sound_manager.h"

#include "platform/save_store.h"
#include "state/keys.h"

namespace tg {

void SoundManager::awake() { instance = this; }

void SoundManager::on_enable() {
    // With nothing stored, each source keeps the volume its scene gave it.
    ButtonsSound->set_volume(store().get_float(keys::SoundVolume, ButtonsSound->volume));
    MusicSound->set_volume(store().get_float(keys::MusicVolume, MusicSound->volume));
}

void SoundManager::ButtonClick() { ButtonsSound->play(); }

void SoundManager::ButtonClickOn() {
    // Started before the volume goes up, but raised in the same call, so the click is not left at
    // 0.
    ButtonsSound->play();
    ButtonsSound->set_volume(1.0f);
}

void SoundManager::ButtonClickOff() {
    ButtonsSound->play();
    ButtonsSound->set_volume(0.0f);  // cuts the very click that switched sound off
}

void SoundManager::MusicOn() {
    // The click has its own source, so switching the music does not change its loudness.
    ButtonsSound->play();
    MusicSound->set_volume(1.0f);
}

void SoundManager::MusicOff() {
    ButtonsSound->play();
    MusicSound->set_volume(0.0f);
}

void SoundManager::SoundSettingSave() {
    store().set_float(keys::SoundVolume, ButtonsSound->volume);
    store().set_float(keys::MusicVolume, MusicSound->volume);
}

void SoundManager::RestoreDefaultSounds() {
    MusicSound->set_volume(1.0f);
    ButtonsSound->set_volume(1.0f);
    store().set_float(keys::SoundVolume, 1.0f);
    store().set_float(keys::MusicVolume, 1.0f);
}

}  // namespace tg
