#pragma once
// A loosely typed value: arguments and results of described operations, QA checks, dumps.
#include <string>
#include <variant>

namespace tg {

using Value = std::variant<std::monostate, bool, int, float, std::string>;

enum class ValueKind { None, Bool, Int, Float, Text };

inline ValueKind kind_of(const Value& v) { return static_cast<ValueKind>(v.index()); }
const char* kind_name(ValueKind k);
std::string to_display(const Value& v);  // true, 12, 0.5, "text"

}  // namespace tg
