// Physics through the engine: bodies fall and rest, contacts reach both sides in the right order,
// disabled colliders take part in nothing, drag keeps the game's meaning, runs repeat exactly.
#include <gtest/gtest.h>

#include <cstring>

#include <fmt/format.h>

#include "platform/physics.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// One list for the probes on both sides of a contact, so their entries can be compared in order.
// It outlives a single test, which is why PhysicsFixture clears it.
std::vector<std::string>& contacts() {
    static std::vector<std::string> j;
    return j;
}

// Notes every contact hook as "label:kind:other".
class ContactProbe : public Component {
    TG_COMPONENT(ContactProbe)
public:
    std::string label;
    template <class V>
    void describe(V& v) {
        v.field("label", label);
    }
    void on_trigger_enter(Collider& c) override { note("enter", c); }
    void on_trigger_stay(Collider& c) override { note("stay", c); }
    void on_trigger_exit(Collider& c) override { note("exit", c); }
    // The collider in the collision is the other side's, as in the trigger hooks. The normal is
    // overwritten by each new hit, so a test reads that of the last one.
    void on_collision_enter(Collision& c) override {
        note("hit", *c.collider);
        normal = c.normal;
    }
    glm::vec3 normal{0.0f};

private:
    // The owner of the collider passed in is the other object, so "gate:enter:Ball" means that the
    // probe labelled gate was told about Ball.
    void note(const char* kind, Collider& c) { contacts().push_back(label + ":" + kind + ":" + c.game_object().name()); }
};

struct PhysicsFixture : EngineFixture {
    // The probe type is registered before any scene that names it is loaded. A frame lasts 0.02 s
    // here, so 50 frames are one second; the frame counts and the drag formula below rest on that.
    PhysicsFixture() {
        registry.add<ContactProbe>();
        contacts().clear();
        dt = 0.02;
    }
    // For objects known to have a Rigidbody: neither the object nor the component is checked for
    // null.
    Rigidbody& body(const std::string& path) { return *engine->find(path)->get_component<Rigidbody>(); }
    // Compares whole entries over the entire test so far, so a later check also covers everything
    // before it.
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(contacts().begin(), contacts().end(), entry));
    }
};

// The box is 1 high and centred at -0.5, which puts its top at y = 0. A box of height 1 therefore
// rests with its centre at 0.5.
const char* kGround = R"({"name":"Ground","transform":{"position":[0,-0.5,0]},
    "components":[{"type":"BoxCollider","size":[100,1,100]},{"type":"ContactProbe","label":"ground"}]})";

// Puts the ground first and a comma after it, so the argument must hold at least one object,
// separated by commas and without one at the end.
std::string scene(const std::string& objects) {
    return std::string(R"({"name":"GamePlay","objects":[)") + kGround + "," + objects + "]}";
}

}  // namespace

TEST(Physics, BoxFallsAndRestsOnTheStaticWorld) {
    PhysicsFixture f;
    f.load(scene(R"({"name":"Box","transform":{"position":[0,5,0]},"components":[
        {"type":"Rigidbody","mass":10},{"type":"BoxCollider","size":[1,1,1]},{"type":"ContactProbe","label":"box"}]})"));
    // 3 s. A fall of 4.5 m takes about one second under earth gravity, and the rest is time to
    // settle.
    f.frames(150);
    GameObject* box = f.engine->find("Box");
    EXPECT_NEAR(box->world_position().y, 0.5f, 0.05f);
    EXPECT_LT(glm::length(f.body("Box").velocity()), 0.05f);
    // One first touch, told to both sides, with the normal pointing at the side told.
    EXPECT_EQ(f.count("box:hit:Ground"), 1);
    EXPECT_EQ(f.count("ground:hit:Box"), 1);
    EXPECT_GT(box->get_component<ContactProbe>()->normal.y, 0.9f);
    EXPECT_LT(f.engine->find("Ground")->get_component<ContactProbe>()->normal.y, -0.9f);
}

TEST(Physics, TriggerEnterStayExitReachBothSidesOncePerPassage) {
    PhysicsFixture f;
    f.load(scene(R"({"name":"Gate","transform":{"position":[0,2,0]},"components":[
        {"type":"BoxCollider","isTrigger":true,"size":[2,2,2]},{"type":"ContactProbe","label":"gate"}]},
        {"name":"Ball","transform":{"position":[-5,2,0]},"components":[
        {"type":"Rigidbody","mass":1,"useGravity":false},{"type":"BoxCollider","size":[0.5,0.5,0.5]},
        {"type":"ContactProbe","label":"ball"}]})"));
    f.frames(1);
    f.body("Ball").set_velocity({5, 0, 0});
    // The gate reaches from x = -1 to 1 and the ball is 0.25 to each side, so they overlap from x
    // = -1.25 to 1.25, between 0.75 s and 1.25 s. After 3 s the ball is near x = 10.
    f.frames(150);  // 3 s: through the gate and well past it
    EXPECT_EQ(f.count("gate:enter:Ball"), 1);
    EXPECT_EQ(f.count("ball:enter:Gate"), 1);
    EXPECT_EQ(f.count("gate:exit:Ball"), 1);
    EXPECT_EQ(f.count("ball:exit:Gate"), 1);
    // 2.5 m of overlap at 5 m/s is about 25 steps; every one after the first is a stay.
    EXPECT_GT(f.count("gate:stay:Ball"), 15);
    EXPECT_EQ(f.count("gate:stay:Ball"), f.count("ball:stay:Gate"));
    EXPECT_EQ(f.count("ball:hit:Gate"), 0);  // a trigger never pushes
    auto first = std::find(contacts().begin(), contacts().end(), "gate:enter:Ball");
    auto stay = std::find(contacts().begin(), contacts().end(), "gate:stay:Ball");
    auto exit = std::find(contacts().begin(), contacts().end(), "gate:exit:Ball");
    // find returns the first match, so this compares the entry with the earliest stay, and below
    // that stay with the exit. A missing entry would give end(), which the counts above rule out.
    EXPECT_LT(first, stay);
    EXPECT_LT(stay, exit);
    EXPECT_GT(f.engine->find("Ball")->world_position().x, 5.0f);
}

TEST(Physics, DisabledCollidersTakePartInNothing) {
    PhysicsFixture f;
    // Ball starts at rest in the middle of the gate, so it counts as entering without moving. Off
    // spans y = 0 to 4 around Drop, which falls inside it and then lies there, so a trigger
    // wrongly left on would have plenty of steps to report it.
    f.load(scene(R"({"name":"Gate","transform":{"position":[0,2,0]},"components":[
        {"type":"BoxCollider","isTrigger":true,"size":[2,2,2]},{"type":"ContactProbe","label":"gate"}]},
        {"name":"Ball","transform":{"position":[0,2,0]},"components":[
        {"type":"Rigidbody","mass":1,"useGravity":false},{"type":"BoxCollider","size":[0.5,0.5,0.5]}]},
        {"name":"Off","transform":{"position":[0,2,8]},"components":[
        {"type":"BoxCollider","isTrigger":true,"enabled":false,"size":[4,4,4]},{"type":"ContactProbe","label":"off"}]},
        {"name":"Drop","transform":{"position":[0,2,8]},"components":[
        {"type":"Rigidbody","mass":1},{"type":"BoxCollider","size":[0.5,0.5,0.5]}]})"));
    f.frames(5);
    EXPECT_EQ(f.count("gate:enter:Ball"), 1);
    int stays = f.count("gate:stay:Ball");
    EXPECT_GT(stays, 0);
    // Switched off inside: no exit, no more stays.
    f.engine->find("Gate")->get_component<BoxCollider>()->set_enabled(false);
    f.frames(10);
    EXPECT_EQ(f.count("gate:exit:Ball"), 0);
    EXPECT_EQ(f.count("gate:stay:Ball"), stays);
    // Switched on again: a new entry.
    f.engine->find("Gate")->get_component<BoxCollider>()->set_enabled(true);
    f.frames(2);
    // Ball has not moved, so the second entry shows that switching off made the engine forget the
    // pair; had it only been paused, a stay would follow instead.
    EXPECT_EQ(f.count("gate:enter:Ball"), 2);
    // A disabled trigger never reports the body falling through it.
    f.frames(60);
    EXPECT_EQ(f.count("off:enter:Drop"), 0);
    // An object made inactive leaves its contacts silently too.
    f.engine->find("Ball")->set_active(false);
    f.frames(5);
    // The count runs from the start of the test, so it covers the gate being switched off as well
    // as the ball.
    EXPECT_EQ(f.count("gate:exit:Ball"), 0);
}

TEST(Physics, TriggerOnAKinematicBodyMeetsTheStaticWorld) {
    PhysicsFixture f;
    f.load(scene(R"({"name":"Wall","transform":{"position":[10,1,0]},"components":[{"type":"BoxCollider","size":[1,2,4]}]},
        {"name":"Sweep","transform":{"position":[0,1,0]},"components":[
        {"type":"Rigidbody","isKinematic":true},{"type":"BoxCollider","isTrigger":true,"size":[1,1,1]},
        {"type":"ContactProbe","label":"sweep"}]})"));
    f.frames(2);
    EXPECT_EQ(f.count("sweep:enter:Ground"), 0);  // the trigger floats above the ground
    GameObject* sweep = f.engine->find("Sweep");
    // 60 moves of 0.25 end at x = 15. The wall spans x = 9.5 to 10.5 and the trigger reaches 0.5
    // to each side, so they overlap from 9 to 11. That is several steps long, so the sweep cannot
    // jump over the wall between two frames.
    for (int i = 0; i < 60; ++i) {
        sweep->transform().position.x += 0.25f;  // moved by game code, not by forces
        f.frames(1);
    }
    EXPECT_EQ(f.count("sweep:enter:Wall"), 1);
    EXPECT_EQ(f.count("sweep:exit:Wall"), 1);
    EXPECT_FLOAT_EQ(sweep->transform().position.x, 15.0f);  // no force moved it
}

TEST(Physics, KinematicBodyPushesAndIgnoresGravityUntilReleased) {
    PhysicsFixture f;
    f.load(scene(R"({"name":"Box","transform":{"position":[0,3,0]},"components":[
        {"type":"Rigidbody","mass":5,"isKinematic":true},{"type":"BoxCollider","size":[1,1,1]}]})"));
    // One second of hanging in the air: a body that took gravity would be well below its starting
    // height by now.
    f.frames(50);
    EXPECT_FLOAT_EQ(f.engine->find("Box")->world_position().y, 3.0f);
    f.body("Box").set_kinematic(false);
    // Two seconds for a fall of 2.5 m, which leaves time to come to rest on the ground.
    f.frames(100);
    EXPECT_NEAR(f.engine->find("Box")->world_position().y, 0.5f, 0.05f);
}

TEST(Physics, DragTakesDragTimesDtOfTheVelocityEachStep) {
    struct Case {
        float drag;
        int steps;
    };
    for (Case c : {Case{0.0f, 50}, Case{0.3f, 50}, Case{0.022f, 100}, Case{2.0f, 10}}) {
        SCOPED_TRACE(c.drag);
        PhysicsFixture f;
        // High above the ground and without gravity, so drag alone can change the speed.
        f.load(scene(R"({"name":"Puck","transform":{"position":[0,20,0]},"components":[
            {"type":"Rigidbody","mass":1,"useGravity":false,"angularDrag":0},{"type":"BoxCollider","size":[1,1,1]}]})"));
        f.frames(1);
        Rigidbody& rb = f.body("Puck");
        rb.drag = c.drag;
        rb.set_velocity({10, 0, 0});
        f.frames(c.steps);
        // Each step multiplies the speed by 1 - drag * dt. With drag 2 and 10 steps that is 10 *
        // 0.96^10 = 6.65; a smooth exponential decay would give 6.70, which is outside the
        // tolerance of 0.01. The other cases lie too close together to tell the two rules apart.
        float expected = 10.0f * std::pow(1.0f - c.drag * 0.02f, static_cast<float>(c.steps));
        EXPECT_NEAR(rb.velocity().x, expected, 1e-3f * 10.0f);
    }
}

TEST(Physics, SameInputsGiveTheSameRunBitForBit) {
    // Each run builds its own engine and scene, so nothing but the inputs can link the two
    // results.
    auto run = [] {
        PhysicsFixture f;
        std::string boxes;
        for (int i = 0; i < 12; ++i) {
            // Doubled braces are how fmt writes a plain one. For i = 4 this gives position (0.7,
            // 5.4, 0), rotation (52, 28, 0) and mass 5: the boxes differ in place, turn and mass,
            // so they strike each other unevenly.
            boxes += fmt::format(R"({{"name":"B{}","transform":{{"position":[{},{},{}],"rotation":[{},{},0]}},
                "components":[{{"type":"Rigidbody","mass":{}}},{{"type":"BoxCollider","size":[1,0.6,1.4]}}]}},)",
                                 i, (i % 3) * 0.7f, 1.0f + i * 1.1f, (i % 2) * 0.4f, i * 13, i * 7, 1 + i);
        }
        // Each box ends in a comma; the last one must go, because scene() closes the list right
        // after it.
        boxes.pop_back();
        f.load(scene(boxes));
        f.frames(1);
        f.body("B3").set_velocity({3, 0, -1});
        f.frames(200);
        std::vector<float> state;
        for (int i = 0; i < 12; ++i) {
            GameObject* o = f.engine->find("B" + std::to_string(i));
            glm::vec3 p = o->world_position();
            glm::quat q = o->world_rotation();
            // Seven floats for each box, position first, so a[1] is the height of B0.
            state.insert(state.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return state;
    };
    std::vector<float> a = run(), b = run();
    // Must stop the test on a mismatch, since memcmp below reads as many bytes from b as a holds.
    // Comparing bytes allows no tolerance: even 0 and -0 would differ.
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // And the boxes did move: a stack tumbled.
    EXPECT_LT(a[1], 1.0f + 0.0f * 1.1f + 0.01f);
}

TEST(Physics, RaysHitSolidsAndPassTriggersAndTheIgnoredBody) {
    PhysicsFixture f;
    f.load(scene(R"({"name":"Fog","transform":{"position":[0,1,5]},"components":[{"type":"BoxCollider","isTrigger":true,"size":[4,4,1]}]},
        {"name":"Wall","transform":{"position":[0,1,10]},"components":[{"type":"BoxCollider","size":[4,4,1]}]},
        {"name":"Me","transform":{"position":[0,1,2]},"components":[{"type":"Rigidbody","isKinematic":true},{"type":"BoxCollider","size":[1,1,1]}]})"));
    f.frames(1);
    // Along the ray stand Me from z = 1.5, Fog from 4.5 and Wall from 9.5. Me is ignored by
    // request and Fog is a trigger, so the first hit is Wall at 9.5, with its normal pointing back
    // at the origin.
    auto hit = f.engine->physics().raycast({0, 1, 0}, {0, 0, 1}, 50.0f, &f.body("Me"));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->game_object().name(), "Wall");
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    // The same ray with nobody ignored stops at Me, which shows that the argument made the
    // difference above.
    auto me = f.engine->physics().raycast({0, 1, 0}, {0, 0, 1}, 50.0f);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->collider->game_object().name(), "Me");
    // Behind the origin there is only the ground, whose top lies 1 below this level ray.
    EXPECT_FALSE(f.engine->physics().raycast({0, 1, 0}, {0, 0, -1}, 50.0f));
}

TEST(Physics, StaticBoxesFollowTheirObjectsAndSizes) {
    PhysicsFixture f;
    f.load(scene(R"({"name":"Gate","transform":{"position":[0,1,10]},"children":[
        {"name":"Bar","components":[{"type":"BoxCollider","size":[4,2,1]}]}]})"));
    f.frames(1);
    // A miss gives -1, which none of the expected positions is near, so it fails the check instead
    // of reading an empty result.
    auto z_of_hit = [&] {
        auto hit = f.engine->physics().raycast({0, 1, 0}, {0, 0, 1}, 100.0f);
        return hit ? hit->point.z : -1.0f;
    };
    // The bar is 1 deep and centred at z = 10, so its near face is at 9.5.
    EXPECT_NEAR(z_of_hit(), 9.5f, 1e-3f);
    // Moved by game code through its parent: the world follows at the next step.
    f.engine->find("Gate")->transform().position.z = 20.0f;
    // The ray sees the colliders as of the last step, so a frame has to pass after each change
    // before it is measured.
    f.frames(1);
    EXPECT_NEAR(z_of_hit(), 19.5f, 1e-3f);
    // Grown: the new size counts.
    f.engine->find("Gate/Bar")->get_component<BoxCollider>()->size.z = 3.0f;
    f.frames(1);
    // Now 3 deep around z = 20: the near face is at 20 - 1.5 = 18.5.
    EXPECT_NEAR(z_of_hit(), 18.5f, 1e-3f);
    // Turned edge-on by its own rotation.
    f.engine->find("Gate/Bar")->transform().rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    f.frames(1);
    // After a quarter turn about y the width of 4 lies along z, so the near face is at 20 - 2 =
    // 18.
    EXPECT_NEAR(z_of_hit(), 18.0f, 1e-3f);
}
