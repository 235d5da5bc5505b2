// Money and progress over a real save file: what each call leaves under the saved keys, and what
// the store reads back after the game is reopened.
#include "state/progress.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>

#include "platform/sqlite_store.h"
#include "state/keys.h"
#include "support/temp_dir.h"

namespace {

using tg::Progress;
using tg::SaveStore;
namespace keys = tg::keys;

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

class ProgressTest : public ::testing::Test {
protected:
    std::unique_ptr<SaveStore> open() {
        return std::make_unique<SaveStore>(tg::open_sqlite_store(dir_ / "save.db"));
    }
    // Writes what is in memory and opens the file again, as the next launch would.
    void reopen() {
        ASSERT_TRUE(store_->flush());
        store_.reset();
        store_ = open();
    }

    tgtest::TempDir dir_;
    std::unique_ptr<SaveStore> store_ = open();
};

struct EarnCase {
    int balance;
    int n;
    int after;
};

TEST_F(ProgressTest, EarnAddsToTheSavedBalance) {
    const EarnCase cases[] = {
        {0, 0, 0},
        {0, 300, 300},
        {1500, 750, 2250},
        {250, -100, 150},
        // A balance is a 32-bit number: a payout past its top keeps the top instead of wrapping negative.
        {kMax - 10, 300, kMax},
        {kMax, kMax, kMax},
    };
    for (const EarnCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << " + " << c.n);
        store_->set_int(keys::Coin, c.balance);
        EXPECT_EQ(Progress(*store_).earn(c.n), c.after);
        reopen();
        EXPECT_EQ(store_->get_int(keys::Coin), c.after);
        EXPECT_EQ(Progress(*store_).coins(), c.after);
    }
}

struct SpendCase {
    int balance;
    int price;
    bool paid;
    int after;
};

TEST_F(ProgressTest, TrySpendNeverLeavesTheBalanceBelowZero) {
    const SpendCase cases[] = {
        {1500, 1500, true, 0},     // at the balance
        {1500, 1499, true, 1},     // below it
        {1500, 1501, false, 1500}, // above it: nothing changes
        {0, 0, true, 0},
        {0, 1, false, 0},
        {5, kMax, false, 5},
        {kMax, kMax, true, 0},
        // A balance already below zero buys nothing, not even for free.
        {-5, 0, false, -5},
        {kMin, 1, false, kMin},
    };
    for (const SpendCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << " - " << c.price);
        store_->set_int(keys::Coin, c.balance);
        EXPECT_EQ(Progress(*store_).try_spend(c.price), c.paid);
        reopen();
        EXPECT_EQ(store_->get_int(keys::Coin), c.after);
    }
}

TEST_F(ProgressTest, AFreshSaveHasNoCoins) {
    EXPECT_EQ(Progress(*store_).coins(), 0);
    EXPECT_FALSE(Progress(*store_).try_spend(1));
    EXPECT_EQ(store_->find(keys::Coin), nullptr);
}

struct TextCase {
    int coins;
    const char* spaced;
    const char* trailing;
};

TEST(CoinLabel, BothTextsOfTheBalance) {
    const TextCase cases[] = {
        {0, " $ 0", "$0 "},
        {5, " $ 5", "$5 "},
        {1500, " $ 1500", "$1500 "},
        {kMax, " $ 2147483647", "$2147483647 "},
        {-1500, " $ -1500", "$-1500 "},
        {kMin, " $ -2147483648", "$-2147483648 "},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.coins);
        EXPECT_EQ(tg::coin_label_spaced(c.coins), c.spaced);
        EXPECT_EQ(tg::coin_label_trailing(c.coins), c.trailing);
    }
}

TEST_F(ProgressTest, TrucksOwnedAreTheLiteralVehicleFlags) {
    const std::string_view flags[] = {keys::Vehicle1, keys::Vehicle2, keys::Vehicle3,
                                      keys::Vehicle4, keys::Vehicle5, keys::Vehicle6};
    Progress progress(*store_);
    // The first truck is owned before the garage has ever written its flag.
    EXPECT_TRUE(progress.owns_truck(0));
    for (int t = 1; t < Progress::kTrucks; ++t) EXPECT_FALSE(progress.owns_truck(t)) << t;

    progress.own_truck(0);
    progress.own_truck(3);
    progress.own_truck(5);
    reopen();
    for (int t = 0; t < Progress::kTrucks; ++t) {
        bool owned = t == 0 || t == 3 || t == 5;
        EXPECT_EQ(store_->get_int(flags[t]), owned ? 1 : 0) << flags[t];
        EXPECT_EQ(Progress(*store_).owns_truck(t), owned) << t;
    }
    // Only 1 means owned.
    store_->set_int(keys::Vehicle3, 2);
    EXPECT_FALSE(Progress(*store_).owns_truck(2));

    for (int bad : {-1, Progress::kTrucks}) {
        EXPECT_THROW(Progress(*store_).owns_truck(bad), std::out_of_range) << bad;
        EXPECT_THROW(Progress(*store_).own_truck(bad), std::out_of_range) << bad;
    }
}

TEST_F(ProgressTest, LevelsOpenAreTheIndexedFlags) {
    Progress progress(*store_);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(progress.delivery_level_open(i)) << i;
        EXPECT_FALSE(progress.numbered_level_open(i)) << i;
    }
    EXPECT_EQ(progress.highest_unlocked(), 0);

    progress.open_delivery_level(0);
    progress.open_delivery_level(3);
    // Completing the last delivery level writes the flag one past it, which nothing reads.
    progress.open_delivery_level(5);
    progress.open_numbered_level(9);
    progress.set_highest_unlocked(4);
    reopen();
    EXPECT_EQ(store_->get_int("BuyLevel0"), 1);
    EXPECT_EQ(store_->get_int("BuyLevel3"), 1);
    EXPECT_EQ(store_->get_int("BuyLevel5"), 1);
    EXPECT_EQ(store_->get_int("SelectedUnlock9"), 1);
    EXPECT_EQ(store_->get_int(keys::LevelUnlocked), 4);

    Progress again(*store_);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(again.delivery_level_open(i), i == 0 || i == 3 || i == 5) << i;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(again.numbered_level_open(i), i == 9) << i;
    EXPECT_EQ(again.highest_unlocked(), 4);
    // The two level families are separate keys.
    EXPECT_FALSE(again.numbered_level_open(0));
    EXPECT_FALSE(again.delivery_level_open(9));
}

}  // namespace
