#pragma once
// The cooldowns of the garage's five truck adverts. Once a truck's advert reward has been granted,
// its advert waits `msToWait` milliseconds before it may be asked for again; the wait survives
// restarts through the time of the last grant, kept as decimal ticks of the local date-time.
// The five timers differ only in their keys and the names of their ready and click operations,
// which the garage calls through each timer's `instance`.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/component.h"
#include "platform/ui.h"

namespace tg {

// "h:mm: ss" for a wait of `seconds_left` (hours unpadded, may pass 24).
std::string cooldown_text(float seconds_left);
// Parses the saved click time: decimal digits only, within 64 bits.
std::optional<std::uint64_t> parse_click_ticks(const std::string& text);

class TruckCooldown : public Component {
public:
    Handle<Text> TimerVS;           // countdown, or a single space when ready
    Handle<Text> RewardStatusText;  // the countdown as a sentence
    float msToWait = 0.0f;
    std::uint64_t lastTimeClicked = 0;  // ticks of the last grant; 0 = never
    bool checkunlockreward = false;     // set by every ready answer that is true

    void start() override;
    void update() override;

    // Seconds until the advert may be asked for again; below zero once it may.
    float seconds_left();
    bool ready();
    void click();

    static constexpr const char* kStatusLead = "rewarded add will be back after ";
    static constexpr char kReadyText = ' ';  // the countdown once the advert may run again

protected:
    explicit TruckCooldown(int number) : number_(number) {}

    template <class V>
    void describe_cooldown(V& v) {
        v.field("TimerVS", TimerVS);
        v.field("RewardStatusText", RewardStatusText);
        v.field("msToWait", msToWait);
        v.field("checkunlockreward", checkunlockreward);
    }

private:
    std::uint64_t now_ticks() const;
    void save_click_time();
    int number_;
};

// One class per truck, so the garage reaches each by its own name.
#define TG_TRUCK_COOLDOWN(Cls, N)                                                        \
    class Cls : public TruckCooldown {                                                   \
        TG_COMPONENT(Cls)                                                                \
    public:                                                                              \
        static inline Handle<Cls> instance;                                              \
        Cls() : TruckCooldown(N) {}                                                      \
        void awake() override { instance = this; }                                       \
        void on_destroy() override {                                                     \
            if (instance.get() == this) instance = nullptr;                              \
        }                                                                                \
        bool Ready##N() { return ready(); }                                              \
        void Click##N() { click(); }                                                     \
        template <class V>                                                               \
        void describe(V& v) {                                                            \
            describe_cooldown(v);                                                        \
            v.operation("Ready" #N, &Cls::Ready##N);                                     \
            v.operation("Click" #N, &Cls::Click##N);                                     \
        }                                                                                \
    };

TG_TRUCK_COOLDOWN(DailyReward1, 1)
TG_TRUCK_COOLDOWN(DailyReward2, 2)
TG_TRUCK_COOLDOWN(DailyReward3, 3)
TG_TRUCK_COOLDOWN(DailyReward4, 4)
TG_TRUCK_COOLDOWN(DailyReward5, 5)

#undef TG_TRUCK_COOLDOWN

}  // namespace tg
