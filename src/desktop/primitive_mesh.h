#pragma once
// The unit meshes the mesh renderer's primitives are drawn from, built once on the CPU. Each fits
// a 1 x 1 x 1 box around the origin and is scaled by the renderer's size.
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace tg {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

enum class Primitive { Box, Plane, Cylinder, Wedge };
inline constexpr int kPrimitiveCount = 4;

// Unknown names draw as a box, so a typo in a scene still shows where the object is.
Primitive primitive_from_name(std::string_view name);

// Triangles with outward normals, counter-clockwise seen from outside.
// Box: faces at +-0.5. Plane: the y = 0 square facing +y. Cylinder: axis y, diameter 1.
// Wedge: a ramp, full height at -z, down to the floor at +z.
std::vector<MeshVertex> primitive_mesh(Primitive p);

}  // namespace tg
