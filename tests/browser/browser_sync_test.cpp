#include "web/browser_sync.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tg::SyncQueue;

TEST(SyncQueue, OneCopyAtATimeWithOneMoreQueuedBehindIt) {
    SyncQueue q;
    std::vector<std::string> said;
    auto report = [&](const std::string& e) { said.push_back(e); };
    EXPECT_TRUE(q.request());   // idle: start now
    EXPECT_FALSE(q.request());  // running: queued
    EXPECT_FALSE(q.request());  // still one queued, not two
    EXPECT_TRUE(q.queued());
    EXPECT_TRUE(q.finished(true, "", report));  // the queued one starts
    EXPECT_TRUE(q.busy());
    EXPECT_FALSE(q.queued());
    EXPECT_FALSE(q.finished(true, "", report));  // nothing more
    EXPECT_FALSE(q.busy());
    EXPECT_TRUE(q.request());
    EXPECT_TRUE(said.empty());
}

TEST(SyncQueue, AFailedCopyIsMadeOnceMoreAndOnlyASecondFailureIsSaid) {
    SyncQueue q;
    std::vector<std::string> said;
    auto report = [&](const std::string& e) { said.push_back(e); };
    ASSERT_TRUE(q.request());
    EXPECT_TRUE(q.finished(false, "FS error", report));  // at once, once more
    EXPECT_TRUE(q.busy());
    EXPECT_TRUE(said.empty());
    EXPECT_FALSE(q.finished(true, "", report));  // the second try took it
    EXPECT_TRUE(said.empty());

    ASSERT_TRUE(q.request());
    EXPECT_TRUE(q.finished(false, "QuotaExceededError", report));
    EXPECT_FALSE(q.finished(false, "QuotaExceededError", report));  // two tries, then it waits for the next write
    EXPECT_FALSE(q.busy());
    EXPECT_EQ(said, std::vector<std::string>{"QuotaExceededError"});
}

TEST(SyncQueue, AFailureIsSaidOnceUntilACopySucceeds) {
    SyncQueue q;
    std::vector<std::string> said;
    auto report = [&](const std::string& e) { said.push_back(e); };
    auto fail_twice = [&](const char* error) {
        q.request();
        q.finished(false, error, report);
        q.finished(false, error, report);
    };
    fail_twice("QuotaExceededError");
    fail_twice("AbortError");
    ASSERT_EQ(said, std::vector<std::string>{"QuotaExceededError"});
    q.request();
    q.finished(true, "", report);
    fail_twice("AbortError");
    EXPECT_EQ(said, (std::vector<std::string>{"QuotaExceededError", "AbortError"}));
}

TEST(SyncQueue, ACopyQueuedDuringAFailedOneStillFollowsIt) {
    SyncQueue q;
    std::vector<std::string> said;
    auto report = [&](const std::string& e) { said.push_back(e); };
    q.request();
    q.request();  // a write during the copy
    EXPECT_TRUE(q.finished(false, "FS error", report));
    EXPECT_FALSE(q.queued());  // the retry and the queued copy are one and the same
    EXPECT_FALSE(q.finished(true, "", report));
    EXPECT_TRUE(said.empty());
}

// A backend that fails while told to.
class FakeBackend : public tg::StoreBackend {
public:
    explicit FakeBackend(bool& fail, bool* closed = nullptr) : fail_(fail), closed_(closed) {}
    ~FakeBackend() override {
        if (closed_) *closed_ = true;
    }
    std::vector<std::pair<std::string, tg::StoredValue>> load_all() override { return {{"Coins", std::int32_t{40}}}; }
    void write(const std::vector<tg::StoreChange>&) override {
        if (fail_) throw tg::StoreError("disk full");
    }
    void checkpoint() override {
        if (fail_) throw tg::StoreError("disk full");
    }

private:
    bool& fail_;
    bool* closed_;
};

// The copy follows each flush and checkpoint the store makes, and nothing else.
TEST(SyncedBackend, AsksForACopyAfterEachWriteThatReachedTheSave) {
    bool fail = false;
    int copies = 0;
    tg::SaveStore store(std::make_unique<tg::SyncedBackend>(std::make_unique<FakeBackend>(fail), [&] { ++copies; }));
    EXPECT_EQ(store.get_int("Coins"), 40);  // reads pass through
    EXPECT_EQ(copies, 0);

    store.set_int("Coins", 790);
    store.tick(1.0);  // the periodic flush
    EXPECT_EQ(copies, 1);
    store.tick(2.0);  // nothing dirty: no write, no copy
    EXPECT_EQ(copies, 1);

    store.set_int("Coins", 1090);
    fail = true;
    EXPECT_FALSE(store.flush());
    store.checkpoint();
    EXPECT_EQ(copies, 1);  // nothing was written, so nothing to copy

    fail = false;
    EXPECT_TRUE(store.flush());  // the retry
    EXPECT_EQ(copies, 2);
    store.checkpoint();  // a scene change or the page going away
    EXPECT_EQ(copies, 3);
}

// In the browser too the menu hears that the save found at start was set aside.
TEST(SyncedBackend, SaysWhenTheSaveFoundAtStartWasSetAside) {
    struct Damaged : tg::StoreBackend {
        std::vector<std::pair<std::string, tg::StoredValue>> load_all() override { return {}; }
        void write(const std::vector<tg::StoreChange>&) override {}
        bool set_aside_at_open() const override { return true; }
    };
    tg::SaveStore store(std::make_unique<tg::SyncedBackend>(std::make_unique<Damaged>(), [] {}));
    EXPECT_EQ(store.file_event(), tg::SaveFileEvent::SetAsideAtStart);
}

TEST(SyncedBackend, AsksForACopyOnceTheSaveHasClosed) {
    bool fail = false, closed = false, closed_before_copy = false;
    int copies = 0;
    {
        tg::SaveStore store(std::make_unique<tg::SyncedBackend>(std::make_unique<FakeBackend>(fail, &closed), [&] {
            ++copies;
            closed_before_copy = closed;
        }));
        store.set_int("Coins", 850);
    }  // the last flush, then the close
    EXPECT_EQ(copies, 2);
    EXPECT_TRUE(closed_before_copy);
}

}  // namespace
