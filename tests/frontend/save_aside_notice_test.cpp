// The menu tells the player once when the save could not be kept: the one found at start could not
// be read, or its file was harmed from outside while the game ran. The real game on a real folder.
#include "frontend/save_aside_notice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <thread>

#include "platform/sqlite_store.h"
#include "platform/ui.h"
#include "state/keys.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tg::SaveAsideNotice;

constexpr const char* kNotice = "SaveAsideNotice/Panel";
constexpr const char* kBody = "SaveAsideNotice/Panel/Card/Body";
constexpr const char* kOk = "SaveAsideNotice/Panel/Card/OkBtn";
// Serves twice: to close the calendar, and as the button under the notice that must refuse a tap.
constexpr const char* kCalendarBack = "Canvas/DailyRewards/DailyRewardPanel/Card/TitleBand/BackBtn";

std::string read_bytes(const fs::path& p) {
    // Binary mode keeps the bytes exact for the comparisons below. A file that cannot be opened
    // gives an empty string, not an error.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& p, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes have left its
    // buffer before the caller launches the game or renames the file.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string garbage(std::size_t size) {
    // The fixed seed gives the same bytes for the same size, so a test can call garbage(20000)
    // again to check a kept file instead of holding on to the first copy.
    std::mt19937 rng(11);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

class SaveNoticeTest : public ::testing::Test {
protected:
    tgtest::TempDir dir;
    tgtest::TempDir elsewhere;
    // Declared after the two folders, so it is destroyed before them and the game is gone when its
    // folder is removed.
    std::unique_ptr<tgtest::GameFixture> game;

    fs::path save() const { return dir / "save.db"; }
    tg::Engine& engine() { return game->engine(); }

    void launch() {
        // The old game must go before the new one is built on the same folder; assigning alone
        // would construct the new one while the old still lived.
        game.reset();
        game = std::make_unique<tgtest::GameFixture>(tgtest::test_config(dir.path()));
        to_menu();
    }
    // The calendar opens over the menu at its start; a player closes it.
    void close_calendar() {
        if (at("Canvas/DailyRewards/DailyRewardPanel").active_in_hierarchy()) tap(kCalendarBack);
    }
    void to_menu() {
        for (int i = 0; i < 2000 && engine().active_scene_name() != "MainMenu"; ++i) game->frames(1);
        ASSERT_EQ(engine().active_scene_name(), "MainMenu");
        game->frames(2);
    }
    void load(const char* scene) {
        engine().load_scene_async(scene);
        // The loop waits for the active scene's name to match, so a reload of the scene already
        // active gets just the two closing frames. A failed ASSERT leaves this helper alone, not
        // the test that called it.
        for (int i = 0; i < 600 && engine().active_scene_name() != scene; ++i) game->frames(1);
        ASSERT_EQ(engine().active_scene_name(), scene);
        game->frames(2);
    }
    tg::GameObject& at(const std::string& path) {
        tg::GameObject* o = engine().find(path);
        // A missing object throws, so a wrong path fails the test and cannot pass for a notice
        // that is merely hidden.
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    bool notice_shown() { return at(kNotice).active_in_hierarchy(); }
    std::string notice_text() { return at(kBody).get_component<tg::Text>()->text; }
    void tap(const std::string& path) {
        auto* b = at(path).get_component<tg::Button>();
        ASSERT_NE(b, nullptr) << path;
        ASSERT_TRUE(tg::tap_button(engine(), *b)) << path << " cannot be tapped";
        game->frames(1);
    }
    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (const tg::LogLine& l : game->log().lines())
            if (l.level == tg::LogLevel::Error) out.push_back(l.text);
        return out;
    }
    // Another player's save, as a sync tool or a restored backup would put it in this one's place.
    fs::path other_save() {
        const fs::path other = elsewhere / "other.db";
        // The store is local and is destroyed on return, before the caller reads or copies the
        // file. Its 99999 coins differ from the 4321 the test sets, so a game that took over this
        // save would be noticed.
        tg::SaveStore store(tg::open_sqlite_store(other));
        store.set_int(tg::keys::Coin, 99999);
        return other;
    }
};

TEST_F(SaveNoticeTest, AStartWithADamagedSaveSaysSoOnceOnTheMenu) {
    write_file(save(), garbage(20000));
    launch();
    ASSERT_TRUE(notice_shown());
    EXPECT_EQ(notice_text(), "Your saved progress could not be read and was kept aside; the game starts fresh");
    EXPECT_EQ(errors().size(), 1u) << "and one line in the log";
    // += extends the file name itself, giving save.db.corrupt-1 beside the save; / would look
    // inside a folder named save.db.
    EXPECT_EQ(read_bytes(fs::path(save()) += ".corrupt-1"), garbage(20000));
    // It covers the menu until the player has read it.
    auto* back = at(kCalendarBack).get_component<tg::Button>();
    EXPECT_FALSE(tg::tap_button(engine(), *back)) << "the menu under the notice takes no taps";
    tap(kOk);
    EXPECT_FALSE(notice_shown());
    load("MainMenu");
    EXPECT_FALSE(notice_shown()) << "once per launch";
    game->session.relaunch();
    to_menu();
    EXPECT_FALSE(notice_shown()) << "the new save is healthy";
}

TEST_F(SaveNoticeTest, AHealthySaveShowsNoNotice) {
    // The first launch finds no save and the relaunch finds the one the game wrote; neither may
    // raise the notice or log an error.
    launch();
    EXPECT_FALSE(notice_shown());
    game->session.relaunch();
    to_menu();
    game->frames(60);
    EXPECT_FALSE(notice_shown());
    EXPECT_TRUE(errors().empty());
}

struct Harm {
    const char* name;
    std::function<void(const fs::path& save, const fs::path& other)> apply;
    // Whether a .found-1 copy is expected: a deleted or emptied save leaves no content to keep.
    bool kept_aside;
};

// Done while the game runs, in the menu or in the drive; the game notices at its next save.
TEST_F(SaveNoticeTest, ASaveHarmedWhileTheGameRunsIsWrittenAgainAndTheMenuSaysSoOnce) {
    const Harm harms[] = {
        {"deleted", [](const fs::path& s, const fs::path&) { fs::remove(s); }, false},
        {"cut to nothing", [](const fs::path& s, const fs::path&) { fs::resize_file(s, 0); }, false},
        {"replaced by garbage", [](const fs::path& s, const fs::path&) {
             // Writing beside the save and renaming over it puts a different file under the same
             // name, instead of changing the existing one in place.
             write_file(fs::path(s) += ".new", garbage(9000));
             fs::rename(fs::path(s) += ".new", s);
         }, true},
        {"replaced by another save", [](const fs::path& s, const fs::path& other) {
             fs::copy_file(other, fs::path(s) += ".new");
             fs::rename(fs::path(s) += ".new", s);
         }, true},
    };
    for (const bool in_drive : {false, true}) {
        for (const Harm& h : harms) {
            SCOPED_TRACE(std::string(h.name) + (in_drive ? ", during a drive" : ", in the menu"));
            // The eight runs share two folders. The game is closed first, then both are emptied: a
            // .found-1 left by the garbage run in the menu would otherwise fail the later
            // "deleted" run in the drive, which expects none.
            game.reset();
            for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
            for (const auto& e : fs::directory_iterator(elsewhere.path())) fs::remove_all(e.path());
            const fs::path other = other_save();
            const std::string other_bytes = read_bytes(other);
            launch();
            close_calendar();
            game->store().set_int(tg::keys::Coin, 4321);
            game->store().set_int(tg::keys::LevelUnlocked, 2);
            load(in_drive ? "GamePlay" : "MainMenu");  // a scene change saves everything
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ASSERT_TRUE(errors().empty()) << errors().front();

            h.apply(save(), other);
            // Read after the harm and before the game's next save, which moves this file aside.
            // These bytes are what the kept copy must match.
            const std::string found = fs::exists(save()) ? read_bytes(save()) : std::string();
            if (in_drive) {
                game->frames(30);
                load("MainMenu");  // the drive's end saves, and the menu opens with the news
            } else {
                close_calendar();
                tap("Canvas/ProfilePanel/Card/ConfirmBtn");  // the profile's keys are written
                game->frames(60);
            }
            ASSERT_TRUE(notice_shown());
            EXPECT_EQ(notice_text(), SaveAsideNotice::kWrittenAgainText);
            // An ASSERT, because the next line indexes the first error.
            ASSERT_EQ(errors().size(), 1u);
            EXPECT_NE(errors()[0].find("every saved key was written again"), std::string::npos) << errors()[0];
            tap(kOk);
            load("MainMenu");
            EXPECT_FALSE(notice_shown()) << "once";

            game->session.relaunch();
            to_menu();
            EXPECT_FALSE(notice_shown());
            // The relaunch reads the save from disk again, so 4321 here shows that the rewritten
            // file holds the keys, not just the memory of the running game.
            EXPECT_EQ(game->store().get_int(tg::keys::Coin), 4321) << "nothing was lost";
            EXPECT_EQ(game->store().get_int(tg::keys::LevelUnlocked), 2);
            // The log carries over the relaunch, so this is still the one line from the harm, with
            // nothing added by the new start.
            EXPECT_EQ(errors().size(), 1u);
            const fs::path kept = fs::path(save()) += ".found-1";
            EXPECT_EQ(fs::exists(kept), h.kept_aside);
            if (h.kept_aside) {
                EXPECT_EQ(read_bytes(kept), found) << "kept as it was found";
            }
            EXPECT_EQ(read_bytes(other), other_bytes);
        }
    }
}

}  // namespace
