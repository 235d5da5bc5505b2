// Traffic on the shipped city: 15 cars and 7 pedestrians (the most the drive allows) round the
// avenue junction, with the player's truck standing among them. BM_TrafficAgentsStep is one physics
// step of the agents' own work (look ahead, junction turns, kerb checks, moving); BM_TrafficFrame
// is a whole headless frame of that scene, physics and everything else included.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kits/traffic/pedestrian.h"
#include "kits/traffic/traffic_car.h"
#include "kits/traffic/traffic_despawn.h"
#include "kits/traffic/traffic_network.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/engine.h"
#include "session/game_session.h"
#include "session/session_config.h"

namespace {

constexpr int kCars = 15, kWalkers = 7;

struct BusyCity {
    tg::GameSession session;
    std::vector<tg::TrafficCar*> cars;
    std::vector<tg::Pedestrian*> walkers;

    static tg::SessionConfig config() {
        tg::SessionConfig c;
        c.assets_dir = tg::assets_dir();
        c.clock_start = tg::DateTime{};
        return c;
    }
    BusyCity() : session(config()) {
        session.launch();
        tg::Engine& e = session.engine();
        e.load_scene("TrafficPreview");
        session.tick(0.02);
        // The player's truck from the drive, parked on a pavement by the junction.
        tg::GameObject& truck = e.create_object("Truck");
        truck.set_tag("Player");
        truck.transform().position = {10.0f, 0.3f, -20.0f};
        truck.add_component<tg::VehicleController>();
        cars = e.find_objects_of_type<tg::TrafficCar>();
        walkers = e.find_objects_of_type<tg::Pedestrian>();
        const tg::TrafficNetwork* net = tg::TrafficNetwork::of(e);
        auto car_slots = net->car_slots({0, 0, 0}, 30.0f, 140.0f);
        for (std::size_t i = 0; static_cast<int>(cars.size()) < kCars && i < car_slots.size(); i += 3) {
            tg::GameObject* o = e.instantiate(i % 2 ? "TrafficCarSedan" : "TrafficCarHatch");
            auto* c = o->get_component<tg::TrafficCar>();
            c->place(car_slots[i]);
            cars.push_back(c);
        }
        auto walk_slots = net->walk_slots({0, 0, 0}, 10.0f, 80.0f);
        for (std::size_t i = 0; static_cast<int>(walkers.size()) < kWalkers && i < walk_slots.size(); i += 5) {
            auto* p = e.instantiate("Pedestrian2")->get_component<tg::Pedestrian>();
            p->place(walk_slots[i]);
            walkers.push_back(p);
        }
        while (static_cast<int>(cars.size()) > kCars) {
            e.destroy(cars.back()->game_object());
            cars.pop_back();
        }
        while (static_cast<int>(walkers.size()) > kWalkers) {
            e.destroy(walkers.back()->game_object());
            walkers.pop_back();
        }
        // All stay for the measurement: nothing here is ever far enough to go.
        for (auto* d : e.find_objects_of_type<tg::TrafficDespawn>()) d->distance = 1e9f;
        // Let the traffic get going and queue up.
        for (int i = 0; i < 300; ++i) session.tick(0.02);
        cars = e.find_objects_of_type<tg::TrafficCar>();
        walkers = e.find_objects_of_type<tg::Pedestrian>();
    }
};

void BM_TrafficAgentsStep(benchmark::State& state) {
    BusyCity city;
    for (auto _ : state) {
        for (auto* c : city.cars) c->fixed_update();
        for (auto* p : city.walkers) p->fixed_update();
    }
    state.counters["cars"] = static_cast<double>(city.cars.size());
    state.counters["walkers"] = static_cast<double>(city.walkers.size());
}
BENCHMARK(BM_TrafficAgentsStep);

void BM_TrafficFrame(benchmark::State& state) {
    BusyCity city;
    for (auto _ : state) city.session.tick(1.0 / 60.0);
    state.counters["cars"] = static_cast<double>(city.cars.size());
}
BENCHMARK(BM_TrafficFrame);

}  // namespace
