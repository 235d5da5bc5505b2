/*
 * Enters the kit's driving, trailer, road, input, dashboard and camera component types into the
 * caller's registry, keeping no state itself. A type without an add call here is not registered by
 * this function.
 */
#include "kits/vehicle/vehicle_kit.h"

#include "kits/vehicle/follow_camera.h"
#include "kits/vehicle/road_path.h"
#include "kits/vehicle/steering_input.h"
#include "kits/vehicle/trailer.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/component_registry.h"

namespace tg {

void register_vehicle_kit(ComponentRegistry& r) {
    r.add<VehicleController>();
    r.add<Trailer>();
    r.add<RoadPath>();
    r.add<VehicleInput>();
    r.add<VehicleButton>();
    r.add<SteeringWheel>();
    r.add<VehicleDashboard>();
    r.add<FollowCamera>();
    r.add<MirrorCamera>();
}

}  // namespace tg
