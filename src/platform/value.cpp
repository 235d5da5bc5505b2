/*
 * Gives names to value kinds and turns values into text for display; text is put in quotes, so the
 * text "12" can be told from the number 12.
 */
#include "platform/value.h"

#include <fmt/format.h>

namespace tg {

const char* kind_name(ValueKind k) {
    switch (k) {
        case ValueKind::None: return "nothing";
        case ValueKind::Bool: return "bool";
        case ValueKind::Int: return "int";
        case ValueKind::Float: return "float";
        case ValueKind::Text: return "text";
    }
    return "?";
}

std::string to_display(const Value& v) {
    // Each std::get relies on ValueKind listing its kinds in the order of the variant's types.
    switch (kind_of(v)) {
        case ValueKind::None: return "nothing";
        case ValueKind::Bool: return std::get<bool>(v) ? "true" : "false";
        case ValueKind::Int: return std::to_string(std::get<int>(v));
        case ValueKind::Float: return fmt::format("{}", std::get<float>(v));
        case ValueKind::Text: return "\"" + std::get<std::string>(v) + "\"";
    }
    return "?";
}

}  // namespace tg
