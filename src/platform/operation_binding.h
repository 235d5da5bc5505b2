#pragma once
// A widget event bound to a described operation, as a scene file writes it:
// {"call": "MainMenuScript.SelectGender", "target": "Menu", "arg": "Male"}.
#include <functional>
#include <string>

#include "platform/value.h"

namespace tg {

// One entry of a widget's listener list; the scene loader resolves it once, when the scene loads.
struct OperationBinding {
    std::string call;    // "Class.Operation"
    std::string target;  // object path of the component; empty: the only one of that class
    Value arg;           // the argument, when the operation takes one
    template <class V>
    void describe(V& v) {
        v.field("call", call);
        v.field("target", target);
        v.field("arg", arg);
    }
    // Calls the resolved operation with the event's value (or with `arg` when it has one);
    // empty until the scene loader has resolved the binding.
    std::function<void(const Value&)> invoke;
    std::string label() const;  // Class.Operation or Class.Operation(arg)
};

}  // namespace tg
