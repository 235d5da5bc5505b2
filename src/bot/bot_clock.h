#pragma once
// The drive's countdown as a player reads it off the screen: "45Sec" under a minute, "3:50" above.
// The bot knows the time left only from this text, never from the drive's own counters.
#include <optional>
#include <string_view>

#include "platform/object.h"

namespace tg {

class Text;

// The whole seconds a countdown text shows ("45Sec" 45, "3:50" 230), or nothing for any other text
// ("READY" before the engine starts).
std::optional<int> countdown_seconds(std::string_view shown);

// The same for a text on screen: nothing while it is hidden or gone.
std::optional<int> countdown_on_screen(const Handle<Text>& text);

}  // namespace tg
