/*
 * Drives the save store against real files in temporary folders: a test writes through a
 * SaveStore, harms or inspects the file, then opens it again and compares keys, log lines and
 * folder contents. A save is held by one store at a time, so a store must be destroyed before the
 * same path is opened again, which is why the scopes and reset() calls stand where they do.
 * Closing also writes pending keys, so some tests set a value on a temporary store without a
 * flush. Two tests fork a child process, one to open a held save and one to be killed while
 * writing.
 */
#include "platform/sqlite_store.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <thread>

#include <sqlite3.h>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tg::SaveStore;
using tg::StoredValue;
using Entries = std::vector<std::pair<std::string, StoredValue>>;
using namespace std::string_literals;

// Appends to the path's text with no separator: save.db and "-wal" give save.db-wal, the name
// SQLite uses for the journal beside a database. The / operator would name a file inside a folder
// instead.
fs::path with_suffix(fs::path p, const std::string& suffix) {
    p += suffix;
    return p;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty bytes also
// shows that the file exists.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for both reading and writing keeps the bytes around the written range, so four bytes at
// offset 60 change only bytes 60 to 63. That mode fails on a missing file, and the second open
// then creates it. Bytes past the written range stay, so shorter content does not shorten the
// file.
void write_bytes(const fs::path& p, const std::string& bytes, std::streamoff at = 0) {
    std::fstream out(p, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) out.open(p, std::ios::binary | std::ios::out);
    out.seekp(at);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << p;
}

// The same size and seed give the same bytes on each call, so a test can call this again for the
// expected content instead of keeping a copy.
std::string garbage(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

// A directory is listed in no fixed order, so the names are sorted to let two listings be compared
// directly.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool has_set_aside_file(const fs::path& dir) {
    for (const auto& name : names_in(dir))
        if (name.find("corrupt") != std::string::npos) return true;
    return false;
}

// A database file as another program (or another shape of this game) would leave it.
void write_database(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // EXPECT rather than ASSERT, since ASSERT would return here and skip freeing the message and
    // closing the database.
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    // Closing the last connection folds a write-ahead journal into the file and removes it, so the
    // WAL mode case also starts from a single file.
    sqlite3_close(db);
}

// Each file's size and a hash of its bytes, short enough to print when they differ.
std::map<std::string, std::string> files_in(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& name : names_in(dir)) {
        const std::string bytes = read_bytes(dir / name);
        // std::hash gives equal results for equal bytes within one run, which is enough for
        // comparing a folder before and after.
        out[name] = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
    return out;
}

// The shape the store accepts as its own. WITHOUT ROWID matters: without it SQLite adds an
// automatic index for the text key, and a table with that index is refused in a case further down.
// Kind 1 goes with an integer, which a later test reads back through get_int.
constexpr const char* kGameTable =
    "CREATE TABLE save (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
    "INSERT INTO save VALUES ('Coins', 1, 5);";

// Floats compare by bit pattern: NaN payloads and the sign of zero must survive too.
bool same(const StoredValue& a, const StoredValue& b) {
    // The alternatives are compared first, so the integer 1 and the float 1.0 count as different,
    // and taking the float out of b below cannot throw.
    if (a.index() != b.index()) return false;
    if (const auto* f = std::get_if<float>(&a)) return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

// Order counts, as entries are compared place by place. The size check must stop the function, or
// the loop could index past the end of the expected list.
void expect_entries(const Entries& actual, const Entries& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].first, expected[i].first);
        EXPECT_TRUE(same(actual[i].second, expected[i].second)) << "key " << expected[i].first;
    }
}

// Opens with the default journal. The sink captures the pointer and not the lines, so the vector
// must outlive whatever holds the sink; the tests declare it before the store. With no vector the
// lines are dropped.
std::unique_ptr<SaveStore> open_store(const fs::path& file, std::vector<std::string>* log = nullptr) {
    auto sink = [log](const std::string& line) {
        if (log) log->push_back(line);
    };
    return std::make_unique<SaveStore>(tg::open_sqlite_store(file, sink));
}

TEST(SqliteStore, ValuesSurviveReopenExactly) {
    tgtest::TempDir dir;
    const fs::path file = dir / "profiles" / "one" / "save.db";  // folders created on demand
    // The values sit at the edges of their types: both integer limits, a NaN with a payload, the
    // smallest denormal, infinity and an empty string. The s suffix on the note keeps its zero
    // byte and the word after it; a plain literal would end at the zero. "Coins" and "coins" must
    // stay two keys.
    const Entries values = {
        {"", StoredValue("empty key")},
        {"Coins", StoredValue(std::numeric_limits<std::int32_t>::max())},
        {"Debt", StoredValue(std::numeric_limits<std::int32_t>::min())},
        {"Fuel", StoredValue(0.1f)},
        {"NaN", StoredValue(std::bit_cast<float>(0x7fc01234u))},
        {"Name", StoredValue("")},
        {"Negative zero", StoredValue(-0.0f)},
        {"Note", StoredValue("it's \"quoted\"; DROP TABLE save; --\0tail"s)},
        {"Tiny", StoredValue(std::numeric_limits<float>::denorm_min())},
        {"Town", StoredValue("Zürich ☕ 東京")},
        {"Wide", StoredValue(std::numeric_limits<float>::infinity())},
        {"coins", StoredValue(7)},
        {"key with 'quote'", StoredValue(1)},
    };
    {
        auto store = open_store(file);
        for (const auto& [key, value] : values) {
            // The setter follows the alternative held, so each value is stored under its own kind
            // and the comparison at the end can check the kind too.
            if (const auto* i = std::get_if<std::int32_t>(&value)) store->set_int(key, *i);
            else if (const auto* f = std::get_if<float>(&value)) store->set_float(key, *f);
            else store->set_string(key, std::get<std::string>(value));
        }
        store->set_int("Doomed", 1);
        store->set_int("Changes kind", 5);
        ASSERT_TRUE(store->flush());
    }
    {
        // The second session shows that a deletion and a change of kind reach the file even when
        // the key was saved by an earlier session.
        auto store = open_store(file);
        EXPECT_EQ(store->get_int("Doomed"), 1);
        store->delete_key("Doomed");
        store->set_string("Changes kind", "five");
        ASSERT_TRUE(store->flush());
        store->checkpoint();
    }
    // "Doomed" is left out on purpose: if the deletion were lost, the size check in expect_entries
    // would fail.
    Entries expected = values;
    expected.emplace_back("Changes kind", StoredValue("five"));
    // std::string compares by bytes, so capitals come before small letters; entries() must return
    // its keys in that order.
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto store = open_store(file);
    expect_entries(store->entries(), expected);
}

// The damage function gets a path where no file exists yet and has to leave one there.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path&)> damage;
    bool with_journal_files;  // stray -wal / -shm next to the file, which must move with it
};

TEST(SqliteStore, DamagedFileIsSetAsideAndAFreshSaveStarts) {
    const DamageCase cases[] = {
        {"random bytes", [](const fs::path& f) { write_bytes(f, garbage(10000, 1)); }, true},
        {"database header, then garbage",
         [](const fs::path& f) { write_bytes(f, std::string("SQLite format 3", 16) + garbage(8192, 2)); }, false},
        {"valid save with a damaged table page",
         [](const fs::path& f) {
             {
                 // The inner scope closes the store, which writes the fifty keys without a flush
                 // call.
                 auto store = open_store(f);
                 for (int i = 0; i < 50; ++i) store->set_string("Key" + std::to_string(i), std::string(40, 'v'));
             }
             // If the file had a single page, writing at offset 4096 would lengthen it instead of
             // damaging the table.
             ASSERT_GE(fs::file_size(f), 2 * 4096u);
             write_bytes(f, garbage(4096, 3), 4096);  // page 2 holds the table
         },
         false},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        tgtest::TempDir dir;
        const fs::path file = dir / "save.db";
        c.damage(file);
        // Left where they are, these files would carry the names SQLite looks for beside the fresh
        // save, and so be taken for its journal and index.
        if (c.with_journal_files) {
            write_bytes(with_suffix(file, "-wal"), "old journal");
            write_bytes(with_suffix(file, "-shm"), "old index");
        }
        // Read before the open, because the open moves the file away.
        const std::string damaged = read_bytes(file);

        std::vector<std::string> log;
        auto store = open_store(file, &log);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(file.string()), std::string::npos) << log[0];
        EXPECT_TRUE(store->entries().empty());
        EXPECT_EQ(store->file_event(), tg::SaveFileEvent::SetAsideAtStart) << "the player is told";

        // The new suffix goes before the companion's own: save.db-wal becomes
        // save.db.corrupt-1-wal. Database and journal therefore still match by SQLite's naming.
        const fs::path aside = with_suffix(file, ".corrupt-1");
        EXPECT_EQ(read_bytes(aside), damaged);
        if (c.with_journal_files) {
            EXPECT_EQ(read_bytes(with_suffix(aside, "-wal")), "old journal");
            EXPECT_EQ(read_bytes(with_suffix(aside, "-shm")), "old index");
        }

        store->set_int("Coins", 3);
        ASSERT_TRUE(store->flush());
        // The fresh save has to be closed before it is opened again, and the log emptied, so that
        // a line found later can only come from the second open.
        store.reset();
        log.clear();
        auto reopened = open_store(file, &log);
        EXPECT_EQ(reopened->get_int("Coins"), 3);
        EXPECT_TRUE(log.empty()) << "the fresh save is healthy";
        EXPECT_EQ(reopened->file_event(), tg::SaveFileEvent::None);
    }
}

// A number counts as taken even when only a companion file bears it. The file of number 1 exists,
// number 2 has just a -wal, so the damaged save must become number 3.
TEST(SqliteStore, SettingAsideNeverOverwritesAnEarlierOne) {
    tgtest::TempDir dir;
    const fs::path file = dir / "save.db";
    write_bytes(with_suffix(file, ".corrupt-1"), "first");
    write_bytes(with_suffix(file, ".corrupt-2-wal"), "second's journal");
    write_bytes(file, garbage(5000, 4));

    std::vector<std::string> log;
    open_store(file, &log);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(read_bytes(with_suffix(file, ".corrupt-1")), "first");
    EXPECT_EQ(read_bytes(with_suffix(file, ".corrupt-2-wal")), "second's journal");
    EXPECT_EQ(read_bytes(with_suffix(file, ".corrupt-3")), garbage(5000, 4));
}

TEST(SqliteStore, SaveFromANewerGameIsLeftAlone) {
    tgtest::TempDir dir;
    const fs::path file = dir / "save.db";
    open_store(file)->set_int("Coins", 5);
    // The length is given because the literal starts with a zero byte and would otherwise make an
    // empty string. The header stores the number with its highest byte first, so these bytes mean
    // 2.
    const std::string newer_version("\0\0\0\2", 4);  // user_version lives at byte 60 of the header
    write_bytes(file, newer_version, 60);

    // Taken after the version is changed, so a difference found later can only come from the
    // refused open.
    const auto before = files_in(dir.path());
    std::vector<std::string> log;
    EXPECT_THROW(open_store(file, &log), tg::StoreError);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(files_in(dir.path()), before) << "no journal is left beside it";
    EXPECT_EQ(read_bytes(file).substr(60, 4), newer_version);

    // With version 1 back in place the same file opens and still holds its key, which shows that
    // the version number alone caused the refusal.
    write_bytes(file, std::string("\0\0\0\1", 4), 60);
    EXPECT_EQ(open_store(file)->get_int("Coins"), 5);
}

TEST(SqliteStore, ADatabaseOfAnotherProgramIsRefusedAndLeftByteForByte) {
    const std::string notes = "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes VALUES (1, 'x');";
    // The reason is a part of the message that says what was found in the file. The wording
    // differs between a foreign object and a "save" table whose columns or indexes do not fit, so
    // each case checks that the right one is named.
    struct Case {
        const char* name;
        std::string sql;
        const char* reason;
    } cases[] = {
        {"another program's table", notes, "it is a database of another program (it holds the table \"notes\")"},
        {"the same in WAL mode", "PRAGMA journal_mode=WAL;" + notes, "another program"},
        {"a table beside the game's", std::string(kGameTable) + "CREATE TABLE extra (x);", "the table \"extra\""},
        {"a view", "CREATE VIEW v AS SELECT 1;", "the view \"v\""},
        {"the game's table in another shape", "CREATE TABLE save (key TEXT, value TEXT);",
         "its table \"save\" has another shape"},
        {"the game's table with a rowid key", "CREATE TABLE save (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);",
         "has another shape (index \"sqlite_autoindex_save_1\")"},
        {"the game's table with an index", std::string(kGameTable) + "CREATE INDEX by_kind ON save (kind);",
         "has another shape (index \"by_kind\")"},
        {"the game's table with a column more",
         "CREATE TABLE save (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value, note) WITHOUT ROWID;",
         "has another shape (column \"note\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tgtest::TempDir dir;
        const fs::path file = dir / "save.db";
        write_database(file, c.sql.c_str());
        const auto before = files_in(dir.path());
        std::vector<std::string> log;
        try {
            open_store(file, &log);
            // Reached only if the open returns, which would mean that the store took over a
            // foreign database.
            ADD_FAILURE() << "adopted";
        } catch (const tg::StoreError& e) {
            EXPECT_NE(std::string(e.what()).find("the save " + file.string() + " is not this game's: "),
                      std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        // A refusal is told by the exception alone; a log line goes with setting a file aside, and
        // that must not happen here.
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(files_in(dir.path()), before) << "nothing changed, added or set aside";
    }
}

TEST(SqliteStore, TheGamesOwnTableAndAnEmptyFileAreOpened) {
    tgtest::TempDir dir;
    const fs::path file = dir / "save.db";
    // Nothing in this SQL sets user_version, so it stays 0, and the store must open such a table
    // as well as one it made itself.
    write_database(file, kGameTable);
    EXPECT_EQ(open_store(file)->get_int("Coins"), 5);

    tgtest::TempDir empty_dir;
    const fs::path empty = empty_dir / "save.db";
    // Creating the stream makes the file, and nothing is written to it, so the store finds a file
    // of zero bytes instead of no file.
    std::ofstream(empty).flush();
    ASSERT_EQ(fs::file_size(empty), 0u);
    std::vector<std::string> log;
    open_store(empty, &log)->set_int("Coins", 7);
    EXPECT_TRUE(log.empty()) << "an empty file is a new save, not a damaged one";
    EXPECT_FALSE(has_set_aside_file(empty_dir.path()));
    EXPECT_EQ(open_store(empty)->get_int("Coins"), 7);
}

// Tries to open `file` in a fresh process; returns 0 when refused as in use, 1 when it opened, 2 otherwise.
// The child is forked before this process opens the save so it carries no SQLite state for the file.
class OtherGame {
public:
    // The pipe is made before the fork so that both processes share it. The child then waits in
    // read until try_open sends a byte, which lets the test choose the moment of the second open.
    explicit OtherGame(const fs::path& file) {
        if (pipe(go_) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            // Has the kernel kill the child when its parent dies, so a crashed test leaves no
            // process waiting.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The child must drop its own copy of the write end. While it held one, closing the
            // parent's end would not end the read, and finish() would wait for ever.
            close(go_[1]);
            char c;
            // A read of zero bytes means the parent closed the pipe without asking for an attempt.
            if (read(go_[0], &c, 1) != 1) _exit(3);
            try {
                tg::open_sqlite_store(file);
                // _exit ends the child without running the exit handlers and stream flushes it
                // inherited from the test program.
                _exit(1);
            } catch (const tg::StoreError& e) {
                const std::string text = e.what();
                // The exit code carries the verdict to the parent. It is 0 only when the message
                // both says "in use" and names the file; a refusal for another reason gives 2.
                _exit(text.find("in use") != std::string::npos && text.find(file.string()) != std::string::npos ? 0 : 2);
            } catch (...) {
                _exit(2);
            }
        }
        close(go_[0]);
    }
    ~OtherGame() { finish(); }
    OtherGame(const OtherGame&) = delete;
    OtherGame& operator=(const OtherGame&) = delete;

    // Releases the child and returns its exit code, or -1 when the byte could not be sent. It
    // works once per object, because finish() closes the pipe and forgets the child.
    int try_open() {
        if (write(go_[1], "g", 1) != 1) return -1;
        return finish();
    }

private:
    // Runs after try_open and again from the destructor. Swapping pid_ for -1 makes the second run
    // return at once, so the child is waited for once and the pipe is not closed twice. A child
    // ended by a signal also gives -1.
    int finish() {
        if (pid_ <= 0) return -1;
        close(go_[1]);  // unblocks a child that was never told to go
        int status = 0;
        waitpid(std::exchange(pid_, -1), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int go_[2] = {-1, -1};
    pid_t pid_ = -1;
};

TEST(SqliteStore, SecondGameOnTheSameSaveIsRefused) {
    const struct {
        const char* name;
        bool other_process;
        bool existing_save;
    } cases[] = {
        {"this process, new save", false, false},
        {"this process, existing save", false, true},
        {"another process, new save", true, false},
        {"another process, existing save", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tgtest::TempDir dir;
        const fs::path file = dir / "save.db";
        if (c.existing_save) open_store(file)->set_int("Coins", 1);
        // The child is made here but stays idle until try_open below, when `first` already holds
        // the save.
        std::unique_ptr<OtherGame> other = c.other_process ? std::make_unique<OtherGame>(file) : nullptr;

        // The first game has not saved anything yet: opening alone must hold the save.
        auto first = open_store(file);
        if (other) {
            EXPECT_EQ(other->try_open(), 0);
        } else {
            // POSIX record locks do not conflict within one process, so a second open from the
            // same process is tried separately from the forked one.
            try {
                tg::open_sqlite_store(file);
                ADD_FAILURE() << "a second open succeeded";
            } catch (const tg::StoreError& e) {
                EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            }
        }

        // The refused attempt must not disturb the holder: it can still write, no file is set
        // aside, and the new value is there after closing.
        first->set_int("Coins", 2);
        EXPECT_TRUE(first->flush()) << "the running game keeps saving";
        first.reset();
        EXPECT_FALSE(has_set_aside_file(dir.path()));
        EXPECT_EQ(open_store(file)->get_int("Coins"), 2);
    }
}

TEST(SqliteStore, ReadOnlySaveIsAnErrorNotDamage) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
    const struct {
        const char* name;
        bool existing_save;
        bool lock_file;
        bool lock_folder;
    } cases[] = {
        {"read-only file", true, true, false},
        {"read-only folder", true, false, true},
        {"read-only folder, no save yet", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tgtest::TempDir dir;
        const fs::path folder = dir / "data";
        const fs::path file = folder / "save.db";
        fs::create_directories(folder);
        if (c.existing_save) open_store(file)->set_int("Coins", 4);
        const auto before = names_in(folder);

        if (c.lock_file) fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);
        if (c.lock_folder) fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
        std::vector<std::string> log;
        EXPECT_THROW(open_store(file, &log), tg::StoreError);
        // Write permission comes back before the checks, so the temporary folder can be removed
        // even if one fails. The folder is always unlocked, but the file only when the case made
        // one.
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
        if (c.existing_save) fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);

        EXPECT_TRUE(log.empty());
        // The failed open may leave no new file behind, and in the case without a save it may not
        // create one.
        EXPECT_EQ(names_in(folder), before);
        if (c.existing_save) {
            EXPECT_EQ(open_store(file)->get_int("Coins"), 4);
        }
    }
}

TEST(SqliteStore, CheckpointEmptiesTheJournal) {
    tgtest::TempDir dir;
    const fs::path file = dir / "save.db";
    auto store = open_store(file);
    // Each flush adds to the journal, so it is not empty when the checkpoint comes.
    for (int i = 0; i < 20; ++i) {
        store->set_int("Coins", i);
        ASSERT_TRUE(store->flush());
    }
    const fs::path wal = with_suffix(file, "-wal");
    ASSERT_TRUE(fs::exists(wal));
    EXPECT_GT(fs::file_size(wal), 0u);
    store->checkpoint();
    // With the store still open the journal stays on disk, cut to zero length. It is removed at
    // the close, as the listing below shows.
    EXPECT_EQ(fs::file_size(wal), 0u);
    store.reset();
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"save.db"}) << "closed cleanly";
}

// The browser copies the save's folder between frames, file by file and not at one instant: each
// copy must be a whole save, so between writes nothing of it may live outside the save file.
TEST(SqliteStoreJournal, BetweenWritesTheRollbackSaveFileAloneIsTheWholeSave) {
    tgtest::TempDir dir;
    const fs::path file = dir / "save.db";
    SaveStore store(tg::open_sqlite_store(file, {}, tg::SaveJournal::Rollback));
    for (int round = 1; round <= 3; ++round) {
        store.set_int("Coins", round * 100);
        store.set_string("PlayerName", "Driver " + std::to_string(round));
        ASSERT_TRUE(store.flush());
        // A companion may be missing or empty; a single byte in it would mean that the main file
        // is not the whole save.
        for (const char* companion : {"-wal", "-shm", "-journal"}) {
            const fs::path p = with_suffix(file, companion);
            if (fs::exists(p)) {
                EXPECT_EQ(fs::file_size(p), 0u) << companion << " holds part of the save, round " << round;
            }
        }
        tgtest::TempDir copy_dir;
        // Only the main file is copied, while the store is still open. In round 2 the copy alone
        // must give 200 and "Driver 2".
        fs::copy_file(file, copy_dir / "save.db");
        SaveStore copy(tg::open_sqlite_store(copy_dir / "save.db", {}, tg::SaveJournal::Rollback));
        EXPECT_EQ(copy.get_int("Coins"), round * 100) << "round " << round;
        EXPECT_EQ(copy.get_string("PlayerName"), "Driver " + std::to_string(round));
    }
}

// A save started by the desktop (a -wal beside it) opens the other way and keeps every value.
TEST(SqliteStoreJournal, ASaveChangesItsJournalWithNothingLost) {
    tgtest::TempDir dir;
    const fs::path file = dir / "save.db";
    // Both cases use the same file, so it changes journal more than once: 1 is written ahead and
    // read with rollback, then 2 is written with rollback and read ahead.
    const std::pair<tg::SaveJournal, tg::SaveJournal> cases[] = {
        {tg::SaveJournal::WriteAhead, tg::SaveJournal::Rollback},
        {tg::SaveJournal::Rollback, tg::SaveJournal::WriteAhead},
    };
    int coins = 0;
    for (const auto& c : cases) {
        {
            SaveStore first(tg::open_sqlite_store(file, {}, c.first));
            first.set_int("Coins", ++coins);
            ASSERT_TRUE(first.flush());
        }
        SaveStore second(tg::open_sqlite_store(file, {}, c.second));
        EXPECT_EQ(second.get_int("Coins"), coins);
    }
}

// What a running game's save may suffer from outside: another program, a sync tool or the player
// deleting, cutting or swapping the file. The store holds every key, so it writes them all again
// to a new file; whatever it finds in the file's place is kept aside untouched.
struct OutsideHarm {
    const char* name;
    std::function<void(const fs::path& file, const fs::path& other_save)> harm;
    const char* said;     // in the log line
    // When false, save.db must be the only file in the folder that holds any bytes afterwards.
    bool kept_aside;      // what was found in the file's place is kept as save.db.found-1
    bool write_ahead_only = false;
};

// A valid save of another game on this machine (another profile's folder, an older backup).
fs::path make_other_save(const fs::path& dir) {
    // It uses the key names of the played save with other values. If the store ever took values
    // from the foreign file, Coin would read 99999 and ProfileName "Someone else".
    const fs::path other = dir / "other.db";
    auto store = open_store(other);
    store->set_int("Coin", 99999);
    store->set_string("ProfileName", "Someone else");
    return other;
}

// Prepares the new file under another name in the same folder, then renames it over the save. The
// path then leads to a different file while the store still has the old one open, unlike
// write_bytes, which changes the file in place. An empty first path means that `bytes` is the
// content.
void move_in(const fs::path& from_bytes, const fs::path& file, const std::string& bytes) {
    const fs::path incoming = with_suffix(file, ".incoming");
    if (!from_bytes.empty()) fs::copy_file(from_bytes, incoming);
    else write_bytes(incoming, bytes);
    fs::rename(incoming, file);
}

// The table separates harm to the same file from a different file under its name. Truncating or
// writing in place must be reported as cut short or written over; a rename through move_in must be
// reported as replaced.
const OutsideHarm kOutsideHarms[] = {
    {"deleted", [](const fs::path& f, const fs::path&) { fs::remove(f); }, "was deleted", false},
    {"cut to nothing", [](const fs::path& f, const fs::path&) { fs::resize_file(f, 0); }, "was cut short", false},
    {"cut in half", [](const fs::path& f, const fs::path&) { fs::resize_file(f, fs::file_size(f) / 2); },
     "was cut short", true},
    {"written over with garbage",
     [](const fs::path& f, const fs::path&) { write_bytes(f, garbage(static_cast<std::size_t>(fs::file_size(f)), 7)); },
     "was written over", true},
    {"replaced by garbage", [](const fs::path& f, const fs::path&) { move_in({}, f, garbage(9000, 8)); },
     "was replaced by another file", true},
    {"replaced by another save", [](const fs::path& f, const fs::path& other) { move_in(other, f, {}); },
     "was replaced by another save", true},
    {"another save copied over it",
     [](const fs::path& f, const fs::path& other) {
         // Truncating keeps the same file on disk, so copying another save in this way counts as
         // written over, not replaced.
         std::ofstream(f, std::ios::binary | std::ios::trunc) << read_bytes(other);
     },
     "was written over", true},
    {"its journal deleted", [](const fs::path& f, const fs::path&) { fs::remove(with_suffix(f, "-wal")); },
     "had its journal (-wal) deleted or changed", false, true},
};

// The keys a game has played into its save, the newest only in the journal.
void play_some(SaveStore& store) {
    // Sixty numbered keys with Coin, LevelUnlocked and ProfileName make 63 once Doomed is gone.
    // With a write-ahead journal the checkpoint puts the first batch in the main file, and the
    // later changes stay in the journal. The main file alone would still have Doomed and lack
    // ProfileName, so a repair made from it would be noticed.
    for (int i = 0; i < 60; ++i) store.set_string("Key" + std::to_string(i), std::string(50, 'v'));
    store.set_int("Coin", 750);
    store.set_int("Doomed", 1);
    ASSERT_TRUE(store.flush());
    store.checkpoint();
    store.delete_key("Doomed");
    store.set_int("LevelUnlocked", 1);
    store.set_string("ProfileName", "Ada");
    ASSERT_TRUE(store.flush());
    // A file's times tick in steps of a few milliseconds; a harm is never in the same one.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

// The count catches a stray or revived key that the single lookups would miss. The default of 63
// is what play_some leaves; a test that adds the key Time passes 64.
void expect_every_key(SaveStore& store, int coins, std::size_t keys = 63) {
    EXPECT_EQ(store.get_int("Coin"), coins);
    EXPECT_EQ(store.get_int("LevelUnlocked"), 1);
    EXPECT_EQ(store.get_string("ProfileName"), "Ada");
    EXPECT_EQ(store.get_string("Key59"), std::string(50, 'v'));
    EXPECT_EQ(store.find("Doomed"), nullptr) << "a key deleted before the harm stays deleted";
    EXPECT_EQ(store.entries().size(), keys);
}

// The folder's files that hold something (the rollback journal stays beside the save, empty).
std::vector<std::string> files_holding_data(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& name : names_in(dir))
        if (fs::file_size(dir / name) > 0) out.push_back(name);
    return out;
}

TEST(SqliteStoreOutside, AHarmedSaveIsWrittenAgainWholeAndWhatWasFoundIsKeptAside) {
    for (const tg::SaveJournal journal : {tg::SaveJournal::WriteAhead, tg::SaveJournal::Rollback}) {
        for (const OutsideHarm& c : kOutsideHarms) {
            // With a rollback journal there is no -wal file to delete, so that harm applies to one
            // mode only.
            if (c.write_ahead_only && journal != tg::SaveJournal::WriteAhead) continue;
            SCOPED_TRACE(std::string(c.name) + (journal == tg::SaveJournal::Rollback ? ", rollback journal" : ""));
            // The other save lives in a second folder, so it does not appear in the listing of the
            // folder under test.
            tgtest::TempDir dir, elsewhere;
            const fs::path file = dir / "save.db";
            const fs::path other = make_other_save(elsewhere.path());
            const std::string other_bytes = read_bytes(other);
            std::vector<std::string> log;
            auto store = std::make_unique<SaveStore>(
                tg::open_sqlite_store(file, [&](const std::string& l) { log.push_back(l); }, journal));
            // Lines from the open and from later writes go to the same log, so the single line
            // expected below covers both sources.
            store->set_error_sink([&](const std::string& l) { log.push_back(l); });
            play_some(*store);

            c.harm(file, other);
            // Read between the harm and the next write, because that write moves the found file or
            // puts a new one in its place. A deleted file counts as empty.
            const std::string found = fs::exists(file) ? read_bytes(file) : std::string();
            store->set_int("Coin", 1000);
            EXPECT_TRUE(store->flush()) << "the write after the harm went to the new file";
            ASSERT_EQ(log.size(), 1u);
            EXPECT_NE(log[0].find("the save " + file.string() + " " + c.said), std::string::npos) << log[0];
            EXPECT_NE(log[0].find("every saved key was written again"), std::string::npos) << log[0];
            EXPECT_EQ(store->file_event(), tg::SaveFileEvent::WrittenAgain);
            // A second write shows that the store has settled on the new file: it succeeds with no
            // further log line. The key also brings the total to 64.
            store->set_int("Time", 3);
            EXPECT_TRUE(store->flush());
            EXPECT_EQ(log.size(), 1u) << "later writes are ordinary ones";
            store.reset();

            const fs::path kept = with_suffix(file, ".found-1");
            std::vector<std::string> expected_names = {"save.db"};
            if (c.kept_aside) {
                expected_names.push_back("save.db.found-1");
                EXPECT_EQ(read_bytes(kept), found) << "what was found is kept as it was found";
                EXPECT_NE(log[0].find("kept as " + kept.string()), std::string::npos) << log[0];
            }
            EXPECT_EQ(files_holding_data(dir.path()), expected_names);
            EXPECT_EQ(read_bytes(other), other_bytes) << "the other save itself was never touched";

            log.clear();
            SaveStore reopened(tg::open_sqlite_store(file, [&](const std::string& l) { log.push_back(l); }, journal));
            // The message after << is built only when the check fails, so front() is not called on
            // an empty log.
            EXPECT_TRUE(log.empty()) << log.front();
            expect_every_key(reopened, 1000, 64);
            EXPECT_EQ(reopened.get_int("Time"), 3);
        }
    }
}

// The game checkpoints at every scene change, pause and quit, so a harm is found even when there
// is nothing left to write.
TEST(SqliteStoreOutside, AHarmIsNoticedAtACheckpointWithNothingLeftToWrite) {
    tgtest::TempDir dir, elsewhere;
    const fs::path file = dir / "save.db";
    const fs::path other = make_other_save(elsewhere.path());
    std::vector<std::string> log;
    auto store = open_store(file);
    store->set_error_sink([&](const std::string& l) { log.push_back(l); });
    play_some(*store);
    move_in(other, file, {});
    // With no changed key waiting, only the checkpoint itself can discover the swap.
    ASSERT_FALSE(store->has_dirty());
    store->checkpoint();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(store->file_event(), tg::SaveFileEvent::WrittenAgain);
    store.reset();
    EXPECT_EQ(read_bytes(with_suffix(file, ".found-1")), read_bytes(other));
    // Nothing was set after the harm, so Coin must still be 750, the value from play_some.
    expect_every_key(*open_store(file), 750);
}

TEST(SqliteStoreOutside, ASecondHarmIsTheSameAgainAndNeverTouchesTheFirstKeptFile) {
    tgtest::TempDir dir, elsewhere;
    const fs::path file = dir / "save.db";
    const fs::path other = make_other_save(elsewhere.path());
    std::vector<std::string> log;
    auto store = open_store(file);
    store->set_error_sink([&](const std::string& l) { log.push_back(l); });
    play_some(*store);
    move_in(other, file, {});
    store->set_int("Coin", 800);
    ASSERT_TRUE(store->flush());
    // Taking the event clears it, so the WrittenAgain expected after the second harm cannot be
    // left over from the first.
    EXPECT_EQ(store->take_file_event(), tg::SaveFileEvent::WrittenAgain);
    EXPECT_EQ(store->file_event(), tg::SaveFileEvent::None) << "taken once";

    // The first repair has just written a new file, so the pause puts the second harm in a later
    // step of the file times, as in play_some.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    move_in({}, file, garbage(5000, 9));
    store->set_int("Coin", 900);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(store->file_event(), tg::SaveFileEvent::WrittenAgain);
    store.reset();
    // The first found file keeps number 1 and its bytes, and the second gets number 2.
    EXPECT_EQ(read_bytes(with_suffix(file, ".found-1")), read_bytes(other));
    EXPECT_EQ(read_bytes(with_suffix(file, ".found-2")), garbage(5000, 9));
    expect_every_key(*open_store(file), 900);
}

TEST(SqliteStoreOutside, AFolderThatRefusesTheNewFileIsRetriedUntilItTakesIt) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
    tgtest::TempDir dir;
    const fs::path folder = dir / "data";
    const fs::path file = folder / "save.db";
    std::vector<std::string> log;
    auto store = open_store(file);
    store->set_error_sink([&](const std::string& l) { log.push_back(l); });
    play_some(*store);
    fs::remove(file);
    // Removing write permission from the folder stops a new file from being created in it, so the
    // store cannot replace the deleted save.
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
    store->set_int("Coin", 1000);
    EXPECT_FALSE(store->flush());
    // Each failed flush reports false, but the log line comes only with the first, so a game that
    // keeps retrying does not fill its log.
    EXPECT_FALSE(store->flush());
    ASSERT_EQ(log.size(), 1u) << "said once";
    EXPECT_NE(log[0].find("a new save could not be started"), std::string::npos) << log[0];
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    // No key is set again before this flush, so the change must have stayed pending through both
    // failures.
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(log.size(), 2u);
    store.reset();
    expect_every_key(*open_store(file), 1000);
}

// The child saves a == b == c == i every iteration until killed; it reports after its first save.
[[noreturn]] void save_until_killed(const fs::path& file, int ready_fd) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a crashed test
    try {
        SaveStore store(tg::open_sqlite_store(file));
        // Counting resumes after the last saved number, so the value grows from round to round and
        // the parent can tell a lost save by a number that did not rise.
        const int start = store.get_int("a") + 1;
        for (int i = start; i < start + 10'000'000; ++i) {
            store.set_int("a", i);
            store.set_int("b", i);
            store.set_string("c", std::to_string(i));
            // The exit codes tell apart how the child stopped by itself: 2 for an exception, 3 for
            // a failed save, 4 for a failed report and 5 for running out of numbers. The parent
            // prints the code when its check for SIGKILL fails.
            if (!store.flush()) _exit(3);
            // One byte is sent, after the first completed save. The descriptor is then closed and
            // set to -1, so later passes skip this.
            if (ready_fd >= 0) {
                if (write(ready_fd, "r", 1) != 1) _exit(4);
                close(ready_fd);
                ready_fd = -1;
            }
        }
        _exit(5);
    } catch (...) {
        _exit(2);
    }
}

TEST(SqliteStoreCrash, KilledWhileSavingKeepsTheLastSave) {
    tgtest::TempDir dir;
    const fs::path file = dir / "save.db";
    // A fixed seed gives the same row of random numbers in each run, though the point where a kill
    // lands still depends on timing.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delay_us(0, 3000);
    int previous = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Most kills land mid-save; every third may also hit the open itself.
        const bool after_first_save = round % 3 != 0;
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            // This call does not return, so the child cannot run the parent's checks below.
            save_until_killed(file, ready[1]);
        }
        // If the parent kept its write end, a child that died early would leave poll waiting the
        // full ten seconds. With it closed the wait ends at once, read returns 0 and saved stays
        // false.
        close(ready[1]);
        bool saved = false;
        if (after_first_save) {
            pollfd pfd{ready[0], POLLIN, 0};
            char c;
            saved = poll(&pfd, 1, 10'000) == 1 && read(ready[0], &c, 1) == 1;
        }
        // Waits up to 3 milliseconds more, so the kill falls at varying points of the save loop,
        // or of the open in rounds that do not wait for the first save.
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        // The child must be gone before the parent opens the file, or the save could still be in
        // use.
        waitpid(pid, &status, 0);
        close(ready[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saving child stopped by itself, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        // Checked only after the child has been killed and collected, since a failing ASSERT
        // returns from the test and would otherwise leave the child running.
        if (after_first_save) {
            ASSERT_TRUE(saved) << "the child never finished a save";
        }

        std::vector<std::string> log;
        auto store = open_store(file, &log);
        EXPECT_TRUE(log.empty()) << "a killed save must never look damaged: " << log.front();
        const int a = store->get_int("a");
        // The three keys are set before one flush, so a kill may lose them together but never
        // leave them at different numbers. A first round killed before any save gives 0 and an
        // empty text.
        EXPECT_EQ(store->get_int("b"), a);
        EXPECT_EQ(store->get_string("c"), a == 0 ? "" : std::to_string(a));
        if (after_first_save) {
            // After a reported save the number must have risen: if the last round left 40, this
            // child saved 41 before it reported. In the other rounds the kill may come before the
            // first save, so an equal number is allowed.
            EXPECT_GT(a, previous) << "a finished save was lost";
        } else {
            EXPECT_GE(a, previous);
        }
        previous = a;
    }
    // Guards against a run in which no save was ever made and the equal zeros passed each round.
    EXPECT_GT(previous, 0);
}

}  // namespace
