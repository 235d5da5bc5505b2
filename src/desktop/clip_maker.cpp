/*
 * Works through a queue of clips, either on a worker thread or inside the calls that take the
 * results. `mutex_` guards the queue, the name being made and the finished clips, and `changed_`
 * wakes whoever waits in `take_all`.
 */
#include "desktop/clip_maker.h"

#include <algorithm>

#include "desktop/synth.h"

namespace tg {

ClipMaker::ClipMaker(std::vector<std::pair<std::string, float>> clips, bool threaded) {
    std::sort(clips.begin(), clips.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    queue_.assign(clips.begin(), clips.end());
#ifdef __EMSCRIPTEN__
    (void)threaded;  // a page without threads: a clip a call
#else
    if (threaded && !queue_.empty()) worker_ = std::thread([this] { run(); });
#endif
}

ClipMaker::~ClipMaker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// Must be called with the lock held and a clip in the queue; it returns with the lock held again.
// Synthesis runs unlocked, so other calls aren't blocked, and `making_` keeps the clip counted as
// pending meanwhile.
void ClipMaker::make_one(std::unique_lock<std::mutex>& lock) {
    auto [name, seconds] = queue_.front();
    queue_.pop_front();
    making_ = name;
    lock.unlock();
    std::vector<float> samples = synthesize_clip(name, seconds);
    lock.lock();
    making_.clear();
    made_.push_back({std::move(name), std::move(samples)});
    changed_.notify_all();
}

void ClipMaker::run() {
    std::unique_lock lock(mutex_);
    while (!stop_ && !queue_.empty()) make_one(lock);
}

// A clip already being made, made or unknown is not in the queue, so nothing changes.
void ClipMaker::prefer(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(queue_.begin(), queue_.end(), [&name](const auto& c) { return c.first == name; });
    if (it == queue_.end() || it == queue_.begin()) return;
    auto clip = *it;
    queue_.erase(it);
    queue_.push_front(std::move(clip));
}

std::vector<ClipMaker::Made> ClipMaker::take() {
    std::unique_lock lock(mutex_);
    if (!worker_.joinable() && !queue_.empty()) make_one(lock);
    // Hands over the finished clips and leaves the list empty, so each is taken once.
    return std::exchange(made_, {});
}

std::vector<ClipMaker::Made> ClipMaker::take_all() {
    std::unique_lock lock(mutex_);
    // An empty queue isn't enough: the last clip may still be in the making.
    if (worker_.joinable()) changed_.wait(lock, [this] { return queue_.empty() && making_.empty(); });
    else
        while (!queue_.empty()) make_one(lock);
    return std::exchange(made_, {});
}

bool ClipMaker::pending(const std::string& name) const {
    std::lock_guard lock(mutex_);
    if (making_ == name) return true;
    if (std::any_of(made_.begin(), made_.end(), [&name](const Made& m) { return m.name == name; })) return true;
    return std::any_of(queue_.begin(), queue_.end(), [&name](const auto& c) { return c.first == name; });
}

bool ClipMaker::finished() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() && making_.empty() && made_.empty();
}

}  // namespace tg
