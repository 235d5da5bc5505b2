#pragma once
// A list of listeners that a component raises. A listener keeps the id it got to remove itself,
// and may remove itself (or others) while the event is being raised.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tg {

// A list of listeners that a component raises with the event's arguments.
template <class... Args>
class Event {
public:
    using Id = std::uint64_t;

    Id add(std::function<void(Args...)> fn) {
        listeners_.push_back({++last_id_, std::move(fn)});
        return last_id_;
    }
    void remove(Id id) {
        std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
    }
    std::size_t size() const { return listeners_.size(); }

    void raise(Args... args) const {
        auto copy = listeners_;
        for (auto& l : copy) l.fn(args...);
    }

private:
    // One listener with the id it removes itself by.
    struct Listener {
        Id id;
        std::function<void(Args...)> fn;
    };
    std::vector<Listener> listeners_;
    Id last_id_ = 0;
};

}  // namespace tg
