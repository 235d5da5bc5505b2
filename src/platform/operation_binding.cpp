/*
 * Formats a binding for display; an unset argument leaves no parentheses.
 */
#include "platform/operation_binding.h"

namespace tg {

std::string OperationBinding::label() const {
    if (std::holds_alternative<std::monostate>(arg)) return call;
    return call + "(" + to_display(arg) + ")";
}

}  // namespace tg
