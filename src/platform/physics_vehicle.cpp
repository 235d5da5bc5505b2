// The raycast vehicles of the physics world.
#include "platform/physics_impl.h"

namespace tg {

// Builds a Bullet vehicle on the chassis's existing body. The tuning must be filled in before the
// wheels are added, because addWheel copies it into each wheel.
VehicleId PhysicsWorld::add_vehicle(Rigidbody& chassis, const std::vector<WheelSetup>& wheels,
                                    const SuspensionTuning& tuning) {
    Impl& m = *impl_;
    Impl::Body* b = m.body_of(&chassis);
    if (!b) throw std::logic_error("a vehicle needs an enabled Rigidbody in the world");
    Impl::Vehicle v;
    v.body_id = chassis.instance_id();
    b->keep_awake = true;
    v.wheels = wheels;
    v.tuning.m_suspensionStiffness = tuning.stiffness;
    v.tuning.m_suspensionCompression = tuning.damping_compression;
    v.tuning.m_suspensionDamping = tuning.damping_relaxation;
    v.tuning.m_frictionSlip = tuning.friction_slip;
    v.tuning.m_maxSuspensionTravelCm = tuning.max_travel_cm;
    // The ceiling for one wheel is three times the chassis's weight: 1000 kg gives 1000 * 9.81 * 3
    // = 29430 N. Masses under 1 count as 1.
    v.tuning.m_maxSuspensionForce = std::max(chassis.mass, 1.0f) * 9.81f * 3.0f;
    v.raycaster = std::make_unique<ChassisRaycaster>(&m.broadphase, b->body.get());
    // The vehicle keeps raw pointers to the body and the raycaster, so both must outlive it.
    v.vehicle = std::make_unique<btRaycastVehicle>(v.tuning, b->body.get(), v.raycaster.get());
    v.vehicle->setCoordinateSystem(0, 1, 2);  // right = x, up = y, forward = z
    // A sleeping body would not answer the engine: Bullet does not wake it for a new wheel force.
    b->body->setActivationState(DISABLE_DEACTIVATION);
    // Wheel positions are given from the object's origin, but Bullet wants them from the centre of
    // mass. With connection y 0.5, centre of mass y 0.2 and rest length 0.3 the point is at 0.6,
    // and the wheel at rest length hangs at 0.3.
    for (const WheelSetup& w : wheels) {
        // Bullet hangs the wheel below its connection point: put that point above the centre.
        glm::vec3 conn = w.connection - chassis.center_of_mass + glm::vec3(0.0f, w.suspension_rest, 0.0f);
        btWheelInfo& info = v.vehicle->addWheel(bt(conn), btVector3(0, -1, 0), btVector3(-1, 0, 0), w.suspension_rest,
                                                w.radius, v.tuning, w.steered);
        info.m_rollInfluence = tuning.roll_influence;
    }
    VehicleId id = m.next_vehicle++;
    m.vehicles.emplace(id, std::move(v));
    m.sync_vehicles();
    return id;
}

bool PhysicsWorld::has_vehicle(VehicleId id) const { return impl_->vehicles.count(id) != 0; }

void PhysicsWorld::remove_vehicle(VehicleId id) {
    auto it = impl_->vehicles.find(id);
    if (it == impl_->vehicles.end()) return;
    // The world holds a bare pointer to the action, so it must be taken out before erase frees the
    // vehicle.
    if (it->second.in_world) impl_->world.removeAction(it->second.vehicle.get());
    impl_->vehicles.erase(it);
}

void PhysicsWorld::set_wheel(VehicleId id, int wheel, float engine_force, float brake_force, float steer_radians) {
    auto it = impl_->vehicles.find(id);
    if (it == impl_->vehicles.end() || wheel < 0 || wheel >= it->second.vehicle->getNumWheels()) return;
    btRaycastVehicle& v = *it->second.vehicle;
    v.applyEngineForce(engine_force, wheel);
    // Bullet's brake is the most rolling impulse a step may take.
    v.setBrake(brake_force * kFixedStep, wheel);
    // Positive steers right: about +Y, towards +X, the right of a truck facing +Z on screen.
    v.setSteeringValue(steer_radians, wheel);
}

WheelState PhysicsWorld::wheel_state(VehicleId id, int wheel) const {
    WheelState s;
    auto it = impl_->vehicles.find(id);
    if (it == impl_->vehicles.end() || !impl_->bodies.count(it->second.body_id) || wheel < 0 ||
        wheel >= it->second.vehicle->getNumWheels())
        return s;
    btRaycastVehicle& v = *it->second.vehicle;
    // Places the wheel from the chassis's current transform, not an interpolated one, so the pose
    // read below is up to date.
    v.updateWheelTransform(wheel, false);
    const btWheelInfo& w = v.getWheelInfo(wheel);
    s.position = gl(w.m_worldTransform.getOrigin());
    s.rotation = gl(w.m_worldTransform.getRotation());
    s.on_ground = w.m_raycastInfo.m_isInContact;
    s.spin = w.m_rotation;
    s.suspension = w.m_raycastInfo.m_suspensionLength;
    return s;
}

float PhysicsWorld::vehicle_speed(VehicleId id) const {
    auto it = impl_->vehicles.find(id);
    if (it == impl_->vehicles.end() || !impl_->bodies.count(it->second.body_id)) return 0.0f;
    const btRigidBody* b = it->second.vehicle->getRigidBody();
    // The chassis's own Z axis in the world, so the speed is signed: velocity (3, 0, 4) facing +Z
    // gives 4, and reversing is negative.
    btVector3 fwd = b->getWorldTransform().getBasis().getColumn(2);
    return static_cast<float>(b->getLinearVelocity().dot(fwd));
}

}  // namespace tg
