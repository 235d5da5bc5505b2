#pragma once
// The kit services the application provides to the engine (advertising, analytics), as the
// gateway's components need them.
#include <string>

#include "platform/engine.h"

namespace tg {

// The engine's service of kind S. Without one, the call that needs it fails with a line that
// names it ("no advertising service was provided to the engine"); `what` is that name.
template <class S>
S& required_service(const Engine& engine, const char* what) {
    if (S* s = engine.service<S>()) return *s;
    throw MissingReference(std::string("no ") + what + " service was provided to the engine");
}

}  // namespace tg
