// The checks of QA scripts: what a player would see, and what the game saved or asked of the device.
#include <cmath>

#include <fmt/format.h>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "qa/qa_commands.h"
#include "qa/qa_errors.h"
#include "session/game_session.h"

namespace tg {

namespace {

// Compares the running game, its saves, log, sounds and device state with what a script expects.
// Arguments are parsed first, and the game is looked at only when the returned closure runs, so a
// check sees the state at its own step. Where the wanted kind depends on the game, the value stays
// a raw token until the game side is known. Two outcomes are kept apart: cannot_run when the check
// doesn't fit its target, and qa.fail, with the wanted and the found text, when the game differs.
// print-key prints instead of comparing.
std::string stored_display(const StoredValue* v) {
    // A null pointer stands for a key that isn't in the store, which lets callers pass the result
    // of find straight in.
    if (!v) return "absent";
    if (auto* i = std::get_if<std::int32_t>(v)) return fmt::format("int {}", *i);
    if (auto* f = std::get_if<float>(v)) return fmt::format("float {}", *f);
    // Text is what remains after int and float. A further kind in StoredValue would need its own
    // branch, since std::get throws when the variant holds something else.
    return "string " + qa_quote(std::get<std::string>(*v));
}

// For checks that need a whole object. When a target led to a field instead, at.object is null and
// the message reads at.field, so one of the two has to be set.
GameObject& object_of(QaContext& qa, const QaReached& at, const QaTarget& t) {
    if (!at.object) qa.cannot_run(fmt::format("{} is {} field, not an object", t.text, qa_a(qa_slot_kind(at.field->slot))));
    return *at.object;
}

// The value at a target for expect-value: a plain field, or a slider's value.
Value value_at(QaContext& qa, const QaReached& at, const QaTarget& t) {
    // A field is settled within this block: it either yields its value or ends in cannot_run, so
    // the slider lookup below is only for targets that name no field.
    if (at.field) {
        const FieldSlot& s = at.field->slot;
        // The slot holds a pointer to the field and get_if gives a pointer to that, hence the
        // double dereference. The value is read now, at the time of the check.
        if (auto* b = std::get_if<bool*>(&s)) return **b;
        if (auto* i = std::get_if<int*>(&s)) return **i;
        if (auto* f = std::get_if<float*>(&s)) return **f;
        if (auto* str = std::get_if<std::string*>(&s)) return **str;
        // A Value field counts only while it holds something. An empty one has no kind to read the
        // expected token as, so it falls through to cannot_run.
        if (auto* v = std::get_if<Value*>(&s); v && kind_of(**v) != ValueKind::None) return **v;
        qa.cannot_run(fmt::format("expect-value reads bool, int, float and text fields and sliders; {} is {} field",
                                  t.text, qa_a(qa_slot_kind(s))));
    }
    if (auto* slider = qa_widget<Slider>(at)) return slider->value();
    qa.cannot_run(fmt::format("{} is {}, not a value; name one of its fields", t.text,
                              at.component ? qa_a(at.component->type_name()) : "an object"));
}

// Serves both expect-active and expect-self. For an object whose own flag is on under an inactive
// parent, expect-self true passes and expect-active true fails.
void expect_active(QaContext& qa, const QaTarget& t, bool want, bool self) {
    GameObject& o = object_of(qa, qa.resolve(t), t);
    bool got = self ? o.active_self() : o.active_in_hierarchy();
    if (got == want) return;
    const char* how = self ? "itself" : "in the hierarchy";
    std::string hint;
    // Added only when the hierarchy was asked about and the object's own flag is on, for then the
    // cause must lie further up.
    if (!self && o.active_self() && !got) hint = " (its own flag is on; a parent is inactive)";
    qa.fail(fmt::format("{} {} {}", t.text, want ? "active" : "inactive", how),
            fmt::format("{} {}{}", got ? "active" : "inactive", how, hint));
}

// Within the current launch the instance id must match, so another source at the same path doesn't
// count. With launch 2 running, a sound recorded in launch 1 at the path of src does count,
// whatever its id.
bool played_by(const QaPlayed& p, const AudioSource& src, int launch) {
    // A source of an earlier launch is gone; the one at its object path stands for it.
    return p.source_id == src.instance_id() || (p.launch != launch && p.object_path == src.game_object().path());
}

}  // namespace

void add_qa_check_commands(QaCommands& c) {
    c.add("expect-call", {"expect-call Class.Operation VALUE", [](const QaArgs& a) -> QaAction {
                              a.expect_count(2);
                              QaOperationName name;
                              // The name is checked during parsing, so a malformed one is reported
                              // as a bad argument and not as a failed check.
                              try {
                                  name = qa_operation_name(a.word(0));
                              } catch (const QaSyntaxError& e) {
                                  a.fail(e.what());
                              }
                              // Kept as a token because the kind to read it as is the result kind
                              // of the operation, known only once the live component is described.
                              QaToken want = a[1];
                              return [name, want](QaContext& qa) {
                                  Describer r = qa.live_component(name.class_name).describe();
                                  const OperationRef& op = qa_find_operation(qa, r, name);
                                  // Checked before the call, along with the result kind and the
                                  // expected value, so a check that makes no sense never runs the
                                  // operation and its side effects.
                                  if (op.arg != ValueKind::None)
                                      qa.cannot_run(fmt::format("{} takes an argument; expect-call calls operations "
                                                                "without one", name.text()));
                                  if (op.result == ValueKind::None)
                                      qa.cannot_run(fmt::format("{} returns nothing", name.text()));
                                  std::optional<Value> expected = qa_value_as(want, op.result);
                                  if (!expected)
                                      qa.cannot_run(fmt::format("{} returns {}; {} is not one", name.text(),
                                                                qa_a(kind_name(op.result)), qa_quote(want.text)));
                                  // Built before the call because both the exception path and the
                                  // comparison use it.
                                  std::string what = fmt::format("{} to return {}", name.text(), to_display(*expected));
                                  Value got;
                                  // Unlike the call command, which hands errors to guarded, an
                                  // exception here fails the check: the operation did not return
                                  // the wanted value.
                                  try {
                                      got = op.call(Value{});
                                  } catch (const std::exception& e) {
                                      qa.fail(what, std::string("an error: ") + e.what());
                                  }
                                  if (!qa_same(*expected, got)) qa.fail(what, to_display(got));
                              };
                          }});
    c.add("expect-scene", {"expect-scene NAME", [](const QaArgs& a) -> QaAction {
                               a.expect_count(1);
                               std::string want = a.text(0);
                               return [want](QaContext& qa) {
                                   std::string got = qa.engine().active_scene_name();
                                   if (got != want) qa.fail("scene " + qa_quote(want), qa_quote(got));
                               };
                           }});
    // One body registers two commands. self is captured by value, since the loop variable is gone
    // by the time a script is parsed.
    for (bool self : {false, true}) {
        c.add(self ? "expect-self" : "expect-active",
              {self ? "expect-self TARGET true|false" : "expect-active TARGET true|false",
               [self](const QaArgs& a) -> QaAction {
                   a.expect_count(2);
                   QaTarget t = a.target(0);
                   bool want = a.boolean(1);
                   return [t, want, self](QaContext& qa) { expect_active(qa, t, want, self); };
               }});
    }
    c.add("expect-text", {"expect-text TARGET \"TEXT\"", [](const QaArgs& a) -> QaAction {
                              a.expect_count(2);
                              QaTarget t = a.target(0);
                              std::string want = a.text(1);
                              return [t, want](QaContext& qa) {
                                  QaReached at = qa.resolve(t);
                                  // The component named by the target comes before the other widgets of its object.
                                  Text* text = dynamic_cast<Text*>(at.component);
                                  // At most one of the two pointers is used, with Text first. If
                                  // the target names an InputField on an object that also has a
                                  // Text, the field is already found here and the Text is not
                                  // looked up.
                                  InputField* field = dynamic_cast<InputField*>(at.component);
                                  if (!text && !field) {
                                      text = qa_widget<Text>(at);
                                      if (!text) field = qa_widget<InputField>(at);
                                  }
                                  std::string got;
                                  if (text) got = text->text;
                                  else if (field) got = field->text;
                                  else qa.cannot_run(fmt::format("{} is neither a Text nor an InputField", t.text));
                                  // The whole text must be equal; case and spaces count.
                                  if (got != want) qa.fail(fmt::format("{} to read {}", t.text, qa_quote(want)), qa_quote(got));
                              };
                          }});
    c.add("expect-value", {"expect-value TARGET VALUE", [](const QaArgs& a) -> QaAction {
                               a.expect_count(2);
                               QaTarget t = a.target(0);
                               QaToken want = a[1];
                               return [t, want](QaContext& qa) {
                                   Value got = value_at(qa, qa.resolve(t), t);
                                   // The token is read as the kind the game holds, so 1 is taken
                                   // as an int for an int field and as a float for a float field.
                                   // A token that can't be read that way is an error of the
                                   // script, not a difference in the game.
                                   std::optional<Value> expected = qa_value_as(want, kind_of(got));
                                   if (!expected)
                                       qa.cannot_run(fmt::format("{} holds {}; {} is not one", t.text,
                                                                 qa_a(kind_name(kind_of(got))), qa_quote(want.text)));
                                   if (!qa_same(*expected, got))
                                       qa.fail(fmt::format("{} to be {}", t.text, to_display(*expected)), to_display(got));
                               };
                           }});
    c.add("expect-key", {"expect-key int|float|string KEY VALUE | expect-key absent KEY",
                         [](const QaArgs& a) -> QaAction {
                             // Both lengths are let through until the first word is known; then
                             // absent requires exactly two arguments and the other kinds exactly
                             // three.
                             a.expect_count(2, 3);
                             std::size_t kind = a.choice(0, {"int", "float", "string", "absent"});
                             std::string key = a.text(1);
                             if (kind == 3) {
                                 a.expect_count(2);
                                 return [key](QaContext& qa) {
                                     // Uses find rather than a getter, because a getter returns a
                                     // value and could not tell an absent key from a stored zero
                                     // or empty text.
                                     const StoredValue* v = qa.session().store().find(key);
                                     if (v) qa.fail(fmt::format("key {} absent", qa_quote(key)), stored_display(v));
                                 };
                             }
                             a.expect_count(3);
                             Value want;
                             // Here and in the closure the integer is cast to int, so both sides
                             // of the comparison are built as the same kind of Value.
                             if (kind == 0) want = static_cast<int>(a.integer(2));
                             else if (kind == 1) want = a.float_number(2);
                             else want = a.text(2);
                             return [key, kind, want](QaContext& qa) {
                                 SaveStore& s = qa.session().store();
                                 Value got;
                                 // Reads through the getter of the wanted kind, so the check is
                                 // about what code asking for that kind would get.
                                 if (kind == 0) got = static_cast<int>(s.get_int(key));
                                 else if (kind == 1) got = s.get_float(key, 0.0f);
                                 else got = s.get_string(key);
                                 if (qa_same(want, got)) return;
                                 // Indexed by kind, so the order must follow the choice list
                                 // above. absent, at 3, has already returned and needs no entry.
                                 static constexpr const char* kKinds[] = {"int", "float", "string"};
                                 // The message gives the value as read and, beside it, the stored
                                 // entry with its own kind, which shows when the key is absent or
                                 // was stored as another kind.
                                 qa.fail(fmt::format("key {} read as {} to be {}", qa_quote(key), kKinds[kind], to_display(want)),
                                         fmt::format("{} (stored: {})", to_display(got), stored_display(s.find(key))));
                             };
                         },
                         true});
    // For a run that compares saves across processes or pages: the browser test reads it back.
    c.add("print-key", {"print-key KEY",
                        [](const QaArgs& a) -> QaAction {
                            a.expect_count(1);
                            std::string key = a.text(0);
                            return [key](QaContext& qa) {
                                // endl flushes, so a reader in another process gets the line at
                                // once and not when the buffer fills.
                                qa.out() << "key " << key << ": " << stored_display(qa.session().store().find(key)) << std::endl;
                            };
                        },
                        true});
    c.add("expect-log", {"expect-log \"LINE\"",
                         [](const QaArgs& a) -> QaAction {
                             a.expect_count(1);
                             std::string want = a.text(0);
                             return [want](QaContext& qa) {
                                 const auto& lines = qa.session().log().lines();
                                 // Starts at log_start, so earlier lines can't satisfy the check.
                                 // One line must equal the wanted text in full; part of a line is
                                 // not enough.
                                 for (std::size_t i = qa.log_start(); i < lines.size(); ++i)
                                     if (lines[i].text == want) return;
                                 // The sizes are unsigned, and min keeps the difference from
                                 // wrapping: 5 lines with a start of 8 give 0, with a start of 3
                                 // they give 2.
                                 std::size_t n = lines.size() - std::min(lines.size(), qa.log_start());
                                 // With n at 0 the other branch isn't evaluated, so back() is not
                                 // called on an empty list.
                                 qa.fail(fmt::format("a log line {}", qa_quote(want)),
                                         n == 0 ? std::string("no log lines")
                                                : fmt::format("none of {} lines (the last: {})", n, qa_quote(lines.back().text)));
                             };
                         },
                         true});
    c.add("expect-played", {"expect-played TARGET", [](const QaArgs& a) -> QaAction {
                                a.expect_count(1);
                                QaTarget t = a.target(0);
                                return [t](QaContext& qa) {
                                    // The target must resolve to an audio source at this step,
                                    // even if the sound was played earlier or in a former launch.
                                    auto* src = qa_widget<AudioSource>(qa.resolve(t));
                                    if (!src) qa.cannot_run(fmt::format("{} is not an audio source", t.text));
                                    // One matching record is enough; neither the clip nor the
                                    // number of times is compared.
                                    for (const QaPlayed& p : qa.played())
                                        if (played_by(p, *src, qa.launch_count())) return;
                                    // Reached when nothing matched, so the list names the sounds
                                    // that did play, each with its object path and clip.
                                    std::string others;
                                    for (const QaPlayed& p : qa.played())
                                        qa_append(others, p.object_path + " " + qa_quote(p.clip));
                                    qa.fail(fmt::format("{} to have played", t.text),
                                            others.empty() ? "no sound played" : "only " + others);
                                };
                            }});
    c.add("expect-device",
          {"expect-device quality N | opened \"URL\" | shared \"TEXT\" | quit true|false | sleep-timeout N | time-scale X",
           [](const QaArgs& a) -> QaAction {
               a.expect_count(2);
               // The cases are positions in this list, not in the usage text: shared is 5, and
               // time-scale, at 4, is taken by default. A new word belongs at the end with its own
               // case, or the numbers shift.
               switch (a.choice(0, {"quality", "opened", "quit", "sleep-timeout", "time-scale", "shared"})) {
                   case 0: {
                       int want = a.integer(1);
                       return [want](QaContext& qa) {
                           int got = qa.engine().quality().level;
                           if (got != want) qa.fail(fmt::format("quality level {}", want), std::to_string(got));
                       };
                   }
                   case 1: {
                       std::string want = a.text(1);
                       return [want](QaContext& qa) {
                           std::string seen;
                           // Passes if the address was opened at some point, whatever came before
                           // or after it. seen gathers the others for the message.
                           for (const std::string& u : qa.session().device().opened_urls) {
                               if (u == want) return;
                               qa_append(seen, qa_quote(u));
                           }
                           qa.fail("the address " + qa_quote(want) + " opened",
                                   seen.empty() ? "no address opened" : "only " + seen);
                       };
                   }
                   case 2: {
                       bool want = a.boolean(1);
                       return [want](QaContext& qa) {
                           // Looks at the recorded request, so quit false checks that none is set.
                           bool got = qa.session().device().quit_requested;
                           if (got != want) qa.fail(fmt::format("quit {}", want), fmt::format("{}", got));
                       };
                   }
                   case 3: {
                       int want = a.integer(1);
                       return [want](QaContext& qa) {
                           int got = qa.session().device().sleep_timeout;
                           if (got != want) qa.fail(fmt::format("sleep timeout {}", want), std::to_string(got));
                       };
                   }
                   case 5: {
                       std::string want = a.text(1);
                       return [want](QaContext& qa) {
                           std::string seen;
                           // Works like opened: one equal text among those shared is enough, and
                           // the order is not checked.
                           for (const std::string& t : qa.session().device().shared_texts) {
                               if (t == want) return;
                               qa_append(seen, qa_quote(t));
                           }
                           qa.fail("the text " + qa_quote(want) + " shared", seen.empty() ? "nothing shared" : "only " + seen);
                       };
                   }
                   default: {
                       float want = a.float_number(1);
                       return [want](QaContext& qa) {
                           float got = qa.engine().time().time_scale;
                           // Compared within a tolerance, since a scale the game has computed may
                           // differ slightly from the number written in the script. The integer
                           // checks above are exact.
                           if (std::fabs(got - want) > kQaFloatTolerance)
                               qa.fail(fmt::format("time scale {}", want), fmt::format("{}", got));
                       };
                   }
               }
           },
           true});
}

}  // namespace tg
