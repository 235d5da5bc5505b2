#include "desktop/static_batches.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

constexpr glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};

glm::mat4 box_at(glm::vec3 position, glm::vec3 size = glm::vec3(4.0f)) {
    return glm::scale(glm::translate(glm::mat4(1.0f), position), size);
}

struct Mesh {
    std::uint64_t id;
    glm::mat4 model;
    glm::vec4 color = kGrey;
    tg::Primitive kind = tg::Primitive::Box;
    std::string material{};
};

// One frame: offers every mesh and says which of them a batch drew.
std::vector<bool> frame(tg::StaticBatches& b, const std::vector<Mesh>& meshes) {
    b.begin_frame();
    std::vector<bool> drawn;
    for (const Mesh& m : meshes) drawn.push_back(b.draws(m.id, m.model, m.color, m.kind, m.material));
    b.end_frame();
    return drawn;
}

// Triangles that still cover some area: a member that left collapses to points.
int live_triangles(const tg::StaticBatches& b) {
    const auto& idx = b.indices();
    int n = 0;
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) n += (idx[i] != idx[i + 1] || idx[i] != idx[i + 2]) ? 1 : 0;
    return n;
}

// A row of houses in one patch of ground.
std::vector<Mesh> street() {
    std::vector<Mesh> out;
    for (std::uint64_t i = 0; i < 4; ++i) out.push_back({100 + i, box_at({10.0f + 8.0f * i, 2.0f, 10.0f})});
    return out;
}

TEST(StaticBatches, MeshesJoinAtTheEndOfTheirFirstFrameAndAreDrawnByTheBatchFromTheNext) {
    tg::StaticBatches b;
    auto meshes = street();
    EXPECT_EQ(frame(b, meshes), std::vector<bool>(4, false));
    EXPECT_EQ(b.member_count(), 4u);
    EXPECT_EQ(frame(b, meshes), std::vector<bool>(4, true));
    ASSERT_EQ(b.batches().size(), 1u);
    EXPECT_EQ(live_triangles(b), 4 * 12);
}

// Whatever changes about a member takes it out of its batch at once, for good: it is drawn on
// its own in that frame, its triangles are gone from the batch, and the others stay.
TEST(StaticBatches, AMemberThatChangesLeavesItsBatchAndStaysOut) {
    struct Case {
        const char* what;
        void (*change)(Mesh&);
    } cases[] = {
        {"moved", [](Mesh& m) { m.model = glm::translate(m.model, glm::vec3(0.01f, 0, 0)); }},
        {"recoloured", [](Mesh& m) { m.color = {1, 0, 1, 1}; }},
        {"another primitive", [](Mesh& m) { m.kind = tg::Primitive::Cylinder; }},
        {"another material", [](Mesh& m) { m.material = "SeeThrough"; }},
        {"see-through", [](Mesh& m) { m.color.a = 0.3f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tg::StaticBatches b;
        auto meshes = street();
        frame(b, meshes);
        frame(b, meshes);
        Mesh before = meshes[1];
        c.change(meshes[1]);
        EXPECT_EQ(frame(b, meshes), (std::vector<bool>{true, false, true, true}));
        EXPECT_FALSE(b.is_member(meshes[1].id));
        EXPECT_EQ(live_triangles(b), 3 * 12);
        // Back as it was, it is still drawn on its own: what changed once changes again.
        meshes[1] = before;
        frame(b, meshes);
        EXPECT_EQ(frame(b, meshes), (std::vector<bool>{true, false, true, true}));
    }
}

// Switched off (not offered in a frame), a member leaves; switched on again it joins again.
TEST(StaticBatches, AMemberSwitchedOffLeavesAndJoinsAgainWhenItComesBack) {
    tg::StaticBatches b;
    auto meshes = street();
    frame(b, meshes);
    std::vector<Mesh> without{meshes[0], meshes[2], meshes[3]};
    EXPECT_EQ(frame(b, without), std::vector<bool>(3, true));
    EXPECT_FALSE(b.is_member(meshes[1].id));
    EXPECT_EQ(live_triangles(b), 3 * 12);
    EXPECT_EQ(frame(b, meshes), (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(frame(b, meshes), std::vector<bool>(4, true));
    EXPECT_EQ(live_triangles(b), 4 * 12);
}

// Batches draw opaque meshes only: a see-through static mesh is never batched.
TEST(StaticBatches, ASeeThroughMeshNeverJoins) {
    tg::StaticBatches b;
    auto meshes = street();
    meshes[2].color.a = 0.5f;
    frame(b, meshes);
    EXPECT_EQ(frame(b, meshes), (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(live_triangles(b), 3 * 12);
}

TEST(StaticBatches, ASceneThatGoesAwayTakesItsBatchesWithIt) {
    tg::StaticBatches b;
    frame(b, street());
    ASSERT_FALSE(b.batches().empty());
    auto revision = b.vertex_revision();
    frame(b, {});
    EXPECT_TRUE(b.batches().empty());
    EXPECT_TRUE(b.vertices().empty());
    EXPECT_GT(b.vertex_revision(), revision);
}

// Patches of ground and sizes keep batches apart: far houses, lane marks and the ground slab
// are each in batches of their own, and every batch's sphere holds all of its corners.
TEST(StaticBatches, BatchesArePatchesOfGroundWithSmallThingsAndTheGroundApart) {
    const float patch = tg::StaticBatches::kPatch;
    std::vector<Mesh> meshes = {
        {1, box_at({10, 2, 10})},
        {2, box_at({30, 2, 20})},                              // the same patch
        {3, box_at({10 + patch, 2, 10})},                      // the next patch
        {4, box_at({12, 0.05f, 12}, {0.25f, 0.04f, 3.5f})},   // a lane mark
        {5, box_at({0, -0.5f, 0}, {1000.0f, 1.0f, 720.0f})},  // the ground
    };
    tg::StaticBatches b;
    frame(b, meshes);
    ASSERT_EQ(b.batches().size(), 4u);
    int small = 0;
    for (const tg::StaticBatch& batch : b.batches()) {
        for (std::uint32_t i = batch.first_index; i < batch.first_index + batch.index_count; ++i) {
            glm::vec3 p = b.vertices()[b.indices()[i]].position;
            EXPECT_LE(glm::distance(p, batch.center), batch.radius * 1.001f);
        }
        small += batch.detail_radius < tg::StaticBatches::kSmall ? 1 : 0;
    }
    EXPECT_EQ(small, 1);
}

// Corners land in world space with unit normals, the way the batch shader reads them.
TEST(StaticBatches, CornersAreInWorldSpaceWithTheirFacesNormals) {
    struct Case {
        glm::mat4 model;
        tg::Primitive kind;
        glm::vec3 lo, hi;
    } cases[] = {
        {box_at({10, 2, -6}, {2, 4, 6}), tg::Primitive::Box, {9, 0, -9}, {11, 4, -3}},
        {box_at({0, 0.02f, 5}, {8, 1, 20}), tg::Primitive::Plane, {-4, 0.02f, -5}, {4, 0.02f, 15}},
        // Lying on its side: turned a quarter about z, then sized.
        {glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0, 3, 0)), glm::radians(90.0f), glm::vec3(0, 0, 1)),
                    glm::vec3(2, 6, 2)),
         tg::Primitive::Box, {-3, 2, -1}, {3, 4, 1}},
    };
    for (const Case& c : cases) {
        tg::StaticBatches b;
        frame(b, {{7, c.model, kGrey, c.kind, ""}});
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const tg::BatchVertex& v : b.vertices()) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            EXPECT_EQ(v.color, kGrey);
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(lo[k], c.lo[k], 1e-4f) << "axis " << k;
            EXPECT_NEAR(hi[k], c.hi[k], 1e-4f) << "axis " << k;
        }
    }
}

}  // namespace
