// The click sound, the music and their stored volumes.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "platform/audio.h"
#include "services/sound_manager.h"
#include "state/keys.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

using tg::SoundManager;
namespace keys = tg::keys;

// A scene with a sound manager whose sources start at 0.8 (click) and 0.6 (music).
std::string sound_scene(const std::string& name) {
    // fmt reads single braces as placeholders, so each JSON brace is doubled; the lone {} takes
    // the scene name.
    return fmt::format(R"({{ "name": "{}", "objects": [
        {{ "name": "Click", "components": [ {{ "type": "AudioSource", "clip": "click", "volume": 0.8 }} ] }},
        {{ "name": "Music", "components": [ {{ "type": "AudioSource", "clip": "music_menu", "volume": 0.6,
                                             "loop": true, "playOnAwake": true }} ] }},
        {{ "name": "SoundManager", "components": [ {{ "type": "SoundManager",
                                                    "ButtonsSound": "Click", "MusicSound": "Music" }} ] }} ] }})",
                       name);
}

// Each TEST_F gets a new engine and store, but the passes of a loop inside one test share them, so
// each pass resets the volume keys it depends on.
class Sound : public ::testing::Test, public EngineFixture {
protected:
    SoundManager& start(const std::string& scene = "MainMenu") {
        load(sound_scene(scene));
        return *SoundManager::instance;
    }
    // Goes through instance on every call, so after a scene change it gives the new scene's
    // source, not the one from the last start().
    tg::AudioSource& click() { return *SoundManager::instance->ButtonsSound; }
    tg::AudioSource& music() { return *SoundManager::instance->MusicSound; }
};

TEST_F(Sound, ActivationAppliesTheStoredVolumesOrKeepsTheScenesOwn) {
    // The last case stores the int 0 under the music key. Expecting 0.6 shows that a value of
    // another kind counts as nothing stored, not as volume 0.
    struct Case {
        const char* name;
        std::function<void(tg::SaveStore&)> stored;
        float click, music;
    } cases[] = {
        {"nothing stored", [](tg::SaveStore&) {}, 0.8f, 0.6f},
        {"both stored",
         [](tg::SaveStore& s) {
             s.set_float(keys::SoundVolume, 0.0f);
             s.set_float(keys::MusicVolume, 1.0f);
         },
         0.0f, 1.0f},
        {"stored as another kind", [](tg::SaveStore& s) { s.set_int(keys::MusicVolume, 0); }, 0.8f, 0.6f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.delete_key(keys::SoundVolume);
        store.delete_key(keys::MusicVolume);
        c.stored(store);
        // The store is filled before the load because the volumes are applied when the scene
        // activates.
        start();
        EXPECT_FLOAT_EQ(click().volume, c.click);
        EXPECT_FLOAT_EQ(music().volume, c.music);
    }
}

TEST_F(Sound, OperationsAsTheButtonsCallThem) {
    // ButtonClickOff still counts one play although its volume ends at 0. Only the last two
    // operations write to the store; the On and Off ones change just the live sources.
    struct Case {
        const char* operation;
        bool clicks;
        float click, music;
        bool stores;
    } cases[] = {
        {"ButtonClick", true, 0.8f, 0.6f, false},     {"ButtonClickOn", true, 1.0f, 0.6f, false},
        {"ButtonClickOff", true, 0.0f, 0.6f, false},  {"MusicOn", true, 0.8f, 1.0f, false},
        {"MusicOff", true, 0.8f, 0.0f, false},        {"SoundSettingSave", false, 0.8f, 0.6f, true},
        {"RestoreDefaultSounds", false, 1.0f, 1.0f, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.operation);
        store.delete_key(keys::SoundVolume);
        store.delete_key(keys::MusicVolume);
        SoundManager& sm = start();
        // Counted from after the load, so that only plays caused by the operation are compared.
        int plays = click().play_count();
        // The description stays in a local until the call is done, because op is a pointer
        // obtained from it.
        auto description = sm.describe();
        const tg::OperationRef* op = description.find_operation(c.operation);
        ASSERT_NE(op, nullptr);
        op->call({});
        EXPECT_EQ(click().play_count() - plays, c.clicks ? 1 : 0);
        EXPECT_FLOAT_EQ(click().volume, c.click);
        EXPECT_FLOAT_EQ(music().volume, c.music);
        EXPECT_EQ(store.find(keys::SoundVolume) != nullptr, c.stores);
        if (c.stores) {
            // The fallback of -1 is no expected volume, so a missing key fails the comparison
            // instead of passing by chance.
            EXPECT_FLOAT_EQ(store.get_float(keys::SoundVolume, -1.0f), c.click);
            EXPECT_FLOAT_EQ(store.get_float(keys::MusicVolume, -1.0f), c.music);
        }
    }
}

TEST_F(Sound, MusicSwitchedOffStaysOffInTheNextSceneOnlyWhenSaved) {
    for (bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved" : "not saved");
        store.set_float(keys::SoundVolume, 1.0f);
        // Stored again on each pass: the saved pass leaves 0 behind, which the unsaved pass would
        // otherwise read.
        store.set_float(keys::MusicVolume, 1.0f);
        SoundManager& menu = start("MainMenu");
        menu.MusicOff();
        if (saved) menu.SoundSettingSave();
        scenes.add("GamePlay", sound_scene("GamePlay"));
        engine->load_scene_async("GamePlay");
        // The asynchronous load takes effect in a tick, so one frame must run before the new scene
        // is checked.
        frames(1);
        ASSERT_EQ(engine->active_scene_name(), "GamePlay");
        EXPECT_NE(SoundManager::instance.get(), &menu) << "the new scene's manager takes over";
        // Saved: MusicOff sets 0, the save writes it and the new scene reads 0. Not saved: the
        // store still holds 1, so the new scene plays at 1 rather than at its own 0.6.
        EXPECT_FLOAT_EQ(music().volume, saved ? 0.0f : 1.0f);
    }
}

TEST_F(Sound, MusicSavedOffIsOnAgainAfterARelaunch) {
    store.set_float(keys::MusicVolume, 0.0f);
    scenes.add("Splash", R"({ "name": "Splash", "objects": [
        { "name": "Slider", "components": [ { "type": "Slider" } ] },
        { "name": "Text", "components": [ { "type": "Text" } ] },
        { "name": "Splash", "components": [ { "type": "Splash", "slider": "Slider", "LoadingText": "Text" } ] } ] })");
    scenes.add("MainMenu", sound_scene("MainMenu"));
    // A relaunch: a new engine over the same saved state, starting at the splash.
    engine = std::make_unique<tg::Engine>(tg::EngineServices{store, log, device, clock, input, scenes});
    // The wait for the menu is capped at 5 s of game time, so a splash that never finishes fails
    // the assertion below instead of hanging the test.
    engine->load_scene("Splash");
    while (engine->active_scene_name() != "MainMenu" && engine->time().time < 5.0) frames(1);
    ASSERT_EQ(engine->active_scene_name(), "MainMenu");
    // 1.0 is neither the stored 0 nor the scene's own 0.6, so it can only come from a reset during
    // the launch.
    EXPECT_FLOAT_EQ(music().volume, 1.0f);
}

}  // namespace
}  // namespace tgtest
