#pragma once
// Every saved key of the game, in one place. Indexed families are the base word followed by the
// decimal index without leading zeros (BuyLevel3); use indexed() to build them.
#include <string>
#include <string_view>

namespace tg::keys {

// Progress and economy
inline constexpr std::string_view Coin = "Coin";
inline constexpr std::string_view LevelIndex = "LevelIndex";
inline constexpr std::string_view LevelUnlocked = "LevelUnlocked";
inline constexpr std::string_view BuyLevel = "BuyLevel";              // + index 0..4
inline constexpr std::string_view intoFirstLevel = "intoFirstLevel";
inline constexpr std::string_view SelectedUnlock = "SelectedUnlock";  // + index 0..9
inline constexpr std::string_view Watchvideo = "Watchvideo";
inline constexpr std::string_view ModeName = "ModeName";

// Trucks: Vehicle is the chosen index; Vehicle1..Vehicle6 are the owned flags (literal keys).
inline constexpr std::string_view Vehicle = "Vehicle";
inline constexpr std::string_view Vehicle1 = "Vehicle1";
inline constexpr std::string_view Vehicle2 = "Vehicle2";
inline constexpr std::string_view Vehicle3 = "Vehicle3";
inline constexpr std::string_view Vehicle4 = "Vehicle4";
inline constexpr std::string_view Vehicle5 = "Vehicle5";
inline constexpr std::string_view Vehicle6 = "Vehicle6";

// Profile
inline constexpr std::string_view CharPanel = "CharPanel";
inline constexpr std::string_view ProfileName = "ProfileName";
inline constexpr std::string_view GenderName = "GenderName";
inline constexpr std::string_view ProfileImage = "ProfileImage";
inline constexpr std::string_view Country = "Country";
inline constexpr std::string_view SelectedAge = "SelectedAge";
// Written as a float and read as an integer, so it always reads 0.
inline constexpr std::string_view ProfileImagAndCountry = "ProfileImagAndCountry";

// Settings
inline constexpr std::string_view ControlIndex = "ControlIndex";
inline constexpr std::string_view TrafficIntensity = "TrafficIntensity";
inline constexpr std::string_view Traffic = "Traffic";
inline constexpr std::string_view QualityIndex = "QualityIndex";
inline constexpr std::string_view SoundVolume = "SoundVolume";
inline constexpr std::string_view MusicVolume = "MusicVolume";

// Truck advert cooldown clocks, timer 1..5
inline constexpr std::string_view FirstTime = "FirstTime";              // + 1..5
inline constexpr std::string_view LastTimeClicked = "LastTimeClicked";  // + 1..5

// Daily reward calendar
inline constexpr std::string_view LastRewardTime = "LastRewardTime";
inline constexpr std::string_view LastReward = "LastReward";
inline constexpr std::string_view DebugTime = "DebugTime";

// Result of the last drive
inline constexpr std::string_view LevelEarning = "LevelEarning";
inline constexpr std::string_view Earning = "Earning";
inline constexpr std::string_view TotalBonus = "TotalBonus";
inline constexpr std::string_view Time = "Time";
inline constexpr std::string_view GameOver = "GameOver";

// Read, never written by the game
inline constexpr std::string_view QualitySetting = "QualitySetting";
inline constexpr std::string_view level = "level";

// The minimap kit's own key; no game code reads or writes it.
inline constexpr std::string_view MinimapCameraHeight = "kit.minimap.cameraHeight";

inline std::string indexed(std::string_view base, int index) { return std::string(base) + std::to_string(index); }

}  // namespace tg::keys
