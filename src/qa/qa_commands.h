#pragma once
// The commands of QA scripts and the context they run in. A module adds its own commands by
// registering them into a QaCommands (see qa_setup.cpp); the parser and runner need no change:
//
//   cmds.add("expect-event", {"expect-event NAME", [](const QaArgs& a) -> QaAction {
//       a.expect_count(1);
//       std::string name = a.text(0);
//       return [name](QaContext& qa) { if (!seen(qa, name)) qa.fail("event " + name, "none"); };
//   }});
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/game_object.h"
#include "platform/value.h"
#include "qa/qa_lexer.h"
#include "qa/qa_target.h"

namespace tg {

class Engine;
class GameSession;
class QaContext;

using QaAction = std::function<void(QaContext&)>;

// The arguments of one command, with readers that throw QaSyntaxError naming the usage.
class QaArgs {
public:
    QaArgs(std::string usage, std::vector<QaToken> tokens) : usage_(std::move(usage)), tokens_(std::move(tokens)) {}
    std::size_t size() const { return tokens_.size(); }
    const QaToken& operator[](std::size_t i) const { return tokens_.at(i); }

    void expect_count(std::size_t n) const { expect_count(n, n); }
    void expect_count(std::size_t min, std::size_t max) const;
    const std::string& word(std::size_t i) const;  // unquoted
    std::string text(std::size_t i) const;         // quoted, or a word as written
    double number(std::size_t i) const;
    float float_number(std::size_t i) const;  // also within the range of a float
    std::int32_t integer(std::size_t i) const;
    bool boolean(std::size_t i) const;    // true | false
    bool on_off(std::size_t i) const;     // on | off
    // Index of the word among `choices`.
    std::size_t choice(std::size_t i, std::initializer_list<std::string_view> choices) const;
    QaTarget target(std::size_t i) const;
    [[noreturn]] void fail(const std::string& what) const;

private:
    std::string usage_;
    std::vector<QaToken> tokens_;
};

// One QA command: its usage line and how it turns arguments into an action.
struct QaCommandDef {
    std::string usage;  // "wait SECONDS", shown with argument errors
    // Checks the arguments and returns what the command does.
    std::function<QaAction(const QaArgs&)> prepare;
    // Also runs after the game has quit (key and device checks, relaunch); others are exit 2 then.
    bool after_quit = false;
};

// The QA commands by name; each module adds its own.
class QaCommands {
public:
    // Throws std::logic_error for a name that is taken.
    void add(std::string name, QaCommandDef def);
    const QaCommandDef* find(std::string_view name) const;

private:
    std::map<std::string, QaCommandDef, std::less<>> commands_;
};

// A value as written in a script, read as `kind`: quoted or plain text, true/false, a whole
// number, a number. Empty when it does not read as that kind.
std::optional<Value> qa_value_as(const QaToken& token, ValueKind kind);
// A value of the kind it looks like (a quoted text, true/false, a whole number, a number, else text).
Value qa_value(const QaToken& token);
// A literal inside a word, such as the argument of `@Class.Operation(ARG)`.
Value qa_value_text(std::string_view text);
// Two values equal for a check: floats within 0.0001.
bool qa_same(const Value& expected, const Value& got);
inline constexpr float kQaFloatTolerance = 0.0001f;

// A sound that played during a script, for `expect-played`.
struct QaPlayed {
    std::uint64_t source_id;
    std::string object_path;
    std::string clip;
    int launch;  // which launch of the session played it
};

// What a command runs against: the session, the line being run, failures, frames and targets.
class QaContext {
public:
    QaContext(GameSession& session, double dt, std::ostream& out);
    ~QaContext();
    QaContext(const QaContext&) = delete;
    QaContext& operator=(const QaContext&) = delete;

    GameSession& session() { return session_; }
    Engine& engine();
    double dt() const { return dt_; }
    std::ostream& out() { return out_; }
    int line() const { return line_; }
    void set_line(int line) { line_ = line; }

    // A check that did not hold (exit 1).
    [[noreturn]] void fail(std::string expected, std::string got) const;
    // A command that cannot run (exit 2).
    [[noreturn]] void cannot_run(std::string why) const;

    // Runs n frames of dt; none once the game has quit, nor while frames are held.
    void run_frames(long long n);
    // A replay plays the frames itself and runs a command only for what it does between frames.
    void hold_frames(bool held) { frames_held_ = held; }
    bool has_quit() const;
    // Flushes, quits and starts again at the splash; the launch hooks run again.
    void relaunch();
    int launch_count() const { return launches_; }

    const QaResolver& resolver();
    QaReached resolve(const QaTarget& target) { return resolver().resolve(target); }
    Component& live_component(std::string_view class_name) { return resolver().live_component(class_name); }

    // Runs with every new engine, before its first scene loads (and at once when one runs).
    void on_launch(std::function<void(Engine&)> hook);

    const std::vector<QaPlayed>& played() const { return played_; }
    void clear_played() { played_.clear(); }
    // Log lines from this index on were written since the script started.
    std::size_t log_start() const { return log_start_; }

    // State a module keeps across the commands of one run, made on first use.
    template <class T>
    T& state() {
        auto& slot = states_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    void launched(Engine& engine);

    GameSession& session_;
    double dt_;
    std::ostream& out_;
    int line_ = 0;
    int launches_ = 0;
    bool frames_held_ = false;
    std::size_t log_start_ = 0;
    std::vector<std::function<void(Engine&)>> hooks_;
    std::vector<QaPlayed> played_;
    std::unique_ptr<QaResolver> resolver_;  // of the running engine
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

// `Class.Operation` as written in `call`, `expect-call` and `tap @...`.
struct QaOperationName {
    std::string class_name;
    std::string operation;
    std::string text() const { return class_name + "." + operation; }
};
QaOperationName qa_operation_name(std::string_view text);  // throws QaSyntaxError
// The described operation, or QaCannotRun listing the ones there are.
const OperationRef& qa_find_operation(QaContext& qa, Describer& description, const QaOperationName& name);

// The widget of kind W at a target: the component reached when it is one, else the object's.
template <class W>
W* qa_widget(const QaReached& at) {
    if (at.component)
        if (auto* w = dynamic_cast<W*>(at.component)) return w;
    return at.object ? at.object->template get_component<W>() : nullptr;
}

// Adds an item to a list in a message, after `sep` unless the list is empty.
void qa_append(std::string& list, std::string_view item, std::string_view sep = ", ");

// The engine's own commands: frames, taps, keys, device facts, checks and the dump.
void add_core_qa_commands(QaCommands& commands);
void add_qa_action_commands(QaCommands& commands);  // part of the core: what a player or tester does
void add_qa_check_commands(QaCommands& commands);   // part of the core: expect-*

}  // namespace tg
