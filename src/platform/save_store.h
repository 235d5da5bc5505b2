#pragma once
// The saved-state store: a flat table of int / float / text values kept in memory,
// with an optional backend that persists dirty keys in one transaction per flush.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace tg {

using StoredValue = std::variant<std::int32_t, float, std::string>;

// One change to persist: a value, or nullopt for a deleted key.
struct StoreChange {
    std::string key;
    std::optional<StoredValue> value;
};

// Thrown by a backend when the save cannot be opened or written.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown by a backend's write or checkpoint when its file was deleted, replaced or changed from
// outside since it last wrote there: nothing of the changes went in, whatever was found in the
// file's place is kept aside, and the backend now holds a new, empty save. The text says what
// happened; the store writes every key again.
class SaveFileLost : public StoreError {
public:
    using StoreError::StoreError;
};

// What the player is told once about the save's file (the menu's notice).
enum class SaveFileEvent {
    None,
    SetAsideAtStart,  // the save found at start could not be read; it was kept aside, the game starts fresh
    WrittenAgain,     // the file went or changed while the game ran; every key was written to a new one
};

// Where the table lives between launches. The in-memory store needs none.
class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    // Every stored key with its value, read once at open.
    virtual std::vector<std::pair<std::string, StoredValue>> load_all() = 0;
    // Writes all changes atomically (one transaction) or throws StoreError and writes nothing.
    virtual void write(const std::vector<StoreChange>& changes) = 0;
    // Folds the journal back into the main file (pause, scene change, quit).
    virtual void checkpoint() {}
    // True when the save found at open could not be read and was set aside, so this one is new.
    virtual bool set_aside_at_open() const { return false; }
};

// The saved-state table: reads and writes in memory, flushed to its backend in batches.
class SaveStore {
public:
    // Without a backend the store is memory only (tests).
    explicit SaveStore(std::unique_ptr<StoreBackend> backend = nullptr);
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    void set_int(std::string_view key, std::int32_t value);
    void set_float(std::string_view key, float value);
    void set_string(std::string_view key, std::string_view value);
    // A read with another kind than the one stored returns the getter's default.
    std::int32_t get_int(std::string_view key) const;
    float get_float(std::string_view key, float default_value) const;
    std::string get_string(std::string_view key) const;
    void delete_key(std::string_view key);

    // Raw access for dumps and QA checks.
    const StoredValue* find(std::string_view key) const;
    std::vector<std::pair<std::string, StoredValue>> entries() const;  // sorted by key

    // Persists the dirty keys. Returns false (keys stay dirty, retried next time) when the
    // backend fails; the failure is reported once through the error sink until a flush succeeds.
    bool flush();
    void checkpoint();
    // Called once per frame with the engine's unscaled time: flushes every 0.5 s.
    void tick(double unscaled_time);
    bool has_dirty() const { return !dirty_.empty(); }

    // What happened to the save's file that the player has not been told yet; taking it forgets
    // it. A save set aside at start outweighs a later rewrite until it has been taken.
    SaveFileEvent file_event() const { return file_event_; }
    SaveFileEvent take_file_event() { return std::exchange(file_event_, SaveFileEvent::None); }

    // Where failures are reported (the engine's error log).
    void set_error_sink(std::function<void(const std::string&)> sink) { error_sink_ = std::move(sink); }

    static constexpr double kFlushInterval = 0.5;

private:
    // Lets the table be searched by a string_view without making a string.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    // One key's value and whether the next flush must write it.
    struct Entry {
        std::optional<StoredValue> value;  // nullopt: deleted, waiting to be flushed
        bool dirty = false;
        std::uint32_t version = 0;  // bumped by every write, so a flush can tell what changed meanwhile
    };
    Entry& entry_for_write(std::string_view key);
    void report_failure(const std::string& text);
    // Writes the dirty keys, or every key while the backend holds a new file; false on failure.
    bool write_out();
    bool write_once();
    void file_lost(const SaveFileLost& lost);

    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> table_;
    // Views of keys owned by table_ (its nodes never move), so marking a key dirty never allocates.
    std::vector<std::string_view> dirty_;
    std::unique_ptr<StoreBackend> backend_;
    std::function<void(const std::string&)> error_sink_;
    double last_flush_time_ = 0.0;
    bool failure_reported_ = false;
    bool rewrite_all_ = false;  // the backend's file is new: the next write carries every key
    SaveFileEvent file_event_ = SaveFileEvent::None;
};

}  // namespace tg
