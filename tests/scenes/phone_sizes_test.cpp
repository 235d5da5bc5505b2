// On a phone held sideways every text reads and every control takes a thumb: on each screen a
// player reaches, every visible text is at least 12 CSS px high as drawn (after a text too long
// for its box has shrunk) and meets WCAG AA against what is drawn beneath it, every control that
// takes a touch is at least 44 CSS px each way, and none of them lies under a banner.
// Measured at 915x412 CSS px (a 20:9 phone's browser) and 2400x1080 px (that phone's own pixels,
// 2.625 to a CSS px); the UI is drawn at s = min(height / 1080, width / 1920) of its reference size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bot/bot_hands.h"
#include "drive/gameplay_manager.h"
#include "drive/gameplay_script.h"
#include "frontend/level_selection.h"
#include "frontend/my_level_selection.h"
#include "frontend/vehicle_selection.h"
#include "kits/ads_network.h"
#include "kits/vehicle/steering_input.h"
#include "platform/ui.h"
#include "rewards/daily_rewards_interface.h"
#include "services/ads_manager.h"
#include "scenes/screen_controls.h"
#include "support/engine_fixture.h"

#if TG_HAVE_DESKTOP
#include "desktop/field_colours.h"
#include "desktop/font_atlas.h"
#include "desktop/text_layout.h"
#endif

namespace tgtest {
namespace {

using tg::GameObject;
using tg::Rect;

struct PhoneScreen {
    const char* name;
    glm::vec2 window;  // pixels
    float px_per_css;
};
constexpr PhoneScreen kScreens[] = {
    {"915x412 CSS px", {915.0f, 412.0f}, 1.0f},
    {"2400x1080 px", {2400.0f, 1080.0f}, 2.625f},
};
constexpr float kMinTextCss = 12.0f;
constexpr float kMinTargetCss = 44.0f;
constexpr float kLargeBoldReference = 49.0f;  // 18.7 CSS px on that phone: bold text this big needs 3:1

float scale_of(const PhoneScreen& s) { return std::min(s.window.y / 1080.0f, s.window.x / 1920.0f); }

bool overlaps(const Rect& a, const Rect& b) {
    return std::min(a.max.x, b.max.x) > std::max(a.min.x, b.min.x) &&
           std::min(a.max.y, b.max.y) > std::max(a.min.y, b.min.y);
}

// A banner's own drawing is the advert's, not the game's; the full-screen advert and the consent
// form are the network's screens a player works, and count.
bool in_banner(const GameObject& o, const GameObject* ads) {
    if (!under(o, ads)) return false;
    for (const GameObject* p = &o; p && p != ads; p = p->parent())
        if (p->name().rfind("Banner", 0) == 0) return true;
    return false;
}

// The control a touch at `p` reaches: the engine's hit rule (topmost blocking widget, clipped by
// its scroll views), then its nearest control.
const GameObject* control_at(const std::vector<GameObject*>& order, glm::vec2 p) {
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const GameObject& o = **it;
        if (!tg::blocks_taps(o) || !tg::layout_rect(o).contains(p)) continue;
        if (auto clip = tg::ui_clip_rect(o); clip && !clip->contains(p)) continue;
        const GameObject* c = control_of(&o);
        return c && takes_input(*c) ? c : nullptr;
    }
    return nullptr;
}

// ---- colour ----

glm::vec3 hex(unsigned rgb) {
    return glm::vec3((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF) / 255.0f;
}
// Where no panel lies under a text, the drive's world does: its sky, road and grass.
const glm::vec3 kWorld[] = {hex(0xBFE3F7), hex(0x45484E), hex(0x62A846)};

float luminance(glm::vec3 c) {
    auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float contrast(glm::vec3 a, glm::vec3 b) {
    float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
std::string hex_of(glm::vec3 c) {
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return fmt::format("#{:02X}{:02X}{:02X}", b(c.r), b(c.g), b(c.b));
}

// The colour a button multiplies its picture with: its normal, pressed or disabled colour.
glm::vec4 button_tint(const GameObject& o) {
    auto* b = o.get_component<tg::Button>();
    if (!b || !b->enabled()) return glm::vec4(1.0f);
    if (!b->interactable || !tg::group_interactable(o)) return b->disabled_color;
    return b->pressed ? b->pressed_color : b->normal_color;
}

// What `o` paints at `p`, bottom first, as the window draws it (straight alpha).
void paint_at(const GameObject& o, glm::vec2 p, std::vector<glm::vec4>& layers) {
    Rect r = tg::layout_rect(o);
    if (!r.contains(p)) return;
    if (auto clip = tg::ui_clip_rect(o); clip && !clip->contains(p)) return;
    float alpha = std::min(tg::group_alpha(o), 1.0f);
    if (alpha <= 0.0f) return;
    glm::vec4 tint = button_tint(o);
    auto add = [&](glm::vec4 c) {
        c.a *= alpha;
        if (c.a > 0.0f) layers.push_back(c);
    };
    bool tinted = false;
    if (auto* img = o.get_component<tg::Image>(); img && img->enabled()) {
        tinted = true;
        float f = std::clamp(img->fill_amount, 0.0f, 1.0f);
        bool covers = img->fill_method == "horizontal"  ? p.x <= r.min.x + r.size().x * f
                      : img->fill_method == "vertical" ? p.y >= r.max.y - r.size().y * f
                      : img->fill_method == "radial"   ? f >= 0.999f
                                                       : true;
        if (covers) add(img->color * tint);
    }
    if (auto* sl = o.get_component<tg::Slider>(); sl && sl->enabled()) add(sl->background_color);
    if (auto* f = o.get_component<tg::InputField>(); f && f->enabled() && !o.get_component<tg::Image>())
        add(glm::vec4(1.0f));
    if (auto* t = o.get_component<tg::Text>(); t && t->enabled() && t->background.a > 0.0f)
        add(t->background * (tinted ? glm::vec4(1.0f) : tint));
}

struct Backdrop {
    glm::vec3 colour{0.0f};
    float world_share = 0.0f;  // how much of the world shows through
};

// The colour beneath the widget at `index` of the draw order at `p`, over each colour the world
// may show there.
std::vector<glm::vec3> beneath(const std::vector<GameObject*>& order, std::size_t index, glm::vec2 p) {
    std::vector<glm::vec4> layers;
    for (std::size_t i = 0; i <= index; ++i) paint_at(*order[i], p, layers);  // its own box and background too
    float through = 1.0f;
    for (const glm::vec4& c : layers) through *= 1.0f - c.a;
    std::vector<glm::vec3> out;
    auto over = [&](glm::vec3 base) {
        for (const glm::vec4& c : layers) base = glm::mix(base, glm::vec3(c), c.a);
        return base;
    };
    if (through < 1e-3f) out.push_back(over(glm::vec3(0.0f)));
    else
        for (glm::vec3 w : kWorld) out.push_back(over(w));
    return out;
}

// ---- text as the window sets it ----

struct SetText {
    float size = 0.0f;  // reference pixels, after shrinking to fit
    Rect ink;           // the block of lines
};

#if TG_HAVE_DESKTOP
tg::FontAtlas& fonts() {
    static tg::FontAtlas atlas(tg::default_font(false), tg::default_font(true));
    return atlas;
}
SetText set_text(const std::string& s, Rect box, float size, bool bold, bool wrap, const std::string& alignment) {
    tg::FontAtlas& f = fonts();
    auto advance = [&f, bold](char32_t prev, char32_t c) { return f.glyph(bold, c).advance + f.kerning(bold, prev, c); };
    float k = size / tg::FontAtlas::kBakePx;
    tg::FittedText fit = tg::fit_text(tg::decode_utf8(s), box.size().x, box.size().y, k, f.line_height(bold), wrap,
                                      true, advance);
    float widest = 0.0f;
    for (auto& l : fit.lines) widest = std::max(widest, l.width * fit.scale);
    glm::vec2 block{widest, f.line_height(bold) * fit.scale * static_cast<float>(fit.lines.size())};
    tg::TextAnchor a = tg::parse_alignment(alignment);
    glm::vec2 at = box.min + (box.size() - block) * glm::vec2(a.x, a.y);
    return {fit.scale * tg::FontAtlas::kBakePx, {at, at + block}};
}
#else
// Without the window's fonts a text is taken at its written size over its whole box.
SetText set_text(const std::string&, Rect box, float size, bool, bool, const std::string&) { return {size, box}; }
#endif

// ---- the check of one screen ----

class PhoneSizes : public ::testing::Test {
protected:
    std::unique_ptr<GameFixture> game;
    int failures = 0;

    void launch(tg::GameVariant variant) {
        tg::SessionConfig c = test_config();
        c.variant = variant;
        game.reset();
        game = std::make_unique<GameFixture>(c);
        game->dt = 1.0 / 30.0;
        bool splash_seen = false;
        for (int i = 0; i < 600 && scene() != "MainMenu"; ++i) {
            game->frames(1);
            // The splash once its title and bar are up.
            if (!splash_seen && scene() == "Splash" && engine().time().unscaled_time > 1.0) {
                splash_seen = true;
                check("the splash");
            }
        }
        ASSERT_TRUE(splash_seen);
        ASSERT_EQ(scene(), "MainMenu");
        settle();
    }
    tg::Engine& engine() { return game->engine(); }
    std::string scene() { return engine().active_scene_name(); }

    // Runs `seconds`, closing full-screen adverts as a player does.
    void run(double seconds, bool close_adverts = true) {
        double end = engine().time().unscaled_time + seconds;
        while (engine().time().unscaled_time + game->dt * 0.5 < end) {
            game->frames(1);
            if (close_adverts && game->session.ads().shown()) game->session.ads().close_shown();
        }
        game->frames(1);
    }
    void settle() { run(1.5); }

    void tap(const std::string& operation) {
        tg::Button* b = tg::tappable_bound_to(engine(), operation);
        ASSERT_NE(b, nullptr) << scene() << ": " << tg::why_none_tappable(engine(), operation);
        ASSERT_TRUE(tg::tap_button(engine(), *b)) << operation;
        game->frames(1);
    }

    std::vector<Rect> banners() {
        std::vector<Rect> out;
        tg::AdsManager& ads = *tg::AdsManager::instance;
        for (int slot = 0; slot < tg::AdsManager::kSlotCount; ++slot)
            if (const auto& view = ads.bannerViews[static_cast<std::size_t>(slot)])
                if (auto r = game->session.ads().screen_rect(*view)) out.push_back(*r);
        return out;
    }

    void fail(const std::string& screen, const GameObject& o, const std::string& what) {
        ++failures;
        ADD_FAILURE() << "scene \"" << scene() << "\", " << screen << ": " << o.path() << ": " << what;
    }

    // A text hidden behind a later panel (a dialog's dimmed screen, a notice's card) is not read now.
    static bool covered(const std::vector<GameObject*>& order, std::size_t index, glm::vec2 p) {
        for (std::size_t i = index + 1; i < order.size(); ++i) {
            const GameObject& o = *order[i];
            if (under(o, order[index])) continue;
            std::vector<glm::vec4> layers;
            paint_at(o, p, layers);
            for (const glm::vec4& c : layers)
                if (c.a >= 0.5f) return true;
        }
        return false;
    }

    void check_text(const std::string& screen, const std::vector<GameObject*>& order, std::size_t index,
                    const std::vector<Rect>& shown_banners) {
        const GameObject& o = *order[index];
        std::string s;
        float size = 0.0f;
        glm::vec4 colour{1.0f};
        bool bold = false, wrap = true;
        std::string alignment = "center";
        Rect box = tg::layout_rect(o);
        if (auto* t = o.get_component<tg::Text>(); t && t->enabled()) {
            s = t->text, size = static_cast<float>(t->font_size), colour = t->color, bold = t->bold, wrap = t->wrap;
            alignment = t->alignment;
        } else if (auto* f = o.get_component<tg::InputField>(); f && f->enabled()) {
            // Set inside the field's side margins; the field draws its colours itself.
            s = f->text.empty() ? f->placeholder : f->text, size = static_cast<float>(f->font_size);
            alignment = "left", wrap = false;
#if TG_HAVE_DESKTOP
            colour = f->text.empty() ? tg::kFieldPlaceholder : tg::kFieldText;
#else
            colour = glm::vec4(0.0f);
#endif
            box.min.x += 24.0f, box.max.x -= 24.0f;
        } else {
            return;
        }
        float alpha = std::min(tg::group_alpha(o), 1.0f);
        if (s.find_first_not_of(" \n") == std::string::npos || alpha <= 0.0f) return;
        if (colour.a <= 0.0f && o.get_component<tg::Text>()) return;
        if (auto* f = o.get_component<tg::InputField>(); f && (!f->interactable || !tg::group_interactable(o)))
            colour.a *= 0.6f;  // a field that takes no typing fades its text
        SetText set = set_text(s, box, size, bold, wrap, alignment);
        if (auto clip = tg::ui_clip_rect(o)) {
            if (!overlaps(set.ink, *clip)) return;
            set.ink = {glm::max(set.ink.min, clip->min), glm::min(set.ink.max, clip->max)};
        }
        if (!overlaps(set.ink, {{0, 0}, tg::kReferenceSize})) return;
        if (covered(order, index, set.ink.center())) return;
        std::string label = fmt::format("\"{}\"", s.size() > 24 ? s.substr(0, 24) + "..." : s);

        std::string small;
        for (const PhoneScreen& ps : kScreens) {
            float drawn = set.size * scale_of(ps), limit = kMinTextCss * ps.px_per_css;
            if (drawn < limit - 0.05f) small += fmt::format(", at {} {:.1f} px high, below {:.1f}", ps.name, drawn, limit);
        }
        if (!small.empty())
            fail(screen, o, fmt::format("text {} of font size {}{}{}", label, size,
                                        set.size < size ? fmt::format(" shrunk to {:.0f} to fit its box", set.size) : "",
                                        small));
        // Colour: the worst of a few points over the lines, the text blended over what lies beneath.
        if (colour.a > 0.0f) {
            float need = bold && set.size >= kLargeBoldReference ? 3.0f : 4.5f;
            float worst = 1e9f;
            glm::vec3 worst_text{0.0f}, worst_back{0.0f};
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 3; ++j) {
                    glm::vec2 p = set.ink.min + glm::vec2((i + 0.5f) / 5.0f, (j + 0.5f) / 3.0f) * set.ink.size();
                    for (glm::vec3 back : beneath(order, index, p)) {
                        glm::vec3 ink = glm::mix(back, glm::vec3(colour), colour.a * alpha);
                        float c = contrast(ink, back);
                        if (c < worst) worst = c, worst_text = ink, worst_back = back;
                    }
                }
            if (worst < need - 0.005f)
                fail(screen, o, fmt::format("text {} {} on {}: contrast {:.2f}:1, below {:.1f}:1", label,
                                            hex_of(worst_text), hex_of(worst_back), worst, need));
        }
        for (const Rect& b : shown_banners)
            if (overlaps(set.ink, b))
                fail(screen, o, fmt::format("text {} {} lies under the banner {}", label, text_of(set.ink), text_of(b)));
    }

    void check_control(const std::string& screen, const std::vector<GameObject*>& order, const GameObject& o,
                       const std::vector<Rect>& shown_banners) {
        if (!is_control(o) || !takes_input(o) || tg::group_alpha(o) <= 0.0f) return;
        Rect r = tg::layout_rect(o);
        // Only what a touch can reach now: some point of it takes the touch.
        bool reached = false;
        for (int i = 0; i < 5 && !reached; ++i)
            for (int j = 0; j < 5 && !reached; ++j)
                reached = control_at(order, r.min + glm::vec2(i + 0.5f, j + 0.5f) / 5.0f * r.size()) == &o;
        if (!reached) return;
        std::string small;
        for (const PhoneScreen& ps : kScreens) {
            glm::vec2 drawn = r.size() * scale_of(ps);
            float limit = kMinTargetCss * ps.px_per_css;
            if (drawn.x < limit - 0.05f || drawn.y < limit - 0.05f)
                small += fmt::format(", at {} {:.1f}x{:.1f} px, below {:.1f}x{:.1f}", ps.name, drawn.x, drawn.y, limit, limit);
        }
        if (!small.empty()) fail(screen, o, fmt::format("target {}{}", text_of(r), small));
        for (const Rect& b : shown_banners)
            if (overlaps(r, b)) fail(screen, o, fmt::format("target {} lies under the banner {}", text_of(r), text_of(b)));
    }

    // Checks what is on screen now.
    void check(const std::string& screen) {
        std::vector<GameObject*> order = tg::ui_draw_order(engine());
        const GameObject* ads = engine().find(tg::SimulatedAdNetwork::kOverlayName);
        std::vector<Rect> shown_banners = banners();
        for (std::size_t i = 0; i < order.size(); ++i) {
            const GameObject& o = *order[i];
            if (!o.active_in_hierarchy() || in_banner(o, ads)) continue;
            check_text(screen, order, i, shown_banners);
            check_control(screen, order, o, shown_banners);
        }
    }
    void look(const std::string& screen) {
        settle();
        check(screen);
    }
    // A notice or dialog of a screen, shown as its screen shows it, then hidden again.
    void notice(GameObject* n, const std::string& name) {
        ASSERT_NE(n, nullptr) << name;
        n->set_active(true);
        game->frames(1);
        check("the notice " + name);
        n->set_active(false);
        game->frames(1);
    }
    void notice(const std::string& path) { notice(engine().find(path), path); }

    // The menu from a first launch to the main menu: the calendar over the profile, the profile.
    void through_profile() {
        look("the reward calendar over the profile");
        tap("DailyRewardsInterface.BackBtn");
        look("the profile");
        tap("MainMenuScript.AvatarExitClick");
        look("the profile's exit dialog");
        tap("MainMenuScript.AvatarExitNoClick");
        tap("MainMenuScript.SelectProfile");
        game->frames(2);
        tap("DailyRewardsInterface.BackBtn");
        look("the main menu");
    }
    void to_modes() {
        tap("MainMenuScript.PlayClick");
        look("the garage");
        tap("VehicleSelection.RightFun");
        look("the garage on a locked truck");
        tg::VehicleSelection& garage = *tg::VehicleSelection::instance;
        notice(garage.unlockDialog.get(), "the garage's unlock dialog");
        notice(garage.insuficientCash.get(), "the garage's not enough coins");
        notice(garage.rewardstatuspanel.get(), "the garage's reward status");
        tap("VehicleSelection.LeftFun");
        tap("VehicleSelection.NextBtnFun");
        run(1.0);
        check("the loading overlay");
        run(1.2, false);
        if (game->session.ads().shown()) check("the interstitial advert");
        run(2.5);
        look("the modes");
        tap("ModeSelection.SelectMode(1)");
    }
};

TEST_F(PhoneSizes, TheMenuAndTheDeliveryDriveReadAndTakeAThumb) {
    launch(tg::GameVariant::Delivery);
    through_profile();
    for (const char* n : {"Canvas/LevelLoadFailedNotice", "Canvas/internetPanel", "Canvas/adnotavailpanel",
                          "SaveAsideNotice/Panel", "Canvas/ExitDialog"})
        notice(n);
    tap("MainMenuScript.DailyRewardClick");
    look("the reward calendar");
    notice(tg::DailyRewardsInterface::instance->panelReward.get(), "the calendar's prize");
    notice(tg::DailyRewardsInterface::instance->panelRewardCar.get(), "the calendar's truck prize");
    tap("DailyRewardsInterface.BackBtn");
    tap("MainMenuScript.SettingBtn");
    run(1.0);
    check("the settings' loading overlay");
    run(3.5);
    look("the settings");
    tap("MainMenuScript.SettingOffBtn");
    to_modes();
    look("the delivery levels");
    notice(tg::MyLevelSelection::instance->LockPanel.get(), "the delivery levels' locked notice");
    tap("MyLevelSelection.LevelSelect(0)");
    tap("MyLevelSelection.PlayClick");
    run(4.5);
    ASSERT_EQ(scene(), "GamePlay");
    run(11.0);  // the first level's opening cutscene
    look("the drive before the engine start");
    tap("GamePlayManager.StartEngineClick");
    look("the drive with the steering wheel");
    tap("GamePlayManager.ShowSideMirrors");
    tap("GamePlayManager.SwitchControlls");
    look("the drive with side mirrors and steering buttons");
    tap("GamePlayManager.SwitchControlls");
    look("the drive with tilt steering");
    tap("GamePlayManager.PauseClick");
    look("the pause panel");
    tap("GamePlayManager.Resume");
    tg::GamePlayManager::instance->LevelCompleted();
    look("the complete panel");
    tap("GamePlayManager.Restart");
    run(4.5);
    ASSERT_EQ(scene(), "GamePlay");
    run(11.0);
    tap("GamePlayManager.StartEngineClick");
    tg::GamePlayManager::instance->TotalTime = 0.2f;
    run(3.0);
    look("the fail panel");
    EXPECT_EQ(failures, 0);
}

TEST_F(PhoneSizes, TheNumberedLevelsMissionsHudAndGameOverReadAndTakeAThumb) {
    launch(tg::GameVariant::Missions);
    through_profile();
    to_modes();
    look("the numbered levels");
    notice(tg::LevelSelection::instance->LockPanel.get(), "the numbered levels' locked dialog");
    tap("LevelSelection.LoadLevel(0)");
    tap("LevelSelection.PlayClick");
    run(4.5);
    ASSERT_EQ(scene(), "GamePlay");
    look("the mission's engine start");
    tap("GamePlayScript.StartEngineClick");
    run(1.0);
    look("the mission's objective");
    tap("GamePlayScript.ObjectiveOkClick");
    look("the mission drive");
    tap("GamePlayScript.PauseClick");
    look("the mission's pause dialog");
    tap("GamePlayScript.Resume");
    tg::GamePlayScript::instance->LevelComplete();
    run(1.0);
    ASSERT_EQ(scene(), "GameOver");
    look("the mission's end");
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tgtest
