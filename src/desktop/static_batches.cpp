#include "desktop/static_batches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <cstdio>

#include <glm/gtc/matrix_inverse.hpp>

namespace tg {

namespace {

// A primitive's triangles with shared corners merged, so a box is 24 corners instead of 36.
struct IndexedMesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

const IndexedMesh& indexed(Primitive kind) {
    static const std::array<IndexedMesh, kPrimitiveCount> meshes = [] {
        std::array<IndexedMesh, kPrimitiveCount> out;
        for (int k = 0; k < kPrimitiveCount; ++k) {
            IndexedMesh& m = out[static_cast<std::size_t>(k)];
            for (const MeshVertex& v : primitive_mesh(static_cast<Primitive>(k))) {
                auto same = [&v](const MeshVertex& w) { return w.position == v.position && w.normal == v.normal; };
                auto at = std::find_if(m.vertices.begin(), m.vertices.end(), same);
                if (at == m.vertices.end()) at = m.vertices.insert(m.vertices.end(), v);
                m.indices.push_back(static_cast<std::uint32_t>(at - m.vertices.begin()));
            }
        }
        return out;
    }();
    return meshes[static_cast<std::size_t>(kind)];
}

// The renderer's bounding sphere of a unit primitive under `model`.
float radius_of(const glm::mat4& model) {
    return 0.5f * std::sqrt(glm::dot(glm::vec3(model[0]), glm::vec3(model[0])) +
                            glm::dot(glm::vec3(model[1]), glm::vec3(model[1])) +
                            glm::dot(glm::vec3(model[2]), glm::vec3(model[2])));
}

constexpr std::uint64_t kOwnBatch = 1ULL << 63;

// Patch and size class; something bigger than two patches (the ground) gets a batch of its own,
// so it does not stretch a patch's bounds over the whole map.
std::uint64_t key_of(std::uint64_t id, const glm::mat4& model) {
    float r = radius_of(model);
    if (r > 2.0f * StaticBatches::kPatch) return kOwnBatch | id;
    auto cx = static_cast<std::int64_t>(std::floor(model[3].x / StaticBatches::kPatch));
    auto cz = static_cast<std::int64_t>(std::floor(model[3].z / StaticBatches::kPatch));
    std::uint64_t small = r < StaticBatches::kSmall ? 1 : 0;
    return (static_cast<std::uint64_t>(cx & 0xFFFFFF) << 25) | (static_cast<std::uint64_t>(cz & 0xFFFFFF) << 1) | small;
}

}  // namespace

void StaticBatches::begin_frame() { ++frame_; }

bool StaticBatches::draws(std::uint64_t id, const glm::mat4& model, glm::vec4 color, Primitive kind,
                          std::string_view material) {
    auto it = members_.find(id);
    if (it != members_.end()) {
        Member& m = it->second;
        if (m.look.model == model && m.look.color == color && m.look.kind == kind && m.look.material == material) {
            m.seen = frame_;
            return true;
        }
        changed_.insert(id);
        leave(id, m);
        members_.erase(it);
        return false;
    }
    // Batches draw opaque only; a see-through mesh is sorted and blended on its own.
    if (color.a >= 1.0f && !changed_.count(id)) joining_.push_back({id, Look{model, color, kind, std::string(material)}});
    return false;
}

// Its triangles collapse to points, so the batch stops drawing it without being rebuilt.
void StaticBatches::leave(std::uint64_t, Member& m) {
    std::fill(indices_.begin() + m.first_index, indices_.begin() + m.first_index + m.index_count, 0u);
    ++index_revision_;
    holes_ = true;
}

void StaticBatches::end_frame() {
    for (auto it = members_.begin(); it != members_.end();) {
        if (it->second.seen != frame_) {
            leave(it->first, it->second);
            it = members_.erase(it);
        } else {
            ++it;
        }
    }
    if (!joining_.empty()) {
        for (auto& [id, look] : joining_) {
            Member m;
            m.key = key_of(id, look.model);
            m.look = std::move(look);
            m.seen = frame_;
            members_[id] = std::move(m);
        }
        joining_.clear();
        rebuild();
    } else if (members_.empty() && !batches_.empty()) {
        // A new scene: nothing of the old one can come back.
        clear();
    }
}

void StaticBatches::clear() {
    members_.clear();
    joining_.clear();
    changed_.clear();
    batches_.clear();
    vertices_.clear();
    indices_.clear();
    holes_ = false;
    ++vertex_revision_;
    ++index_revision_;
}

void StaticBatches::rebuild() {

    // Sorted by key and, inside a batch, tall things first and flat ones last, so what stands
    // hides what lies behind it before that is shaded; the same map always gives the same arrays.
    std::map<std::uint64_t, std::vector<std::pair<std::uint64_t, Member*>>> groups;
    for (auto& [id, m] : members_) groups[m.key].push_back({id, &m});
    batches_.clear();
    vertices_.clear();
    indices_.clear();
    for (auto& [key, list] : groups) {
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            bool pa = a.second->look.kind == Primitive::Plane, pb = b.second->look.kind == Primitive::Plane;
            if (pa != pb) return pb;
            float ra = radius_of(a.second->look.model), rb = radius_of(b.second->look.model);
            if (ra != rb) return ra > rb;
            return a.first < b.first;
        });
        StaticBatch b;
        b.first_index = static_cast<std::uint32_t>(indices_.size());
        glm::vec3 lo(INFINITY), hi(-INFINITY);
        for (auto& entry : list) {
            const Look& look = entry.second->look;
            float r = radius_of(look.model);
            glm::vec3 c(look.model[3]);
            lo = glm::min(lo, c - r);
            hi = glm::max(hi, c + r);
            b.detail_radius = std::max(b.detail_radius, r);
        }
        b.center = (lo + hi) * 0.5f;
        for (auto& [id, m] : list) {
            const Look& look = m->look;
            b.radius = std::max(b.radius, glm::distance(b.center, glm::vec3(look.model[3])) + radius_of(look.model));
            const IndexedMesh& mesh = indexed(look.kind);
            auto base = static_cast<std::uint32_t>(vertices_.size());
            glm::mat3 normals = glm::inverseTranspose(glm::mat3(look.model));
            for (const MeshVertex& v : mesh.vertices) {
                glm::vec3 n = normals * v.normal;
                float len = glm::length(n);
                vertices_.push_back({glm::vec3(look.model * glm::vec4(v.position, 1.0f)), len > 0.0f ? n / len : n, look.color});
            }
            m->first_index = static_cast<std::uint32_t>(indices_.size());
            m->index_count = static_cast<std::uint32_t>(mesh.indices.size());
            for (std::uint32_t i : mesh.indices) indices_.push_back(base + i);
            ++b.members;
        }
        b.index_count = static_cast<std::uint32_t>(indices_.size()) - b.first_index;
        batches_.push_back(b);
    }
    holes_ = false;
    ++vertex_revision_;
    ++index_revision_;
}

}  // namespace tg
