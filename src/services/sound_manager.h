#pragma once
// The button click and the menu music, and the two volumes the settings switch on and off.
// Volumes change at once; they are stored only when the settings are saved or reset.
#include "platform/audio.h"
#include "platform/component.h"

namespace tg {

// Plays the button click and keeps the sound and music volumes.
class SoundManager : public Component {
    TG_COMPONENT(SoundManager)
public:
    static inline Handle<SoundManager> instance;

    Handle<AudioSource> ButtonsSound;
    Handle<AudioSource> MusicSound;

    void awake() override;
    void on_enable() override;

    void ButtonClick();
    void ButtonClickOn();
    void ButtonClickOff();
    void MusicOn();
    void MusicOff();
    void SoundSettingSave();
    void RestoreDefaultSounds();

    template <class V>
    void describe(V& v) {
        v.field("ButtonsSound", ButtonsSound);
        v.field("MusicSound", MusicSound);
        v.operation("ButtonClick", &SoundManager::ButtonClick);
        v.operation("ButtonClickOn", &SoundManager::ButtonClickOn);
        v.operation("ButtonClickOff", &SoundManager::ButtonClickOff);
        v.operation("MusicOn", &SoundManager::MusicOn);
        v.operation("MusicOff", &SoundManager::MusicOff);
        v.operation("SoundSettingSave", &SoundManager::SoundSettingSave);
        v.operation("RestoreDefaultSounds", &SoundManager::RestoreDefaultSounds);
    }
};

}  // namespace tg
