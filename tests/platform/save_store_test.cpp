/*
 * Checks the in-memory key-value store and the way it hands changed keys to a backend. A fake
 * backend records what it is given in a log shared with the test, and can be told to fail or to
 * run a hook in the middle of a write. Changes go from the setters into the store's dirty set, and
 * from there to the backend by `flush`, `tick`, `checkpoint` or destruction. The global allocation
 * operators are replaced as well, so that one test can count the heap use of the setters.
 */
#include "platform/save_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <new>

namespace {

// Counts heap allocations made by this thread while enabled, to pin down the per-frame write path.
thread_local bool t_count_allocations = false;
// Kept per thread like the switch above, so allocations by other threads do not disturb the count.
thread_local long t_allocations = 0;

}  // namespace

// Replaces the allocator for the whole test program; the default array form calls this one too. A
// size of 0 becomes 1 because `malloc(0)` may return null, which this operator must not do.
void* operator new(std::size_t size) {
    if (t_count_allocations) ++t_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Kept out of line: inlined next to a new-expression, GCC flags the free() as mismatched.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
// The sized form needs its own replacement so that it too ends in `free`, matching the `malloc`
// above.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The library's nothrow forms must pair with the deletes above (stable_sort's buffer uses them).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Counted here as well, so an allocation through the nothrow form cannot slip past the test.
    if (t_count_allocations) ++t_allocations;
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using tg::SaveStore;
using tg::StoreChange;
using tg::StoredValue;

// Picks the setter from the kind the value holds at the moment. Text is the last branch, so
// `std::get` finds it once int and float are ruled out.
void put(SaveStore& store, std::string_view key, const StoredValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) store.set_int(key, *i);
    else if (const auto* f = std::get_if<float>(&value)) store.set_float(key, *f);
    else store.set_string(key, std::get<std::string>(value));
}

// What a fake backend saw; shared so it can be read after the store took ownership.
struct BackendLog {
    // Handed out by `load_all`, as if it had been on disk before the store was built.
    std::vector<std::pair<std::string, StoredValue>> initial;
    // One map per write, from key to value; an empty optional stands for a deleted key.
    std::vector<std::map<std::string, std::optional<StoredValue>>> writes;  // successful ones
    std::vector<std::string> calls;
    // Counts failed writes too, unlike `writes`.
    int attempts = 0;
    bool fail = false;
    std::function<void()> during_write;  // runs inside write, before it succeeds or fails
};

class FakeBackend : public tg::StoreBackend {
public:
    explicit FakeBackend(std::shared_ptr<BackendLog> log) : log_(std::move(log)) {}
    std::vector<std::pair<std::string, StoredValue>> load_all() override { return log_->initial; }
    void write(const std::vector<StoreChange>& changes) override {
        ++log_->attempts;
        log_->calls.push_back("write");
        // The hook is taken out before it runs, so it fires for one write and a later flush does
        // not repeat it.
        if (auto hook = std::exchange(log_->during_write, nullptr)) hook();
        // Thrown before anything is recorded, so a failed write leaves no entry in `writes`.
        if (log_->fail) throw tg::StoreError("disk on fire");
        auto& written = log_->writes.emplace_back();
        // `emplace` reports false for a key already in the map, which catches a batch that names
        // the same key twice.
        for (const auto& c : changes) EXPECT_TRUE(written.emplace(c.key, c.value).second) << "key sent twice: " << c.key;
    }
    void checkpoint() override { log_->calls.push_back("checkpoint"); }

private:
    std::shared_ptr<BackendLog> log_;
};

struct Fixture {
    std::shared_ptr<BackendLog> backend = std::make_shared<BackendLog>();
    std::vector<std::string> errors;
    // Declared last and so destroyed first: the store's closing flush still finds the backend log
    // and the error list alive.
    std::unique_ptr<SaveStore> store;

    explicit Fixture(std::vector<std::pair<std::string, StoredValue>> initial = {}) {
        // Has to be filled before the store is built, since the store takes its starting values
        // from the backend.
        backend->initial = std::move(initial);
        store = std::make_unique<SaveStore>(std::make_unique<FakeBackend>(backend));
        // The sink captures `this`, so a fixture must stay where it was built.
        store->set_error_sink([this](const std::string& e) { errors.push_back(e); });
    }
};

using Written = std::map<std::string, std::optional<StoredValue>>;

// Differs from 0 and from the values stored in the tests, so a returned default cannot pass for a
// stored value.
constexpr float kCallerDefault = -1.25f;

struct KindCase {
    const char* name;
    std::vector<StoredValue> writes;  // applied in order to the same key
    std::int32_t as_int;
    float as_float;
    std::string as_string;
};

// A getter of the wrong kind behaves as if the key were absent: 0 for int, the caller's default
// for float and empty text for strings. After a stored 7 is replaced by "x", for example,
// `get_int` gives 0 again.
TEST(SaveStoreKinds, EachGetterSeesOnlyItsOwnKind) {
    const KindCase cases[] = {
        {"absent", {}, 0, kCallerDefault, ""},
        {"int", {StoredValue(7)}, 7, kCallerDefault, ""},
        {"float", {StoredValue(2.5f)}, 0, 2.5f, ""},
        {"text that looks like a number", {StoredValue("7")}, 0, kCallerDefault, "7"},
        {"int zero", {StoredValue(0)}, 0, kCallerDefault, ""},
        {"float zero is not the default", {StoredValue(0.0f)}, 0, 0.0f, ""},
        {"empty text", {StoredValue("")}, 0, kCallerDefault, ""},
        {"int replaced by text", {StoredValue(7), StoredValue("x")}, 0, kCallerDefault, "x"},
        {"text replaced by float", {StoredValue("x"), StoredValue(2.5f)}, 0, 2.5f, ""},
        {"float replaced by int", {StoredValue(2.5f), StoredValue(-9)}, -9, kCallerDefault, ""},
        {"text replaced by shorter text", {StoredValue("a longer text than fits inline"), StoredValue("b")}, 0,
         kCallerDefault, "b"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        SaveStore store;
        for (const StoredValue& v : c.writes) put(store, "Key", v);
        EXPECT_EQ(store.get_int("Key"), c.as_int);
        EXPECT_EQ(store.get_float("Key", kCallerDefault), c.as_float);
        EXPECT_EQ(store.get_string("Key"), c.as_string);
        // The getters cannot tell a stored 0 or empty text from an absent key, but `find` can: it
        // returns null just for the row without writes.
        const StoredValue* raw = store.find("Key");
        if (c.writes.empty()) {
            EXPECT_EQ(raw, nullptr);
        } else {
            ASSERT_NE(raw, nullptr);
            EXPECT_EQ(*raw, c.writes.back());
        }
    }
}

TEST(SaveStoreKeys, AreExactCaseSensitiveText) {
    SaveStore store;
    store.set_int("coins", 1);
    store.set_int("Coins", 2);
    // The key is a temporary string that is gone after this line, so the later lookup works only
    // if the store kept its own copy of the text.
    store.set_int(std::string("BuyLevel") + std::to_string(3), 4);

    EXPECT_EQ(store.get_int("coins"), 1);
    EXPECT_EQ(store.get_int("Coins"), 2);
    EXPECT_EQ(store.get_int("COINS"), 0);
    EXPECT_EQ(store.get_int("BuyLevel3"), 4);
    EXPECT_EQ(store.get_int("BuyLevel"), 0);
    EXPECT_EQ(store.get_int("BuyLevel30"), 0);
    // A view into a longer text must be looked up by its own length.
    EXPECT_EQ(store.get_int(std::string_view("BuyLevel3 and more").substr(0, 9)), 4);
}

TEST(SaveStoreKeys, DeleteRemovesTheValueUntilWrittenAgain) {
    SaveStore store;
    store.set_string("Name", "Ada");
    store.set_int("Stays", 1);
    store.delete_key("Name");
    EXPECT_EQ(store.find("Name"), nullptr);
    EXPECT_EQ(store.get_string("Name"), "");
    // The deleted key must be missing from the listing too, not appear there with an empty value.
    EXPECT_EQ(store.entries(), (std::vector<std::pair<std::string, StoredValue>>{{"Stays", 1}}));

    // Written again as another kind, to show that nothing of the old text value remains.
    store.set_float("Name", 1.5f);
    EXPECT_EQ(store.get_float("Name", kCallerDefault), 1.5f);
}

TEST(SaveStoreKeys, EntriesAreSortedAndLiveOnly) {
    SaveStore store;
    store.set_int("b", 2);
    store.set_string("a", "x");
    store.set_float("B", 0.5f);
    store.set_int("gone", 9);
    store.delete_key("gone");
    // The order is by byte value, which puts the capital "B" before "a".
    EXPECT_EQ(store.entries(), (std::vector<std::pair<std::string, StoredValue>>{{"B", 0.5f}, {"a", "x"}, {"b", 2}}));
}

TEST(SaveStoreWrites, ExistingKeyWritesDoNotAllocate) {
    SaveStore store;
    const std::string long_key = "Delivery.Route.Progress.Percent";  // longer than any inline buffer
    store.set_int(long_key, 1);
    store.set_float("Speed", 1.0f);
    store.set_string("Route", "harbour");
    // The keys are created and flushed before counting starts, because a first write may allocate.
    ASSERT_TRUE(store.flush());

    t_allocations = 0;
    for (int i = 0; i < 100; ++i) {
        // Counting is on around the three setters alone, so the flush and the test framework's own
        // allocations stay out of it.
        t_count_allocations = true;
        store.set_int(long_key, i);
        store.set_float("Speed", static_cast<float>(i));
        store.set_string("Route", "airport");
        t_count_allocations = false;
        // Flushing in every tenth round means the setters are measured both on keys that are
        // already dirty and on keys just made clean.
        if (i % 10 == 9) store.flush();  // flushing may allocate; the writes after it may not
    }
    EXPECT_EQ(t_allocations, 0);
    EXPECT_EQ(store.get_int(long_key), 99);
}

// Two writes to "a" must arrive as one entry with the last value 2, the delete as an empty
// optional, and the loaded but untouched "kept" not at all.
TEST(SaveStoreFlush, SendsEveryDirtyKeyOnceInOneWrite) {
    Fixture f({{"kept", 1}, {"gone", 2}});
    SaveStore& store = *f.store;
    EXPECT_EQ(store.get_int("kept"), 1);
    EXPECT_FALSE(store.has_dirty()) << "loading is not a change";

    store.set_int("a", 1);
    store.set_int("a", 2);
    store.set_string("t", "x");
    store.delete_key("gone");
    ASSERT_TRUE(store.flush());
    ASSERT_EQ(f.backend->writes.size(), 1u);
    EXPECT_EQ(f.backend->writes[0], (Written{{"a", StoredValue(2)}, {"gone", std::nullopt}, {"t", StoredValue("x")}}));
    EXPECT_FALSE(store.has_dirty());

    ASSERT_TRUE(store.flush());
    // The count is still that of the first flush: with nothing dirty, `flush` succeeds without
    // calling the backend.
    EXPECT_EQ(f.backend->attempts, 1) << "nothing dirty, nothing to write";
    EXPECT_EQ(store.find("gone"), nullptr);
    EXPECT_EQ(store.entries(),
              (std::vector<std::pair<std::string, StoredValue>>{{"a", 2}, {"kept", 1}, {"t", "x"}}));
}

TEST(SaveStoreFlush, WithoutBackendJustClearsDirty) {
    SaveStore store;
    store.set_int("a", 1);
    EXPECT_TRUE(store.has_dirty());
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.has_dirty());
    EXPECT_EQ(store.get_int("a"), 1);
}

TEST(SaveStoreFlush, FailedKeysAreRetriedAndReportedOncePerOutage) {
    Fixture f;
    SaveStore& store = *f.store;
    f.backend->fail = true;
    store.set_int("a", 1);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.has_dirty());
    store.set_int("b", 2);
    // A second failure in the same outage: the backend is tried again, but the error list below
    // must still hold one line.
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(f.backend->attempts, 2);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_NE(f.errors[0].find("disk on fire"), std::string::npos) << f.errors[0];

    f.backend->fail = false;
    EXPECT_TRUE(store.flush());
    ASSERT_EQ(f.backend->writes.size(), 1u);
    // Both keys, each from a different failed flush, go out together in the first write that
    // works.
    EXPECT_EQ(f.backend->writes[0], (Written{{"a", StoredValue(1)}, {"b", StoredValue(2)}}));
    EXPECT_FALSE(store.has_dirty());

    // After a success, the next outage is news again.
    f.backend->fail = true;
    store.set_int("c", 3);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(f.errors.size(), 2u);
}

// The hook changes the store while a batch is on its way. Whether that batch succeeds or fails,
// the next flush must carry a=2, new=5 and gone=3, because these are later than what was gathered.
TEST(SaveStoreFlush, ChangesMadeWhileWritingAreNotLost) {
    for (const bool write_fails : {false, true}) {
        SCOPED_TRACE(write_fails ? "write fails" : "write succeeds");
        Fixture f({{"gone", 1}});
        SaveStore& store = *f.store;
        store.set_int("a", 1);
        store.set_int("b", 1);
        store.delete_key("gone");
        f.backend->fail = write_fails;
        f.backend->during_write = [&] {
            store.set_int("a", 2);      // changed after being gathered
            store.set_int("new", 5);    // first written during the write
            store.set_int("gone", 3);   // revived while its delete is going out
        };
        // The result is not checked here because it differs between the two cases.
        store.flush();
        EXPECT_TRUE(store.has_dirty());
        EXPECT_EQ(store.get_int("gone"), 3);

        f.backend->fail = false;
        // Removes the record of the first write, if it succeeded, so that the next flush is the
        // one at index 0.
        f.backend->writes.clear();
        ASSERT_TRUE(store.flush());
        ASSERT_EQ(f.backend->writes.size(), 1u);
        Written expected{{"a", StoredValue(2)}, {"new", StoredValue(5)}, {"gone", StoredValue(3)}};
        // "b" was not touched by the hook, so it is still owed only if the first write failed.
        if (write_fails) expected.emplace("b", StoredValue(1));
        EXPECT_EQ(f.backend->writes[0], expected);
        EXPECT_FALSE(store.has_dirty());
    }
}

struct TickStep {
    double time;
    bool write_first;
    int expected_attempts;  // backend writes tried so far
};

// Time is passed in, so no real waiting is needed. In the first case the change at 0.1 goes out at
// 0.5 and the one at 0.6 at 1.0. At 2.1 half a second has long passed since the last write, so a
// new change goes out in the same tick.
TEST(SaveStoreTick, FlushesOnlyAfterHalfASecond) {
    const struct {
        const char* name;
        bool backend_fails;
        std::vector<TickStep> steps;
    } cases[] = {
        {"saving works",
         false,
         {{0.1, true, 0}, {0.49, false, 0}, {0.5, false, 1}, {0.6, true, 1}, {0.99, false, 1}, {1.0, false, 2},
          {2.0, false, 2}, {2.1, true, 3}}},
        {"a broken disk is retried every half second, not every frame",
         true,
         {{0.0, true, 0}, {0.5, false, 1}, {0.6, false, 1}, {0.9, false, 1}, {1.0, false, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.backend->fail = c.backend_fails;
        int value = 0;
        for (const TickStep& step : c.steps) {
            SCOPED_TRACE("t = " + std::to_string(step.time));
            // The value grows with each write, so the store is given a real change every time.
            if (step.write_first) f.store->set_int("a", ++value);
            f.store->tick(step.time);
            EXPECT_EQ(f.backend->attempts, step.expected_attempts);
        }
    }
}

TEST(SaveStoreLifetime, CheckpointFlushesFirst) {
    Fixture f;
    f.store->set_int("a", 1);
    f.store->checkpoint();
    // In the other order, the changes still in memory would miss the checkpoint.
    EXPECT_EQ(f.backend->calls, (std::vector<std::string>{"write", "checkpoint"}));
}

TEST(SaveStoreLifetime, DestructionSavesWhatIsStillDirty) {
    Fixture f;
    f.store->set_int("a", 1);
    // Destroys the store and its backend; the log survives because the fixture shares its
    // ownership.
    f.store.reset();
    ASSERT_EQ(f.backend->writes.size(), 1u);
    EXPECT_EQ(f.backend->writes[0], (Written{{"a", StoredValue(1)}}));
}

}  // namespace
