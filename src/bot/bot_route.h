#pragma once
// Where a route line on the road leads: the points a player sees it drawn through.
#include <vector>

#include <glm/glm.hpp>

namespace tg {

class GameObject;

// The positions of the line's points in order: the point list of the line's drawer (a list field
// `points_objs` of object references on any component of the line), else the points its line
// renderer draws, else the objects below the line, depth first. Taken at once: the line pulls the points it has reached onto the truck.
std::vector<glm::vec3> route_points(const GameObject& line);

}  // namespace tg
