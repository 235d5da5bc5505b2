// Which drawn fields the keyboard's page hears of (those a tap would reach, and the one being
// edited), in window coordinates, and the page's edits reaching only the field they were made in.
#include <gtest/gtest.h>

#include "desktop/text_fields.h"
#include "platform/engine.h"
#include "platform/input_router.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"

namespace {

using K = tg::TextFieldEdit::Kind;

// Open takes taps; Covered lies under a panel; Grouped is in a group that takes none; Locked is
// not interactable.
struct Fields : tgtest::EngineFixture {
    // Runs one frame after loading, then fills `drawn` by hand from the layout rects, so the tests
    // choose exactly which fields count as drawn and where.
    Fields() {
        load(R"({"name":"T","objects":[{"name":"Canvas","components":[{"type":"Canvas"}],"children":[
          {"name":"Open","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[100,100],"size":[400,100]},
           "components":[{"type":"InputField","characterLimit":5,"text":"ab"}]},
          {"name":"Covered","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[100,300],"size":[400,100]},
           "components":[{"type":"InputField"}]},
          {"name":"Panel","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[0,250],"size":[600,200]},
           "components":[{"type":"Image"}]},
          {"name":"Group","components":[{"type":"CanvasGroup","interactable":false}],"children":[
            {"name":"Grouped","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[100,500],"size":[400,100]},
             "components":[{"type":"InputField"}]}]},
          {"name":"Locked","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[100,700],"size":[400,100]},
           "components":[{"type":"InputField","interactable":false}]}]}]})");
        frames(1);
        router = std::make_unique<tg::InputRouter>(*engine);
        // All four fields are listed as drawn, so leaving out three of them has to be the work of
        // text_field_spots. Open's layout rect runs from (100,100) to (500,200) and is stored
        // halved, as (50,50) to (250,100).
        for (const char* name : {"Open", "Covered", "Grouped", "Locked"}) {
            tg::Rect r = tg::layout_rect(at(name));
            // As a renderer at half the reference size would have drawn them.
            drawn.push_back({&field(name), r.min * 0.5f, r.max * 0.5f});
        }
    }
    // Grouped sits one level deeper than the rest, at Canvas/Group/Grouped. The name must be one
    // from the scene above, since the result is dereferenced unchecked.
    tg::GameObject& at(const std::string& name) { return *engine->find("Canvas/" + (name == "Grouped" ? "Group/" + name : name)); }
    tg::InputField& field(const std::string& name) { return *at(name).get_component<tg::InputField>(); }
    // The two scale factors differ, so a mix-up of the axes would show in the expected corners.
    std::vector<tg::TextFieldSpot> spots() { return tg::text_field_spots(*engine, *router, drawn, {2.0f, 1.5f}); }
    // Presses and releases one pointer at the field's centre, in layout coordinates rather than
    // the halved drawn ones.
    void tap(const std::string& name) {
        glm::vec2 c = tg::layout_rect(at(name)).center();
        router->pointer_down(1, c);
        router->pointer_up(1, c);
    }
    std::unique_ptr<tg::InputRouter> router;
    // Each entry points at the scene's own InputField, so the list is usable only while that scene
    // lives.
    std::vector<tg::DrawnField> drawn;
};

TEST(TextFields, OnlyFieldsATapWouldReachAreTold) {
    Fields f;
    auto spots = f.spots();
    ASSERT_EQ(spots.size(), 1u) << "covered, in an untappable group, or not interactable: left out";
    const tg::TextFieldSpot& s = spots[0];
    EXPECT_EQ(s.field, f.field("Open").instance_id());
    // Open's drawn corner (50,50) times (2,1.5) gives (100,75); the far corner (250,100) gives
    // (500,150).
    EXPECT_EQ(s.min, glm::vec2(100.0f, 75.0f)) << "drawn pixels times the window's scale";
    EXPECT_EQ(s.max, glm::vec2(500.0f, 150.0f));
    EXPECT_EQ(s.text, "ab");
    EXPECT_EQ(s.character_limit, 5);
    EXPECT_FALSE(s.editing);
    f.tap("Open");
    ASSERT_TRUE(f.field("Open").focused);
    // The spots are asked for again because `s` belongs to the list taken before the tap.
    EXPECT_TRUE(f.spots()[0].editing);
}

TEST(TextFields, EditsReachOnlyTheFieldTheyWereMadeIn) {
    struct Case {
        const char* what;
        std::vector<tg::TextFieldEdit> edits;  // for "Open" unless they name another
        const char* text;
        const char* composition;
        // Whether Open still has focus after the last edit. Where Return or End clears it, the "x"
        // sent afterwards must leave the text at "ab".
        bool editing;
    } cases[] = {
        {"typed text", {{K::Text, 0, "cd"}}, "abcd", "", true},
        {"text past the limit is cut", {{K::Text, 0, "cdefg"}}, "abcde", "", true},
        {"Backspace", {{K::Key, 0, "Backspace"}}, "a", "", true},
        {"a composition", {{K::Compose, 0, "ka"}}, "ab", "ka", true},
        {"a composition typed", {{K::Compose, 0, "ka"}, {K::Text, 0, "か"}}, "abか", "", true},
        {"Return ends the edit", {{K::Key, 0, "Return"}, {K::Text, 0, "x"}}, "ab", "", false},
        {"the page's end ends it", {{K::Compose, 0, "ka"}, {K::End, 0, ""}, {K::Text, 0, "x"}}, "ab", "", false},
        {"edits made in another field are dropped", {{K::Text, 1, "x"}, {K::End, 1, ""}}, "ab", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so every one starts from "ab" with no composition and the
        // limit of 5, untouched by the edits before it.
        Fields f;
        f.tap("Open");
        std::vector<tg::TextFieldEdit> edits = c.edits;
        for (auto& e : edits) e.field = e.field ? f.field("Covered").instance_id() : f.field("Open").instance_id();
        // The whole list goes in with one call, so a case with several edits also checks that they
        // take effect in order: "ka" is composed first, then the typed character replaces it.
        tg::apply_text_edits(*f.router, edits);
        EXPECT_EQ(f.field("Open").text, c.text);
        EXPECT_EQ(f.field("Open").composition, c.composition);
        EXPECT_EQ(f.field("Open").focused, c.editing);
    }
}

}  // namespace
