// Fingers and the wheel in QA scripts. Each command plans its input frame by frame; the plan is
// delivered in the engine's event step through the input router, exactly where the desktop
// delivers its window events, and the command runs as many frames as the plan has.
#include "qa/qa_pointer_commands.h"

#include <cmath>
#include <deque>
#include <memory>

#include <fmt/format.h>

#include "platform/engine.h"
#include "platform/input_router.h"
#include "platform/ui.h"
#include "session/game_session.h"

namespace tg {

namespace {

// Script fingers; far from the desktop's mouse id.
constexpr std::int64_t kFirstFinger = 1;
constexpr std::int64_t kSecondFinger = 2;

using FrameInput = std::function<void(InputRouter&)>;

struct Fingers {
    std::unique_ptr<InputRouter> router;
    std::deque<FrameInput> plan;  // one entry per coming frame
};

// The fingers of the running engine. The engine's event hook keeps them as long as the engine
// lives, so a touch that ended still goes away on the next frame after the script is done.
struct QaPointer {
    bool hooked = false;
    std::shared_ptr<Fingers> current;
};

Fingers& pointer(QaContext& qa) {
    auto& p = qa.state<QaPointer>();
    if (!p.hooked) {
        p.hooked = true;
        QaPointer* state = &p;
        qa.on_launch([state](Engine& e) {
            auto f = std::make_shared<Fingers>();
            f->router = std::make_unique<InputRouter>(e);
            state->current = f;
            e.add_frame_hook(FramePhase::Events, [f] {
                f->router->begin_frame();
                if (f->plan.empty()) return;
                FrameInput next = std::move(f->plan.front());
                f->plan.pop_front();
                next(*f->router);
            });
        });
    }
    return *p.current;
}

void run_plan(QaContext& qa, std::deque<FrameInput> plan) {
    qa.engine();  // a plan needs a running game
    Fingers& p = pointer(qa);
    p.plan = std::move(plan);
    qa.run_frames(static_cast<long long>(p.plan.size()));
    p.plan.clear();
}

glm::vec2 lerp(glm::vec2 a, glm::vec2 b, float t) { return a + (b - a) * t; }

// Frames of movement for `seconds`: at least one, so even an instant drag moves once.
long long move_frames(QaContext& qa, double seconds) {
    return std::max(1LL, std::llround(seconds / qa.dt()));
}

glm::vec2 read_point(const QaArgs& a, std::size_t i) {
    glm::vec2 p{a.float_number(i), a.float_number(i + 1)};
    if (p.x < 0.0f || p.y < 0.0f || p.x > kReferenceSize.x || p.y > kReferenceSize.y)
        a.fail(fmt::format("({}, {}) lies outside the {}x{} screen", p.x, p.y, kReferenceSize.x, kReferenceSize.y));
    return p;
}

double read_seconds(const QaArgs& a, std::size_t i) {
    double s = a.number(i);
    if (s < 0) a.fail("a gesture cannot take negative time");
    return s;
}

// Down on the first frame, the moves (each frame one step of the straight line), up on a last one.
std::deque<FrameInput> gesture(long long steps, std::vector<std::int64_t> fingers,
                               std::function<std::vector<glm::vec2>(float)> at) {
    std::deque<FrameInput> plan;
    plan.push_back([fingers, at](InputRouter& r) {
        auto p = at(0.0f);
        for (std::size_t i = 0; i < fingers.size(); ++i) r.pointer_down(fingers[i], p[i]);
    });
    for (long long s = 1; s <= steps; ++s) {
        float t = static_cast<float>(s) / static_cast<float>(steps);
        plan.push_back([fingers, at, t](InputRouter& r) {
            auto p = at(t);
            for (std::size_t i = 0; i < fingers.size(); ++i) r.pointer_move(fingers[i], p[i]);
        });
    }
    plan.push_back([fingers, at](InputRouter& r) {
        auto p = at(1.0f);
        for (std::size_t i = 0; i < fingers.size(); ++i) r.pointer_up(fingers[i], p[i]);
    });
    return plan;
}

}  // namespace

void add_pointer_qa_commands(QaCommands& c) {
    c.add("drag", {"drag X1 Y1 X2 Y2 SECONDS", [](const QaArgs& a) -> QaAction {
                       a.expect_count(5);
                       glm::vec2 from = read_point(a, 0), to = read_point(a, 2);
                       double seconds = read_seconds(a, 4);
                       return [from, to, seconds](QaContext& qa) {
                           run_plan(qa, gesture(move_frames(qa, seconds), {kFirstFinger},
                                                [from, to](float t) { return std::vector<glm::vec2>{lerp(from, to, t)}; }));
                       };
                   }});
    c.add("pinch", {"pinch X Y FROM_PX TO_PX SECONDS", [](const QaArgs& a) -> QaAction {
                        a.expect_count(5);
                        glm::vec2 centre = read_point(a, 0);
                        float from = a.float_number(2), to = a.float_number(3);
                        if (from < 0.0f || to < 0.0f) a.fail("the fingers' distance cannot be negative");
                        float widest = std::max(from, to) * 0.5f;
                        if (centre.x - widest < 0.0f || centre.x + widest > kReferenceSize.x)
                            a.fail("the fingers would leave the screen");
                        double seconds = read_seconds(a, 4);
                        return [centre, from, to, seconds](QaContext& qa) {
                            // Side by side about the centre, on one horizontal line.
                            auto at = [centre, from, to](float t) {
                                float half = (from + (to - from) * t) * 0.5f;
                                return std::vector<glm::vec2>{centre - glm::vec2(half, 0.0f), centre + glm::vec2(half, 0.0f)};
                            };
                            run_plan(qa, gesture(move_frames(qa, seconds), {kFirstFinger, kSecondFinger}, at));
                        };
                    }});
    c.add("scroll", {"scroll NOTCHES [X Y]", [](const QaArgs& a) -> QaAction {
                         a.expect_count(1, 3);
                         if (a.size() == 2) a.fail("give both X and Y, or neither");
                         float notches = a.float_number(0);
                         std::optional<glm::vec2> over;
                         if (a.size() == 3) over = read_point(a, 1);
                         return [notches, over](QaContext& qa) {
                             std::deque<FrameInput> plan;
                             plan.push_back([notches, over](InputRouter& r) {
                                 if (over) r.pointer_hover(*over);
                                 r.wheel(notches);
                             });
                             run_plan(qa, std::move(plan));
                         };
                     }});
}

}  // namespace tg
