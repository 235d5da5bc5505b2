#pragma once
// What covers the game, menu or drive alike: the advert network's consent form and full-screen
// advert, and the menu's notice about the save. A player answers, closes or reads each of them
// before anything else.
#include <string_view>

namespace tg {

class BotHands;
class Engine;

// Taps what covers the game, when something does and a tap is free; returns what it did
// ("answered the consent form", "closed an advert") or an empty text.
std::string_view clear_overlay(const Engine& engine, BotHands& hands);

}  // namespace tg
