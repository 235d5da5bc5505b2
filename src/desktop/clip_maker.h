#pragma once
// Makes the game's sound clips one after another, away from the frames: on one worker thread, or
// in a build without threads one clip a frame. The window opens and draws while they are made;
// a clip asked for before its turn moves to the front, and one needed at once can be waited for.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tg {

class ClipMaker {
public:
    struct Made {
        std::string name;
        std::vector<float> samples;  // as synthesize_clip makes them; empty for an unknown name
    };
    // Clips by name and length in seconds; made shortest first (the menus' clicks before the
    // music), the order of equal lengths by name.
    ClipMaker(std::vector<std::pair<std::string, float>> clips, bool threaded);
    // Stops after the clip being made.
    ~ClipMaker();
    ClipMaker(const ClipMaker&) = delete;
    ClipMaker& operator=(const ClipMaker&) = delete;

    // Makes `name` next, if it is still waiting.
    void prefer(const std::string& name);
    // The clips made since the last call; without a thread, first makes the next one here.
    std::vector<Made> take();
    // Every clip not yet taken, waiting for (or making) what is left.
    std::vector<Made> take_all();
    // True while the clip waits, is being made, or is made but not yet taken.
    bool pending(const std::string& name) const;
    // Nothing waits, is being made or is left to take.
    bool finished() const;

private:
    void run();
    // Makes the front clip; the caller holds no lock.
    void make_one(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::string, float>> queue_;
    std::string making_;  // the clip being made, empty when none
    std::vector<Made> made_;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace tg
