#pragma once
// TARGETs of QA scripts: `Class.field` or an object path from a root, followed by any chain of
// `[i]` (entry of an array field), `#N` (child N of an object) and `.field` (a field of the
// component reached), e.g. `DailyRewardsInterface.dailyRewardsUI[1].TimerTxt`.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component_registry.h"
#include "platform/describe.h"

namespace tg {

class Component;
class Engine;
class GameObject;

// One step of a target after its head: a field, an array entry or a child.
struct QaTargetStep {
    enum class Kind { Field, Index, Child };
    Kind kind = Kind::Field;
    std::string name;       // Field
    std::size_t index = 0;  // Index, Child
    bool operator==(const QaTargetStep&) const = default;
};

// A parsed TARGET: its head and the steps that follow it.
struct QaTarget {
    std::string text;         // as written, for messages
    bool from_class = false;  // Class.field; otherwise an object path
    std::string head;         // the class, or the object path
    std::vector<QaTargetStep> steps;  // a class target's first step is its field
};

// Reads a TARGET. The head is a class when it holds no '/' and is followed by a '.' (a root object
// of that name when no such class is live); object names in a path cannot hold '.', '[' or '#'.
// Throws QaSyntaxError.
QaTarget parse_qa_target(std::string_view text);

// What a target reached: an object; a component (with its object); or a plain, array or record
// field.
struct QaReached {
    GameObject* object = nullptr;
    Component* component = nullptr;
    std::optional<FieldRef> field;
    std::string where;  // the part of the target walked so far
};

// "an int", "a float": a noun with its article, for messages.
std::string qa_a(std::string_view noun);

// A short name of a field's kind for messages: bool, int, float, text, vec3, object, array...
const char* qa_slot_kind(const FieldSlot& slot);

// Finds targets in the running game. Every missing or ambiguous target throws QaCannotRun.
class QaResolver {
public:
    QaResolver(Engine& engine, const ComponentRegistry& registry) : engine_(engine), registry_(registry) {}

    // The class's static instance when the registry knows one and it is set, else the only
    // component of that class in the game (of several, the only one active in the hierarchy).
    Component& live_component(std::string_view class_name) const;
    // The object at a path from a root of the game.
    GameObject& object_at(std::string_view path) const;
    QaReached resolve(const QaTarget& target) const;

private:
    Component* registered_instance(std::string_view class_name) const;
    bool has_component_of_class(std::string_view class_name) const;
    bool has_root(std::string_view name) const;
    QaReached step(QaReached at, const QaTargetStep& s, const QaTarget& target) const;
    QaReached follow(FieldRef field, std::string where) const;

    Engine& engine_;
    const ComponentRegistry& registry_;
};

}  // namespace tg
