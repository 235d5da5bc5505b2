// The keyboard in a real window: a tapped field starts SDL's text input (a touch screen's
// keyboard, an input method's window at the field) and the text and composition SDL sends reach
// it; the page services hear where the tappable fields are drawn, and a page's keyboard types
// into the one being edited.
#include <cstring>

#include <gtest/gtest.h>

#include "app/windowed_game.h"
#include "desktop/page_services.h"
#include "desktop_window.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "session/session_config.h"
#include "support/temp_dir.h"

namespace {

using tgtest::DesktopWindow;

constexpr const char* kName = "Canvas/Sliders/NameField";

void push(SDL_Event& e) { ASSERT_GE(SDL_PushEvent(&e), 0) << SDL_GetError(); }

void composing(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::strncpy(e.edit.text, text, sizeof e.edit.text - 1);
    e.edit.start = static_cast<Sint32>(std::strlen(text));
    push(e);
}

TEST(TextInput, AFocusedFieldStartsTextInputAndTakesWhatSdlSends) {
    DesktopWindow w("UiGallery");
    auto& field = w.component<tg::InputField>(kName);
    EXPECT_FALSE(SDL_IsTextInputActive()) << "no field is edited yet";
    w.type_text("x");  // SDL lets no text through before a field asks for it
    w.frames();
    EXPECT_EQ(field.text, "");

    w.click(w.centre_of(kName));
    ASSERT_TRUE(field.focused);
    EXPECT_TRUE(SDL_IsTextInputActive()) << "the focused field started SDL's text input";

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* text;
        const char* composition;
    } steps[] = {
        {"an input method composes", [] { composing("ka"); }, "", "ka"},
        {"and composes on", [] { composing("kan"); }, "", "kan"},
        {"the chosen word is typed and the composition ends", [&] { w.type_text("漢"); }, "漢", ""},
        {"a plain letter", [&] { w.type_text("a"); }, "漢a", ""},
        {"Backspace takes one whole character", [&] { w.key(SDLK_BACKSPACE); }, "漢", ""},
        {"keys while composing are the input method's", [&] {
             composing("k");
             w.key(SDLK_BACKSPACE);
             w.key(SDLK_RETURN);
         },
         "漢", "k"},
        {"a composition cancelled", [] {
             composing("x");
             composing("");
         },
         "漢", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        w.frames();
        EXPECT_EQ(field.text, s.text);
        EXPECT_EQ(field.composition, s.composition);
    }

    // A composition longer than the event's 32 bytes comes in the extended event, whole.
    const char* kLong = "かんじかんじかんじかんじ";  // 12 characters, 36 bytes
    SDL_Event ext{};
    ext.type = SDL_TEXTEDITING_EXT;
    ext.editExt.text = SDL_strdup(kLong);
    push(ext);
    w.frames();
    EXPECT_EQ(field.composition, "かんじかんじかんじかん") << "cut to the 11 characters the limit of 12 leaves";
    composing("");

    w.key(SDLK_RETURN);
    w.frames();
    EXPECT_FALSE(field.focused);
    EXPECT_FALSE(SDL_IsTextInputActive()) << "the edit's end stopped SDL's text input";
    EXPECT_EQ(w.component<tg::Text>("Canvas/Sliders/NameLabel").text, "Name: 漢");
}

// Remembers the fields the window shows; types what a test queues, as a page's keyboard would.
struct PageKeyboard : tg::PageServices {
    std::vector<tg::TextFieldSpot> spots;
    std::vector<tg::TextFieldEdit> typed;
    void open_url(const std::string&) override {}
    void share(const std::string&, tg::Log&, const Notice&) override {}
    void poll(tg::Log&, const Notice&) override {}
    std::optional<glm::vec3> tilt() override { return std::nullopt; }
    void show_text_fields(const std::vector<tg::TextFieldSpot>& s) override { spots = s; }
    std::vector<tg::TextFieldEdit> take_text_edits() override {
        std::vector<tg::TextFieldEdit> out;
        out.swap(typed);
        return out;
    }
};

struct PagedWindow {
    tgtest::TempDir data;
    std::shared_ptr<PageKeyboard> page = std::make_shared<PageKeyboard>();
    std::unique_ptr<tg::GameSession> session;
    std::unique_ptr<tg::WindowedGame> game;

    explicit PagedWindow(glm::ivec2 size) {
        tg::Options o;
        o.scene = "UiGallery";
        o.data_dir = data.path();
        o.window_width = size.x;
        o.window_height = size.y;
        o.frames = 1;  // render unthrottled
        tg::SessionConfig config = tg::session_config_from(o);
        session = std::make_unique<tg::GameSession>(config);
        tg::WindowOptions wo = tg::window_options(o, config);
        wo.page_services = page;
        game = std::make_unique<tg::WindowedGame>(*session, wo);
        game->launch();
        frame();
    }
    void frame() { game->frame(1.0 / 60.0); }
    tg::Engine& engine() { return game->engine(); }
    tg::GameObject& at(const char* path) { return *engine().find(path); }
    tg::InputField& field() { return *at(kName).get_component<tg::InputField>(); }
    const tg::TextFieldSpot* spot_of(const char* path) {
        std::uint64_t id = at(path).get_component<tg::InputField>()->instance_id();
        for (const auto& s : page->spots)
            if (s.field == id) return &s;
        return nullptr;
    }
    void click(const char* path) {
        glm::vec2 p = game->window().window_point(tg::layout_rect(at(path)).center());
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = static_cast<Sint32>(p.x);
            e.button.y = static_cast<Sint32>(p.y);
            push(e);
            frame();
        }
    }
    void type(tg::TextFieldEdit::Kind kind, std::string text, std::uint64_t to = 0) {
        page->typed.push_back({kind, to ? to : field().instance_id(), std::move(text)});
    }
};

// The spots are where the field is drawn: its layout rectangle in the window, at every shape.
TEST(TextInput, ThePageHearsWhereTheTappableFieldsAreDrawn) {
    for (glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(1000, 750), glm::ivec2(1500, 640)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        PagedWindow w(size);
        const tg::TextFieldSpot* s = w.spot_of(kName);
        ASSERT_NE(s, nullptr);
        tg::Rect r = tg::layout_rect(w.at(kName));
        glm::vec2 lo = w.game->window().window_point(r.min), hi = w.game->window().window_point(r.max);
        EXPECT_NEAR(s->min.x, lo.x, 1.0f);
        EXPECT_NEAR(s->min.y, lo.y, 1.0f);
        EXPECT_NEAR(s->max.x, hi.x, 1.0f);
        EXPECT_NEAR(s->max.y, hi.y, 1.0f);
        EXPECT_EQ(s->character_limit, 12);
        EXPECT_FALSE(s->editing);
        EXPECT_EQ(w.spot_of("Canvas/Sliders/LockedField"), nullptr) << "a field that takes no taps is left out";
        w.click(kName);
        ASSERT_NE(w.spot_of(kName), nullptr);
        EXPECT_TRUE(w.spot_of(kName)->editing);
    }
}

TEST(TextInput, APagesKeyboardTypesIntoTheFieldBeingEdited) {
    using K = tg::TextFieldEdit::Kind;
    PagedWindow w({1280, 720});
    w.type(K::Text, "lost");  // nothing is edited yet
    w.frame();
    EXPECT_EQ(w.field().text, "");
    w.click(kName);
    ASSERT_TRUE(w.field().focused);

    w.type(K::Compose, "Ro");
    w.frame();
    EXPECT_EQ(w.field().composition, "Ro");
    w.type(K::Text, "Rosa");
    w.type(K::Key, "Backspace");
    w.type(K::Text, "ie");
    w.type(K::Text, "?", w.field().instance_id() + 1);  // made in another field: dropped
    w.frame();
    EXPECT_EQ(w.field().text, "Rosie");
    EXPECT_EQ(w.field().composition, "");
    EXPECT_EQ(w.page->spots.size(), 1u);
    EXPECT_EQ(w.spot_of(kName)->text, "Rosie") << "the page hears the text the game holds";

    // The page hears a tap before the window does and ends its edit there, a word still being
    // composed typed first: the field has it before the tap reaches the button.
    w.type(K::Text, " Lee");
    w.type(K::End, "");
    w.click("Canvas/Buttons/Play");
    EXPECT_FALSE(w.field().focused);
    EXPECT_EQ(w.field().text, "Rosie Lee");
    EXPECT_EQ(w.at("Canvas/Sliders/NameLabel").get_component<tg::Text>()->text, "Name: Rosie Lee");
    EXPECT_FALSE(w.spot_of(kName)->editing);
}

}  // namespace
