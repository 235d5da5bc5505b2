#pragma once
// Turns the city map into scene objects under one root "City": the ground, roads with lane marks,
// junctions, zebra crossings and pavements, filled building blocks, the landmarks, the yards, the
// mountain road's slopes, the respawn lines (one RoadPath per lane) and the named points the
// levels use ("Points/Start1", "Points/Cargo1", "Points/Level1Way1/P00", ...). Solid things get
// static box colliders; flat road marks are drawn only.
#include "platform/scene.h"
#include "scenes/city_map.h"
#include "scenes/scene_loader.h"

namespace tg {

void build_city(Scene& scene, const CityMap& map);

// Registers the builder "City" on a scene library: it reads maps/city.json of the library's assets
// when a scene that shows the city is built, so a map error names its file then.
void add_city_builder(SceneLibrary& library);

}  // namespace tg
