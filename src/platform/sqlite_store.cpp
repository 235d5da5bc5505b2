#include "platform/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <system_error>
#include <utility>

namespace tg {
namespace {

namespace fs = std::filesystem;

// std::bit_cast, which the web compiler's library lacks.
template <class To, class From>
To bits_as(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// On-disk format. Bump together with a migration; a newer file is never touched.
constexpr int kFormatVersion = 1;
constexpr int kBusyTimeoutMs = 50;
constexpr int kWalAutocheckpointBytes = 1 << 20;
constexpr const char* kTable = "save";

// Stored kinds. Floats are kept as their 32-bit pattern in an integer: SQLite turns NaN into NULL
// and may store -0.0 as integer 0, and the save must read back exactly what was written.
constexpr int kKindInt = 1;
constexpr int kKindFloat = 2;
constexpr int kKindText = 3;

// SQLite called the file damaged or not a database: the only reason to set the save aside.
class DamagedSave : public StoreError {
public:
    using StoreError::StoreError;
};

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

bool is_damage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A file as this game last left it. Anything else found there later was done from outside: a
// running game holds every key in memory and can write them all again, but only if it notices.
struct FileMark {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileMark& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileMark mark_of(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

fs::path companion(const fs::path& file, const char* suffix) {
    fs::path p = file;
    p += suffix;
    return p;
}

bool looks_like_a_save(const fs::path& p) {
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return false;
    char head[16] = {};
    const bool full = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    return full && std::memcmp(head, "SQLite format 3", 16) == 0;
}

fs::path set_aside(const fs::path& file, const char* why);

class SqliteStore final : public StoreBackend {
public:
    SqliteStore(fs::path file, SaveJournal journal, bool set_aside_at_open = false)
        : path_(std::move(file)), journal_(journal), set_aside_at_open_(set_aside_at_open) {
        open();
    }

    ~SqliteStore() override {
        insert_.reset();
        delete_.reset();
        if (!db_) return;
        // A file that is no longer ours is never written to, not even by the closing checkpoint.
        if (changed_from_outside()) close_without_checkpoint();
        else sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }

    bool set_aside_at_open() const override { return set_aside_at_open_; }

    std::vector<std::pair<std::string, StoredValue>> load_all() override {
        if (preloaded_) {
            auto rows = std::move(*preloaded_);
            preloaded_.reset();
            return rows;
        }
        return read_rows();
    }

    void write(const std::vector<StoreChange>& changes) override {
        if (changes.empty()) return;
        make_sure_still_ours();
        try {
            exec("BEGIN IMMEDIATE");
            for (const StoreChange& change : changes) {
                if (change.value) put(change.key, *change.value);
                else remove(change.key);
            }
            exec("COMMIT");
        } catch (const StoreError&) {
            // A failed statement or COMMIT may leave the transaction open; some errors end it already.
            if (!sqlite3_get_autocommit(db_.get())) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            // A file cut short or written over under the game shows first as SQLite's error.
            if (auto what = changed_from_outside()) start_over(*what);
            throw;
        }
        remember_files();
    }

    void checkpoint() override {
        make_sure_still_ours();
        const int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if (auto what = changed_from_outside()) start_over(*what);
            fail(rc, "could not checkpoint");
        }
        remember_files();
    }

private:
    void open() {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db_.reset(raw);
        if (rc != SQLITE_OK) fail(rc, "could not open");
        sqlite3_extended_result_codes(db_.get(), 1);
        sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
        // Until the file has proven healthy, closing must not delete or truncate its -wal: a damaged
        // save is set aside with its journal exactly as found.
        set_persist_wal(true);

        // SQLite quietly falls back to read-only for a write-protected file; progress would be lost.
        if (sqlite3_db_readonly(db_.get(), "main") == 1)
            throw StoreError("the save " + path_.string() + " is read-only; progress cannot be saved");

        // Exclusive before WAL: the WAL index then lives in memory (no -shm file) and the file lock is
        // held for the whole session, so a second game on the same folder is turned away.
        exec("PRAGMA locking_mode=EXCLUSIVE");
        // Checked before anything is changed: a save from a newer game, or a database of another
        // program, is left exactly as it is.
        check_version(pragma_int("PRAGMA user_version"));
        check_schema();
        // Truncated rather than deleted after each write: the folder's files stay the same ones.
        const char* mode = journal_ == SaveJournal::WriteAhead ? "wal" : "truncate";
        if (pragma_text((std::string("PRAGMA journal_mode=") + mode).c_str()) != mode)
            throw StoreError("the save " + path_.string() + " cannot be written (its journal could not be started)");
        exec("PRAGMA synchronous=NORMAL");
        if (journal_ == SaveJournal::WriteAhead) {
            const int page_size = pragma_int("PRAGMA page_size");
            sqlite3_wal_autocheckpoint(db_.get(), page_size > 0 ? kWalAutocheckpointBytes / page_size : 256);
        }

        // A write transaction right away takes the lock now rather than at the first save.
        exec("BEGIN IMMEDIATE");
        try {
            const std::string check = pragma_text("PRAGMA quick_check");
            if (check != "ok") throw DamagedSave("the save " + path_.string() + " is damaged: " + check);
            const int version = pragma_int("PRAGMA user_version");
            check_version(version);
            exec("CREATE TABLE IF NOT EXISTS save (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                 "WITHOUT ROWID");  // value has no declared type, so SQLite never converts it
            if (version < kFormatVersion) exec("PRAGMA user_version=1");
            preloaded_ = read_rows();
            exec("COMMIT");
        } catch (...) {
            if (!sqlite3_get_autocommit(db_.get())) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        set_persist_wal(false);

        insert_ = prepare("INSERT OR REPLACE INTO save (key, kind, value) VALUES (?1, ?2, ?3)");
        delete_ = prepare("DELETE FROM save WHERE key = ?1");
        remember_files();
    }

    // The save and its write-ahead journal as this game left them. A stat or two per flush, and
    // flushes come at most twice a second.
    void remember_files() {
        main_mark_ = mark_of(path_);
        wal_mark_ = mark_of(companion(path_, "-wal"));
    }

    // What was done to the save from outside since this game last wrote it, if anything.
    std::optional<std::string> changed_from_outside() const {
        const FileMark now = mark_of(path_);
        if (!now.exists) return "was deleted";
        if (now.device != main_mark_.device || now.inode != main_mark_.inode)
            return looks_like_a_save(path_) ? "was replaced by another save" : "was replaced by another file";
        if (now.size < main_mark_.size) return "was cut short";
        if (!(now == main_mark_)) return "was written over";
        // Until a checkpoint the newest progress lives in the journal alone.
        if (journal_ == SaveJournal::WriteAhead && !(mark_of(companion(path_, "-wal")) == wal_mark_))
            return "had its journal (-wal) deleted or changed";
        return std::nullopt;
    }

    void make_sure_still_ours() {
        if (lost_) start_over(*lost_);
        if (auto what = changed_from_outside()) start_over(*what);
    }

    void close_without_checkpoint() {
        insert_.reset();
        delete_.reset();
        if (!db_) return;
        int off = 0;
        sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &off);
        db_.reset();
    }

    // The file under the game is not the one it wrote: keep whatever is there now aside, untouched,
    // and begin a new save in its place for the store to write every key into. Throws SaveFileLost
    // once the new save is open, StoreError (and tries again at the next write) when it cannot be.
    [[noreturn]] void start_over(const std::string& what) {
        lost_ = what;
        close_without_checkpoint();
        const std::string where = "the save " + path_.string() + " " + what + " while the game ran";
        std::string kept;
        try {
            // Our own journal belongs to the file that is gone; replayed into the new one it would
            // damage it, and the store holds all it held.
            const fs::path wal = companion(path_, "-wal");
            if (wal_mark_.exists && mark_of(wal) == wal_mark_) fs::remove(wal);
            wal_mark_ = {};
            // A save file still as this game left it (only its journal went) is used again; what
            // is left beside it now is someone else's and goes aside with it.
            auto holds_something = [](const fs::path& p) { return mark_of(p).exists && mark_of(p).size > 0; };
            bool found = !(mark_of(path_) == main_mark_) && holds_something(path_);
            for (const char* suffix : {"-wal", "-shm", "-journal"}) found = found || holds_something(companion(path_, suffix));
            if (found) kept = "; what was found in its place was kept as " + set_aside(path_, "found").string();
            open();
            // Empty, as promised: a reused file must not keep a key the game has deleted since.
            exec("DELETE FROM save");
            remember_files();
        } catch (const std::exception& e) {
            close_without_checkpoint();
            throw StoreError(where + "; a new save could not be started: " + e.what());
        }
        lost_.reset();
        throw SaveFileLost(where + kept + "; every saved key was written again to a new save");
    }

    void set_persist_wal(bool on) {
        int flag = on ? 1 : 0;
        sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &flag);
    }

    void check_version(int version) const {
        if (version > kFormatVersion)
            throw StoreError("the save " + path_.string() + " was written by a newer version of the game (format " +
                             std::to_string(version) + "); update the game to continue");
    }

    // Nothing but the game's one table, in the shape the game writes it.
    void check_schema() {
        const char* sql = "SELECT type, name, tbl_name FROM sqlite_master";
        StmtPtr stmt = prepare(sql);
        bool has_table = false;
        while (step(stmt.get(), sql)) {
            auto column = [&](int i) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), i));
                return std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), i)));
            };
            const std::string type = column(0), name = column(1), table = column(2);
            if (type == "table" && name == kTable) {
                has_table = true;
            } else if (table == kTable) {
                refuse_schema("its table \"save\" has another shape (" + type + " \"" + name + "\")");
            } else {
                refuse_schema("it is a database of another program (it holds the " + type + " \"" + name + "\")");
            }
        }
        if (!has_table) return;
        struct Column {
            const char* name;
            const char* type;
            int not_null;
            int primary_key;
        };
        static constexpr Column kColumns[] = {{"key", "TEXT", 1, 1}, {"kind", "INTEGER", 1, 0}, {"value", "", 0, 0}};
        const char* info = "PRAGMA table_info(save)";
        StmtPtr cols = prepare(info);
        std::size_t n = 0;
        while (step(cols.get(), info)) {
            auto text = [&](int i) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(cols.get(), i));
                return std::string(t ? t : "");
            };
            const bool same = n < std::size(kColumns) && text(1) == kColumns[n].name && text(2) == kColumns[n].type &&
                              sqlite3_column_int(cols.get(), 3) == kColumns[n].not_null &&
                              sqlite3_column_int(cols.get(), 5) == kColumns[n].primary_key;
            if (!same) refuse_schema("its table \"save\" has another shape (column \"" + text(1) + "\")");
            ++n;
        }
        if (n != std::size(kColumns)) refuse_schema("its table \"save\" has another shape");
    }

    [[noreturn]] void refuse_schema(const std::string& why) const {
        throw StoreError("the save " + path_.string() + " is not this game's: " + why + "; it was left as it is");
    }

    [[noreturn]] void fail(int rc, const std::string& what) const {
        const std::string message = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc);
        const std::string where = "the save " + path_.string();
        if (is_damage(rc)) throw DamagedSave(where + " is damaged: " + message);
        switch (rc & 0xff) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                throw StoreError(where + " is in use by another running game (" + message + ")");
            case SQLITE_READONLY:
            case SQLITE_PERM:
            case SQLITE_AUTH:
                throw StoreError(where + " cannot be written: " + message);
            case SQLITE_CANTOPEN:
                throw StoreError(where + " cannot be opened or created: " + message);
            case SQLITE_FULL:
                throw StoreError(where + " cannot be written, the disk is full: " + message);
            default:
                throw StoreError(where + " could not be used (" + what + "): " + message);
        }
    }

    void exec(const char* sql) {
        const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) fail(rc, sql);
    }

    StmtPtr prepare(const char* sql) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr);
        StmtPtr stmt(raw);
        if (rc != SQLITE_OK) fail(rc, sql);
        return stmt;
    }

    // Runs a statement to completion; returns false once there is no further row.
    bool step(sqlite3_stmt* stmt, const char* what) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(rc, what);
    }

    std::string pragma_text(const char* sql) {
        StmtPtr stmt = prepare(sql);
        std::string out;
        if (step(stmt.get(), sql)) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
            if (text) out.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 0)));
            while (step(stmt.get(), sql)) {
            }
        }
        return out;
    }

    int pragma_int(const char* sql) {
        StmtPtr stmt = prepare(sql);
        int out = 0;
        if (step(stmt.get(), sql)) out = sqlite3_column_int(stmt.get(), 0);
        return out;
    }

    std::vector<std::pair<std::string, StoredValue>> read_rows() {
        const char* sql = "SELECT key, kind, value FROM save";
        StmtPtr stmt = prepare(sql);
        std::vector<std::pair<std::string, StoredValue>> rows;
        while (step(stmt.get(), sql)) {
            sqlite3_stmt* s = stmt.get();
            const auto* key_text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            std::string key(key_text ? key_text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
            const int kind = sqlite3_column_int(s, 1);
            const int type = sqlite3_column_type(s, 2);
            // Rows this version does not understand are skipped rather than guessed at.
            if (kind == kKindInt && type == SQLITE_INTEGER) {
                rows.emplace_back(std::move(key), static_cast<std::int32_t>(sqlite3_column_int64(s, 2)));
            } else if (kind == kKindFloat && type == SQLITE_INTEGER) {
                const auto bits = static_cast<std::uint32_t>(sqlite3_column_int64(s, 2));
                rows.emplace_back(std::move(key), bits_as<float>(bits));
            } else if (kind == kKindText && type == SQLITE_TEXT) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
                const auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, 2));
                rows.emplace_back(std::move(key), StoredValue(std::in_place_type<std::string>, text ? text : "", size));
            }
        }
        return rows;
    }

    void bind_key(sqlite3_stmt* stmt, const std::string& key) {
        // c_str() is never null, so an empty key binds as empty text rather than NULL.
        const int rc = sqlite3_bind_text(stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (rc != SQLITE_OK) fail(rc, "could not bind a key");
    }

    void run(sqlite3_stmt* stmt, const char* what) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) fail(rc, what);
    }

    void put(const std::string& key, const StoredValue& value) {
        sqlite3_stmt* stmt = insert_.get();
        bind_key(stmt, key);
        int rc = SQLITE_OK;
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            sqlite3_bind_int(stmt, 2, kKindInt);
            rc = sqlite3_bind_int64(stmt, 3, *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_int(stmt, 2, kKindFloat);
            rc = sqlite3_bind_int64(stmt, 3, bits_as<std::uint32_t>(*f));
        } else {
            const auto& text = std::get<std::string>(value);
            sqlite3_bind_int(stmt, 2, kKindText);
            rc = sqlite3_bind_text(stmt, 3, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        if (rc != SQLITE_OK) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            fail(rc, "could not bind a value");
        }
        run(stmt, "could not write a value");
    }

    void remove(const std::string& key) {
        bind_key(delete_.get(), key);
        run(delete_.get(), "could not delete a value");
    }

    fs::path path_;
    DbPtr db_;
    StmtPtr insert_;
    StmtPtr delete_;
    std::optional<std::vector<std::pair<std::string, StoredValue>>> preloaded_;
    SaveJournal journal_;
    bool set_aside_at_open_ = false;
    FileMark main_mark_;
    FileMark wal_mark_;
    std::optional<std::string> lost_;  // what happened to the file, while no new one could be started
};

// The files beside a save that belong to it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Picks "<file>.<why>-<n>" such that neither it nor any of its companions exist yet.
fs::path free_aside_name(const fs::path& file, const char* why) {
    for (int n = 1;; ++n) {
        fs::path candidate = file;
        candidate += ".";
        candidate += why;
        candidate += "-";
        candidate += std::to_string(n);
        std::error_code ec;
        bool taken = false;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            fs::path p = candidate;
            p += suffix;
            if (fs::exists(fs::symlink_status(p, ec))) taken = true;
        }
        if (!taken) return candidate;
    }
}

// Renames the file and its companions aside, never over anything; returns the new name.
fs::path set_aside(const fs::path& file, const char* why) {
    const fs::path aside = free_aside_name(file, why);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        fs::path from = file;
        from += suffix;
        fs::path to = aside;
        to += suffix;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, to, ec);
        if (ec) throw StoreError("the save " + file.string() + " could not be moved aside: " + ec.message());
        // An empty journal says nothing (the failed open may have just created it).
        if (*suffix && fs::file_size(to, ec) == 0) fs::remove(to, ec);
    }
    return aside;
}

// A refused save is left as it was found: reading a save creates an empty journal beside it, which
// goes again. A damaged one is set aside with whatever is beside it.
std::unique_ptr<StoreBackend> open_or_leave_alone(const fs::path& file, SaveJournal journal) {
    std::vector<fs::path> absent;
    for (const char* suffix : kCompanions) {
        fs::path p = file;
        p += suffix;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(p, ec))) absent.push_back(p);
    }
    try {
        return std::make_unique<SqliteStore>(file, journal);
    } catch (const DamagedSave&) {
        throw;
    } catch (const StoreError&) {
        for (const fs::path& p : absent) {
            std::error_code ec;
            if (fs::is_regular_file(fs::symlink_status(p, ec)) && fs::file_size(p, ec) == 0) fs::remove(p, ec);
        }
        throw;
    }
}

}  // namespace

std::unique_ptr<StoreBackend> open_sqlite_store(const std::filesystem::path& file,
                                                std::function<void(const std::string&)> log, SaveJournal journal) {
    if (file.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (ec) throw StoreError("cannot create the save folder " + file.parent_path().string() + ": " + ec.message());
    }
    try {
        return open_or_leave_alone(file, journal);
    } catch (const DamagedSave& damage) {
        // The connection is closed by now, so the files can be moved.
        const fs::path aside = set_aside(file, "corrupt");
        if (log)
            log(std::string(damage.what()) + "; it was moved to " + aside.string() + " and a new save was started");
        try {
            return std::make_unique<SqliteStore>(file, journal, true);
        } catch (const DamagedSave& again) {
            throw StoreError(std::string("a new save could not be started: ") + again.what());
        }
    }
}

}  // namespace tg
