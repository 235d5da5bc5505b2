#pragma once
// The menu's notice about the save's file: the save found at start could not be read (it was kept
// aside and the game starts fresh), or the file was deleted or changed from outside while the game
// ran (every key was written again to a new file). Each is shown once, until the player taps OK.
#include "platform/component.h"
#include "platform/ui.h"

namespace tg {

// Shows what the store has to tell about its file, once, over every screen of the menu.
class SaveAsideNotice : public Component {
    TG_COMPONENT(SaveAsideNotice)
public:
    Handle<GameObject> Panel;  // the card over the dimmed menu, hidden until there is news
    Handle<Text> Message;

    static constexpr const char* kSetAsideText =
        "Your saved progress could not be read and was kept aside; the game starts fresh";
    static constexpr const char* kWrittenAgainText =
        "Your save was changed outside the game; your progress was saved again as a new save";

    // Looks each frame, so news from a drive shows as the menu opens and news in the menu at once.
    void update() override;
    void OkClick();

    template <class V>
    void describe(V& v) {
        v.field("Panel", Panel);
        v.field("Message", Message);
        v.operation("OkClick", &SaveAsideNotice::OkClick);
    }
};

}  // namespace tg
