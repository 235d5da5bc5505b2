// What a player or a tester does: let time pass, tap, type, slide, call, set keys and device facts,
// pause, relaunch, dump.
#include <charconv>
#include <cmath>
#include <fstream>

#include <fmt/format.h>

#include "platform/engine.h"
#include "platform/ui.h"
#include "qa/qa_commands.h"
#include "qa/qa_dump.h"
#include "qa/qa_errors.h"
#include "session/game_session.h"

namespace tg {

namespace {

// Registers the script commands that act on a running game. A command works in two stages: the
// outer function checks the arguments and returns a closure, and the closure does the work later
// with a QaContext. What depends on the running game, such as the kind of an operation's argument,
// is settled in the second stage. Closures hold copies of the parsed values and ask the context
// for the engine or session when they run. Trouble goes three ways: a.fail for bad arguments,
// cannot_run for a step that cannot be carried out, and qa.fail for a tap that was not taken.
void tap_target(QaContext& qa, const QaTarget& target) {
    QaReached at = qa.resolve(target);
    Button* b = qa_widget<Button>(at);
    // The lines below use b without another test, so they count on cannot_run not returning.
    if (!b) qa.cannot_run(fmt::format("{} is not a button", target.text));
    // The reason is asked for first, and tap_button runs only when there is none. A tap that still
    // returns false has no reason to show, so the failure then reads "no tap".
    std::string why = why_not_tappable(qa.engine(), *b);
    if (!why.empty() || !tap_button(qa.engine(), *b))
        qa.fail(fmt::format("{} to take the tap", target.text), why.empty() ? "no tap" : why);
}

// A parsed @Class.Operation[(ARG)]. An empty arg means that the argument does not matter, not that
// the binding must have none.
struct BoundTap {
    QaOperationName name;
    std::optional<Value> arg;
    // Goes through a temporary OperationBinding so that the wanted tap is spelled by the same
    // label() as the bindings on the buttons. tap_bound compares the two strings, so a format of
    // its own here would break the match.
    std::string label() const {
        OperationBinding b;
        b.call = name.text();
        if (arg) b.arg = *arg;
        return b.label();
    }
};

// Expects a word that starts with @, which the tap command has checked. For @Shop.Buy(3) the rest
// is Shop.Buy(3) with paren at 8 and a size of 11, so the name is Shop.Buy and the argument is 11
// - 8 - 2 = 1 character long, the 3.
BoundTap read_bound_tap(std::string_view word) {
    std::string_view rest = word.substr(1);
    BoundTap t;
    auto paren = rest.find('(');
    // Without a parenthesis paren is npos, and substr then takes the whole rest as the name.
    t.name = qa_operation_name(rest.substr(0, paren));
    if (paren != std::string_view::npos) {
        // Turns away a missing closing parenthesis and an empty pair: for Shop.Buy() paren + 2 is
        // 10, which equals the size.
        if (rest.back() != ')' || paren + 2 >= rest.size())
            throw QaSyntaxError(fmt::format("expected @Class.Operation(ARG), got {}", word));
        t.arg = qa_value_text(rest.substr(paren + 1, rest.size() - paren - 2));
    }
    return t;
}

// Collects the buttons whose click list holds the wanted call, then keeps those that can take a
// tap now. Exactly one must remain. Several stop the step before anything is tapped, and none is a
// failure that gives the reason for each bound button.
void tap_bound(QaContext& qa, const BoundTap& want) {
    Engine& e = qa.engine();
    std::string label = want.label();
    std::vector<Button*> bound;
    for (Button* b : e.find_objects_of_type<Button>(true)) {
        // A button already marked for destruction must neither make the tap ambiguous nor appear
        // among the reasons.
        if (b->game_object().destroy_requested()) continue;
        // Without an argument the call name alone decides, so @Shop.Buy also finds a button bound
        // to Shop.Buy(3). With one, the full labels must agree as well.
        for (auto& binding : b->on_click)
            if (binding.call == want.name.text() && (!want.arg || binding.label() == label)) {
                bound.push_back(b);
                // A button with two matching bindings must be listed once, or it would count as
                // two candidates.
                break;
            }
    }
    if (bound.empty()) qa.cannot_run(fmt::format("no button is bound to {}", label));
    std::vector<Button*> ready;
    std::string reasons;
    for (Button* b : bound) {
        std::string why = why_not_tappable(e, *b);
        if (why.empty()) ready.push_back(b);
        else qa_append(reasons, b->game_object().path() + " " + why, "; ");
    }
    if (ready.size() > 1) {
        std::string paths;
        for (Button* b : ready) qa_append(paths, b->game_object().path());
        qa.cannot_run(fmt::format("{} tappable buttons are bound to {}: {}; tap one by its object path", ready.size(),
                                  label, paths));
    }
    // The order of the tests matters: front() is reached only when ready holds a button.
    if (ready.empty() || !tap_button(e, *ready.front()))
        qa.fail(fmt::format("a tappable button bound to {}", label), reasons.empty() ? "no tap" : reasons);
}

// +N or -N whole hours, minutes or seconds: +2h, -30m, +10s.
std::optional<std::int64_t> read_shift_seconds(std::string_view text) {
    // A sign, a digit and a unit need three characters. The size is tested first, so the indexing
    // that follows stays in range.
    if (text.size() < 3 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
    // An unknown suffix gives 0, which the test below rejects before it divides by unit.
    std::int64_t unit = text.back() == 'h' ? 3600 : text.back() == 'm' ? 60 : text.back() == 's' ? 1 : 0;
    std::int64_t n = 0;
    const char* last = text.data() + text.size() - 1;
    // The number must fill everything between the sign and the unit: in +2xh parsing stops at the
    // x, so end differs from last. from_chars accepts a minus sign of its own, so +-2h yields -2
    // and is turned away by the n < 0 test.
    auto [end, ec] = std::from_chars(text.data() + 1, last, n);
    // Beyond ten thousand years the calendar has nothing to say.
    if (unit == 0 || ec != std::errc() || end != last || n < 0 || n > 400'000'000'000LL / unit) return std::nullopt;
    // For -30m this is -30 * 60 = -1800. The limit on n, 400,000,000,000 / 3600 = 111,111,111 for
    // hours, keeps the product well inside 64 bits.
    return (text[0] == '-' ? -n : n) * unit;
}

// Fetches the clock from the current session at each call. Don't keep the reference from one step
// to another, since a relaunch may come between them.
FakeClock& fake_clock(QaContext& qa) {
    auto* c = dynamic_cast<FakeClock*>(&qa.session().clock());
    if (!c) qa.cannot_run("the device clock is the real one; only a fake clock can be set");
    return *c;
}

// Turns the optional token of a call step into the Value the operation expects. The token stays
// raw until here because only the live operation tells its argument kind. A surplus argument, a
// missing one and one of the wrong kind all stop the step before the operation is called.
Value call_argument(QaContext& qa, const QaOperationName& name, const OperationRef& op,
                    const std::optional<QaToken>& arg) {
    if (op.arg == ValueKind::None) {
        if (arg) qa.cannot_run(fmt::format("{} takes no argument", name.text()));
        return {};
    }
    if (!arg) qa.cannot_run(fmt::format("{} takes {} argument", name.text(), qa_a(kind_name(op.arg))));
    std::optional<Value> v = qa_value_as(*arg, op.arg);
    if (!v)
        qa.cannot_run(fmt::format("{} takes {} argument, got {}", name.text(), qa_a(kind_name(op.arg)), qa_quote(arg->text)));
    return *v;
}

}  // namespace

// The reference is obtained through r, so a caller should keep the Describer alive while using it.
// For an unknown name the message lists the operations the component has. That path has no
// reference to return and relies on cannot_run not coming back.
const OperationRef& qa_find_operation(QaContext& qa, Describer& r, const QaOperationName& name) {
    if (const OperationRef* op = r.find_operation(name.operation)) return *op;
    std::string ops;
    for (auto& o : r.operations()) qa_append(ops, o.name);
    qa.cannot_run(fmt::format("{} has no operation \"{}\" (operations: {})", name.class_name, name.operation,
                              ops.empty() ? "none" : ops));
}

void add_qa_action_commands(QaCommands& c) {
    c.add("wait", {"wait SECONDS",
                   [](const QaArgs& a) -> QaAction {
                       a.expect_count(1);
                       double s = a.number(0);
                       if (s < 0) a.fail("a wait cannot go back in time");
                       // Rounds to the nearest whole frame. With a dt of 0.25, wait 1 runs 4
                       // frames, while wait 0.1 gives 0.4 and runs none.
                       return [s](QaContext& qa) { qa.run_frames(std::llround(s / qa.dt())); };
                   },
                   true});
    c.add("frames", {"frames N",
                     [](const QaArgs& a) -> QaAction {
                         a.expect_count(1);
                         std::int32_t n = a.integer(0);
                         if (n < 0) a.fail("the number of frames cannot be negative");
                         return [n](QaContext& qa) { qa.run_frames(n); };
                     },
                     true});
    c.add("tap", {"tap @Class.Operation[(ARG)] | tap TARGET", [](const QaArgs& a) -> QaAction {
                      a.expect_count(1);
                      // Quoting turns the shortcut off, so an object whose path begins with @ can
                      // still be named as a target.
                      if (!a[0].quoted && a[0].text.starts_with("@")) {
                          BoundTap t;
                          // read_bound_tap doesn't know which command it serves, so its syntax
                          // error is passed on through a.fail, before an action is built.
                          try {
                              t = read_bound_tap(a[0].text);
                          } catch (const QaSyntaxError& e) {
                              a.fail(e.what());
                          }
                          return [t](QaContext& qa) { tap_bound(qa, t); };
                      }
                      QaTarget target = a.target(0);
                      return [target](QaContext& qa) { tap_target(qa, target); };
                  }});
    c.add("call", {"call Class.Operation [ARG]", [](const QaArgs& a) -> QaAction {
                       a.expect_count(1, 2);
                       QaOperationName name;
                       try {
                           name = qa_operation_name(a.word(0));
                       } catch (const QaSyntaxError& e) {
                           a.fail(e.what());
                       }
                       std::optional<QaToken> arg;
                       // An omitted argument is left empty here; call_argument decides whether the
                       // operation can do without it.
                       if (a.size() == 2) arg = a[1];
                       return [name, arg](QaContext& qa) {
                           Describer r = qa.live_component(name.class_name).describe();
                           const OperationRef& op = qa_find_operation(qa, r, name);
                           // Checked outside guarded, so an argument that doesn't fit stops the
                           // step instead of being handled like an error of the operation.
                           Value v = call_argument(qa, name, op, arg);
                           // As a bound button would: a failure is logged and the game goes on.
                           qa.engine().guarded(name.text(), [&op, &v] { op.call(v); });
                       };
                   }});
    c.add("type", {"type TARGET \"TEXT\"", [](const QaArgs& a) -> QaAction {
                       a.expect_count(2);
                       QaTarget target = a.target(0);
                       std::string text = a.text(1);
                       return [target, text](QaContext& qa) {
                           // Resolved when the step runs, so the target may be an object that
                           // earlier steps brought up.
                           auto* f = qa_widget<InputField>(qa.resolve(target));
                           if (!f) qa.cannot_run(fmt::format("{} is not an input field", target.text));
                           f->set_text(text);
                       };
                   }});
    c.add("slide", {"slide TARGET VALUE", [](const QaArgs& a) -> QaAction {
                        a.expect_count(2);
                        QaTarget target = a.target(0);
                        float v = a.float_number(1);
                        return [target, v](QaContext& qa) {
                            auto* s = qa_widget<Slider>(qa.resolve(target));
                            if (!s) qa.cannot_run(fmt::format("{} is not a slider", target.text));
                            s->set_value(v);
                        };
                    }});
    c.add("set-key", {"set-key int|float|string KEY VALUE",
                      [](const QaArgs& a) -> QaAction {
                          a.expect_count(3);
                          // choice gives a position in this list, so its order must match the
                          // tests on kind below; string is what remains after 0 and 1.
                          std::size_t kind = a.choice(0, {"int", "float", "string"});
                          std::string key = a.text(1);
                          if (kind == 0) {
                              std::int32_t v = a.integer(2);
                              return [key, v](QaContext& qa) { qa.session().store().set_int(key, v); };
                          }
                          if (kind == 1) {
                              float v = a.float_number(2);
                              return [key, v](QaContext& qa) { qa.session().store().set_float(key, v); };
                          }
                          std::string v = a.text(2);
                          return [key, v](QaContext& qa) { qa.session().store().set_string(key, v); };
                      },
                      true});
    c.add("delete-key", {"delete-key KEY",
                         [](const QaArgs& a) -> QaAction {
                             a.expect_count(1);
                             std::string key = a.text(0);
                             return [key](QaContext& qa) { qa.session().store().delete_key(key); };
                         },
                         true});
    c.add("set-device",
          {"set-device memory-mb N | network on|off | touch on|off | clock ISO-8601 | clock +N(h|m|s)",
           [](const QaArgs& a) -> QaAction {
               a.expect_count(2);
               // The cases are positions in this list. Clock, at 3, leaves through default and is
               // handled after the switch, because its argument has two forms.
               switch (a.choice(0, {"memory-mb", "network", "touch", "clock"})) {
                   case 0: {
                       std::int32_t mb = a.integer(1);
                       if (mb <= 0) a.fail("the memory must be a positive number of megabytes");
                       return [mb](QaContext& qa) { qa.session().device().memory_mb = mb; };
                   }
                   case 1: {
                       bool on = a.on_off(1);
                       return [on](QaContext& qa) { qa.session().device().network_reachable = on; };
                   }
                   case 2: {
                       bool on = a.on_off(1);
                       return [on](QaContext& qa) { qa.session().device().touch_supported = on; };
                   }
                   default: break;
               }
               const std::string& text = a.text(1);
               // A leading sign marks a shift; other text has to be a full date and time.
               if (text.starts_with("+") || text.starts_with("-")) {
                   std::optional<std::int64_t> s = read_shift_seconds(text);
                   if (!s) a.fail(fmt::format("expected a shift like +2h, -30m or +10s, got {}", qa_quote(text)));
                   double seconds = static_cast<double>(*s);
                   // text is a reference here, but the capture copies the string, so the message
                   // doesn't depend on the arguments still existing.
                   return [seconds, text](QaContext& qa) {
                       FakeClock& clock = fake_clock(qa);
                       // Whether a shift fits depends on the clock's time at this step, so it
                       // can't be checked during parsing as a fixed date is.
                       if (!clock.shift(seconds))
                           qa.cannot_run(fmt::format("clock {} from {} leaves the calendar (years 1 to 9999)", text,
                                                     format_round_trip(clock.now())));
                   };
               }
               std::optional<DateTime> t = parse_round_trip(text);
               if (!t) a.fail(fmt::format("expected a date and time like 2026-12-23T09:00:00, got {}", qa_quote(text)));
               // A text can parse and still fall outside the calendar once taken as UTC, hence a
               // second test with its own message.
               if (!in_calendar(*t)) a.fail(fmt::format("{} in UTC lies outside the calendar (years 1 to 9999)", qa_quote(text)));
               DateTime at = *t;
               return [at](QaContext& qa) { fake_clock(qa).set(at); };
           },
           true});
    c.add("app-pause", {"app-pause", [](const QaArgs& a) -> QaAction {
                            a.expect_count(0);
                            return [](QaContext& qa) { qa.engine().application_pause(true); };
                        }});
    c.add("app-resume", {"app-resume", [](const QaArgs& a) -> QaAction {
                             a.expect_count(0);
                             return [](QaContext& qa) { qa.engine().application_pause(false); };
                         }});
    c.add("relaunch", {"relaunch",
                       [](const QaArgs& a) -> QaAction {
                           a.expect_count(0);
                           return [](QaContext& qa) {
                               try {
                                   qa.relaunch();
                               } catch (const std::exception& e) {
                                   qa.cannot_run(std::string("the game did not start again: ") + e.what());
                               }
                           };
                       },
                       true});
    c.add("clear-played", {"clear-played",
                           [](const QaArgs& a) -> QaAction {
                               a.expect_count(0);
                               return [](QaContext& qa) { qa.clear_played(); };
                           },
                           true});
    c.add("dump", {"dump FILE|-",
                   [](const QaArgs& a) -> QaAction {
                       a.expect_count(1);
                       std::string file = a.text(0);
                       return [file](QaContext& qa) {
                           // The JSON is built before the file is opened, so an exception while
                           // building it leaves an existing file as it was.
                           std::string text = qa_dump_json(qa.engine());
                           if (file == "-") {
                               qa.out() << text << '\n';
                               return;
                           }
                           // Binary mode keeps line ends as a single \n on Windows too.
                           std::ofstream out(file, std::ios::binary);
                           out << text << '\n';
                           // Also covers a file that could not be opened: the stream is then
                           // already failed and stays so through the write.
                           if (!out) qa.cannot_run(fmt::format("cannot write the dump to {}", qa_quote(file)));
                       };
                   },
                   true});
}

}  // namespace tg
