/*
 * Reads and writes the player's coins, trucks and unlocked levels straight through the save store,
 * keeping no copy here. An owned truck or open level is a flag equal to 1 under its own key.
 */
#include "state/progress.h"

#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "state/keys.h"

namespace tg {

namespace {

// The owned flags are literal keys, Vehicle1 for truck 0.
const std::array<std::string_view, Progress::kTrucks> kOwnershipKeys = {
    keys::Vehicle1, keys::Vehicle2, keys::Vehicle3, keys::Vehicle4, keys::Vehicle5, keys::Vehicle6};

// Throws on an index outside the range, so a bad truck number never reaches the array or the
// store.
std::string_view ownership_key(int truck) {
    if (truck < 0 || truck >= Progress::kTrucks)
        throw std::out_of_range("there is no truck " + std::to_string(truck) + "; trucks are 0 to " +
                                std::to_string(Progress::kTrucks - 1));
    return kOwnershipKeys[static_cast<std::size_t>(truck)];
}

// A saved balance is a 32-bit integer: a sum past its ends stays at the end instead of wrapping.
std::int32_t clamp32(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

}  // namespace

int Progress::coins() const { return store_.get_int(keys::Coin); }

int Progress::earn(int n) {
    // The sum is made in 64 bits before clamping: 2147483640 + 100 is stored as 2147483647. A
    // negative `n` lowers the balance and may take it below zero, which try_spend refuses to do.
    std::int32_t balance = clamp32(static_cast<std::int64_t>(coins()) + n);
    store_.set_int(keys::Coin, balance);
    return balance;
}

bool Progress::try_spend(int n) {
    // Spending the exact balance works and leaves 0. When the coins do not suffice, nothing is
    // written.
    std::int64_t left = static_cast<std::int64_t>(coins()) - n;
    if (left < 0) return false;
    store_.set_int(keys::Coin, clamp32(left));
    return true;
}

bool Progress::owns_truck(int truck) const {
    // The key is looked up before the test for truck 0, so an index such as -1 throws. Truck 0 is
    // owned even with no flag saved.
    std::string_view key = ownership_key(truck);
    return truck == 0 || store_.get_int(key) == 1;
}

void Progress::own_truck(int truck) { store_.set_int(ownership_key(truck), 1); }

bool Progress::delivery_level_open(int level) const {
    // Level 3 reads "BuyLevel3". The index is not checked here, unlike a truck's.
    return store_.get_int(keys::indexed(keys::BuyLevel, level)) == 1;
}

void Progress::open_delivery_level(int level) { store_.set_int(keys::indexed(keys::BuyLevel, level), 1); }

bool Progress::numbered_level_open(int level) const {
    // A separate family of flags from the delivery levels, so opening a level in one leaves the
    // other unchanged.
    return store_.get_int(keys::indexed(keys::SelectedUnlock, level)) == 1;
}

void Progress::open_numbered_level(int level) { store_.set_int(keys::indexed(keys::SelectedUnlock, level), 1); }

int Progress::highest_unlocked() const { return store_.get_int(keys::LevelUnlocked); }

// Stores the level as given, even when it is lower than the saved one.
void Progress::set_highest_unlocked(int level) { store_.set_int(keys::LevelUnlocked, level); }

// 500 coins give " $ 500", with a space on both sides of the sign.
std::string coin_label_spaced(int coins) {
    std::string text = " $ ";
    text += std::to_string(coins);
    return text;
}

// 500 coins give "$500 ", with the space at the end.
std::string coin_label_trailing(int coins) {
    std::string text = "$";
    text += std::to_string(coins);
    text += ' ';
    return text;
}

}  // namespace tg
