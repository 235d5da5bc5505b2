// Typing the player's name on the real profile panel, through the input router the window and
// the page's keyboard feed: a finger taps the name field, the keyboard types, composes, erases
// and ends the edit, and Confirm stores what the field holds.
#include <functional>

#include "frontend/menu_fixture.h"
#include "platform/input_router.h"
#include "state/keys.h"

namespace tgtest {
namespace {

namespace keys = tg::keys;

// The router is built on the engine of the current launch, so a test that launches again must
// build a new router too. As a member of the derived class it is destroyed before the MenuTest
// part of the fixture.
class ProfileName : public MenuTest {
public:
    std::unique_ptr<tg::InputRouter> router;
    void SetUp() override {
        launch();
        ASSERT_TRUE(shown(kProfile));
        router = std::make_unique<tg::InputRouter>(engine());
    }
    tg::InputField& field() { return *menu().inputFieldName; }
    // A finger's tap as the window delivers it: down in one frame, up in the next.
    void finger_tap(glm::vec2 at) {
        router->begin_frame();
        router->pointer_down(1, at);
        game->frames(1);
        router->begin_frame();
        router->pointer_up(1, at);
        game->frames(1);
    }
    // The tap lands on the centre of the object's laid-out rectangle and goes through the router,
    // so it exercises the hit test instead of calling the field or button directly.
    void tap_at(const std::string& path) { finger_tap(tg::layout_rect(this->at(path)).center()); }
    // This and the next two helpers hand input to the router without running a frame; the tests
    // run one themselves before they check the field.
    void type(const char* text) { router->text_input(text); }
    void compose(const char* text) { router->compose(text); }
    void key(const char* name) { router->key(name); }
    void confirm() { tap_at(std::string(kCard) + "ConfirmBtn"); }
};

TEST_F(ProfileName, TheKeyboardTypesIntoTheTappedFieldAndConfirmStoresIt) {
    // Each row starts from its own launch with the field tapped and empty. Confirm stores the
    // field's text, except where that text is empty: then "Quorvane" is stored instead. A
    // composition is not stored, so composing "ros" and confirming also gives "Quorvane".
    struct Case {
        const char* what;
        std::function<void(ProfileName&)> act;  // after the tap on the field
        const char* text;                       // the field's text then
        const char* composition;                // and what it shows composed
        bool editing;
        const char* stored;                     // ProfileName after Confirm
    } cases[] = {
        {"letters typed one by one and a word at once", [](ProfileName& t) { t.type("R"); t.type("osa"); },
         "Rosa", "", true, "Rosa"},
        {"a word past the 14-character limit is cut to it", [](ProfileName& t) { t.type("Alexandra Maximiliana"); },
         "Alexandra Maxi", "", true, "Alexandra Maxi"},
        {"the limit counts characters, not bytes",
         [](ProfileName& t) { t.type("ÅÅÅÅÅÅÅÅÅÅ"); t.type("ÅÅÅÅÅÅ"); }, "ÅÅÅÅÅÅÅÅÅÅÅÅÅÅ", "", true,
         "ÅÅÅÅÅÅÅÅÅÅÅÅÅÅ"},
        {"Backspace takes one whole character", [](ProfileName& t) { t.type("Zoë"); t.key("Backspace"); },
         "Zo", "", true, "Zo"},
        {"Backspace on an empty field", [](ProfileName& t) { t.key("Backspace"); }, "", "", true, "Quorvane"},
        {"a composition shows in the field but is not typed", [](ProfileName& t) { t.compose("ros"); },
         "", "ros", true, "Quorvane"},
        {"the composition's choice typed ends it", [](ProfileName& t) { t.compose("ni"); t.type("你"); },
         "你", "", true, "你"},
        {"a composition fills only the room the limit leaves", [](ProfileName& t) {
             // These are 13 characters, counting the space, so the limit of 14 leaves room for
             // one: of "imiliana" the field shows "i". Confirm then stores the 13 typed characters
             // alone.
             t.type("Alexandra Max");
             t.compose("imiliana");
         },
         "Alexandra Max", "i", true, "Alexandra Max"},
        {"Return ends the edit; later typing goes nowhere", [](ProfileName& t) {
             t.type("Ana");
             t.key("Return");
             t.type("X");
         },
         "Ana", "", false, "Ana"},
        {"Escape ends the edit too", [](ProfileName& t) {
             t.type("Ana");
             t.key("Escape");
         },
         "Ana", "", false, "Ana"},
        {"a tap elsewhere ends the edit and drops the composition", [](ProfileName& t) {
             t.type("Ana");
             t.compose("b");
             t.tap_at(std::string(kCard) + "Heading");
             t.type("X");
         },
         "Ana", "", false, "Ana"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new launch keeps the rows apart: the row with Backspace on an empty field needs it
        // empty although the row before stored "Zo".
        launch();
        router = std::make_unique<tg::InputRouter>(engine());
        tap_at(std::string(kCard) + "TextInputName");
        ASSERT_TRUE(field().focused);
        ASSERT_TRUE(router->editing());
        c.act(*this);
        game->frames(1);
        EXPECT_EQ(field().text, c.text);
        EXPECT_EQ(field().composition, c.composition);
        EXPECT_EQ(field().focused, c.editing);
        EXPECT_TRUE(shown(kProfile)) << "no key reached a button while the field was edited";
        // Confirm comes after the checks on text and composition because its own tap ends the edit
        // and drops what is still composed, which the next two checks confirm.
        confirm();
        EXPECT_FALSE(field().focused);
        EXPECT_EQ(field().composition, "");
        EXPECT_FALSE(shown(kProfile));
        EXPECT_EQ(store().get_string(keys::ProfileName), c.stored);
    }
}

TEST_F(ProfileName, TheKeyboardReachesNoFieldBeforeATap) {
    // The panel is on screen but its field has not been tapped, so typed text, a composition and a
    // key must all leave it untouched.
    type("Ana");
    compose("b");
    key("Backspace");
    game->frames(1);
    EXPECT_EQ(field().text, "");
    EXPECT_EQ(field().composition, "");
    EXPECT_FALSE(router->editing());
}

}  // namespace
}  // namespace tgtest
