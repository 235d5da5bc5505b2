// Which body carries which collider, as the world changes: colliders added after their body,
// a collider passing between bodies, a body despawned alone, a static box moved after standing
// still. Each case is probed with rays straight down: what they hit, and whether skipping a body
// skips the box (it does only when that body carries it).
#include <gtest/gtest.h>

#include <functional>

#include "platform/physics.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

const char* kGround = R"({"name":"Ground","transform":{"position":[0,-0.5,0]},
    "components":[{"type":"BoxCollider","size":[100,1,100]}]})";

std::string scene(const std::string& objects) {
    return std::string(R"({"name":"GamePlay","objects":[)") + kGround + "," + objects + "]}";
}

// A ray down from high above (x, z), skipping the body of `skip` (an object path) when given:
// the name of the first object hit, or "" for nothing.
struct Probe {
    float x, z;
    const char* skip;
    const char* hits;
};

struct Case {
    const char* what;
    std::string objects;
    std::function<void(Engine&)> change;
    std::vector<Probe> before, after;
    std::size_t bodies_after;
};

GameObject& add_box_child(GameObject& parent, const char* name, glm::vec3 at) {
    auto o = std::make_unique<GameObject>(name);
    o->transform().position = at;
    GameObject& child = parent.add_child(std::move(o));
    child.add_component<BoxCollider>();
    return child;
}

std::string hit_name(Engine& e, const Probe& p) {
    const Rigidbody* skip = p.skip[0] ? e.find(p.skip)->get_component<Rigidbody>() : nullptr;
    auto hit = e.physics().raycast({p.x, 20.0f, p.z}, {0, -1, 0}, 40.0f, skip);
    return hit && hit->collider ? hit->collider->game_object().name() : "";
}

void check(Engine& e, const std::vector<Probe>& probes, const char* when) {
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::string(when) + ": ray at x " + std::to_string(p.x) + " skipping '" + p.skip + "'");
        EXPECT_EQ(hit_name(e, p), p.hits);
    }
}

}  // namespace

TEST(PhysicsTopology, CollidersFollowTheBodyThatCarriesThem) {
    const std::vector<Case> cases = {
        {"a box added to a body after it, on the body's own object",
         R"({"name":"Cart","transform":{"position":[0,1,0]},"components":[{"type":"Rigidbody","isKinematic":true}]})",
         [](Engine& e) { e.find("Cart")->add_component<BoxCollider>(); },
         {{0, 0, "", "Ground"}},
         {{0, 0, "", "Cart"}, {0, 0, "Cart", "Ground"}},
         1},
        {"a box added to a body after it, on a new child object",
         R"({"name":"Cart","transform":{"position":[0,1,0]},"components":[{"type":"Rigidbody","isKinematic":true}]})",
         [](Engine& e) { add_box_child(*e.find("Cart"), "Deck", {3, 0, 0}); },
         {{3, 0, "", "Ground"}},
         {{3, 0, "", "Deck"}, {3, 0, "Cart", "Ground"}},
         1},
        {"a body added over a box the static world had",
         R"({"name":"Crate","transform":{"position":[0,1,0]},"components":[{"type":"BoxCollider"}]})",
         [](Engine& e) { e.find("Crate")->add_component<Rigidbody>().set_kinematic(true); },
         {{0, 0, "", "Crate"}},
         {{0, 0, "", "Crate"}, {0, 0, "Crate", "Ground"}},
         1},
        {"a trailer's box passes from the truck's body to a body of its own",
         R"({"name":"Truck","transform":{"position":[0,1,0]},"components":[
             {"type":"Rigidbody","isKinematic":true},{"type":"BoxCollider"}],
             "children":[{"name":"Trailer","transform":{"position":[0,0,-6]},"components":[{"type":"BoxCollider"}]}]})",
         [](Engine& e) { e.find("Truck/Trailer")->add_component<Rigidbody>().set_kinematic(true); },
         {{0, -6, "Truck", "Ground"}},
         {{0, -6, "Truck", "Trailer"}, {0, -6, "Truck/Trailer", "Ground"}, {0, 0, "Truck/Trailer", "Truck"},
          {0, 0, "Truck", "Ground"}},
         2},
        {"and back to the truck when the trailer's body is switched off",
         R"({"name":"Truck","transform":{"position":[0,1,0]},"components":[
             {"type":"Rigidbody","isKinematic":true},{"type":"BoxCollider"}],
             "children":[{"name":"Trailer","transform":{"position":[0,0,-6]},"components":[
             {"type":"Rigidbody","isKinematic":true},{"type":"BoxCollider"}]}]})",
         [](Engine& e) { e.find("Truck/Trailer")->get_component<Rigidbody>()->set_enabled(false); },
         {{0, -6, "Truck", "Trailer"}, {0, -6, "Truck/Trailer", "Ground"}},
         {{0, -6, "Truck", "Ground"}, {0, -6, "", "Trailer"}, {0, 0, "Truck", "Ground"}},
         1},
        {"a despawned car's body goes alone; the other car keeps its boxes",
         R"({"name":"CarA","transform":{"position":[-5,0.5,0]},"components":[{"type":"Rigidbody"},{"type":"BoxCollider"}]},
            {"name":"CarB","transform":{"position":[5,0.5,0]},"components":[{"type":"Rigidbody"},{"type":"BoxCollider"}],
             "children":[{"name":"Roof","transform":{"position":[0,1,0]},"components":[{"type":"BoxCollider"}]}]})",
         [](Engine& e) { e.destroy(*e.find("CarA")); },
         {{-5, 0, "", "CarA"}, {5, 0, "", "Roof"}},
         {{-5, 0, "", "Ground"}, {5, 0, "", "Roof"}, {5, 0, "CarB", "Ground"}},
         1},
        {"a box switched off leaves its body; the body keeps the rest",
         R"({"name":"Car","transform":{"position":[0,0.5,0]},"components":[{"type":"Rigidbody"},{"type":"BoxCollider"}],
             "children":[{"name":"Roof","transform":{"position":[0,1,0]},"components":[{"type":"BoxCollider"}]},
                         {"name":"Boot","transform":{"position":[0,0,-1]},"components":[{"type":"BoxCollider"}]}]})",
         [](Engine& e) { e.find("Car/Roof")->get_component<BoxCollider>()->set_enabled(false); },
         {{0, 0, "", "Roof"}, {0, -1, "", "Boot"}},
         {{0, 0, "", "Car"}, {0, -1, "", "Boot"}, {0, -1, "Car", "Ground"}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineFixture f;
        f.dt = 0.02;
        f.load(scene(c.objects));
        f.frames(30);  // long enough for the still boxes to be left alone by the broadphase
        check(*f.engine, c.before, "before");
        c.change(*f.engine);
        f.frames(30);
        check(*f.engine, c.after, "after");
        EXPECT_EQ(f.engine->physics().body_count(), c.bodies_after);
    }
}

TEST(PhysicsTopology, ABodyWithoutBoxesWaitsAndFallsOnceGivenOne) {
    EngineFixture f;
    f.dt = 0.02;
    f.load(scene(R"({"name":"Cart","transform":{"position":[0,5,0]},"components":[{"type":"Rigidbody","mass":2}]})"));
    f.frames(30);
    GameObject* cart = f.engine->find("Cart");
    EXPECT_FLOAT_EQ(cart->world_position().y, 5.0f);  // nothing to collide with: not in the world
    add_box_child(*cart, "Deck", {0, 0, 0});
    f.frames(100);
    EXPECT_NEAR(cart->world_position().y, 0.5f, 0.05f);
}

// A static box that stood still for many steps is moved by game code: bodies resting on it and
// rays meet it at its new place only.
TEST(PhysicsTopology, AStillStaticBoxThatMovesTakesItsNewBounds) {
    struct Move {
        const char* what;
        std::function<void(GameObject& pivot, GameObject& shelf)> apply;
        float shelf_x;  // where the shelf is afterwards
    };
    const std::vector<Move> moves = {
        {"through its parent", [](GameObject& pivot, GameObject&) { pivot.transform().position.x = 30.0f; }, 30.0f},
        {"by its own position", [](GameObject&, GameObject& shelf) { shelf.transform().position.x = 30.0f; }, 30.0f},
        {"shrunk to nothing under the box", [](GameObject&, GameObject& shelf) {
             shelf.get_component<BoxCollider>()->size = {1.0f, 1.0f, 1.0f};
             shelf.transform().position.x = 5.0f;
         }, 5.0f},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        EngineFixture f;
        f.dt = 0.02;
        f.load(scene(R"({"name":"Pivot","children":[{"name":"Shelf","transform":{"position":[0,2,0]},
                "components":[{"type":"BoxCollider","size":[4,1,4]}]}]},
            {"name":"Box","transform":{"position":[0,3.5,0]},"components":[{"type":"Rigidbody","mass":1},{"type":"BoxCollider"}]})"));
        f.frames(100);
        GameObject* box = f.engine->find("Box");
        ASSERT_NEAR(box->world_position().y, 3.0f, 0.05f);  // resting on the shelf
        m.apply(*f.engine->find("Pivot"), *f.engine->find("Pivot/Shelf"));
        box->get_component<Rigidbody>()->wake_up();
        f.frames(100);
        EXPECT_NEAR(box->world_position().y, 0.5f, 0.05f);  // fell to the ground
        EXPECT_EQ(hit_name(*f.engine, {m.shelf_x, 0, "", ""}), "Shelf");
        EXPECT_EQ(hit_name(*f.engine, {-1.5f, 1.5f, "", ""}), "Ground");
    }
}

// A truck and its trailer body never push each other. The trailer's body going must leave no trace
// of it in the truck's list of bodies it ignores, however often the world changed before: a body
// made next is met like any other (over a few rounds one gets the trailer's memory).
TEST(PhysicsTopology, ABodyAfterAGoneTrailerBodyIsMetByTheTruck) {
    EngineFixture f;
    f.dt = 0.02;
    f.load(scene(R"({"name":"Truck","transform":{"position":[0,1,0]},"components":[
        {"type":"Rigidbody","isKinematic":true},{"type":"BoxCollider","size":[4,1,4]}],
        "children":[{"name":"Trailer","transform":{"position":[0,0,-10]},"components":[
        {"type":"Rigidbody","isKinematic":true},{"type":"BoxCollider"}]}]},
        {"name":"Sign","transform":{"position":[20,1,0]},"components":[{"type":"BoxCollider"}]},
        {"name":"Spawner"})"));
    f.frames(2);
    auto* sign = f.engine->find("Sign")->get_component<BoxCollider>();
    auto* trailer = f.engine->find("Truck/Trailer")->get_component<Rigidbody>();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        trailer->set_enabled(true);
        // The world changes a few times: a sign switched off and on.
        for (int i = 0; i < 6; ++i) {
            sign->set_enabled(i % 2 == 1);
            f.frames(1);
        }
        // The trailer's body switched off, and a crate's body made at once, before the next step.
        trailer->set_enabled(false);
        auto crate = std::make_unique<GameObject>("Crate");
        crate->transform().position = {0.0f, 3.0f, 0.0f};
        GameObject& c = f.engine->find("Spawner")->add_child(std::move(crate));
        c.add_component<Rigidbody>();
        c.add_component<BoxCollider>();
        f.frames(100);
        EXPECT_NEAR(c.world_position().y, 2.0f, 0.05f);  // on the truck, not through it
        f.engine->destroy(c);
        f.frames(1);
    }
}
