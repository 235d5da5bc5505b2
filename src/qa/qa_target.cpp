/*
 * Turns the TARGET text of a QA script into a live object, component or field, in two stages.
 * parse_qa_target works on the text alone and throws QaSyntaxError for bad form; QaResolver then
 * looks the parsed target up in the running engine and throws QaCannotRun when something is
 * missing or ambiguous. resolve finds a starting point from the head and feeds the result of one
 * step into the next, while follow turns a reference held in a field into what it points at. The
 * resolver keeps no results between calls, so a target is looked up afresh whenever it is
 * resolved.
 */
#include "qa/qa_target.h"

#include <charconv>

#include <fmt/format.h>

#include "platform/engine.h"
#include "qa/qa_errors.h"

namespace tg {

namespace {

constexpr std::size_t kNamesInMessages = 12;

// Caps the list so an error stays readable: 13 names give the first 12 and then ", ...", and an
// empty list gives "none".
std::string join_names(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < kNamesInMessages; ++i) {
        if (i) out += ", ";
        out += names[i];
    }
    if (names.size() > kNamesInMessages) out += ", ...";
    return out.empty() ? "none" : out;
}

std::vector<std::string> field_names(Describer& r) {
    std::vector<std::string> out;
    for (auto& f : r.fields()) out.push_back(f.name);
    return out;
}

std::vector<std::string> child_names(const GameObject& o) {
    std::vector<std::string> out;
    for (auto& c : o.children()) out.push_back(c->name());
    return out;
}

// The whole text must be digits. from_chars into an unsigned type takes no sign, a number too
// large sets ec, and the end check refuses a trailing rest, so "-1", "2x" and "" all throw.
std::size_t read_index(std::string_view digits, std::string_view what) {
    std::size_t v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        throw QaSyntaxError(fmt::format("{} needs a whole number, got \"{}\"", what, digits));
    return v;
}

// Walks the tree parent first and matches the exact class name. An object waiting to be destroyed
// is skipped with everything below it, so a dying copy can't make a class look ambiguous.
void collect(GameObject& o, std::string_view cls, std::vector<Component*>& out) {
    if (o.destroy_requested()) return;
    for (auto& c : o.components())
        if (cls == c->type_name()) out.push_back(c.get());
    for (auto& ch : o.children()) collect(*ch, cls, out);
}

}  // namespace

QaTarget parse_qa_target(std::string_view text) {
    QaTarget t;
    t.text = std::string(text);
    if (text.empty()) throw QaSyntaxError("an empty target");
    std::size_t end = text.find_first_of(".[#");
    t.head = std::string(text.substr(0, end));
    if (t.head.empty()) throw QaSyntaxError(fmt::format("target \"{}\" must start with a class or an object path", text));
    // Only a '.' right after a head without '/' makes a class: "Timer.text" is one, while "Timer",
    // "Timer#0" and "UI/Timer.text" are object paths.
    t.from_class = t.head.find('/') == std::string::npos && end != std::string_view::npos && text[end] == '.';
    if (!t.from_class) {
        std::string_view p = t.head;
        if (p.front() == '/' || p.back() == '/' || p.find("//") != std::string_view::npos)
            throw QaSyntaxError(fmt::format("object path \"{}\" has an empty name in it", p));
    }
    // A bare head leaves end at npos, which is beyond any size, so the loop doesn't run and the
    // target has no steps.
    std::size_t i = end;
    while (i < text.size()) {
        char c = text[i++];
        // The last step has no separator after it; min turns npos into the end of the text so the
        // substr lengths below hold.
        std::size_t next = std::min(text.find_first_of(".[#", i), text.size());
        QaTargetStep s;
        if (c == '.') {
            s.kind = QaTargetStep::Kind::Field;
            s.name = std::string(text.substr(i, next - i));
            if (s.name.empty() || s.name.find_first_of("]/") != std::string::npos)
                throw QaSyntaxError(fmt::format("'.' in \"{}\" must be followed by a field name", text));
            i = next;
        } else if (c == '[') {
            // An index runs to its ']' and not to next, so "[1.5]" reaches read_index whole and is
            // refused there.
            std::size_t close = text.find(']', i);
            if (close == std::string_view::npos) throw QaSyntaxError(fmt::format("'[' in \"{}\" is not closed", text));
            s.kind = QaTargetStep::Kind::Index;
            s.index = read_index(text.substr(i, close - i), "[i]");
            i = close + 1;
        } else if (c == '#') {
            s.kind = QaTargetStep::Kind::Child;
            s.index = read_index(text.substr(i, next - i), "#N");
            i = next;
        } else {
            // Reached only after an index, since the other steps stop at a separator or at the
            // end: in "a[1]b" it is the 'b'.
            throw QaSyntaxError(fmt::format("unexpected '{}' in target \"{}\" (after ']' comes '.', '[' or '#')", c, text));
        }
        t.steps.push_back(std::move(s));
    }
    return t;
}

std::string qa_a(std::string_view noun) {
    bool vowel = !noun.empty() && std::string_view("aeiouAEIOU").find(noun.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(noun);
}

const char* qa_slot_kind(const FieldSlot& slot) {
    // Indexed by the variant's alternative, so the names must stand in the order FieldSlot lists
    // its types. The assertion catches a changed count, not a changed order.
    static constexpr const char* kNames[] = {"bool",   "int",    "float",     "text",  "vec2",  "vec3", "vec4",
                                             "rotation", "object", "component", "array", "record", "value"};
    static_assert(std::size(kNames) == std::variant_size_v<FieldSlot>);
    return kNames[slot.index()];
}

// Tries the registered instance first and walks the scene only without one. A single match is
// taken even when it is inactive; activity only decides between several.
Component& QaResolver::live_component(std::string_view cls) const {
    if (Component* c = registered_instance(cls)) return *c;
    std::vector<Component*> all;
    for (GameObject* r : engine_.roots()) collect(*r, cls, all);
    if (all.size() == 1) return *all.front();
    if (all.empty())
        throw QaCannotRun(fmt::format("no component of class \"{}\" in the game (scene \"{}\")", cls,
                                      engine_.active_scene_name()));
    std::vector<Component*> active;
    for (Component* c : all)
        if (c->game_object().active_in_hierarchy()) active.push_back(c);
    if (active.size() == 1) return *active.front();
    std::vector<std::string> paths;
    // Lists just the candidates still in doubt: of five components with two active, the message
    // counts and names those two; with none active it names all five.
    for (Component* c : active.empty() ? all : active) paths.push_back(c->game_object().path());
    throw QaCannotRun(fmt::format("{} components of class \"{}\" are live, on {}; name one by its object path",
                                  paths.size(), cls, join_names(paths)));
}

Component* QaResolver::registered_instance(std::string_view cls) const {
    Component* c = registry_.instance_of(cls);
    // A handle left over from an earlier engine of the same process is not this game's.
    return c && c->has_engine() && &c->engine() == &engine_ ? c : nullptr;
}

// Asks only whether the class exists, without throwing on several, so resolve can tell an unknown
// class from an ambiguous one.
bool QaResolver::has_component_of_class(std::string_view cls) const {
    if (registered_instance(cls)) return true;
    std::vector<Component*> all;
    for (GameObject* r : engine_.roots()) collect(*r, cls, all);
    return !all.empty();
}

bool QaResolver::has_root(std::string_view name) const {
    for (GameObject* r : engine_.roots())
        if (r->name() == name && !r->destroy_requested()) return true;
    return false;
}

// Follows all objects that share a name at once and judges ambiguity only at the end. With two
// roots called UI of which one has a child Menu, "UI/Menu" still finds that child.
GameObject& QaResolver::object_at(std::string_view path) const {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        std::size_t slash = path.find('/', at);
        parts.push_back(path.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
        if (slash == std::string_view::npos) break;
        at = slash + 1;
    }
    std::vector<GameObject*> level;
    for (GameObject* r : engine_.roots())
        if (r->name() == parts.front() && !r->destroy_requested()) level.push_back(r);
    if (level.empty()) {
        std::vector<std::string> roots;
        for (GameObject* r : engine_.roots()) roots.push_back(r->name());
        throw QaCannotRun(fmt::format("no root object \"{}\" in scene \"{}\" (roots: {})", parts.front(),
                                      engine_.active_scene_name(), join_names(roots)));
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::vector<GameObject*> next;
        for (GameObject* o : level)
            for (auto& ch : o->children())
                if (ch->name() == parts[i] && !ch->destroy_requested()) next.push_back(ch.get());
        // level is never empty here, so front() is valid; when several parents matched, the
        // message shows the children of the first one only.
        if (next.empty())
            throw QaCannotRun(fmt::format("\"{}\" has no child \"{}\" (children: {})", level.front()->path(),
                                          parts[i], join_names(child_names(*level.front()))));
        level = std::move(next);
    }
    if (level.size() > 1)
        throw QaCannotRun(fmt::format("{} objects answer to the path \"{}\"", level.size(), path));
    return *level.front();
}

QaReached QaResolver::resolve(const QaTarget& t) const {
    QaReached at;
    at.where = t.head;
    // A class wins over a root object of the same name. When neither exists, the branch below runs
    // and live_component reports the missing class.
    if (t.from_class && !has_component_of_class(t.head) && has_root(t.head)) {
        // `Music.clip` where no class is called Music: the root object of that name.
        at.object = &object_at(t.head);
    } else if (t.from_class) {
        Component& c = live_component(t.head);
        at.component = &c;
        at.object = &c.game_object();
    } else {
        at.object = &object_at(t.head);
    }
    // For `DailyRewardsInterface.dailyRewardsUI[1].TimerTxt` the head gives the component, then
    // the steps reach the array field, its entry 1, and the field TimerTxt of whatever that entry
    // leads to.
    for (const QaTargetStep& s : t.steps) at = step(std::move(at), s, t);
    return at;
}

// Keeps the rule that step relies on: a result holds either a field alone, or an object with
// perhaps a component on it. References to objects and components are replaced by their targets at
// once, so a following step acts on the target and not on the field that held it.
QaReached QaResolver::follow(FieldRef field, std::string where) const {
    QaReached out;
    out.where = std::move(where);
    if (auto* h = std::get_if<Handle<GameObject>*>(&field.slot)) {
        out.object = (*h)->get();
        // A handle that still has an id but yields nothing once pointed at an object; an id of
        // zero means it was never set or was cleared.
        if (!out.object)
            throw QaCannotRun(fmt::format("{} {}", out.where, (*h)->id() ? "was destroyed" : "is not set"));
    } else if (auto* cs = std::get_if<ComponentSlot>(&field.slot)) {
        out.component = cs->get();
        if (!out.component) throw QaCannotRun(fmt::format("{} ({}) is not set or was destroyed", out.where, qa_a(cs->type)));
        out.object = &out.component->game_object();
    } else {
        out.field = std::move(field);
    }
    return out;
}

// Takes one step from at and returns a new result, with where grown by the same piece of text so
// that messages quote the path walked so far. t serves only for its text in messages.
QaReached QaResolver::step(QaReached at, const QaTargetStep& s, const QaTarget& t) const {
    using Kind = QaTargetStep::Kind;
    if (s.kind == Kind::Field) {
        std::string where = at.where + "." + s.name;
        // With a field in hand there is no object or component to search, so only a record can be
        // entered by name.
        if (at.field) {
            auto* rec = std::get_if<RecordSlot>(&at.field->slot);
            if (!rec)
                throw QaCannotRun(fmt::format("{} is {} field; it has no fields (in \"{}\")", at.where,
                                              qa_a(qa_slot_kind(at.field->slot)), t.text));
            Describer r;
            rec->describe(r);
            // f points into the local Describer; follow takes its FieldRef by value, so the result
            // doesn't point into r after it is gone.
            if (const FieldRef* f = r.find_field(s.name)) return follow(*f, where);
            throw QaCannotRun(fmt::format("{} has no field \"{}\" (fields: {})", at.where, s.name, join_names(field_names(r))));
        }
        // Must come before the object case: a reached component has its object set too, and the
        // name has to be looked up in that component alone.
        if (at.component) {
            Describer r = at.component->describe();
            if (const FieldRef* f = r.find_field(s.name)) return follow(*f, where);
            throw QaCannotRun(fmt::format("{} ({}) has no field \"{}\" (fields: {})", at.where,
                                          at.component->type_name(), s.name, join_names(field_names(r))));
        }
        // On an object: one of its components by class, or the one component with that field.
        if (Component* c = at.object->get_component_by_type(s.name)) {
            QaReached out;
            out.object = at.object;
            out.component = c;
            out.where = where;
            return out;
        }
        // The FieldRefs are stored as copies because each Describer ends with its turn of the
        // loop.
        std::vector<std::pair<Component*, FieldRef>> hits;
        std::vector<std::string> types;
        for (auto& c : at.object->components()) {
            types.push_back(c->type_name());
            Describer r = c->describe();
            if (const FieldRef* f = r.find_field(s.name)) hits.emplace_back(c.get(), *f);
        }
        // The short form works only while one component owns the name. With two owners the message
        // spells out the longer target, such as UI/Menu.Image.color, built from the first of them.
        if (hits.size() == 1) return follow(hits.front().second, where);
        if (hits.empty())
            throw QaCannotRun(fmt::format("no component of \"{}\" has a field \"{}\" (components: {})", at.where,
                                          s.name, join_names(types)));
        std::vector<std::string> owners;
        for (auto& [c, f] : hits) owners.push_back(c->type_name());
        throw QaCannotRun(fmt::format("several components of \"{}\" have a field \"{}\" ({}); name the class "
                                      "first, as in {}.{}.{}",
                                      at.where, s.name, join_names(owners), at.where, owners.front(), s.name));
    }
    if (s.kind == Kind::Index) {
        std::string where = fmt::format("{}[{}]", at.where, s.index);
        // Tests at.field first because an object or component has none; both then give a null arr
        // and the same message as a field of another kind.
        auto* arr = at.field ? std::get_if<ArraySlot>(&at.field->slot) : nullptr;
        if (!arr) throw QaCannotRun(fmt::format("{} is not an array field (in \"{}\")", at.where, t.text));
        std::size_t n = arr->size();
        if (s.index >= n) throw QaCannotRun(fmt::format("{} has {} entries; there is no [{}]", at.where, n, s.index));
        // Goes through follow as well, so an entry that refers to an object or component yields
        // that target, and an unset entry throws.
        return follow(arr->at(s.index), where);
    }
    std::string where = fmt::format("{}#{}", at.where, s.index);
    // No object means that a field was reached, so at.field can be read here. A component passes
    // this test, and #N then picks a child of the object it sits on.
    if (!at.object)
        throw QaCannotRun(fmt::format("{} is {} field, not an object; #N picks a child of an object", at.where,
                                      qa_a(qa_slot_kind(at.field->slot))));
    GameObject* child = at.object->child(s.index);
    if (!child)
        throw QaCannotRun(fmt::format("{} has {} children; there is no #{}", at.where, at.object->child_count(), s.index));
    QaReached out;
    out.object = child;
    out.where = where;
    return out;
}

}  // namespace tg
