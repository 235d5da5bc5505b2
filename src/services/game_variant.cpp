#include "services/game_variant.h"

namespace tg {

std::optional<GameVariant> parse_variant(std::string_view text) {
    if (text == "delivery") return GameVariant::Delivery;
    if (text == "missions") return GameVariant::Missions;
    return std::nullopt;
}

const char* variant_name(GameVariant variant) {
    return variant == GameVariant::Missions ? "missions" : "delivery";
}

}  // namespace tg
