/*
 * Builds a scene around one truck and lets a test drive it by hand. The constructor registers the
 * catalogue and the model files, splices the caller's fragments into the scene text, loads it and
 * lets the truck settle. After that drive() writes the controls and steps the engine, while the
 * truck is looked up by name on every call.
 */
#pragma once
// A truck from the real models and truck file on a wide flat yard, driven by its controls.
#include <fstream>
#include <sstream>
#include <string>

#include "kits/vehicle/trailer.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/truck_data.h"
#include "session/session_config.h"
#include "support/engine_fixture.h"

namespace tgtest {

inline std::string read_asset(const std::string& rel) {
    std::ifstream in(tg::assets_dir() / rel);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An engine with the real truck catalogue and models, stepping at the physics rate.
struct VehicleFixture : EngineFixture {
    tg::TruckCatalog catalog;
    explicit VehicleFixture(const std::string& extra_objects = "", const std::string& controller_fields = "",
                            int truck = 0) {
        dt = 0.02;
        catalog.trucks = tg::load_truck_data(tg::assets_dir() / "trucks.json");
        engine->provide<tg::TruckCatalog>(&catalog);
        for (int i = 1; i <= 6; ++i)
            scenes.add_resource("Truck" + std::to_string(i), read_asset("resources/Truck" + std::to_string(i) + ".json"));
        scenes.add_resource("Trailer", read_asset("resources/Trailer.json"));
        // Both fragments are pasted in raw, so a non-empty one must start with its own comma:
        // ,"trailer":"Trailer" lands right after truckIndex inside the controller.
        std::string text = R"({"name":"GamePlay","objects":[
            {"name":"Ground","transform":{"position":[0,-0.5,0]},"components":[{"type":"BoxCollider","size":[6000,1,20000]}]},
            {"name":"Truck","components":[{"type":"VehicleController","truckIndex":)" +
                           std::to_string(truck) + controller_fields + "}]}" + extra_objects + "]}";
        load(text);
        frames(50);  // settle on the springs
    }
    tg::VehicleController& truck() { return *engine->find("Truck")->get_component<tg::VehicleController>(); }
    tg::GameObject& truck_object() { return *engine->find("Truck"); }
    void drive(float throttle, float brake, float steer, double seconds, bool handbrake = false) {
        // Rounds to the nearest step, so 1.0 s at 0.02 gives 50 frames even if the division falls
        // just short, and passing dt gives exactly one.
        int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) {
            truck().controls = {throttle, brake, steer, handbrake};
            frames(1);
        }
    }
    // The height of the truck's own up axis: 1 when level, 0 on its side, -1 on its roof.
    float up_y() { return (truck_object().world_rotation() * glm::vec3(0, 1, 0)).y; }
};

}  // namespace tgtest
