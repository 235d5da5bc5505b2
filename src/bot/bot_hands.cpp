/*
 * Finds buttons by the operation their click is bound to, and turns the bot's taps and pad into
 * engine input. Taps and pad values are only noted in a shared state; the hook on the engine's
 * event step delivers them, one stage of a tap per frame.
 */
#include "bot/bot_hands.h"

#include <optional>

#include "platform/engine.h"
#include "platform/input_router.h"
#include "platform/ui.h"

namespace tg {

namespace {
// Far from the window's mouse and from QA scripts' fingers.
constexpr std::int64_t kBotFinger = 1000;
}  // namespace

std::vector<Button*> buttons_bound_to(const Engine& engine, std::string_view operation) {
    bool with_arg = operation.find('(') != std::string_view::npos;
    std::vector<Button*> out;
    for (Button* b : engine.find_objects_of_type<Button>(true)) {
        for (const auto& binding : b->on_click)
            if (with_arg ? binding.label() == operation : binding.call == operation) {
                out.push_back(b);
                // One match is enough; without the break a button with two matching bindings would
                // be listed twice.
                break;
            }
    }
    return out;
}

Button* tappable_bound_to(const Engine& engine, std::string_view operation) {
    for (Button* b : buttons_bound_to(engine, operation))
        if (why_not_tappable(engine, *b).empty()) return b;
    return nullptr;
}

std::string why_none_tappable(const Engine& engine, std::string_view operation) {
    std::string out;
    for (Button* b : buttons_bound_to(engine, operation)) {
        std::string why = why_not_tappable(engine, *b);
        out += (out.empty() ? "" : "; ") + b->game_object().path() + " " + (why.empty() ? "tappable" : why);
    }
    return out.empty() ? "no button is bound to " + std::string(operation) : out;
}

// Shared with the engine's event hook, which outlives nothing but may outlive the hands.
struct BotHands::State {
    explicit State(Engine& e) : router(e) {}
    InputRouter router;
    bool alive = true;
    std::optional<glm::vec2> press;    // to deliver in the coming frame
    std::optional<glm::vec2> release;  // in the frame after the press
    bool driving = false;
    DrivingInput pad;
};

BotHands::BotHands(Engine& engine) : engine_(engine), state_(std::make_shared<State>(engine)) {
    // The hook holds its own share of the state, so it can still run after the hands are
    // destroyed; it then sees alive as false and touches nothing.
    engine.add_frame_hook(FramePhase::Events, [s = state_, &engine] {
        if (!s->alive) return;
        s->router.begin_frame();
        // The release is looked at before the press, so a press delivered in this step is let go
        // only in the next one. In the other order both would reach the router in the same frame.
        if (s->release && !s->press) {
            s->router.pointer_up(kBotFinger, *s->release);
            s->release.reset();
        }
        if (s->press) {
            s->router.pointer_down(kBotFinger, *s->press);
            s->release = s->press;
            s->press.reset();
        }
        // Written again on every frame while driving, so a pad value set earlier in the frame by
        // something else does not stick.
        if (s->driving) {
            Input& in = engine.input();
            in.pad_connected = true;
            in.pad = s->pad;
        }
    });
}

BotHands::~BotHands() { state_->alive = false; }

bool BotHands::tap(const Button& b) {
    // True means the tap is queued, not that the click has happened. Refusing while one is under
    // way keeps a new press from overwriting a pending one.
    if (tapping() || !why_not_tappable(engine_, b).empty()) return false;
    state_->press = layout_rect(b.game_object()).center();
    return true;
}

bool BotHands::tapping() const { return state_->press || state_->release; }

void BotHands::drive(const DrivingInput& in) {
    state_->driving = true;
    state_->pad = in;
}

void BotHands::let_go() {
    if (!state_->driving) return;
    state_->driving = false;
    // Cleared at once and not left to the hook, which stops writing the pad when driving is false
    // and would leave the last throttle standing.
    engine_.input().pad = DrivingInput{};
    engine_.input().pad_connected = false;
}

}  // namespace tg
