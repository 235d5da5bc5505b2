// The mode screen between the garage and the level screens, through the real menu scene.
#include "frontend/levels_fixture.h"
#include "frontend/mode_selection.h"

namespace tgtest {
namespace {

namespace keys = tg::keys;

// Opens the mode screen from the running menu, taps its buttons and checks three things together:
// which panels show, which script objects are active, and what the store holds. The order of
// launch, store write and opening matters, because the screen takes the coin balance when it
// opens. Choosing the playable mode hands over to the level screen of the game variant, and Back
// from there or from here returns one screen.
class ModeScreen : public LevelsTest {};

TEST_F(ModeScreen, OpensWithTheCoinBalanceOfItsOpeningAndLogsTheStoredModeOnce) {
    launch_to_menu();
    // Written after the launch and before the opening, so that the opening is what picks it up.
    store().set_int(keys::Coin, 1250);
    // Marks the end of the log before the screen opens, so the search below skips lines written
    // during the launch.
    std::size_t lines = game->log().lines().size();
    open_modes();
    EXPECT_TRUE(shown(kModePanel));
    EXPECT_EQ(text(std::string(kModePanel) + "/TitleBand/Coins/TotalEarningTxt"), " $ 1250");
    // The first frame writes the stored mode, empty on a fresh install, as a line of its own.
    bool empty_line = false;
    for (std::size_t i = lines; i < game->log().lines().size(); ++i) empty_line |= game->log().lines()[i].text.empty();
    EXPECT_TRUE(empty_line);
    // The balance is not followed while the screen is open...
    store().set_int(keys::Coin, 1300);
    // Three frames would show a balance that is read per frame; the text still holds the 1250 of
    // the opening.
    game->frames(3);
    EXPECT_EQ(text(std::string(kModePanel) + "/TitleBand/Coins/TotalEarningTxt"), " $ 1250");
    // ...but coming back from the level screen refreshes it.
    tap(std::string(kModePanel) + "/CargoDelivery");
    tap(std::string(kLevels) + "/TitleBand/BackBtn");
    EXPECT_TRUE(shown(kModePanel));
    // Panel and script object are switched separately, so the return has to bring back one pair
    // and put away the other.
    EXPECT_TRUE(at(kModeScript).active_self());
    EXPECT_FALSE(shown(kLevels));
    EXPECT_FALSE(at(kLevelsScript).active_self());
    EXPECT_EQ(text(std::string(kModePanel) + "/TitleBand/Coins/TotalEarningTxt"), " $ 1300");
}

TEST_F(ModeScreen, ModesThatAreNotPlayableOnlyClick) {
    launch_to_menu();
    open_modes();
    for (const char* mode : {"FuelRun", "HeavyHaul"}) {
        SCOPED_TRACE(mode);
        // Clicks are compared with a count taken just before the tap, so those made on the way
        // here do not matter.
        int before = clicks();
        tap(std::string(kModePanel) + "/" + mode);
        EXPECT_EQ(clicks(), before + 1);
        EXPECT_TRUE(shown(kModePanel));
        EXPECT_FALSE(shown(kLevels));
        EXPECT_FALSE(shown(kNumbered));
    }
    auto* mode = at(kModeScript).get_component<tg::ModeSelection>();
    // The number is 3 after these taps while both the name in the component and the stored name
    // stay empty, so the number alone does not tell that a mode was chosen.
    EXPECT_EQ(mode->SelectedMode, 3);
    EXPECT_EQ(mode->SelectedModeName, "");
    EXPECT_EQ(store().get_string(keys::ModeName), "");
}

TEST_F(ModeScreen, CargoDeliveryOpensTheLevelScreenOfTheVariantAndStoresTheMode) {
    struct Case {
        tg::GameVariant variant;
        const char* opens;
        const char* script;
        // The level screen of the other variant, which must not open along with the right one.
        const char* stays_hidden;
    } cases[] = {
        {tg::GameVariant::Delivery, kLevels, kLevelsScript, kNumbered},
        {tg::GameVariant::Missions, kNumbered, kNumberedScript, kLevels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(tg::variant_name(c.variant));
        // Launches again for each row, because the variant is given at launch.
        launch_to_menu(c.variant);
        open_modes();
        int before = clicks();
        tap(std::string(kModePanel) + "/CargoDelivery");
        EXPECT_EQ(clicks(), before + 1);
        EXPECT_FALSE(shown(kModePanel));
        EXPECT_FALSE(at(kModeScript).active_self());
        EXPECT_TRUE(shown(c.opens));
        EXPECT_TRUE(at(c.script).active_self());
        EXPECT_FALSE(shown(c.stays_hidden));
        EXPECT_EQ(store().get_string(keys::ModeName), "Cargo Delivery");
        EXPECT_EQ(at(kModeScript).get_component<tg::ModeSelection>()->SelectedModeName, "Cargo Delivery");
    }
}

TEST_F(ModeScreen, TheNumberedScreenTitlesItselfWithTheModeStoredAfterItsOpening) {
    launch_to_menu(tg::GameVariant::Missions);
    open_modes();
    tap(std::string(kModePanel) + "/CargoDelivery");
    // The mode name is stored after the numbered screen opens, so the title needs a further frame
    // before it can show it.
    game->frames(1);
    EXPECT_EQ(text(std::string(kNumbered) + "/TitleBand/ModeNameTxt"), "Cargo Delivery");
}

TEST_F(ModeScreen, BackReturnsToTheGarageAndTheOtherGameOpensItsStorePage) {
    launch_to_menu();
    open_modes();
    int before = clicks();
    tap(std::string(kModePanel) + "/OtherGame");
    EXPECT_EQ(clicks(), before + 1);
    // Stops the test here if no page was opened, since the next line reads the first entry.
    ASSERT_EQ(engine().device().opened_urls.size(), 1u);
    EXPECT_EQ(engine().device().opened_urls[0], "https://citycargotruck.example/store/more-games");
    tap(std::string(kModePanel) + "/TitleBand/BackBtn");
    // Two more than at the start: one click for the store page and one for Back.
    EXPECT_EQ(clicks(), before + 2);
    EXPECT_FALSE(shown(kModePanel));
    EXPECT_FALSE(at(kModeScript).active_self());
    EXPECT_TRUE(shown("Canvas/VehicleSelectionPanel"));
}

}  // namespace
}  // namespace tgtest
