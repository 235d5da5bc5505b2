/*
 * Reads the game settings, a JSON object whose one key names the variant, and reports a bad file
 * as a SceneError that starts with the file's path.
 */
#include "app/game_config.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "scenes/scene_loader.h"

namespace tg {

GameSettings load_game_settings(const std::filesystem::path& file) {
    auto fail = [&](const std::string& what) { throw SceneError(file.string() + ": " + what); };
    std::ifstream in(file);
    if (!in) fail("cannot read the game settings");
    nlohmann::json j;
    try {
        // The two flags make the parser throw on bad syntax and skip comments in the file.
        j = nlohmann::json::parse(in, nullptr, true, true);
    } catch (const nlohmann::json::parse_error& e) {
        fail(std::string("not valid JSON: ") + e.what());
    }
    if (!j.is_object()) fail("expected an object with \"variant\"");
    GameSettings s;
    for (auto& [key, value] : j.items()) {
        // Checked before the missing key, so {"varient": "delivery"} is reported as an unknown
        // key, which points at the typo.
        if (key != "variant") fail("unknown key \"" + key + "\" (expected \"variant\")");
    }
    if (!j.contains("variant")) fail("\"variant\" is missing (\"delivery\" or \"missions\")");
    const auto& v = j["variant"];
    std::optional<GameVariant> variant = v.is_string() ? parse_variant(v.get<std::string>()) : std::nullopt;
    if (!variant) fail("\"variant\" must be \"delivery\" or \"missions\", got " + v.dump());
    s.variant = *variant;
    return s;
}

}  // namespace tg
