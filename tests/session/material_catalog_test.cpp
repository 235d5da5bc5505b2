// The named materials' looks that the desktop multiplies into what uses them.
#include <fstream>

#include <gtest/gtest.h>

#include "session/game_session.h"
#include "session/session_config.h"
#include "support/temp_dir.h"

namespace {

// Writes each JSON text to a temporary file and reads it with load_material_catalog. The good text
// must give the tints by name, and each bad one must throw a SceneError naming the file and the
// fault. The shipped catalog is then checked for a see-through alpha.
TEST(MaterialCatalog, EachMaterialIsOneTintOfFourValuesInZeroToOne) {
    struct Case {
        const char* text;
        const char* error;  // empty: reads
    } cases[] = {
        {R"({ "SeeThrough": { "tint": [1, 1, 1, 0.25] }, /* the road */ "Road": { "tint": [0.5, 0.5, 0.5, 1] } })", ""},
        {R"({ "SeeThrough": { "tint": [1, 1, 1] } })", "material \"SeeThrough\": tint must be four numbers"},
        {R"({ "SeeThrough": { "tint": "clear" } })", "tint must be four numbers (red, green, blue, alpha), got string"},
        {R"({ "SeeThrough": { "tint": [1, 1, 1, 1.5] } })", "tint values lie between 0 and 1, got 1.5"},
        {R"({ "SeeThrough": { "tint": [1, -1, 1, 1] } })", "tint values lie between 0 and 1, got -1"},
        {R"({ "SeeThrough": { "tint": [1, 1, 1, 1], "alpha": 0.5 } })", "needs exactly one key, \"tint\""},
        {R"({ "SeeThrough": 0.3 })", "needs exactly one key"},
        {R"([ "SeeThrough" ])", "expected an object of materials"},
        {R"({ "SeeThrough": )", "not valid JSON"},
    };
    tgtest::TempDir dir;
    auto file = dir / "materials.json";
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The unnamed stream is closed when the statement ends, so the loader sees the full text,
        // and opening it drops what the last case wrote.
        std::ofstream(file) << c.text;
        if (!*c.error) {
            auto m = tg::load_material_catalog(file);
            // Exact comparison works because 0.25, 0.5 and 1 have exact float values.
            EXPECT_EQ(m.tint("SeeThrough"), glm::vec4(1.0f, 1.0f, 1.0f, 0.25f));
            EXPECT_EQ(m.tint("Road"), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
            // Tints are multiplied in, so four ones leave a colour as it was: 0.5 times 1 stays
            // 0.5.
            EXPECT_EQ(m.tint("Unlisted"), glm::vec4(1.0f)) << "a name not listed changes nothing";
            continue;
        }
        try {
            tg::load_material_catalog(file);
            // Only a load that wrongly succeeded gets here, as a throw skips to the handler.
            ADD_FAILURE() << "accepted";
        } catch (const tg::SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string() + ": "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// Alpha must lie strictly between the ends: at 1 the material would be opaque, and at 0 it would
// not be seen at all. The exact value is left free for the asset to change.
TEST(MaterialCatalog, TheShippedSeeThroughMaterialDrawsBlended) {
    auto m = tg::load_material_catalog(tg::assets_dir() / "materials.json");
    EXPECT_LT(m.tint("SeeThrough").a, 1.0f);
    EXPECT_GT(m.tint("SeeThrough").a, 0.0f);
}

}  // namespace
