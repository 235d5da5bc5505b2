// A resource file is read and parsed once per library and kept: later copies are built from what
// was parsed, whatever the disk holds by then, while a file that cannot be read or parsed is never
// kept and fails with the same message every time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/component_registry.h"
#include "platform/game_object.h"
#include "scenes/scene_loader.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGood = R"({"name": "Cone", "children": [{"name": "Tip"}]})";
constexpr const char* kOther = R"({"name": "Barrel"})";
constexpr const char* kBroken = R"({"name": "Cone", "children": [)";

struct Assets {
    fs::path dir;
    Assets() {
        dir = fs::temp_directory_path() / ("tg_resource_cache_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "resources");
    }
    ~Assets() { fs::remove_all(dir); }
    void write(const char* text) const {
        if (!text) {
            fs::remove(dir / "resources" / "Cone.json");
            return;
        }
        std::ofstream(dir / "resources" / "Cone.json") << text;
    }
};

// What one build gave: the root's name and first child's, or the error's message.
struct Built {
    std::string name, error;
};
Built build(tg::SceneLibrary& lib) {
    try {
        auto o = lib.build_resource("Cone");
        std::string child = o->children().empty() ? "" : "/" + o->children().front()->name();
        return {o->name() + child, ""};
    } catch (const tg::SceneError& e) {
        return {"", e.what()};
    }
}

TEST(ResourceFiles, AreParsedOnceAndKeptButABadFileIsNeverKept) {
    struct Case {
        const char* name;
        std::vector<const char*> files;  // the file's text before each build (nullptr: no file)
        std::vector<std::string> built;  // what each build gave ("" where it failed)
    };
    const Case cases[] = {
        {"a changed file: the first parse is kept", {kGood, kOther}, {"Cone/Tip", "Cone/Tip"}},
        {"a file gone from disk: still built", {kGood, nullptr}, {"Cone/Tip", "Cone/Tip"}},
        {"a broken file fails each time", {kBroken, kBroken}, {"", ""}},
        {"a broken file mended: built", {kBroken, kGood, kOther}, {"", "Cone/Tip", "Cone/Tip"}},
        {"no file, then a file", {nullptr, nullptr, kGood}, {"", "", "Cone/Tip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Assets assets;
        tg::ComponentRegistry registry;
        tg::SceneLibrary lib(assets.dir, registry);
        std::optional<std::string> first_error;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            assets.write(c.files[i]);
            Built b = build(lib);
            EXPECT_EQ(b.name, c.built[i]) << "build " << i << ": " << b.error;
            if (b.name.empty()) {
                // The same clear message every time: the file and what is wrong with it.
                EXPECT_NE(b.error.find("Cone"), std::string::npos) << b.error;
                if (!first_error) {
                    first_error = b.error;
                } else if (c.files[i] == c.files[i - 1]) {
                    EXPECT_EQ(b.error, *first_error);
                }
            }
        }
    }
}

}  // namespace
