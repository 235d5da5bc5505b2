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

TEST(SyncQueue, AFailureIsSaidOnceUntilACopySucceeds) {
    SyncQueue q;
    std::vector<std::string> said;
    auto report = [&](const std::string& e) { said.push_back(e); };
    for (const char* error : {"QuotaExceededError", "QuotaExceededError", "AbortError"}) {
        q.request();
        EXPECT_FALSE(q.finished(false, error, report));
    }
    ASSERT_EQ(said, std::vector<std::string>{"QuotaExceededError"});
    q.request();
    q.finished(true, "", report);
    q.request();
    q.finished(false, "AbortError", report);
    EXPECT_EQ(said, (std::vector<std::string>{"QuotaExceededError", "AbortError"}));
}

TEST(SyncQueue, AFailedCopyStillStartsTheQueuedOne) {
    SyncQueue q;
    q.request();
    q.request();
    EXPECT_TRUE(q.finished(false, "AbortError", nullptr));
    EXPECT_TRUE(q.busy());
}

// A backend that fails while told to, counting what reached it.
class FakeBackend : public tg::StoreBackend {
public:
    explicit FakeBackend(bool& fail) : fail_(fail) {}
    std::vector<std::pair<std::string, tg::StoredValue>> load_all() override { return {{"Coins", std::int32_t{40}}}; }
    void write(const std::vector<tg::StoreChange>&) override {
        if (fail_) throw tg::StoreError("disk full");
    }
    void checkpoint() override {
        if (fail_) throw tg::StoreError("disk full");
    }

private:
    bool& fail_;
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

}  // namespace
