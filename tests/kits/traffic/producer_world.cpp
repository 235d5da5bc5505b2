/*
 * Builds the flat world the traffic producer tests run in and lays out rings of places for them.
 * The constructor registers the car and walker templates, hands the quota and the places to the
 * engine, and only then loads a scene with ground, truck and camera, so the spawner in it can find
 * them.
 */
#include "kits/traffic/producer_world.h"

#include <cmath>

namespace tgtest {

ProducerWorld::ProducerWorld(const std::string& objects) {
    dt = 1.0 / 50.0;
    scenes.add_resource("TestCar", R"({"name":"TestCar","tag":"IaCar","components":[
        {"type":"Rigidbody","isKinematic":true,"mass":1200},{"type":"BoxCollider","size":[2,1.5,4.5],"center":[0,0.75,0]},
        {"type":"MeshRenderer","size":[2,1.5,4.5]}]})");
    scenes.add_resource("TestWalker", R"({"name":"TestWalker","tag":"Walker","components":[
        {"type":"Rigidbody","isKinematic":true,"mass":70},{"type":"BoxCollider","size":[0.6,1.8,0.6],"center":[0,0.9,0]}]})");
    engine->provide<tg::TrafficQuota>(&quota);
    engine->provide<tg::TrafficPlaces>(&places);
    load(R"({"name":"GamePlay","objects":[
      {"name":"Ground","transform":{"position":[0,-0.5,0]},"components":[{"type":"BoxCollider","size":[2000,1,2000]}]},
      {"name":"Truck","tag":"Player","transform":{"position":[0,0,0]},"components":[
         {"type":"Rigidbody","isKinematic":true,"mass":9000},{"type":"BoxCollider","size":[2.6,3,9],"center":[0,1.5,0]}]},
      {"name":"Rig","transform":{"position":[0,4,-8]},"children":[
         {"name":"MainCamera","tag":"MainCamera","components":[{"type":"Camera","fieldOfView":60,"far":1000},
                                                                {"type":"TrafficSpawner"}]}]})" +
         (objects.empty() ? "" : "," + objects) + "]}");
    // Set after loading, since the truck does not exist before that.
    quota.centre = tg::Handle<tg::GameObject>(&obj("Truck"));
}

std::vector<tg::TrafficSlot> ProducerWorld::ring(float radius, float step, float from, float to) {
    std::vector<tg::TrafficSlot> out;
    // The end angle is left out, so a full ring does not place a second slot at 360 degrees on top
    // of the one at 0.
    for (float a = from; a < to; a += step) {
        float r = glm::radians(a);
        tg::TrafficSlot s;
        s.position = {radius * std::sin(r), 0.0f, radius * std::cos(r)};
        // A quarter turn from the outward direction: the slot at angle 0 lies on +Z and faces +X.
        s.heading = a + 90.0f;
        out.push_back(s);
    }
    return out;
}

}  // namespace tgtest
