#pragma once
// Keeping the save folder's copy in the browser's storage up to date: the order of the copies,
// and the store backend that asks for one after each write. Plain C++, so native tests run it.
#include <functional>
#include <memory>
#include <string>

#include "platform/save_store.h"

namespace tg {

// Copies of the folder to the browser's storage, one at a time. A request during a copy is kept
// as one more copy after it (a second request adds nothing: that copy takes everything).
// A copy fails when a file goes away under it (the save closing), and a failed copy may have
// stored part of the folder, so it is made once more at once; only a failed second try is
// reported, once (through `report`) until a copy succeeds again.
class SyncQueue {
public:
    // True when the caller should start a copy now.
    bool request();
    // The running copy is over; true when the caller should start the next one now.
    bool finished(bool ok, const std::string& error, const std::function<void(const std::string&)>& report);
    bool busy() const { return running_; }
    bool queued() const { return queued_; }

private:
    bool running_ = false;
    bool queued_ = false;
    bool retrying_ = false;
    bool failure_said_ = false;
};

// The store's own backend with a call after every write and checkpoint that reached it (so a
// failed write asks for nothing: it wrote nothing), and after it closes (closing folds the
// journal back into the save and removes it).
class SyncedBackend : public StoreBackend {
public:
    SyncedBackend(std::unique_ptr<StoreBackend> inner, std::function<void()> written)
        : inner_(std::move(inner)), written_(std::move(written)) {}
    ~SyncedBackend() override;

    std::vector<std::pair<std::string, StoredValue>> load_all() override { return inner_->load_all(); }
    void write(const std::vector<StoreChange>& changes) override;
    void checkpoint() override;
    bool set_aside_at_open() const override { return inner_->set_aside_at_open(); }

private:
    std::unique_ptr<StoreBackend> inner_;
    std::function<void()> written_;
};

}  // namespace tg
