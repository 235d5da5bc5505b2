#pragma once
// Scenery that never moves, merged into one vertex array and drawn a patch of ground at a time, so
// a city of thousands of boxes costs a few dozen draw calls and no per-vertex matrix work.
//
// A member stays in its batch only while it looks exactly as it did when it joined: one that
// moves, changes colour, primitive or material leaves for good and is drawn on its own from then
// on; one that is switched off or destroyed leaves too, and joins again if it comes back.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "desktop/primitive_mesh.h"

namespace tg {

// A vertex in world space with its colour, as the batch shader reads it.
struct BatchVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 color;
};

// One patch of ground's members of one size class: a range of the shared index array.
struct StaticBatch {
    glm::vec3 center{0.0f};
    float radius = 0.0f;         // a sphere around every member
    float detail_radius = 0.0f;  // its largest member's radius: how far off a camera still draws it
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
    int members = 0;
};

class StaticBatches {
public:
    // Members are grouped by square patches of this many metres, and apart by size: small things
    // (lane marks, pumps) in batches of their own that a far camera leaves out.
    static constexpr float kPatch = 96.0f;
    static constexpr float kSmall = 2.0f;

    // A frame's static meshes are offered between begin_frame and end_frame, see-through ones
    // too (so a member turned see-through counts as changed). `draws` answers whether a batch
    // draws this mesh in this frame; when false the caller draws it on its own. An opaque mesh
    // seen for the first time joins a batch at end_frame and is drawn by it from the next frame on.
    void begin_frame();
    bool draws(std::uint64_t id, const glm::mat4& model, glm::vec4 color, Primitive kind, std::string_view material);
    void end_frame();
    // Forgets every member (a new renderer state, or batching switched off).
    void clear();

    const std::vector<StaticBatch>& batches() const { return batches_; }
    const std::vector<BatchVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    // Grow when the arrays change, so the renderer knows when to send them again.
    std::uint64_t vertex_revision() const { return vertex_revision_; }
    std::uint64_t index_revision() const { return index_revision_; }
    std::size_t member_count() const { return members_.size(); }
    bool is_member(std::uint64_t id) const { return members_.count(id) != 0; }

private:
    struct Look {
        glm::mat4 model;
        glm::vec4 color;
        Primitive kind;
        std::string material;
    };
    struct Member {
        Look look;
        std::uint64_t key = 0;  // patch and size class
        std::uint32_t first_index = 0, index_count = 0;
        std::uint64_t seen = 0;  // the frame it was last offered in
    };
    void leave(std::uint64_t id, Member& m);
    void rebuild();

    std::unordered_map<std::uint64_t, Member> members_;
    std::vector<std::pair<std::uint64_t, Look>> joining_;
    // Members that changed once are not batched again: something that changes keeps changing.
    std::unordered_set<std::uint64_t> changed_;
    std::vector<StaticBatch> batches_;
    std::vector<BatchVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::uint64_t frame_ = 0;
    std::uint64_t vertex_revision_ = 0, index_revision_ = 0;
    bool holes_ = false;  // some members left since the last rebuild
};

}  // namespace tg
