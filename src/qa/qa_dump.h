#pragma once
// The state a tester looks at, as JSON: the scene tree (names, tags, active flags, texts, slider
// values, component fields by their described names) and the whole store.
#include <string>

namespace tg {

class Engine;

std::string qa_dump_json(Engine& engine);

}  // namespace tg
