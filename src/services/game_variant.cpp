/*
 * Converts the game variant to and from its text and picks the file a scene is built from.
 */
#include "services/game_variant.h"

namespace tg {

std::optional<GameVariant> parse_variant(std::string_view text) {
    if (text == "delivery") return GameVariant::Delivery;
    if (text == "missions") return GameVariant::Missions;
    return std::nullopt;
}

std::string scene_file_for(GameVariant variant, const std::string& scene) {
    struct Served {
        GameVariant variant;
        const char* scene;
        const char* file;
    };
    // Holds only the exceptions: a pair not listed keeps the scene's own name, so "GamePlay" under
    // Delivery stays "GamePlay".
    static constexpr Served kServed[] = {{GameVariant::Missions, "GamePlay", "GamePlayMissions"}};
    for (const Served& s : kServed)
        if (s.variant == variant && scene == s.scene) return s.file;
    return scene;
}

const char* variant_name(GameVariant variant) {
    return variant == GameVariant::Missions ? "missions" : "delivery";
}

}  // namespace tg
