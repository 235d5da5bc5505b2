// A list field written as {"childrenOf": "Path"}: the objects below one object, depth first, as
// references or as world positions, also when a builder made them; a bad use names file, object
// and field.
#include <gtest/gtest.h>

#include "platform/render.h"
#include "platform/ui.h"
#include "scenes/game_components.h"
#include "scenes/scene_loader.h"

using namespace tg;

namespace {

// Holds one list for each kind of element that "childrenOf" is tried on: object references,
// points, component references, and plain texts, which it must refuse.
class Route : public Component {
    TG_COMPONENT(Route)
public:
    std::vector<Handle<GameObject>> stops;
    std::vector<glm::vec3> points;
    std::vector<Handle<Text>> labels;
    std::vector<std::string> names;
    // The names given here are the keys used in the scene text, and they come back in error
    // messages as "Route.stops" and so on, so renaming one breaks the expectations below.
    template <class V>
    void describe(V& v) {
        v.field("stops", stops);
        v.field("points", points);
        v.field("labels", labels);
        v.field("names", names);
    }
};

ComponentRegistry make_registry() {
    ComponentRegistry r;
    register_game_components(r);
    r.add<Route>();
    return r;
}

// A group moved off the origin, so world positions differ from the written ones; B has a child.
const char* kGroup = R"({"name":"Group","transform":{"position":[100,0,0]},"children":[
    {"name":"A","transform":{"position":[1,0,0]},"components":[{"type":"Text","text":"a"}]},
    {"name":"B","transform":{"position":[2,0,0]},"components":[{"type":"Text","text":"b"}],
     "children":[{"name":"B1","transform":{"position":[0,0,5]},"components":[{"type":"Text","text":"b1"}]}]},
    {"name":"C","transform":{"position":[3,0,0]},"components":[{"type":"Text","text":"c"}]}]})";

// Loads a scene with `group` and an object R that carries a Route with the given fields. If
// `builders` is not empty the scene asks for the one called "Made", so the map needs an entry of
// that name. An empty `group` also drops the comma after it, which keeps the JSON valid.
std::unique_ptr<Scene> load(const std::string& route_fields, const std::map<std::string, SceneBuilder>& builders = {},
                            const std::string& group = kGroup) {
    // Made once and shared by every call; being static, it also outlives the scenes returned from
    // here.
    static ComponentRegistry reg = make_registry();
    std::string text = R"({"name":"T",)" + std::string(builders.empty() ? "" : R"("builder":"Made",)") +
                       R"("objects":[)" + group + (group.empty() ? "" : ",") +
                       R"({"name":"R","components":[{"type":"Route",)" + route_fields + "}]}]}";
    return load_scene_text(text, "route.json", reg, builders);
}

// An empty handle becomes "<empty>", so a reference that was not filled shows up as a mismatch in
// the list instead of being dereferenced.
std::vector<std::string> names_of(const std::vector<Handle<GameObject>>& hs) {
    std::vector<std::string> out;
    for (auto& h : hs) out.push_back(h ? h->name() : "<empty>");
    return out;
}

}  // namespace

TEST(ChildrenOf, FillsReferencesDepthFirstInOrder) {
    auto s = load(R"("stops":{"childrenOf":"Group"})");
    auto* r = s->find("R")->get_component<Route>();
    // B1 comes right after its parent B and before C. The group itself is not part of the list.
    EXPECT_EQ(names_of(r->stops), (std::vector<std::string>{"A", "B", "B1", "C"}));
}

TEST(ChildrenOf, FillsPointsWithWorldPositions) {
    auto s = load(R"("points":{"childrenOf":"Group"})");
    auto* r = s->find("R")->get_component<Route>();
    ASSERT_EQ(r->points.size(), 4u);
    // A is written at x = 1 below a group at x = 100, so its world position is x = 101. Index 2 is
    // B1 and not C, because the order is depth first.
    EXPECT_EQ(r->points[0], glm::vec3(101, 0, 0));
    EXPECT_EQ(r->points[2], glm::vec3(102, 0, 5));  // B1 below B, both moved with the group
    EXPECT_EQ(r->points[3], glm::vec3(103, 0, 0));
}

TEST(ChildrenOf, FillsComponentReferencesFromEachObject) {
    auto s = load(R"("labels":{"childrenOf":"Group/B"})");
    auto* r = s->find("R")->get_component<Route>();
    // Only B1 lies below B. The Text on B itself, "b", must not be taken in.
    ASSERT_EQ(r->labels.size(), 1u);
    EXPECT_EQ(r->labels[0]->text, "b1");
}

TEST(ChildrenOf, ReachesWhatTheScenesBuilderMade) {
    // A route line over points that exist only once the builder has run.
    std::map<std::string, SceneBuilder> builders{{"Made", [](Scene& scene) {
                                                      // Each object is owned by its unique_ptr until it is
                                                      // moved into its parent, and the parent until it is
                                                      // moved into the scene. Position and children are
                                                      // therefore set before the move, which leaves the
                                                      // pointer empty.
                                                      auto g = std::make_unique<GameObject>("Made");
                                                      for (int i = 0; i < 3; ++i) {
                                                          auto p = std::make_unique<GameObject>("P0" + std::to_string(i));
                                                          p->transform().position = {0, 0, 12.0f * i};
                                                          g->add_child(std::move(p));
                                                      }
                                                      scene.add_root(std::move(g));
                                                  }}};
    // With no group written, "Made" exists only through the builder. The path can be found only if
    // it is looked up after the builder has run. The three points lie 12 apart along z, at 0, 12
    // and 24.
    auto s = load(R"("points":{"childrenOf":"Made"})", builders, "");
    auto* r = s->find("R")->get_component<Route>();
    EXPECT_EQ(r->points, (std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 12}, {0, 0, 24}}));
}

// Every text in `parts` has to appear in the error message, so each case fixes both the place that
// is named and the reason that is given.
TEST(ChildrenOf, ABadUseNamesTheFileTheObjectAndTheField) {
    struct Case {
        const char* what;
        const char* fields;
        std::vector<const char*> parts;
    };
    const Case cases[] = {
        {"no such object", R"("stops":{"childrenOf":"Nowhere"})", {"route.json", "R", "Route.stops", "no object at path \"Nowhere\""}},
        {"nothing below", R"("points":{"childrenOf":"Group/A"})", {"route.json", "R", "Route.points", "\"Group/A\" has nothing below it"}},
        {"a path that is no text", R"("stops":{"childrenOf":3})", {"R", "Route.stops", "takes an object path text"}},
        {"another key", R"("stops":{"childrenOf":"Group","depth":1})", {"R", "Route.stops", "childrenOf"}},
        {"a list of texts", R"("names":{"childrenOf":"Group"})", {"R", "Route.names", "only lists of object references or of points"}},
        {"an object without the component", R"("labels":{"childrenOf":"Group2"})", {"R", "Route.labels", "\"Group2/X\" has no Text"}},
    };
    static ComponentRegistry reg = make_registry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Group2 has one child, X, without components. A list of Text references cannot be filled
        // from it, and the load must fail instead of skipping X or storing an empty reference.
        std::string text = std::string(R"({"name":"T","objects":[)") + kGroup + R"(,{"name":"Group2","children":[{"name":"X"}]},)" +
                           R"({"name":"R","components":[{"type":"Route",)" + c.fields + "}]}]}";
        try {
            load_scene_text(text, "route.json", reg);
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            for (const char* part : c.parts) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    }
}
