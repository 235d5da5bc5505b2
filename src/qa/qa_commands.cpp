/*
 * Turns the words of a QA script into typed arguments and values, keeps the table of commands, and
 * gives running commands their context. Argument readers report a bad token as a syntax error that
 * carries the command's usage, while the context raises separate errors for a failed check and for
 * a command that cannot run. The context hooks into the session's launches: each new engine raises
 * the launch count, drops the resolver tied to the previous engine and then runs the registered
 * hooks. The first of those hooks records the sounds played.
 */
#include "qa/qa_commands.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/audio_system.h"
#include "platform/engine.h"
#include "platform/number_chars.h"
#include "qa/qa_errors.h"
#include "session/game_session.h"

namespace tg {

namespace {

// The whole text must be consumed: "12abc" stops after 2 characters and is refused, as is
// 2147483648, which overflows 32 bits.
std::optional<std::int32_t> read_int(std::string_view s) {
    std::int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> read_number(std::string_view s) {
    double v = 0.0;
    auto [end, ec] = from_chars_real(s.data(), s.data() + s.size(), v);
    // The finite test keeps infinities and NaN out of script values, where comparisons and
    // tolerances would not work.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A number that a 32-bit float holds (1e39 would become infinity).
std::optional<float> read_float(std::string_view s) {
    auto v = read_number(s);
    if (!v || std::fabs(*v) > std::numeric_limits<float>::max()) return std::nullopt;
    // Converted only after the range test, since casting a double beyond a float's range is
    // undefined behaviour.
    return static_cast<float>(*v);
}

}  // namespace

// ---- arguments ----

void QaArgs::fail(const std::string& what) const { throw QaSyntaxError(what + " (usage: " + usage_ + ")"); }

// Commands call this first: the readers below use at(), which throws std::out_of_range for a
// missing argument instead of a syntax error with the usage.
void QaArgs::expect_count(std::size_t min, std::size_t max) const {
    if (tokens_.size() >= min && tokens_.size() <= max) return;
    if (min == max) fail(fmt::format("expected {} argument{}, got {}", min, min == 1 ? "" : "s", tokens_.size()));
    fail(fmt::format("expected {} to {} arguments, got {}", min, max, tokens_.size()));
}

const std::string& QaArgs::word(std::size_t i) const {
    // The message counts arguments from 1, the code from 0.
    if (tokens_.at(i).quoted) fail(fmt::format("argument {} must not be quoted", i + 1));
    return tokens_[i].text;
}

std::string QaArgs::text(std::size_t i) const { return tokens_.at(i).text; }

double QaArgs::number(std::size_t i) const {
    // A quoted token is text even when it holds digits, so "5" in quotes is refused. The at() here
    // also covers the unchecked index in the message.
    auto v = tokens_.at(i).quoted ? std::nullopt : read_number(tokens_[i].text);
    if (!v) fail(fmt::format("expected a number, got {}", qa_quote(tokens_[i].text)));
    return *v;
}

float QaArgs::float_number(std::size_t i) const {
    auto v = tokens_.at(i).quoted ? std::nullopt : read_float(tokens_[i].text);
    if (!v) fail(fmt::format("expected a number a float can hold, got {}", qa_quote(tokens_[i].text)));
    return *v;
}

std::int32_t QaArgs::integer(std::size_t i) const {
    auto v = tokens_.at(i).quoted ? std::nullopt : read_int(tokens_[i].text);
    if (!v) fail(fmt::format("expected a whole number, got {}", qa_quote(tokens_[i].text)));
    return *v;
}

bool QaArgs::boolean(std::size_t i) const { return choice(i, {"false", "true"}) == 1; }

bool QaArgs::on_off(std::size_t i) const { return choice(i, {"off", "on"}) == 1; }

// Searches and builds the error text in one pass; for off and on the list reads "off|on" by the
// time the search fails.
std::size_t QaArgs::choice(std::size_t i, std::initializer_list<std::string_view> choices) const {
    std::size_t n = 0;
    std::string all;
    for (std::string_view c : choices) {
        if (!tokens_.at(i).quoted && tokens_[i].text == c) return n;
        // The old value of `n` is tested, so no bar precedes the first choice, and `n` then holds
        // the index of the next one.
        if (n++) all += '|';
        all += c;
    }
    fail(fmt::format("expected {}, got {}", all, qa_quote(tokens_.at(i).text)));
}

QaTarget QaArgs::target(std::size_t i) const {
    try {
        return parse_qa_target(tokens_.at(i).text);
    } catch (const QaSyntaxError& e) {
        // Thrown again through fail() so that the parser's message gains the usage of this
        // command.
        fail(e.what());
    }
}

void QaCommands::add(std::string name, QaCommandDef def) {
    // emplace alone would silently keep the first definition and ignore the second.
    if (commands_.count(name)) throw std::logic_error("QA command \"" + name + "\" is registered twice");
    commands_.emplace(std::move(name), std::move(def));
}

// The pointer stays valid while more commands are added, as map entries do not move.
const QaCommandDef* QaCommands::find(std::string_view name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

QaOperationName qa_operation_name(std::string_view text) {
    auto dot = text.find('.');
    // Both sides of the first dot must be non-empty and no second dot may follow: "Shop.Buy"
    // splits, while ".Buy", "Shop." and "Shop.Buy.Now" are refused.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size() ||
        text.find_first_of(".()[]#/\"", dot + 1) != std::string_view::npos)
        throw QaSyntaxError(fmt::format("expected Class.Operation, got {}", qa_quote(text)));
    return {std::string(text.substr(0, dot)), std::string(text.substr(dot + 1))};
}

void qa_append(std::string& list, std::string_view item, std::string_view sep) {
    // Tests the list, not the item, so an empty first item leaves no separator behind.
    if (!list.empty()) list += sep;
    list += item;
}

void add_core_qa_commands(QaCommands& commands) {
    add_qa_action_commands(commands);
    add_qa_check_commands(commands);
}

// ---- values ----

std::optional<Value> qa_value_as(const QaToken& t, ValueKind kind) {
    // Text comes before the quote test because any token reads as text; every other kind needs an
    // unquoted one.
    if (kind == ValueKind::Text) return Value(t.text);
    if (t.quoted) return std::nullopt;
    switch (kind) {
        case ValueKind::Bool:
            if (t.text == "true" || t.text == "false") return Value(t.text == "true");
            return std::nullopt;
        case ValueKind::Int:
            if (auto v = read_int(t.text)) return Value(static_cast<int>(*v));
            return std::nullopt;
        case ValueKind::Float:
            if (auto v = read_float(t.text)) return Value(*v);
            return std::nullopt;
        default: return std::nullopt;
    }
}

Value qa_value(const QaToken& t) {
    if (t.quoted) return t.text;
    // The order decides the kind: 12 becomes an int before float is tried, 2147483648 does not fit
    // an int and becomes a float, and 1e39 fits neither and stays text.
    for (ValueKind k : {ValueKind::Bool, ValueKind::Int, ValueKind::Float})
        if (auto v = qa_value_as(t, k)) return *v;
    return t.text;
}

Value qa_value_text(std::string_view text) {
    QaToken t;
    if (!text.empty() && text.front() == '"') {
        std::size_t pos = 0;
        t.text = qa_unquote(text, pos);
        t.quoted = true;
        // `pos` has been moved past the closing quote, so anything left over means the literal did
        // not end there.
        if (pos != text.size()) throw QaSyntaxError(fmt::format("unexpected text after the quote in {}", text));
    } else {
        t.text = std::string(text);
    }
    return qa_value(t);
}

bool qa_same(const Value& expected, const Value& got) {
    // The tolerance applies only when both are floats. Otherwise kind and value must match
    // exactly, so int 1 and float 1.0 differ.
    if (kind_of(expected) == ValueKind::Float && kind_of(got) == ValueKind::Float)
        return std::fabs(std::get<float>(expected) - std::get<float>(got)) <= kQaFloatTolerance;
    return expected == got;
}

// ---- context ----

QaContext::QaContext(GameSession& session, double dt, std::ostream& out)
    : session_(session), dt_(dt), out_(out) {
    // Taken before any command runs, so lines already in the log are not counted as the script's.
    log_start_ = session_.log().lines().size();
    // Sounds carry on across relaunches, so the record lives here, not in the engine.
    hooks_.push_back([this](Engine& e) {
        e.audio().on_play = [this](const PlayEvent& p) {
            // Tagged with the current launch number, which launched() raises before it runs this
            // hook.
            played_.push_back({p.source_id, p.object_path, p.clip, launches_});
        };
    });
    // Set after the sound hook is in the list; a game already running is then treated as launch 1.
    session_.set_launch_hook([this](Engine& e) { launched(e); });
    if (session_.running()) launched(session_.engine());
}

QaContext::~QaContext() {
    // Both callbacks capture this context, so they must be detached before it goes.
    session_.set_launch_hook({});
    if (session_.running()) session_.engine().audio().on_play = nullptr;
}

void QaContext::launched(Engine& e) {
    ++launches_;
    // The resolver refers to the engine it was built with, so it goes before any hook can ask for
    // a target.
    resolver_.reset();
    for (auto& h : hooks_) h(e);
}

void QaContext::on_launch(std::function<void(Engine&)> hook) {
    // A hook must not register another one: launched() is iterating over this list, and growing it
    // would invalidate the iteration.
    hooks_.push_back(std::move(hook));
    if (session_.running()) hooks_.back()(session_.engine());
}

Engine& QaContext::engine() {
    if (!session_.running()) throw QaCannotRun("the game is not running");
    return session_.engine();
}

void QaContext::fail(std::string expected, std::string got) const {
    throw QaCheckFailed(std::move(expected), std::move(got));
}

void QaContext::cannot_run(std::string why) const { throw QaCannotRun(std::move(why)); }

bool QaContext::has_quit() const { return session_.device().quit_requested; }

void QaContext::run_frames(long long n) {
    if (frames_held_) return;
    // The quit request is read before each frame, so a quit during frame 3 of 10 leaves the other
    // 7 unplayed.
    for (long long i = 0; i < n && !has_quit(); ++i) session_.tick(dt_);
}

void QaContext::relaunch() { session_.relaunch(); }

const QaResolver& QaContext::resolver() {
    // Called first because it throws when no game runs; the resolver is then built once per
    // launch, on first use.
    Engine& e = engine();
    if (!resolver_) resolver_ = std::make_unique<QaResolver>(e, session_.registry());
    return *resolver_;
}

}  // namespace tg
