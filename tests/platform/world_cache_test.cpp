// The world placement an object keeps between reads, and the tag and type lookups the engine keeps
// between frames: each must follow every change that moves, adds, removes or re-tags what they hold.
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// The world matrix made from scratch, root first, as every read did before anything was kept.
glm::mat4 composed(const GameObject& o) {
    const Transform& t = o.transform();
    // Read from right to left: a point is scaled, then turned, then moved. The results are
    // compared exactly, so the order of the operations matters down to the last bit.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), t.position) * glm::mat4_cast(t.rotation) *
                      glm::scale(glm::mat4(1.0f), t.scale);
    // The parent's matrix goes on the left, so it acts after the object's own. The recursion ends
    // at an object without a parent.
    return o.parent() ? composed(*o.parent()) * local : local;
}

// Multiplies the rotations alone, parent first, and leaves scale out. Taking the rotation from the
// composed matrix would not do, since A and C are scaled and C unevenly.
glm::quat composed_rotation(const GameObject& o) {
    return o.parent() ? composed_rotation(*o.parent()) * o.transform().rotation : o.transform().rotation;
}

// Holds a placeholder component for the type lookups.
class CacheMarker : public Component {
    TG_COMPONENT(CacheMarker)
public:
    template <class V>
    void describe(V&) {}
};

// A: B: C (a chain of three, each turned and moved) and a second root D, in a live engine.
struct WorldTree {
    // Declared before the kept object, so it is destroyed after it: an object held aside goes
    // while the engine still exists.
    EngineFixture f;
    std::unique_ptr<GameObject> aside;  // taken out of the tree and kept
    WorldTree() {
        // The type has to be registered before the load, because the scene text refers to it by
        // name.
        f.registry.add<CacheMarker>();
        // A, C and D carry both the tag and the marker, and B carries neither. The lookups
        // therefore start at "ACD", and a B that gains either one shows up as an extra letter. The
        // turns and the uneven scale make a wrong multiplication order visible.
        f.load(R"({"name":"T","objects":[
          {"name":"A","tag":"Lead","transform":{"position":[1,2,3],"rotation":[0,30,0],"scale":2},
           "components":[{"type":"CacheMarker"}],
           "children":[{"name":"B","transform":{"position":[0,1,5],"rotation":[10,0,0]},
             "children":[{"name":"C","tag":"Lead","transform":{"position":[0.5,0,-2],"rotation":[0,0,45],"scale":[1,3,1]},
                          "components":[{"type":"CacheMarker"}]}]}]},
          {"name":"D","tag":"Lead","transform":{"position":[-7,0,4],"rotation":[0,-90,0]},
           "components":[{"type":"CacheMarker"}]}]})");
    }
    // Only for paths that exist at the time of the call, since the result of find is dereferenced
    // directly. After B has moved under D, for example, "A/B" no longer leads anywhere.
    GameObject& at(const char* path) { return *f.engine->find(path); }
    // Every object's kept placement against one made from scratch, bit for bit.
    void expect_all_fresh() {
        for (const char* p : {"A", "A/B", "A/B/C", "D"}) {
            GameObject* o = f.engine->find(p);
            // Some changes take a path away, and those paths are passed over.
            if (!o) continue;
            SCOPED_TRACE(p);
            EXPECT_EQ(o->world_matrix(), composed(*o));
            // Column 3 of a glm matrix holds the translation.
            EXPECT_EQ(o->world_position(), glm::vec3(composed(*o)[3]));
            EXPECT_EQ(o->world_rotation(), composed_rotation(*o));
        }
    }
    // Reads for the side effect alone. Without a read before the change nothing would be kept yet,
    // and a stale placement could not show.
    void read_all() {
        for (const char* p : {"A", "A/B", "A/B/C", "D"})
            if (GameObject* o = f.engine->find(p)) (void)o->world_matrix();
    }
};

TEST(WorldCache, AKeptPlacementFollowsEveryChangeAboveOrAtTheObject) {
    // Many rows write through the reference that transform() returns. The write lands after that
    // call has ended, so the call itself cannot refresh the kept placement; the change has to be
    // noticed at a later read.
    struct Case {
        const char* what;
        std::function<void(WorldTree&)> change;
    } cases[] = {
        {"the root moves", [](WorldTree& w) { w.at("A").transform().position += glm::vec3(4, 0, -1); }},
        {"the root turns", [](WorldTree& w) { w.at("A").transform().rotation = glm::angleAxis(1.0f, glm::vec3(0, 1, 0)); }},
        {"the root grows", [](WorldTree& w) { w.at("A").transform().scale = glm::vec3(0.5f, 1, 4); }},
        {"the middle moves", [](WorldTree& w) { w.at("A/B").transform().position.y = 9.0f; }},
        {"the leaf moves", [](WorldTree& w) { w.at("A/B/C").transform().position.x = -3.0f; }},
        {"the leaf is placed in the world", [](WorldTree& w) { w.at("A/B/C").set_world_position({10, 20, 30}); }},
        {"the middle is placed in the world", [](WorldTree& w) { w.at("A/B").set_world_position({-1, 0, 2}); }},
        {"a component writes its object",
         [](WorldTree& w) { w.at("A").get_component<CacheMarker>()->transform().position.z = 50.0f; }},
        {"the middle goes under the other root",
         [](WorldTree& w) { w.at("D").add_child(w.at("A").detach_child(&w.at("A/B"))); }},
        {"the middle is taken out on its own",
         [](WorldTree& w) {
             // While detached, B is the top of its own small tree, so C's placement must lose A's
             // part at once. B is then put back so that the check after the change finds it under
             // its old path.
             auto b = w.at("A").detach_child(&w.at("A/B"));
             EXPECT_EQ(b->find("C")->world_matrix(), composed(*b->find("C")));
             w.at("A").add_child(std::move(b));
         }},
        {"a new child under a read parent",
         [](WorldTree& w) {
             // N hangs below C, whose placement was already read, and must build on C's current
             // one.
             GameObject& n = w.f.engine->create_object("N", &w.at("A/B/C"));
             n.transform().position = {1, 1, 1};
             EXPECT_EQ(n.world_matrix(), composed(n));
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorldTree w;
        w.read_all();  // every placement kept before the change
        c.change(w);
        w.expect_all_fresh();
        // and again after a second change on top of the first, read in between
        w.at("A").transform().rotation = glm::angleAxis(-0.3f, glm::vec3(1, 0, 0));
        w.expect_all_fresh();
    }
}

TEST(WorldCache, AChildReadBeforeItsParentMovesFollowsItAtOnce) {
    WorldTree w;
    // A copy, not a reference, so the move below cannot alter it. No frame runs between the two
    // reads.
    glm::vec3 before = w.at("A/B/C").world_position();
    w.at("A").transform().position.x += 10.0f;
    glm::vec3 after = w.at("A/B/C").world_position();
    // A is a root, so moving it by 10 along x shifts everything below it by 10 in the world,
    // whatever its turn and scale. The tolerance covers float rounding.
    EXPECT_NEAR(after.x - before.x, 10.0f, 1e-4f);
    EXPECT_EQ(after, glm::vec3(composed(w.at("A/B/C"))[3]));
}

TEST(WorldCache, TheTagLookupFollowsDestructionTagsActivationAndNewObjects) {
    // Joins the names in the order the lookup returns them, so order is tested along with
    // membership. That order is parents before children, roots in turn: with C moved under D it
    // reads "ADC", and with E added as A's last child "ACED".
    auto names = [](WorldTree& w) {
        std::string s;
        for (GameObject* o : w.f.engine->find_with_tag("Lead")) s += o->name();
        return s;
    };
    // Two answers are needed because destruction takes effect in two steps. The destroyed object
    // leaves the lookup at once, but its children stay until the frame ends: destroying A gives
    // "CD" and then "D". Switching B off, by contrast, hides C immediately, though C's own flag is
    // untouched.
    struct Case {
        const char* what;
        std::function<void(WorldTree&)> change;
        const char* right_after;  // before the frame ends
        const char* next_frame;
    } cases[] = {
        {"nothing", [](WorldTree&) {}, "ACD", "ACD"},
        {"the leaf is destroyed", [](WorldTree& w) { w.f.engine->destroy(w.at("A/B/C")); }, "AD", "AD"},
        {"its parent is destroyed", [](WorldTree& w) { w.f.engine->destroy(w.at("A/B")); }, "ACD", "AD"},
        {"a root is destroyed", [](WorldTree& w) { w.f.engine->destroy(w.at("A")); }, "CD", "D"},
        {"the leaf is taken out and kept", [](WorldTree& w) { w.aside = w.at("A/B").detach_child(&w.at("A/B/C")); },
         "AD", "AD"},
        {"the leaf is re-tagged", [](WorldTree& w) { w.at("A/B/C").set_tag("Other"); }, "AD", "AD"},
        {"the middle takes the tag", [](WorldTree& w) { w.at("A/B").set_tag("Lead"); }, "ABCD", "ABCD"},
        {"the middle is switched off", [](WorldTree& w) { w.at("A/B").set_active(false); }, "AD", "AD"},
        {"the leaf moves under the last root",
         [](WorldTree& w) { w.at("D").add_child(w.at("A/B").detach_child(&w.at("A/B/C"))); }, "ADC", "ADC"},
        {"a new tagged object under the first root",
         [](WorldTree& w) { w.f.engine->create_object("E", &w.at("A")).set_tag("Lead"); }, "ACED", "ACED"},
        {"a new tagged root", [](WorldTree& w) { w.f.engine->create_object("F").set_tag("Lead"); }, "ACDF", "ACDF"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorldTree w;
        EXPECT_EQ(names(w), "ACD");  // the lookup is kept before the change
        c.change(w);
        EXPECT_EQ(names(w), c.right_after);
        // Lets pending destruction finish. Only the rows that destroy an object with children read
        // differently before and after it.
        w.f.frames(1);
        EXPECT_EQ(names(w), c.next_frame);
    }
}

TEST(WorldCache, TheTypeLookupFollowsComponentsAndObjectsComingAndGoing) {
    // The flag selects between two separate answers, with and without inactive objects, and both
    // must follow the change.
    auto owners = [](WorldTree& w, bool include_inactive) {
        std::string s;
        for (CacheMarker* m : w.f.engine->find_objects_of_type<CacheMarker>(include_inactive)) s += m->game_object().name();
        return s;
    };
    // The two answers differ only where B is switched off: C's marker leaves the active list but
    // stays in the full one. Keeping D across scenes removes nothing but changes the order, as D
    // then comes ahead of the scene's own roots and "ACD" becomes "DAC".
    struct Case {
        const char* what;
        std::function<void(WorldTree&)> change;
        const char* active;  // after the frame, active ones only
        const char* all;
    } cases[] = {
        {"nothing", [](WorldTree&) {}, "ACD", "ACD"},
        {"the leaf's marker is destroyed",
         [](WorldTree& w) { w.f.engine->destroy(*w.at("A/B/C").get_component<CacheMarker>()); }, "AD", "AD"},
        {"the leaf is destroyed", [](WorldTree& w) { w.f.engine->destroy(w.at("A/B/C")); }, "AD", "AD"},
        {"the leaf is taken out and kept",
         [](WorldTree& w) { w.aside = w.at("A/B").detach_child(&w.at("A/B/C")); }, "AD", "AD"},
        {"the middle gets a marker", [](WorldTree& w) { w.at("A/B").add_component<CacheMarker>(); }, "ABCD", "ABCD"},
        {"the middle is switched off", [](WorldTree& w) { w.at("A/B").set_active(false); }, "AD", "ACD"},
        {"the middle moves under the last root",
         [](WorldTree& w) { w.at("D").add_child(w.at("A").detach_child(&w.at("A/B"))); }, "ADC", "ADC"},
        {"the last root is kept across scenes", [](WorldTree& w) { w.f.engine->dont_destroy_on_load(w.at("D")); },
         "DAC", "DAC"},
        {"a new root with a marker",
         [](WorldTree& w) { w.f.engine->create_object("G").add_component<CacheMarker>(); }, "ACDG", "ACDG"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorldTree w;
        EXPECT_EQ(owners(w, true), "ACD");
        EXPECT_EQ(owners(w, false), "ACD");  // both kept before the change
        c.change(w);
        w.f.frames(1);
        EXPECT_EQ(owners(w, false), c.active);
        EXPECT_EQ(owners(w, true), c.all);
    }
}

TEST(WorldCache, ANewSceneLeavesNothingOfTheOldOneInTheLookups) {
    WorldTree w;
    // These lookups also fill what the engine keeps. If it outlived the load, the later lookups
    // would return objects of the old scene.
    ASSERT_EQ(w.f.engine->find_with_tag("Lead").size(), 3u);
    ASSERT_EQ(w.f.engine->find_objects_of_type<CacheMarker>().size(), 3u);
    w.f.load(R"({"name":"U","objects":[{"name":"Z","tag":"Lead","components":[{"type":"CacheMarker"}]}]})");
    auto tagged = w.f.engine->find_with_tag("Lead");
    // Has to stop on failure, because the next line reads the first entry.
    ASSERT_EQ(tagged.size(), 1u);
    EXPECT_EQ(tagged[0]->name(), "Z");
    // Asks for inactive ones too, so a marker left over from the old scene would be counted even
    // if it were only switched off.
    auto markers = w.f.engine->find_objects_of_type<CacheMarker>(true);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->game_object().name(), "Z");
}

}  // namespace
