#pragma once
// Named events for the analytics service. A failure is caught and logged here, so a caller never
// sees one; nothing is retried.
#include <string>

namespace tg {

class Engine;

// Sends the game's named analytics events; a failing sink is logged, never passed on.
class AnalyticsReporter {
public:
    // `level` is the caller's level text (the decimal level index); every ".." in it becomes "_".
    static void LevelSelect(Engine& engine, const std::string& level);
    static void LevelPause(Engine& engine, const std::string& level);
    static void LevelComplete(Engine& engine, const std::string& level);
    static void LevelFail(Engine& engine, const std::string& level);
    static void MainMenu(Engine& engine);

    static std::string clean_level(const std::string& level);
};

}  // namespace tg
