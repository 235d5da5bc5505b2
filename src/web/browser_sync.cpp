/*
 * Decides when copies run, and turns store writes into requests for them. SyncQueue starts nothing
 * itself: each true it returns obliges the caller to start a copy and report its end to
 * finished().
 */
#include "web/browser_sync.h"

namespace tg {

bool SyncQueue::request() {
    if (running_) {
        queued_ = true;
        return false;
    }
    running_ = true;
    return true;
}

bool SyncQueue::finished(bool ok, const std::string& error, const std::function<void(const std::string&)>& report) {
    if (ok) {
        retrying_ = false;
        failure_said_ = false;
    } else if (!retrying_) {
        retrying_ = true;
        queued_ = true;
    } else {
        retrying_ = false;
        if (!failure_said_ && report) report(error);
        failure_said_ = true;
    }
    // The waiting copy becomes the running one: a first failure sets queued_, so this returns true
    // and the retry starts.
    running_ = queued_;
    queued_ = false;
    return running_;
}

SyncedBackend::~SyncedBackend() {
    // Closed before the callback, so the copy it asks for sees the folder as closing left it.
    inner_.reset();
    if (written_) written_();
}

void SyncedBackend::write(const std::vector<StoreChange>& changes) {
    inner_->write(changes);
    if (written_) written_();
}

void SyncedBackend::checkpoint() {
    inner_->checkpoint();
    if (written_) written_();
}

}  // namespace tg
