// A delivery's pay comes from the drive scene's data: the level pay and its bonus written there
// are what the complete panel shows and what the player earns.
#include <string>

#include <gtest/gtest.h>

#include "drive/gameplay_manager.h"
#include "platform/ui.h"
#include "state/keys.h"
#include "support/assets_copy.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

namespace keys = tg::keys;

TEST(LevelPay, TheSceneDataDecidesWhatADeliveryPays) {
    struct Case {
        const char* what;
        const char* level_pay;  // replaces the shipped 250; null: as shipped
        const char* bonus_pay;  // replaces the shipped 500; null: as shipped
        int level_earning, earning;
    } cases[] = {
        {"as shipped", nullptr, nullptr, 250, 500},
        {"a smaller level pay", "100", nullptr, 100, 500},
        {"a larger bonus", nullptr, "1200", 250, 1200},
        {"no bonus at all", nullptr, "0", 250, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssetsCopy assets;
        if (c.level_pay) assets.replace("scenes/GamePlay.json", "\"LevelPay\": 250", std::string("\"LevelPay\": ") + c.level_pay);
        if (c.bonus_pay) assets.replace("scenes/GamePlay.json", "\"BonusPay\": 500", std::string("\"BonusPay\": ") + c.bonus_pay);
        tg::SessionConfig config = test_config();
        config.assets_dir = assets.path();
        GameFixture g(config);
        g.run_until(3.5);  // the splash starts the advert gateway the drive uses
        g.store().set_int(keys::LevelIndex, 0);
        g.store().set_int(keys::Coin, 40);
        g.engine().load_scene("GamePlay");
        g.frames(3);
        ASSERT_NE(tg::GamePlayManager::instance.get(), nullptr);
        tg::GamePlayManager::instance->LevelCompleted();
        g.frames(2);
        EXPECT_EQ(g.store().get_int(keys::LevelEarning), c.level_earning);
        EXPECT_EQ(g.store().get_int(keys::Earning), c.earning);
        EXPECT_EQ(g.store().get_int(keys::Coin), 40 + c.level_earning + c.earning);
        auto text = [&g](const char* name) {
            return g.engine().find(std::string("Canvas/LevelCompletePanel/Card/") + name)->get_component<tg::Text>()->text;
        };
        EXPECT_EQ(text("LevelEarningTxt"), std::to_string(c.level_earning));
        EXPECT_EQ(text("TotalEarningTxt"), std::to_string(c.earning));
    }
}

}  // namespace
}  // namespace tgtest
