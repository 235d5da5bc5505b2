/*
 * Turns JSON scene and resource text into trees of game objects, and finds the named files in the
 * asset folder. One Builder per loaded file works in two passes: build_object creates objects and
 * components and sets plain fields while it queues references and listener entries, and resolve
 * fills those once the whole tree stands, generated objects included. A placed resource goes
 * through the same Builder with origin and scope swapped, so its paths and errors stay its own.
 * Components check their data last, before the caller gets the result. A bad entry throws
 * SceneError, and the half-built tree goes with it.
 */
#include "scenes/scene_loader.h"

#include <algorithm>
#include <climits>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/audio.h"
#include "platform/json_file.h"
#include "platform/ui.h"

namespace tg {

using json = nlohmann::json;

namespace {

// The place an error is about, narrowed as the loader goes deeper. fail joins the parts that are
// set: origin "yard.json", path "Truck/Cab" and field "Light.range" start the message with
// `yard.json: Truck/Cab: field "Light.range": `. Queued work keeps a copy, so a reference that
// fails much later still names its own entry.
struct Context {
    std::string origin;
    std::string object_path;
    std::string field;
    [[noreturn]] void fail(const std::string& what) const {
        std::string where = origin;
        if (!object_path.empty()) where += ": " + object_path;
        if (!field.empty()) where += ": field \"" + field + "\"";
        throw SceneError(where + ": " + what);
    }
};

// Where the paths written in a placed resource resolve: inside its own copy first (by the root name
// its file gives, so every copy finds its own parts), then in the file that placed it.
struct Scope {
    // Stays null while the copy is being built; build_placed_copy fills it in at the end. Queued
    // references share this Scope, so they see the finished value when resolve runs. The tree owns
    // the object, and handing over its owning pointer leaves the address as it is.
    GameObject* root = nullptr;
    std::string root_name;
    std::shared_ptr<const Scope> outer;
};
using ScopePtr = std::shared_ptr<const Scope>;
using Finder = std::function<GameObject*(const std::string&)>;
using TypeFinder = std::function<std::vector<Component*>(const std::string&)>;

// A reference to fill once every object exists.
struct PendingRef {
    Context ctx;
    std::string path;
    // Writes through a stored pointer into a component's field or list element, so a list must
    // keep its size from the moment its elements are queued until resolve has run.
    std::function<void(GameObject*)> assign;
    ScopePtr scope;
    const Component* owner = nullptr;  // whose field it fills, so an override can drop it
    // The top-level field name, also for a list element or a record member: `points[3]` is queued
    // under `points`, so an override of the list drops all its references at once.
    std::string owner_field;
};

// A listener-list entry to bind once every object exists.
struct PendingBinding {
    Context ctx;
    // Points into the component's own listener vector, so entries are queued after that vector has
    // its final size.
    OperationBinding* binding;
    ValueKind event_arg;  // what the event passes: a slider its value, an input field its text
    ScopePtr scope;
    const Component* owner = nullptr;
    std::string owner_field;
};

// Objects nested deeper than any scene needs are refused before they exhaust the stack; placed
// resources count on from where they are placed.
constexpr int kMaxNesting = 256;

// The range check comes first so that its message wins over the one about the type. The last step
// refuses a value such as 1e39, which a double holds and a float does not.
float as_float(const json& j, const Context& c) {
    if (auto n = out_of_range_number(j)) c.fail(*n + " is beyond the range of any number");
    if (!j.is_number()) c.fail(fmt::format("expected a number, got {}", json_kind(j)));
    auto f = json_float(j);
    if (!f) c.fail(j.dump() + " is beyond a float's range");
    return *f;
}

// A whole number that fits an int; larger ones would wrap silently.
int as_int(const json& j, const Context& c) {
    // Callers have already made sure of an integer. The unsigned case is compared on its own
    // because 18446744073709551615 read as int64 would be -1 and pass the other test. 2147483647
    // fits and 2147483648 is refused.
    bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)
                                       : j.get<std::int64_t>() >= INT_MIN && j.get<std::int64_t>() <= INT_MAX;
    if (!fits) c.fail(fmt::format("{} does not fit a whole-number field", j.dump()));
    return j.get<int>();
}

// Gives components from 0 to 1, with alpha 1 when its two digits are left out: "#FF8000" becomes
// 255/255 = 1, 128/255 = about 0.502, 0 and alpha 1.
glm::vec4 parse_color_text(const std::string& s, const Context& c) {
    // Called once the checks below have passed, because stoi alone would read "1G" as 1 and throw
    // on "GG".
    auto hex = [&](std::size_t i) {
        auto v = std::stoi(s.substr(i, 2), nullptr, 16);
        return static_cast<float>(v) / 255.0f;
    };
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        c.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
    return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
}

template <int N>
glm::vec<N, float> as_vec(const json& j, const Context& c) {
    // Four-component fields also take colour text, or three numbers with alpha filled in, so [1,
    // 0, 0] becomes (1, 0, 0, 1). Vectors of two or three need exactly their own count.
    if constexpr (N == 4) {
        if (j.is_string()) return parse_color_text(j.get<std::string>(), c);
        if (j.is_array() && j.size() == 3) {
            return {as_float(j[0], c), as_float(j[1], c), as_float(j[2], c), 1.0f};
        }
    }
    if (!j.is_array() || j.size() != N) c.fail(fmt::format("expected an array of {} numbers", N));
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i) v[i] = as_float(j[i], c);
    return v;
}

glm::quat as_rotation(const json& j, const Context& c) {
    if (j.is_array() && j.size() == 3) return glm::quat(glm::radians(as_vec<3>(j, c)));
    if (j.is_array() && j.size() == 4) {
        // The file order is x, y, z, w while the glm constructor takes w first. Normalising lets a
        // file give rounded values without the rotation also scaling what it turns.
        glm::vec4 v = as_vec<4>(j, c);
        return glm::normalize(glm::quat(v.w, v.x, v.y, v.z));
    }
    c.fail("expected Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w]");
}

// The way a number is written picks its kind: 3 becomes an int and 3.0 a float, which later
// decides whether it matches an operation's argument. Null gives the empty value.
Value as_value(const json& j, const Context& c) {
    if (j.is_null()) return {};
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) return as_int(j, c);
    if (j.is_number()) return as_float(j, c);
    if (j.is_string()) return j.get<std::string>();
    c.fail(fmt::format("expected a plain value, got {}", json_kind(j)));
}

json parse_file_text(const std::string& text, const std::string& origin);

// Holds the state of one file's load: current origin and scope, nesting, and the queues for
// resolve. build_object runs for each root first and resolve once afterwards; the queued entries
// point into the built components, so the tree must still be alive then.
class Builder {
public:
    Builder(std::string origin, const ComponentRegistry& registry, ResourceReader resources = {},
            const std::map<std::string, SceneBuilder>* builders = nullptr)
        : origin_(std::move(origin)), registry_(registry), resources_(std::move(resources)), builders_(builders) {}

    // Builds one object with all that is below it and returns it unattached. Its plain keys come
    // first, then components, children and last the builder, whose objects can so be checked
    // against the children from the file. parent_path serves the error messages and is empty for a
    // root.
    std::unique_ptr<GameObject> build_object(const json& j, const std::string& parent_path) {
        Context c{origin_, parent_path, ""};
        if (!j.is_object()) c.fail("an object entry must be a JSON object");
        // A placed copy stands where it is placed: its own root takes this level.
        if (j.contains("resource")) return place_resource(j, parent_path);
        // The check precedes the count, so level 256 is built and level 257 refused.
        if (depth_ >= kMaxNesting) c.fail(fmt::format("objects nest deeper than {} levels", kMaxNesting));
        ++depth_;
        // Takes the level back on the way out, by return or by exception, so siblings do not count
        // as nested.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth_};
        if (!j.contains("name") || !j["name"].is_string()) c.fail("an object needs a \"name\" text");
        std::string name = j["name"].get<std::string>();
        if (name.empty() || name.find('/') != std::string::npos) c.fail("object names are non-empty and hold no '/'");
        std::string path = parent_path.empty() ? name : parent_path + "/" + name;
        c.object_path = path;
        auto obj = std::make_unique<GameObject>(name);
        for (auto& [key, val] : j.items()) {
            c.field = key;
            if (key == "name" || key == "children" || key == "components" || key == "builder") continue;
            if (key == "tag") {
                if (!val.is_string()) c.fail("expected a text");
                obj->set_tag(val.get<std::string>());
            } else if (key == "active") {
                if (!val.is_boolean()) c.fail("expected true or false");
                if (!val.get<bool>()) obj->set_active(false);
            } else if (key == "transform") {
                read_transform(*obj, val, c);
            } else if (key == "rect") {
                read_rect(*obj, val, c);
            } else if (key == "comment") {
            } else {
                c.fail("unknown object key (expected name, tag, active, transform, rect, components, children, builder)");
            }
        }
        c.field.clear();
        if (j.contains("components")) {
            const json& comps = j["components"];
            if (!comps.is_array()) c.fail("\"components\" must be an array");
            for (const json& cj : comps) read_component(*obj, cj, c);
        }
        if (j.contains("children")) {
            const json& kids = j["children"];
            if (!kids.is_array()) c.fail("\"children\" must be an array");
            for (const json& kj : kids) {
                auto child = build_object(kj, path);
                // Paths pick a child by name, so a second child of the same name could not be
                // addressed.
                for (auto& existing : obj->children())
                    if (existing->name() == child->name())
                        Context{origin_, path + "/" + child->name(), ""}.fail("two children share this name");
                obj->add_child(std::move(child));
            }
        }
        if (j.contains("builder")) run_object_builder(*obj, j["builder"], c);
        return obj;
    }

    // Fills references and bindings; `find` resolves a path from the file's roots.
    void resolve(const Finder& find, const TypeFinder& all_of_type) {
        // References go first and bindings second, both after the tree is complete, so an entry
        // may point at an object written later in the file. An error is reported through the
        // entry's own Context and so names the place in the file, not this step.
        for (auto& p : refs_) {
            GameObject* target = lookup(p.scope, p.path, find);
            if (!target) p.ctx.fail("no object at path \"" + p.path + "\"");
            p.assign(target);
        }
        for (auto& pb : bindings_) resolve_binding(pb, find, all_of_type);
    }

private:
    // `{"resource": "NAME", "name": ..., "set": {"Child/Path.Class.field": value}}`: a copy of
    // assets/resources/NAME.json, checked like any object, then the overrides on top.
    std::unique_ptr<GameObject> place_resource(const json& j, const std::string& parent_path) {
        // The order matters: check the keys, build the copy as its file gives it, rename it, then
        // lay the placement's own keys and at last its "set" values over it. What the placement
        // leaves out keeps the resource's value.
        Context c{origin_, parent_path, "resource"};
        if (!j["resource"].is_string()) c.fail("expected a resource name text");
        std::string res = j["resource"].get<std::string>();
        std::string name;
        if (j.contains("name")) {
            c.field = "name";
            if (!j["name"].is_string()) c.fail("expected a text");
            name = j["name"].get<std::string>();
            if (name.empty() || name.find('/') != std::string::npos) c.fail("object names are non-empty and hold no '/'");
        }
        // Until the copy exists its path is the one the placement will give it.
        std::string shown = name.empty() ? res : name;
        c.object_path = parent_path.empty() ? shown : parent_path + "/" + shown;
        for (auto& [key, val] : j.items()) {
            c.field = key;
            if (key != "resource" && key != "name" && key != "set" && key != "active" && key != "tag" &&
                key != "transform" && key != "rect" && key != "comment")
                c.fail("unknown key for a placed resource (expected resource, name, set, active, tag, transform, rect)");
        }
        c.field = "resource";
        if (!resources_) c.fail("resources cannot be placed from this file");
        // The chain holds the resources being built right now, so A placing B placing A is caught
        // at the second A, while two copies of one resource side by side are fine.
        if (std::find(placing_.begin(), placing_.end(), res) != placing_.end())
            c.fail("resource \"" + res + "\" places itself");
        if (placing_.size() >= kMaxResourceNesting)
            c.fail(fmt::format("resources placed more than {} deep", kMaxResourceNesting));
        std::unique_ptr<GameObject> obj = build_placed_copy(res, c);
        // Renamed after build_placed_copy has noted the file's root name, so the copy's inner
        // paths go on working under the old name while the placing file uses the new one.
        if (!name.empty()) obj->set_name(name);
        std::string path = parent_path.empty() ? obj->name() : parent_path + "/" + obj->name();
        c.object_path = path;
        for (auto& [key, val] : j.items()) {
            c.field = key;
            if (key == "tag") {
                if (!val.is_string()) c.fail("expected a text");
                obj->set_tag(val.get<std::string>());
            } else if (key == "active") {
                if (!val.is_boolean()) c.fail("expected true or false");
                // Sets true as well as false, because the resource's file may have switched its
                // root off.
                obj->set_active(val.get<bool>());
            } else if (key == "transform") {
                read_transform(*obj, val, c);
            } else if (key == "rect") {
                read_rect(*obj, val, c);
            }
        }
        if (j.contains("set")) {
            c.field = "set";
            const json& sj = j["set"];
            if (!sj.is_object()) c.fail("expected an object of \"Child/Path.Class.field\": value");
            // Overrides come after the copy is whole but before resolve, while the references they
            // replace are still queued.
            for (auto& [key, val] : sj.items()) {
                c.field = key;
                apply_override(*obj, key, val, c);
            }
        }
        return obj;
    }

    // Builds the resource with its own file name in errors and its paths scoped to the copy.
    std::unique_ptr<GameObject> build_placed_copy(const std::string& res, const Context& c) {
        // Swaps origin and scope for the time of the copy and puts the old ones back afterwards,
        // also when the resource fails with a SceneError. Nested placements do the same, so the
        // scopes form a chain from the innermost copy outwards, and each failing level adds its
        // own "in resource" prefix to the message.
        ResourceFile file;
        try {
            file = resources_(res);
        } catch (const SceneError& e) {
            c.fail(e.what());
        }
        auto scope = std::make_shared<Scope>();
        scope->outer = scope_;
        std::string saved_origin = origin_;
        ScopePtr saved_scope = scope_;
        origin_ = file.origin;
        scope_ = scope;
        placing_.push_back(res);
        std::unique_ptr<GameObject> obj;
        try {
            obj = build_object(parse_file_text(file.text, file.origin), "");
        } catch (const SceneError& e) {
            origin_ = saved_origin;
            scope_ = saved_scope;
            placing_.pop_back();
            Context{c.origin, c.object_path, ""}.fail("in resource \"" + res + "\": " + e.what());
        }
        origin_ = saved_origin;
        scope_ = saved_scope;
        placing_.pop_back();
        // Filled in before the caller renames the copy. If the root is itself a placed resource,
        // this is the name it carries after that inner placement.
        scope->root = obj.get();
        scope->root_name = obj->name();
        return obj;
    }

    // "Child/Path.Class.field" (or "Class.field" for the placed object itself). The value is read in
    // the placing file, so object paths in it are that file's paths.
    void apply_override(GameObject& root, const std::string& key, const json& val, const Context& c) {
        // The key is cut from the right, at its last two dots. "Cab/Door.Rotator.speed" has them
        // at 8 and 16, giving path "Cab/Door", class "Rotator" and field "speed". "Rotator.speed"
        // has no second dot, so the path is empty and the placed object itself is meant. A key
        // such as ".speed" yields an empty class and is refused below.
        auto last = key.rfind('.');
        auto mid = last == std::string::npos || last == 0 ? std::string::npos : key.rfind('.', last - 1);
        std::string field = last == std::string::npos ? "" : key.substr(last + 1);
        std::string cls = key.substr(mid == std::string::npos ? 0 : mid + 1,
                                     last == std::string::npos ? 0 : last - (mid == std::string::npos ? 0 : mid + 1));
        std::string path = mid == std::string::npos ? "" : key.substr(0, mid);
        if (field.empty() || cls.empty() || (mid != std::string::npos && path.empty()))
            c.fail("an override names \"Child/Path.Class.field\"");
        GameObject* target = path.empty() ? &root : root.find(path);
        if (!target) c.fail("the placed resource has no object \"" + path + "\"");
        Component* comp = target->get_component_by_type(cls);
        if (!comp) c.fail("object \"" + (path.empty() ? root.name() : path) + "\" has no " + cls);
        if (field == "enabled") {
            if (!val.is_boolean()) c.fail("expected true or false");
            comp->set_enabled(val.get<bool>());
            return;
        }
        Describer d = comp->describe();
        const FieldRef* f = d.find_field(field);
        if (!f) c.fail("\"" + cls + "\" has no field \"" + field + "\"");
        // The resource's own value of this field is replaced, references and bindings included.
        std::erase_if(refs_, [&](const PendingRef& p) { return p.owner == comp && p.owner_field == field; });
        // Dropped before set_slot resizes the listener list, because a queued entry points at an
        // element of the old list. The owner test compares addresses, so other copies of the same
        // resource keep theirs.
        std::erase_if(bindings_, [&](const PendingBinding& b) { return b.owner == comp && b.owner_field == field; });
        owner_ = comp;
        owner_field_ = field;
        set_slot(f->slot, val, c);
        collect_bindings(*comp, d, c, field);
    }

    // An object may name a builder, as a scene does: what it builds becomes the object's children,
    // so a resource can carry generated content (the city of the timed missions).
    void run_object_builder(GameObject& obj, const json& name, Context& c) {
        c.field = "builder";
        if (!name.is_string()) c.fail("expected a builder name");
        std::string wanted = name.get<std::string>();
        // Without builders this is a blank iterator; the test below looks at builders_ first and
        // so never compares it.
        auto it = builders_ ? builders_->find(wanted) : std::map<std::string, SceneBuilder>::const_iterator();
        if (!builders_ || it == builders_->end()) c.fail("no builder named \"" + wanted + "\"");
        // A builder works on a Scene, so it gets a temporary one whose roots are then moved under
        // the object. It does not see the file's other objects there.
        Scene built(obj.name());
        try {
            it->second(built);
        } catch (const SceneError&) {
            throw;
        } catch (const std::exception& e) {
            c.fail(std::string("the builder failed: ") + e.what());
        }
        for (auto& root : built.roots()) {
            // Tests against the children from the file and the roots already moved over, so two
            // generated roots of one name are caught as well.
            if (obj.find(root->name())) c.fail("the builder made \"" + root->name() + "\", which the object already has");
            obj.add_child(std::move(root));
        }
        c.field.clear();
    }

    // Tries the innermost copy first, then the one around it, and last the file's own roots. The
    // first scope whose root name fits decides: if the rest of the path is not there, null comes
    // back and the outer scopes are not asked.
    static GameObject* lookup(const ScopePtr& scope, const std::string& p, const Finder& find) {
        for (const Scope* s = scope.get(); s; s = s->outer.get()) {
            if (p == s->root_name) return s->root;
            // The slash test keeps longer names apart: with root "Truck", "Truck/Cab" looks for
            // "Cab" inside the copy, while "TruckStop/Cab" goes on outwards.
            if (p.size() > s->root_name.size() && p.compare(0, s->root_name.size(), s->root_name) == 0 &&
                p[s->root_name.size()] == '/')
                return s->root->find(std::string_view(p).substr(s->root_name.size() + 1));
        }
        return find(p);
    }

    static std::vector<Component*> lookup_all(const ScopePtr& scope, const std::string& type,
                                              const TypeFinder& all_of_type);

    void read_transform(GameObject& o, const json& j, Context& c) {
        if (!j.is_object()) c.fail("expected an object with position, rotation, scale");
        // Writes just the keys that are present, so a placement that gives a position alone keeps
        // the resource's rotation and scale. A single number for scale applies to all axes: 2
        // means (2, 2, 2).
        for (auto& [k, v] : j.items()) {
            c.field = "transform." + k;
            if (k == "position") o.transform().position = as_vec<3>(v, c);
            else if (k == "rotation") o.transform().rotation = as_rotation(v, c);
            else if (k == "scale") o.transform().scale = v.is_number() ? glm::vec3(as_float(v, c)) : as_vec<3>(v, c);
            else c.fail("unknown transform key");
        }
    }

    // Either the four layout fields, or the short form: anchor point, pivot, position, size.
    void read_rect(GameObject& o, const json& j, Context& c) {
        if (!j.is_object()) c.fail("expected a layout object");
        // A placement's rectangle replaces the one its resource gives.
        RectLayout* existing = o.get_component<RectLayout>();
        auto& r = existing ? *existing : o.add_component<RectLayout>();
        // The short form starts from these values and not from an existing rectangle: a placement
        // that gives "pos" alone gets a box of 100 by 100, anchored at the centre.
        glm::vec2 anchor{0.5f}, pivot{0.5f}, pos{0.0f}, size{100.0f};
        bool short_form = false;
        for (auto& [k, v] : j.items()) {
            c.field = "rect." + k;
            if (k == "anchorMin") r.anchor_min = as_vec<2>(v, c);
            else if (k == "anchorMax") r.anchor_max = as_vec<2>(v, c);
            else if (k == "offsetMin") r.offset_min = as_vec<2>(v, c);
            else if (k == "offsetMax") r.offset_max = as_vec<2>(v, c);
            else if (k == "anchor") anchor = as_vec<2>(v, c), short_form = true;
            else if (k == "pivot") pivot = as_vec<2>(v, c), short_form = true;
            else if (k == "pos") pos = as_vec<2>(v, c), short_form = true;
            else if (k == "size") size = as_vec<2>(v, c), short_form = true;
            else if (k == "stretch") {
                if (!v.is_boolean()) c.fail("expected true or false");
            } else c.fail("unknown layout key");
        }
        // Applied after the loop because the four values work together, so it also overrides the
        // long keys. With pivot (0, 1), pos (10, -20) and size (200, 40), offset_min is (10, -60)
        // and offset_max (210, -20).
        if (short_form) {
            r.anchor_min = r.anchor_max = anchor;
            r.offset_min = pos - pivot * size;
            r.offset_max = r.offset_min + size;
        }
    }

    void read_component(GameObject& o, const json& j, Context c) {
        c.field.clear();
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            c.fail("a component entry needs a \"type\" text");
        std::string type = j["type"].get<std::string>();
        auto comp = registry_.create(type);
        if (!comp) c.fail("unknown component type \"" + type + "\"");
        // Attached before it is described, so the field pointers in the description refer to the
        // component the object now owns.
        Component& ref = o.attach(std::move(comp));
        Describer d = ref.describe();
        for (auto& [key, val] : j.items()) {
            if (key == "type") continue;
            c.field = type + "." + key;
            if (key == "enabled") {
                if (!val.is_boolean()) c.fail("expected true or false");
                ref.set_enabled(val.get<bool>());
                continue;
            }
            const FieldRef* f = d.find_field(key);
            if (!f) c.fail("\"" + type + "\" has no field \"" + key + "\"");
            owner_ = &ref;
            owner_field_ = key;
            set_slot(f->slot, val, c);
        }
        // After the loop, because filling a listener list may move its elements and the queue
        // stores their addresses.
        collect_bindings(ref, d, c);
    }

    // The widget's own description names its listener lists; they are bound once every object
    // exists. `only` names the one list an override replaced.
    void collect_bindings(Component& comp, Describer& d, const Context& c, std::string_view only = {}) {
        for (const ListenerListRef& l : d.listener_lists()) {
            if (!only.empty() && only != l.name) continue;
            for (std::size_t i = 0; i < l.bindings->size(); ++i) {
                Context bc = c;
                bc.field = fmt::format("{}.{}[{}]", comp.type_name(), l.name, i);
                bindings_.push_back({bc, &(*l.bindings)[i], l.passes, scope_, &comp, l.name});
            }
        }
    }

    // Writes plain values at once and queues references, which need the finished tree. The type of
    // the slot decides what JSON is accepted. Lists and records call it again for their parts with
    // the field text extended, as in `stops[2].speed`, so an error names the exact element.
    void set_slot(const FieldSlot& slot, const json& v, const Context& c) {
        std::visit(
            [&](auto&& s) {
                using S = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<S, bool*>) {
                    if (!v.is_boolean()) c.fail(fmt::format("expected true or false, got {}", json_kind(v)));
                    *s = v.get<bool>();
                } else if constexpr (std::is_same_v<S, int*>) {
                    if (!v.is_number_integer()) c.fail(fmt::format("expected a whole number, got {}", json_kind(v)));
                    *s = as_int(v, c);
                } else if constexpr (std::is_same_v<S, float*>) {
                    *s = as_float(v, c);
                } else if constexpr (std::is_same_v<S, std::string*>) {
                    if (!v.is_string()) c.fail(fmt::format("expected a text, got {}", json_kind(v)));
                    *s = v.get<std::string>();
                } else if constexpr (std::is_same_v<S, glm::vec2*>) {
                    *s = as_vec<2>(v, c);
                } else if constexpr (std::is_same_v<S, glm::vec3*>) {
                    *s = as_vec<3>(v, c);
                } else if constexpr (std::is_same_v<S, glm::vec4*>) {
                    *s = as_vec<4>(v, c);
                } else if constexpr (std::is_same_v<S, glm::quat*>) {
                    *s = as_rotation(v, c);
                } else if constexpr (std::is_same_v<S, Value*>) {
                    *s = as_value(v, c);
                } else if constexpr (std::is_same_v<S, Handle<GameObject>*>) {
                    // Null queues nothing and leaves the handle as the component made it. In an
                    // override the resource's own reference has been dropped by then, so null
                    // switches it off.
                    if (v.is_null()) return;
                    if (!v.is_string()) c.fail("expected an object path text or null");
                    Handle<GameObject>* target = s;
                    refs_.push_back({c, v.get<std::string>(), [target](GameObject* o) { *target = o; }, scope_,
                                     owner_, owner_field_});
                } else if constexpr (std::is_same_v<S, ComponentSlot>) {
                    if (v.is_null()) return;
                    if (!v.is_string()) c.fail("expected an object path text or null");
                    ComponentSlot cs = s;
                    Context rc = c;
                    refs_.push_back({c, v.get<std::string>(), [cs, rc](GameObject* o) {
                                         for (auto& comp : o->components())
                                             if (cs.set(comp.get())) return;
                                         rc.fail("object \"" + o->path() + "\" has no " + cs.type);
                                     },
                                     scope_, owner_, owner_field_});
                } else if constexpr (std::is_same_v<S, ArraySlot>) {
                    if (v.is_object()) return read_children_of(s, v, c);
                    if (!v.is_array()) c.fail(fmt::format("expected an array, got {}", json_kind(v)));
                    // Sized before the loop, so that no element moves once a reference to it has
                    // been queued. An empty array leaves an empty list.
                    s.resize(v.size());
                    for (std::size_t i = 0; i < v.size(); ++i) {
                        Context ec = c;
                        ec.field = fmt::format("{}[{}]", c.field, i);
                        set_slot(s.at(i).slot, v[i], ec);
                    }
                } else if constexpr (std::is_same_v<S, RecordSlot>) {
                    if (!v.is_object()) c.fail(fmt::format("expected an object, got {}", json_kind(v)));
                    Describer d;
                    s.describe(d);
                    for (auto& [key, val] : v.items()) {
                        Context fc = c;
                        fc.field = c.field + "." + key;
                        const FieldRef* f = d.find_field(key);
                        if (!f) fc.fail("no such field");
                        set_slot(f->slot, val, fc);
                    }
                }
            },
            slot);
    }

    // `{"childrenOf": "Path"}` in place of a list: every object below that object, depth first, in
    // order. A list of object references gets the objects, a list of points their world positions,
    // so a route line can follow points a builder laid out without naming each one.
    void read_children_of(const ArraySlot& s, const json& v, const Context& c) {
        if (v.size() != 1 || !v.contains("childrenOf"))
            c.fail("expected an array, or {\"childrenOf\": \"Object/Path\"} for the objects below one object");
        if (!v["childrenOf"].is_string()) c.fail("\"childrenOf\" takes an object path text");
        // One element is made to look at the type of its slot and is removed again. The pointer in
        // the probe is stale after that, so just its kind is used. The list stays empty until
        // resolve.
        s.resize(1);
        FieldSlot probe = s.at(0).slot;
        s.resize(0);
        bool points = std::holds_alternative<glm::vec3*>(probe);
        if (!points && !std::holds_alternative<Handle<GameObject>*>(probe) &&
            !std::holds_alternative<ComponentSlot>(probe))
            c.fail("\"childrenOf\" fills only lists of object references or of points");
        Context rc = c;
        refs_.push_back({c, v["childrenOf"].get<std::string>(),
                         [s, rc](GameObject* o) {
                             // A parent comes before its own children: with children A and B, and
                             // C below A, the list is A, C, B. The object the path names is not
                             // part of it.
                             std::vector<GameObject*> below;
                             collect_below(*o, below);
                             if (below.empty()) rc.fail("object \"" + o->path() + "\" has nothing below it");
                             s.resize(below.size());
                             for (std::size_t i = 0; i < below.size(); ++i) {
                                 FieldSlot e = s.at(i).slot;
                                 if (auto* h = std::get_if<Handle<GameObject>*>(&e)) **h = below[i];
                                 else if (auto* p = std::get_if<glm::vec3*>(&e)) **p = below[i]->world_position();
                                 else if (auto* cs = std::get_if<ComponentSlot>(&e)) {
                                     bool found = false;
                                     for (auto& comp : below[i]->components())
                                         if ((found = cs->set(comp.get()))) break;
                                     if (!found) rc.fail("object \"" + below[i]->path() + "\" has no " + cs->type);
                                 }
                             }
                         },
                         scope_, owner_, owner_field_});
    }

    static void collect_below(const GameObject& o, std::vector<GameObject*>& out) {
        for (auto& ch : o.children()) {
            out.push_back(ch.get());
            collect_below(*ch, out);
        }
    }

    // Turns the text of a listener entry into a callable: find the component, find its operation,
    // settle the argument, then store invoke. What does not match is refused at load, so a wrong
    // name shows before anyone taps.
    void resolve_binding(PendingBinding& pb, const Finder& find, const TypeFinder& all_of_type) {
        OperationBinding& b = *pb.binding;
        // Split at the first dot: "GalleryCounter.ShowValue" gives the class and the operation. A
        // dot at either end, or none at all, is refused.
        auto dot = b.call.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == b.call.size())
            pb.ctx.fail("\"call\" must name Class.Operation, got \"" + b.call + "\"");
        std::string cls = b.call.substr(0, dot), opname = b.call.substr(dot + 1);
        Component* target = nullptr;
        if (!b.target.empty()) {
            GameObject* o = lookup(pb.scope, b.target, find);
            if (!o) pb.ctx.fail("no object at path \"" + b.target + "\"");
            target = o->get_component_by_type(cls);
            if (!target) pb.ctx.fail("object \"" + b.target + "\" has no " + cls);
        } else {
            auto all = lookup_all(pb.scope, cls, all_of_type);
            if (all.empty()) pb.ctx.fail("no " + cls + " in this file; give a \"target\"");
            // With several candidates the choice would hang on tree order, so the file has to say
            // which one is meant.
            if (all.size() > 1) pb.ctx.fail("several objects have a " + cls + "; give a \"target\"");
            target = all.front();
        }
        // This description is local, so invoke copies the call and the argument kind out of it and
        // keeps no pointer to op.
        Describer d = target->describe();
        const OperationRef* op = d.find_operation(opname);
        if (!op) pb.ctx.fail(cls + " has no operation \"" + opname + "\"");
        // An "arg" in the file takes the place of what the event passes. An operation without an
        // argument may still hang on a slider: invoke then drops the event's value.
        bool has_arg = !std::holds_alternative<std::monostate>(b.arg);
        if (op->arg == ValueKind::None && has_arg) pb.ctx.fail(b.call + " takes no argument");
        if (op->arg != ValueKind::None && !has_arg) {
            if (pb.event_arg == ValueKind::None)
                pb.ctx.fail(fmt::format("{} takes a {} argument (\"arg\")", b.call, kind_name(op->arg)));
            // A slider's value also reaches whole-number operations, truncated.
            bool fits = op->arg == pb.event_arg || (pb.event_arg == ValueKind::Float && op->arg == ValueKind::Int);
            if (!fits)
                pb.ctx.fail(fmt::format("{} takes a {} argument and this event passes a {}; give an \"arg\"", b.call,
                                        kind_name(op->arg), kind_name(pb.event_arg)));
        }
        // A fixed int is widened for a float operation, 3 to 3.0, so files need not write the
        // point. The reverse is refused: a fixed 2.5 for a whole-number operation is an error,
        // although a slider's 2.9 is cut to 2 in invoke.
        if (has_arg && op->arg != kind_of(b.arg)) {
            if (op->arg == ValueKind::Float && kind_of(b.arg) == ValueKind::Int)
                b.arg = static_cast<float>(std::get<int>(b.arg));
            else
                pb.ctx.fail(fmt::format("{} takes a {} argument, got {}", b.call, kind_name(op->arg),
                                        kind_name(kind_of(b.arg))));
        }
        // Resolved here, once: a tap calls the operation without describing the component again.
        // The handle guards the call, which holds the component's address.
        b.invoke = [h = Handle<Component>(target), call = op->call, want = op->arg, fixed = b.arg](const Value& event) {
            if (!h) throw MissingReference("the bound component was destroyed");
            Value arg = std::holds_alternative<std::monostate>(fixed) ? event : fixed;
            if (want == ValueKind::None) arg = Value{};
            else if (want == ValueKind::Int && kind_of(arg) == ValueKind::Float)
                arg = static_cast<int>(std::get<float>(arg));
            call(arg);
        };
    }

    // Placements inside placements stop here; a deeper chain is a mistake in the files, not a design.
    static constexpr std::size_t kMaxResourceNesting = 16;
    int depth_ = 0;  // objects being built, placed resources included

    std::string origin_;
    const ComponentRegistry& registry_;
    ResourceReader resources_;
    const std::map<std::string, SceneBuilder>* builders_;
    std::vector<std::string> placing_;  // the chain of resources being placed, to catch a loop
    ScopePtr scope_;                    // empty: the file's own paths
    // Set with owner_field_ just before a component's field goes to set_slot, so the references
    // queued there know whom they belong to and a later override can find them.
    const Component* owner_ = nullptr;
    std::string owner_field_;
    std::vector<PendingRef> refs_;
    std::vector<PendingBinding> bindings_;
};

// Components look at their own data once everything of the file is in place.
void check_scene_data(GameObject& o, const std::string& origin) {
    // A parent is checked before its children, and the first problem ends the load. This runs
    // after resolve, so components may look at their references here.
    for (auto& comp : o.components()) {
        if (auto problem = comp->check_scene_data())
            Context{origin, o.path(), std::string(comp->type_name()) + "." + problem->field}.fail(problem->what);
    }
    for (auto& ch : o.children()) check_scene_data(*ch, origin);
}

json parse_file_text(const std::string& text, const std::string& origin) {
    try {
        return parse_json_text(text, origin);
    } catch (const JsonFileError& e) {
        throw SceneError(e.what());
    }
}

// The checks of the builder name the file, object and field; anything the JSON library still
// raises is reported as a load error of the file too, never as an exception of its own type.
template <class F>
auto guard_json(const std::string& origin, F&& build) {
    try {
        return build();
    } catch (const nlohmann::json::exception& e) {
        throw SceneError(origin + ": " + e.what());
    }
}

void collect_of_type(GameObject& o, const std::string& type, std::vector<Component*>& out) {
    if (Component* c = o.get_component_by_type(type)) out.push_back(c);
    for (auto& ch : o.children()) collect_of_type(*ch, type, out);
}

// A binding without a target calls the one component of its class in the nearest scope that has one.
std::vector<Component*> Builder::lookup_all(const ScopePtr& scope, const std::string& type,
                                            const TypeFinder& all_of_type) {
    // A scope with a match ends the search even when the match is not unique; resolve_binding then
    // reports the ambiguity. A scope covers its whole copy, nested placements included.
    for (const Scope* s = scope.get(); s; s = s->outer.get()) {
        std::vector<Component*> out;
        collect_of_type(*s->root, type, out);
        if (!out.empty()) return out;
    }
    return all_of_type(type);
}

std::string read_text_file(const std::filesystem::path& p) {
    try {
        return read_file_text(p);
    } catch (const JsonFileError& e) {
        throw SceneError(e.what());
    }
}

void read_environment(Environment& env, const json& j, const std::string& origin) {
    Context c{origin, "", ""};
    if (!j.is_object()) c.fail("\"environment\" must be an object");
    for (auto& [k, v] : j.items()) {
        c.field = "environment." + k;
        if (k == "ambient") env.ambient = as_vec<4>(v, c);
        else if (k == "clearColor") env.clear_color = as_vec<4>(v, c);
        else if (k == "fog") {
            if (!v.is_boolean()) c.fail("expected true or false");
            env.fog = v.get<bool>();
        } else if (k == "fogColor") env.fog_color = as_vec<4>(v, c);
        else if (k == "fogStart") env.fog_start = as_float(v, c);
        else if (k == "fogEnd") env.fog_end = as_float(v, c);
        else c.fail("unknown environment key");
    }
}

}  // namespace

namespace {

// The order follows from what the steps need: the file's objects, the named builder, references,
// then the components' own checks. The builder gets the same Scene the file's objects are already
// in, so a root it adds stands beside them and can be the target of a path in the file.
std::unique_ptr<Scene> scene_from_json(const json& j, const std::string& origin, const ComponentRegistry& registry,
                                       const std::map<std::string, SceneBuilder>& builders,
                                       const ResourceReader& resources) {
    Context c{origin, "", ""};
    if (!j.is_object()) c.fail("a scene file is a JSON object");
    if (!j.contains("name") || !j["name"].is_string()) c.fail("a scene needs a \"name\" text");
    auto scene = std::make_unique<Scene>(j["name"].get<std::string>());
    for (auto& [k, v] : j.items()) {
        if (k != "name" && k != "objects" && k != "environment" && k != "builder" && k != "comment") {
            c.field = k;
            c.fail("unknown scene key (expected name, environment, builder, objects)");
        }
    }
    if (j.contains("environment")) read_environment(scene->environment, j["environment"], origin);
    Builder b(origin, registry, resources, &builders);
    if (j.contains("objects")) {
        if (!j["objects"].is_array()) c.fail("\"objects\" must be an array");
        for (const json& oj : j["objects"]) {
            auto root = b.build_object(oj, "");
            if (scene->find(root->name())) Context{origin, root->name(), ""}.fail("two root objects share this name");
            scene->add_root(std::move(root));
        }
    }
    // The builder's objects exist before references are filled, so the file may point at them.
    if (j.contains("builder")) {
        c.field = "builder";
        if (!j["builder"].is_string()) c.fail("expected a builder name");
        auto it = builders.find(j["builder"].get<std::string>());
        if (it == builders.end()) c.fail("no builder named \"" + j["builder"].get<std::string>() + "\"");
        try {
            it->second(*scene);
        } catch (const SceneError&) {
            throw;
        } catch (const std::exception& e) {
            c.fail(std::string("the builder failed: ") + e.what());
        }
    }
    Scene* s = scene.get();
    b.resolve([s](const std::string& p) { return s->find(p); },
              [s](const std::string& type) {
                  std::vector<Component*> out;
                  for (auto& r : s->roots()) collect_of_type(*r, type, out);
                  return out;
              });
    for (auto& r : scene->roots()) check_scene_data(*r, origin);
    return scene;
}

// The same passes for a single tree outside any scene; the object comes back unattached. A
// "builder" key is dealt with inside build_object, so generated children exist before references
// are filled here too.
std::unique_ptr<GameObject> resource_from_json(const json& j, const std::string& origin,
                                               const ComponentRegistry& registry, const ResourceReader& resources,
                                               const std::map<std::string, SceneBuilder>& builders) {
    Builder b(origin, registry, resources, &builders);
    auto root = b.build_object(j, "");
    GameObject* r = root.get();
    b.resolve(
        [r](const std::string& p) -> GameObject* {
            // Paths in a resource start with its root's name, which is cut off before the search
            // below the root: "Truck/Cab" looks for "Cab".
            if (p == r->name()) return r;
            if (p.rfind(r->name() + "/", 0) == 0) return r->find(p.substr(r->name().size() + 1));
            return nullptr;
        },
        [r](const std::string& type) {
            std::vector<Component*> out;
            collect_of_type(*r, type, out);
            return out;
        });
    check_scene_data(*root, origin);
    return root;
}

}  // namespace

std::unique_ptr<Scene> load_scene_text(const std::string& text, const std::string& origin,
                                       const ComponentRegistry& registry,
                                       const std::map<std::string, SceneBuilder>& builders,
                                       const ResourceReader& resources) {
    json j = parse_file_text(text, origin);
    return guard_json(origin, [&] { return scene_from_json(j, origin, registry, builders, resources); });
}

std::unique_ptr<GameObject> load_resource_text(const std::string& text, const std::string& origin,
                                               const ComponentRegistry& registry, const ResourceReader& resources,
                                               const std::map<std::string, SceneBuilder>& builders) {
    json j = parse_file_text(text, origin);
    return guard_json(origin, [&] { return resource_from_json(j, origin, registry, resources, builders); });
}

// Made on the first call and shared from then on, so the reference stays good while the program
// runs. SceneLibrary starts its build order from this list.
const std::vector<std::string>& game_build_order() {
    static const std::vector<std::string> order{"Splash", "MainMenu", "GamePlay", "GameOver"};
    return order;
}

// Parsed resource files by name, with the file name their errors show.
struct SceneLibrary::ParsedResources {
    // The parsed JSON is kept and not the built object, since each call of build_resource returns
    // a new tree.
    struct Parsed {
        json j;
        std::string origin;
    };
    std::map<std::string, Parsed> by_name;
};

SceneLibrary::SceneLibrary(std::filesystem::path assets_dir, const ComponentRegistry& registry)
    : assets_(std::move(assets_dir)),
      registry_(registry),
      build_order_(game_build_order()),
      parsed_(std::make_unique<ParsedResources>()) {}

// Defined here, where ParsedResources is complete, because unique_ptr needs the full type to
// destroy it.
SceneLibrary::~SceneLibrary() = default;

// Reads and builds the scene anew on each call. file_for_ may serve a name from another file, so
// two names are in play: the one asked for and the one on disk.
std::unique_ptr<Scene> SceneLibrary::build_scene(const std::string& name) {
    // Names come from code and scripts; keep them to plain file names inside the scene folder.
    auto plain = [](const std::string& n) { return !n.empty() && n.find_first_of("/\\.") == std::string::npos; };
    if (!plain(name)) throw SceneError("\"" + name + "\" is not a scene name");
    std::string file = file_for_ ? file_for_(name) : name;
    if (!plain(file)) throw SceneError("scene \"" + name + "\" is served from \"" + file + "\", which is not a file name");
    auto path = assets_ / "scenes" / (file + ".json");
    if (!std::filesystem::exists(path)) throw SceneError("no scene named \"" + name + "\" (" + path.string() + ")");
    auto scene = load_scene_text(read_text_file(path), path.string(), registry_, builders_,
                                 [this](const std::string& n) { return read_resource(n); });
    // Compared with the file and not with the name asked for, so a copied scene file whose inner
    // name was left behind is noticed.
    if (scene->name() != file)
        throw SceneError(path.string() + ": the file names its scene \"" + scene->name() + "\"");
    if (file == name) return scene;
    // The loaded scene carries the file's name, so its environment and roots go into a new Scene
    // under the name the caller asked for. The objects are handed over, not built again.
    auto served = std::make_unique<Scene>(name);
    served->environment = scene->environment;
    for (auto& root : scene->roots()) served->add_root(std::move(root));
    return served;
}

// The dot is refused along with both slashes, so "Truck.json" and "../Truck" are not resource
// names. The text is read from disk on each call.
ResourceFile SceneLibrary::read_resource(const std::string& name) const {
    if (name.empty() || name.find_first_of("/\\.") != std::string::npos)
        throw SceneError("\"" + name + "\" is not a resource name");
    auto path = assets_ / "resources" / (name + ".json");
    if (!std::filesystem::exists(path)) throw SceneError("no resource named \"" + name + "\" (" + path.string() + ")");
    return {read_text_file(path), path.string()};
}

std::unique_ptr<GameObject> SceneLibrary::build_resource(const std::string& name) {
    // A cached name has already passed the check in read_resource. A file changed on disk after
    // its first use here is not read again.
    auto it = parsed_->by_name.find(name);
    if (it == parsed_->by_name.end()) {
        ResourceFile file = read_resource(name);
        // Parsed before anything is stored, so a file that fails to parse leaves no entry and is
        // tried again on the next call.
        json j = parse_file_text(file.text, file.origin);
        it = parsed_->by_name.emplace(name, ParsedResources::Parsed{std::move(j), std::move(file.origin)}).first;
    }
    // Named, not a structured binding: a lambda may not capture one on every compiler we build with.
    const json& j = it->second.j;
    const std::string& origin = it->second.origin;
    return guard_json(origin, [&] {
        // Resources placed inside this one go through the reader and are parsed anew for each
        // build; the cache holds just those asked for by build_resource.
        return resource_from_json(j, origin, registry_, [this](const std::string& n) { return read_resource(n); },
                                  builders_);
    });
}

}  // namespace tg
