#pragma once
// What the game allows the traffic kit: how many cars and pedestrians may live at once, which
// templates to copy, and where the player is. The game's controller implements it and hands
// itself to the engine (`engine.provide<TrafficQuota>(this)`); the producers find it there, so
// the kit never includes the game.
#include <string>
#include <vector>

namespace tg {

class GameObject;

enum class TrafficKind { Vehicle, Human };

class TrafficQuota {
public:
    virtual ~TrafficQuota() = default;
    virtual int traffic_limit(TrafficKind kind) const = 0;
    virtual int traffic_live(TrafficKind kind) const = 0;
    // The producer that made (+1) or lost (-1) an agent says so; nothing else changes the count.
    virtual void count_traffic(TrafficKind kind, int delta) = 0;
    virtual const std::vector<std::string>& traffic_templates(TrafficKind kind) const = 0;
    // The object traffic is placed around; nullptr for the scene's player vehicle.
    virtual GameObject* traffic_centre() const = 0;
};

}  // namespace tg
