/*
 * Reads the variant strictly, turning unreadable JSON and each failed check into a SceneError.
 */
#include "session/game_config.h"

#include "platform/json_file.h"
#include "scenes/scene_loader.h"

namespace tg {

GameSettings load_game_settings(const std::filesystem::path& file) {
    // Throws on each call, so the code after a check may rely on it, as the final read of *variant
    // does.
    auto fail = [&](const std::string& what) { throw SceneError(file.string() + ": " + what); };
    nlohmann::json j;
    try {
        j = read_json_file(file);
    } catch (const JsonFileError& e) {
        throw SceneError(e.what());
    }
    if (!j.is_object()) fail("expected an object with \"variant\"");
    // Unknown keys are looked for before a missing one, so a misspelt "varient" is named in the
    // error.
    for (auto& [key, value] : j.items()) {
        if (key != "variant") fail("unknown key \"" + key + "\" (expected \"variant\")");
    }
    if (!j.contains("variant")) fail("\"variant\" is missing (\"delivery\" or \"missions\")");
    const auto& v = j["variant"];
    std::optional<GameVariant> variant = v.is_string() ? parse_variant(v.get<std::string>()) : std::nullopt;
    if (!variant) fail("\"variant\" must be \"delivery\" or \"missions\", got " + (v.is_string() ? v.dump() : json_kind(v)));
    GameSettings s;
    s.variant = *variant;
    return s;
}

}  // namespace tg
