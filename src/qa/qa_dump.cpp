/*
 * Walks the running engine and writes its state as one indented JSON text. Starting from the root
 * objects, object_json recurses through the children and asks each component to describe its
 * fields. slot_json turns each described slot into JSON, calling itself for arrays and going
 * through fields_json for nested records. References to other objects are written as paths instead
 * of being expanded, so objects that point at each other cannot make the walk endless. Pending
 * routines, delayed calls and the store follow the tree.
 */
#include "qa/qa_dump.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tg {

namespace {

// Ordered, so an object reads name first and fields in the order the class describes them.
using json = nlohmann::ordered_json;

// 0.3f as 0.3, not as the double 0.30000001192092896.
double shortest(float f) {
    // Infinity and NaN skip the text round trip; the JSON library writes them as null.
    if (!std::isfinite(f)) return f;
    // fmt prints the fewest digits that still read back as the same float, and parsing those
    // digits gives the double closest to them.
    return std::strtod(fmt::format("{}", f).c_str(), nullptr);
}

// Reads n floats in a row from v. Callers pass the address of a glm vector's x, whose other
// components follow it in memory.
json vec(const float* v, int n) {
    json a = json::array();
    for (int i = 0; i < n; ++i) a.push_back(shortest(v[i]));
    return a;
}

json value_json(const Value& v) {
    switch (kind_of(v)) {
        case ValueKind::None: return nullptr;
        case ValueKind::Bool: return std::get<bool>(v);
        case ValueKind::Int: return std::get<int>(v);
        case ValueKind::Float: return shortest(std::get<float>(v));
        case ValueKind::Text: return std::get<std::string>(v);
    }
    // Reached only if the kind is none of those listed.
    return nullptr;
}

// Declared ahead because slot_json and fields_json call each other for nested records.
json fields_json(Describer& r);

// The branches are chosen at compile time, because each uses operations that only its own slot
// type has.
json slot_json(const FieldSlot& slot) {
    return std::visit(
        [](auto&& s) -> json {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, bool*> || std::is_same_v<S, int*> || std::is_same_v<S, std::string*>) {
                return *s;
            } else if constexpr (std::is_same_v<S, float*>) {
                return shortest(*s);
            } else if constexpr (std::is_same_v<S, glm::vec2*>) {
                return vec(&s->x, 2);
            } else if constexpr (std::is_same_v<S, glm::vec3*>) {
                return vec(&s->x, 3);
            } else if constexpr (std::is_same_v<S, glm::vec4*>) {
                return vec(&s->x, 4);
            } else if constexpr (std::is_same_v<S, glm::quat*>) {
                // Named one by one instead of read through vec, since the memory order of a glm
                // quaternion depends on how the library is configured.
                return json::array({shortest(s->x), shortest(s->y), shortest(s->z), shortest(s->w)});
            } else if constexpr (std::is_same_v<S, Value*>) {
                return value_json(*s);
            } else if constexpr (std::is_same_v<S, Handle<GameObject>*>) {
                GameObject* o = s->get();
                // A handle that yields no object is written as null, so the field still shows up
                // in the dump.
                return o ? json(o->path()) : json(nullptr);
            } else if constexpr (std::is_same_v<S, ComponentSlot>) {
                Component* c = s.get();
                if (!c) return nullptr;
                // The type name goes with the path because one object can carry several
                // components.
                return json{{"component", c->type_name()}, {"object", c->game_object().path()}};
            } else if constexpr (std::is_same_v<S, ArraySlot>) {
                json a = json::array();
                for (std::size_t i = 0, n = s.size(); i < n; ++i) a.push_back(slot_json(s.at(i).slot));
                return a;
            } else {
                // A slot type added to the variant without a branch of its own stops the build
                // here.
                static_assert(std::is_same_v<S, RecordSlot>);
                Describer r;
                s.describe(r);
                return fields_json(r);
            }
        },
        slot);
}

// Fields keep the order of the description. If two share a name they share one key, and the later
// value replaces the earlier.
json fields_json(Describer& r) {
    json out = json::object();
    for (auto& f : r.fields()) out[f.name] = slot_json(f.slot);
    return out;
}

// The titled separators the description places above its fields, in field order.
json separators_json(Describer& r) {
    json a = json::array();
    for (auto& f : r.fields())
        if (f.separator) a.push_back({{"title", *f.separator}, {"above", f.name}});
    return a;
}

// Goes depth first: an object is complete, with its components and all its descendants, before its
// next sibling starts.
json object_json(GameObject& o) {
    json j;
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["activeSelf"] = o.active_self();
    j["activeInHierarchy"] = o.active_in_hierarchy();
    // Written only when true, so a missing key means false.
    if (o.persistent()) j["persistent"] = true;
    // The two facts testers read most, beside the full component fields.
    if (auto* t = o.get_component<Text>()) j["text"] = t->text;
    else if (auto* f = o.get_component<InputField>()) j["text"] = f->text;
    // Not part of the choice above, so an object can show both a text and a value.
    if (auto* s = o.get_component<Slider>()) j["value"] = shortest(s->value());
    json comps = json::array();
    for (auto& c : o.components()) {
        // One description serves both the fields and the separators, so the names in "above" match
        // the keys in "fields".
        Describer r = c->describe();
        json comp{{"type", c->type_name()}, {"enabled", c->enabled()}, {"fields", fields_json(r)}};
        if (json seps = separators_json(r); !seps.empty()) comp["separators"] = std::move(seps);
        comps.push_back(std::move(comp));
    }
    j["components"] = std::move(comps);
    json kids = json::array();
    for (auto& ch : o.children()) kids.push_back(object_json(*ch));
    j["children"] = std::move(kids);
    return j;
}

// The kind is written out because a JSON number alone does not tell a reader whether an int or a
// float was stored. An int 3 becomes {"kind": "int", "value": 3}. Whatever is neither number type
// has to be a string, or std::get throws.
json stored_json(const StoredValue& v) {
    if (auto* i = std::get_if<std::int32_t>(&v)) return {{"kind", "int"}, {"value", *i}};
    if (auto* f = std::get_if<float>(&v)) return {{"kind", "float"}, {"value", shortest(*f)}};
    return {{"kind", "string"}, {"value", std::get<std::string>(v)}};
}

// A routine with no wait set reads the same as one waiting for the next frame.
const char* wait_text(WaitKind k) {
    switch (k) {
        case WaitKind::GameSeconds: return "game seconds";
        case WaitKind::RealSeconds: return "real seconds";
        case WaitKind::EndOfFrame: return "end of frame";
        case WaitKind::NextFrame:
        case WaitKind::None: break;
    }
    return "next frame";
}

// Null marks a routine or call that has no owning component.
json owner_json(const Component* c) { return c ? json(c->game_object().path()) : json(nullptr); }

// What is waiting to run: a tester sees which routine holds a screen, and on which object.
json routines_json(const Scheduler& s) {
    json a = json::array();
    for (const ScheduledRoutine& r : s.routines()) {
        json j{{"name", r.name}, {"owner", owner_json(r.owner)}, {"wait", wait_text(r.wait)}};
        // Only the two timed waits have a moment to resume at; for the others the key is left out.
        if (r.wait == WaitKind::GameSeconds || r.wait == WaitKind::RealSeconds) j["resumeAt"] = r.resume_at;
        a.push_back(std::move(j));
    }
    return a;
}

json delayed_calls_json(const Scheduler& s) {
    json a = json::array();
    for (const ScheduledCall& c : s.delayed_calls())
        a.push_back({{"name", c.name}, {"owner", owner_json(c.owner)}, {"due", c.due}});
    return a;
}

}  // namespace

// Keys appear in the order they are assigned here, so moving these lines changes the layout of the
// dump.
std::string qa_dump_json(Engine& engine) {
    json j;
    j["scene"] = engine.active_scene_name();
    j["time"] = engine.time().time;
    j["frame"] = engine.time().frame_count;
    json roots = json::array();
    for (GameObject* r : engine.roots()) roots.push_back(object_json(*r));
    j["objects"] = std::move(roots);
    j["routines"] = routines_json(engine.scheduler());
    j["delayedCalls"] = delayed_calls_json(engine.scheduler());
    json store = json::object();
    for (auto& [key, value] : engine.store().entries()) store[key] = stored_json(value);
    j["store"] = std::move(store);
    // Texts are the player's; keep odd bytes readable instead of failing the dump.
    return j.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace tg
