#pragma once
// Components describe their wired fields and public operations once, by the game's names:
//
//   template <class V> void describe(V& v) {
//       v.field("LoadingPanel", LoadingPanel);
//       v.operation("PlayClick", &MainMenuScript::PlayClick);
//   }
//
// Run with a Describer (`component.describe()`), that block becomes the runtime list that the scene
// loader, the dump, QA scripts and button bindings all read and write. Widgets name their listener
// lists there too (`v.listeners("onClick", on_click)`), so the loader binds them without knowing
// the widget.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/object.h"
#include "platform/operation_binding.h"
#include "platform/value.h"

namespace tg {

class Component;
class GameObject;
class Describer;
struct FieldRef;

// A handle to a component of a given class.
struct ComponentSlot {
    std::string type;                          // class the field accepts, for errors
    std::function<Component*()> get;
    std::function<bool(Component*)> set;       // false when the component is of another class
};

// A resizable array of fields.
struct ArraySlot {
    std::function<std::size_t()> size;
    std::function<void(std::size_t)> resize;
    std::function<FieldRef(std::size_t)> at;
};

// A nested record with its own description (the levels of a drive, a button binding).
struct RecordSlot {
    std::function<void(Describer&)> describe;
};

using FieldSlot = std::variant<bool*, int*, float*, std::string*, glm::vec2*, glm::vec3*, glm::vec4*,
                               glm::quat*, Handle<GameObject>*, ComponentSlot, ArraySlot, RecordSlot, Value*>;

// A described field: its name in scene files and scripts, and where its value lives.
struct FieldRef {
    std::string name;
    FieldSlot slot;
};

// A described operation: its name, what it takes and returns, and how to call it on its component.
struct OperationRef {
    std::string name;
    ValueKind arg = ValueKind::None;     // what the operation takes
    ValueKind result = ValueKind::None;  // what it returns
    std::function<Value(const Value&)> call;
};

// Tells a handle field from the other field kinds.
template <class T>
struct is_handle : std::false_type {};
// A handle, and the class it refers to.
template <class T>
struct is_handle<Handle<T>> : std::true_type {
    using target = T;
};
// Tells an array field from the other field kinds.
template <class T>
struct is_vector : std::false_type {};
// An array field.
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

// A widget's list of operations to call on one of its events, and what the event passes them.
struct ListenerListRef {
    std::string name;
    std::vector<OperationBinding>* bindings;
    ValueKind passes = ValueKind::None;  // a slider its value, an input field its text
};

template <class T>
concept Describable = requires(T& t, Describer& d) { t.describe(d); };

template <class T>
constexpr ValueKind value_kind_of() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_void_v<U>) return ValueKind::None;
    else if constexpr (std::is_same_v<U, bool>) return ValueKind::Bool;
    else if constexpr (std::is_same_v<U, int>) return ValueKind::Int;
    else if constexpr (std::is_same_v<U, float>) return ValueKind::Float;
    else if constexpr (std::is_same_v<U, std::string>) return ValueKind::Text;
    else static_assert(sizeof(U) == 0, "operation argument or result kind not supported");
}

// Converts a Value to an argument type; mismatches are an error for the caller to report.
template <class T>
std::remove_cvref_t<T> value_as(const Value& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, float>) {
        if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    }
    if (auto* p = std::get_if<U>(&v)) return *p;
    throw std::invalid_argument("argument of the wrong kind");
}

// What a `describe` block is run with: it collects the fields, operations and listener lists of one
// component (or of one nested record, which has no component of its own).
class Describer {
public:
    explicit Describer(Component* self = nullptr) : self_(self) {}

    template <class T>
    void field(std::string name, T& ref) {
        fields_.push_back(FieldRef{std::move(name), slot_for(ref)});
    }

    template <class C, class R, class... A>
    void operation(std::string name, R (C::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "operations take at most one argument");
        C* self = dynamic_cast<C*>(self_);
        OperationRef op;
        op.name = std::move(name);
        op.result = value_kind_of<R>();
        if constexpr (sizeof...(A) == 1) op.arg = (value_kind_of<A>(), ...);
        op.call = [self, fn](const Value& arg) -> Value {
            if (!self) throw MissingReference("operation has no live component");
            if constexpr (sizeof...(A) == 0) {
                (void)arg;
                if constexpr (std::is_void_v<R>) {
                    (self->*fn)();
                    return {};
                } else {
                    return Value((self->*fn)());
                }
            } else {
                if constexpr (std::is_void_v<R>) {
                    (self->*fn)(value_as<A...>(arg));
                    return {};
                } else {
                    return Value((self->*fn)(value_as<A...>(arg)));
                }
            }
        };
        operations_.push_back(std::move(op));
    }

    // A widget event's bindings: a field like any other for the scene file, and a list for the
    // loader to bind, passing `passes` to operations that take the event's value.
    void listeners(std::string name, std::vector<OperationBinding>& bindings, ValueKind passes = ValueKind::None) {
        field(name, bindings);
        listener_lists_.push_back(ListenerListRef{std::move(name), &bindings, passes});
    }

    std::vector<FieldRef>& fields() { return fields_; }
    std::vector<OperationRef>& operations() { return operations_; }
    std::vector<ListenerListRef>& listener_lists() { return listener_lists_; }
    const FieldRef* find_field(std::string_view name) const;
    const OperationRef* find_operation(std::string_view name) const;

    template <class T>
    static FieldSlot slot_for(T& ref) {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, bool> || std::is_same_v<U, int> || std::is_same_v<U, float> ||
                      std::is_same_v<U, std::string> || std::is_same_v<U, glm::vec2> ||
                      std::is_same_v<U, glm::vec3> || std::is_same_v<U, glm::vec4> ||
                      std::is_same_v<U, glm::quat> || std::is_same_v<U, Value> ||
                      std::is_same_v<U, Handle<GameObject>>) {
            return &ref;
        } else if constexpr (is_handle<U>::value) {
            using C = typename is_handle<U>::target;
            ComponentSlot s;
            s.type = C::kTypeName;
            s.get = [&ref]() -> Component* { return ref.get(); };
            s.set = [&ref](Component* c) {
                if (!c) {
                    ref = nullptr;
                    return true;
                }
                C* typed = dynamic_cast<C*>(c);
                if (!typed) return false;
                ref = typed;
                return true;
            };
            return s;
        } else if constexpr (is_vector<U>::value) {
            ArraySlot s;
            s.size = [&ref] { return ref.size(); };
            s.resize = [&ref](std::size_t n) { ref.resize(n); };
            s.at = [&ref](std::size_t i) { return FieldRef{std::to_string(i), slot_for(ref.at(i))}; };
            return s;
        } else if constexpr (Describable<U>) {
            return RecordSlot{[&ref](Describer& d) { ref.describe(d); }};
        } else {
            static_assert(sizeof(U) == 0, "field kind not supported by the description");
        }
    }

private:
    Component* self_;
    std::vector<FieldRef> fields_;
    std::vector<OperationRef> operations_;
    std::vector<ListenerListRef> listener_lists_;
};

namespace detail {
// Runs the `describe` block of C: its own, or else the one it inherits from B, its nearest
// described base (the block a derived class without one of its own inherits).
template <class C, class B>
void run_describe(C& self, Describer& d) {
    if constexpr (requires { self.template describe<Describer>(d); }) self.template describe<Describer>(d);
    else self.B::describe(d);
}
}  // namespace detail

// Declares the class name and runs the class's `describe` block for the engine. The override
// cannot call the block by its plain name, which it hides (and would call itself); `tg_described`
// names the nearest described base, whose block a class without its own inherits.
#define TG_COMPONENT(Cls)                                                                        \
private:                                                                                         \
    using tg_described_base = Cls::tg_described;                                                 \
                                                                                                 \
public:                                                                                          \
    using tg_described = Cls;                                                                    \
    static constexpr const char* kTypeName = #Cls;                                               \
    const char* type_name() const override { return kTypeName; }                                 \
    using ::tg::Component::describe;                                                             \
    void describe(::tg::Describer& d) override { ::tg::detail::run_describe<Cls, tg_described_base>(*this, d); }

}  // namespace tg
