/*
 * Builds unit-sized shapes centred on the origin as plain triangle lists, with no index buffer.
 * primitive_mesh picks a builder, and the builders append through quad and tri, which derive one
 * flat normal per triangle; only the cylinder's sides write their own normals. Corners run
 * counter-clockwise seen from outside, and both the normals and back-face culling depend on that
 * order.
 */
#include "desktop/primitive_mesh.h"

#include <cmath>

namespace tg {

Primitive primitive_from_name(std::string_view n) {
    if (n == "plane" || n == "quad") return Primitive::Plane;
    if (n == "cylinder") return Primitive::Cylinder;
    if (n == "wedge" || n == "ramp") return Primitive::Wedge;
    // Unknown and empty names become a box; the match is case-sensitive.
    return Primitive::Box;
}

namespace {

void tri(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    // The corner order decides which way the normal points. Corners in one line would give a zero
    // cross product, which cannot be normalized.
    glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    out.push_back({a, n});
    out.push_back({b, n});
    out.push_back({c, n});
}

// A flat face from corners given counter-clockwise seen from outside.
void quad(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    tri(out, a, b, c);
    tri(out, a, c, d);
}

void box(std::vector<MeshVertex>& o) {
    const float h = 0.5f;
    quad(o, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});      // +x
    quad(o, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h});  // -x
    quad(o, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});      // +y
    quad(o, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h});  // -y
    quad(o, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h});      // +z
    quad(o, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h});  // -z
}

void cylinder(std::vector<MeshVertex>& o) {
    constexpr int kSides = 24;
    const float r = 0.5f, h = 0.5f;
    for (int i = 0; i < kSides; ++i) {
        // Each of the 24 steps spans 15 degrees and adds 12 vertices: two side triangles and one
        // for each cap, 288 in all.
        float a0 = 6.2831853f * static_cast<float>(i) / kSides;
        float a1 = 6.2831853f * static_cast<float>(i + 1) / kSides;
        glm::vec3 n0{std::cos(a0), 0.0f, std::sin(a0)}, n1{std::cos(a1), 0.0f, std::sin(a1)};
        glm::vec3 b0 = n0 * r - glm::vec3(0, h, 0), b1 = n1 * r - glm::vec3(0, h, 0);
        glm::vec3 t0 = n0 * r + glm::vec3(0, h, 0), t1 = n1 * r + glm::vec3(0, h, 0);
        // Smooth sides: each vertex keeps its own radial normal.
        o.push_back({b0, n0});
        o.push_back({t1, n1});
        o.push_back({b1, n1});
        o.push_back({b0, n0});
        o.push_back({t0, n0});
        o.push_back({t1, n1});
        // The caps list the rim in opposite orders, t1 before t0 but b0 before b1, so that one
        // faces up and the other down.
        tri(o, {0, h, 0}, t1, t0);
        tri(o, {0, -h, 0}, b0, b1);
    }
}

void wedge(std::vector<MeshVertex>& o) {
    const float h = 0.5f;
    glm::vec3 bl{-h, -h, -h}, br{h, -h, -h}, fl{-h, -h, h}, fr{h, -h, h};  // floor: back/front, left/right
    glm::vec3 tl{-h, h, -h}, tr{h, h, -h};                                  // top edge at the back
    quad(o, fl, bl, br, fr);  // floor
    quad(o, bl, tl, tr, br);  // back wall
    // Starts at the low front edge and climbs to the back, which gives a normal halfway between +y
    // and +z.
    quad(o, fr, tr, tl, fl);  // slope
    tri(o, fl, tl, bl);       // left side
    tri(o, br, tr, fr);       // right side
}

}  // namespace

std::vector<MeshVertex> primitive_mesh(Primitive p) {
    std::vector<MeshVertex> out;
    switch (p) {
        case Primitive::Box: box(out); break;
        // A single face at height 0 with its normal along +y; it has no underside.
        case Primitive::Plane: quad(out, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}); break;
        case Primitive::Cylinder: cylinder(out); break;
        case Primitive::Wedge: wedge(out); break;
    }
    return out;
}

}  // namespace tg
