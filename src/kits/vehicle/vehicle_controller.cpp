#include "kits/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "kits/vehicle/road_path.h"
#include "kits/vehicle/trailer.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/truck_data.h"

namespace tg {

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kAirDensity = 1.2f;
constexpr float kDragArea = 2.4f;       // Cd * frontal area of a cab, m^2
constexpr float kRollingResistance = 0.006f;
constexpr float kEngineBraking = 0.25f;  // m/s^2 of the gear's drag with the throttle shut

float ground_heading_yaw(glm::vec3 dir) { return std::atan2(dir.x, dir.z); }
}  // namespace

float Drivetrain::torque_share(float r) const {
    // A flat diesel curve: strong from low revs, a broad peak, falling off towards the governor.
    float t = std::clamp((r - idle_rpm) / (max_rpm - idle_rpm), 0.0f, 1.0f);
    if (t < 0.35f) return 0.7f + 0.3f * (t / 0.35f);
    if (t < 0.7f) return 1.0f;
    return 1.0f - 0.35f * ((t - 0.7f) / 0.3f);
}

VehicleController* VehicleController::player(const Engine& engine) {
    for (auto* v : engine.find_objects_of_type<VehicleController>())
        if (v->is_player && v->is_active_and_enabled()) return v;
    return nullptr;
}

VehicleController* PlayerVehicleCache::get(const Engine& engine) {
    VehicleController* v = cached_.get();
    if (v && v->is_player && v->is_active_and_enabled() && &v->engine() == &engine) return v;
    v = VehicleController::player(engine);
    cached_ = v;
    return v;
}

Trailer* VehicleController::trailer() const {
    // A truck may carry one trailer of several (one per load), only the shown one hitched.
    std::uint64_t now = has_engine() ? engine().structure_version() : 0;
    if (now == 0 || now != trailers_version_) {
        std::vector<Trailer*> all;
        game_object().get_components_in_children(all);
        trailers_.assign(all.begin(), all.end());
        trailers_version_ = now;
    }
    for (const Handle<Trailer>& h : trailers_)
        if (Trailer* t = h.get(); t && t->is_active_and_enabled()) return t;
    return nullptr;
}

float VehicleController::effective_top_speed_kmh() const {
    return trailer() ? top_speed_kmh * 0.8f : top_speed_kmh;
}

float VehicleController::steer_limit_degrees() const {
    // Full lock at walking pace, a third of it at 60 km/h, less beyond.
    float kmh = std::abs(speed_kmh);
    return max_steer_degrees / (1.0f + 2.0f * kmh / 60.0f);
}

void VehicleController::awake() {
    apply_truck_data();
    body_ = get_component<Rigidbody>();
    if (!body_) body_ = &game_object().add_component<Rigidbody>();
    body_->mass = mass_kg;
    build_model();
    if (!trailer_resource.empty() && !game_object().find("Trailer")) {
        if (GameObject* t = engine().instantiate(trailer_resource, &game_object())) t->set_name("Trailer");
    }
}

void VehicleController::apply_truck_data() {
    if (truck_index < 0) return;
    auto* catalog = engine().service<TruckCatalog>();
    if (!catalog) return;
    if (truck_index >= static_cast<int>(catalog->trucks.size()))
        throw std::out_of_range("truckIndex " + std::to_string(truck_index) + " names no truck of the truck file");
    const TruckData& d = catalog->trucks[static_cast<std::size_t>(truck_index)];
    if (model.empty()) model = d.model;
    top_speed_kmh = d.top_speed_kmh;
    mass_kg = d.mass_kg;
}

void VehicleController::build_model() {
    GameObject* root = game_object().find("Model");
    if (!root && !model.empty()) {
        root = engine().instantiate(model, &game_object());
        if (root) root->set_name("Model");
    }
    if (!root) root = &game_object();  // wheels may sit on the truck object itself
    model_root_ = root;
    hitch_ = root->find("Hitch");
    eye_ = root->find("DriverEye");
    wheels_.clear();
    wheel_objects_.clear();
    float front_z = -1e9f, rear_z = 1e9f;
    glm::mat4 to_truck = glm::inverse(game_object().world_matrix());
    for (auto& ch : root->children()) {
        if (ch->name().rfind("Wheel", 0) != 0) continue;
        WheelSetup w;
        w.connection = glm::vec3(to_truck * glm::vec4(ch->world_position(), 1.0f));
        w.steered = ch->name().rfind("WheelF", 0) == 0;
        w.radius = 0.5f;
        if (GameObject* tyre = ch->find("Tyre"))
            if (auto* m = tyre->get_component<MeshRenderer>()) w.radius = m->size.x * 0.5f;
        wheels_.push_back(w);
        wheel_objects_.emplace_back(ch.get());
        if (w.steered) front_z = std::max(front_z, w.connection.z);
        else rear_z = std::min(rear_z, w.connection.z);
    }
    if (!wheels_.empty() && front_z > -1e8f && rear_z < 1e8f) {
        wheelbase_ = front_z - rear_z;
        // Low, and a little behind the front axle, as a tractor unit carries its engine.
        body_->center_of_mass = glm::vec3(0.0f, 0.85f, front_z - 0.35f * wheelbase_);
    }
}

void VehicleController::attach_vehicle() {
    if (vehicle_ && !engine().physics().has_vehicle(vehicle_)) vehicle_ = 0;  // its body left the world
    if (vehicle_ || wheels_.empty() || !body_ || !body_->is_active_and_enabled()) return;
    vehicle_ = engine().physics().add_vehicle(*body_, wheels_, suspension);
}

void VehicleController::detach_vehicle() {
    if (vehicle_ && has_engine()) engine().physics().remove_vehicle(vehicle_);
    vehicle_ = 0;
}

void VehicleController::on_disable() {
    detach_vehicle();
    shifting_ = false;  // a stopped gear routine must not leave the drive cut
}

void VehicleController::on_destroy() { detach_vehicle(); }

void VehicleController::KillEngine() {
    engine_running = false;
    controls = VehicleControls{};
}

void VehicleController::change_gear(int gear) { start_routine("ChangeGear", ChangeGear(gear)); }

Routine VehicleController::ChangeGear(int gear) {
    shifting_ = true;
    co_await wait_seconds(drivetrain.shift_seconds);
    current_gear = std::clamp(gear, -1, static_cast<int>(drivetrain.ratios.size()));
    shifting_ = false;
}

void VehicleController::start_shift(int gear) {
    current_gear = gear;
    since_shift_ = 0.0f;
    shift_timer_ = drivetrain.shift_seconds;
}

void VehicleController::automatic_gearbox(float throttle, float brake) {
    const Drivetrain& d = drivetrain;
    float abs_v = std::abs(speed_ms_);
    int top = static_cast<int>(d.ratios.size());
    if (abs_v < 0.8f) {
        // At a standstill the pedal chooses: throttle forward, held brake backwards. Forward is
        // first gear: a truck stopped dead against something in a higher one pulls away in first.
        if (throttle > 0.05f && current_gear != 1 && shift_timer_ <= 0.0f) start_shift(1);
        else if (brake > 0.05f && throttle <= 0.05f && current_gear >= 0 && abs_v < 0.3f) start_shift(-1);
        return;
    }
    // A pause after each shift, so the box never hunts between two gears.
    if (current_gear < 1 || shift_timer_ > 0.0f || since_shift_ < 1.0f) return;
    float range = d.max_rpm - d.idle_rpm;
    if (rpm > d.idle_rpm + d.upshift_at * range && current_gear < top) start_shift(current_gear + 1);
    else if (rpm < d.idle_rpm + d.downshift_at * range && current_gear > 1) start_shift(current_gear - 1);
}

void VehicleController::fixed_update() {
    // The lean is only for the eye: the physics step (which may rebuild the body from the model's
    // colliders) and the hitch see the model upright; late_update leans it again.
    if (GameObject* root = model_root_.get(); root && root != &game_object())
        root->transform().rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    attach_vehicle();
    if (!vehicle_ || !body_) return;
    PhysicsWorld& world = engine().physics();
    const float dt = kFixedStep;
    speed_ms_ = world.vehicle_speed(vehicle_);
    speed_kmh = speed_ms_ * 3.6f;
    shown_speed_kmh = static_cast<int>(std::lround(std::abs(speed_kmh)));
    if (body_->is_kinematic()) {
        for (std::size_t i = 0; i < wheels_.size(); ++i) world.set_wheel(vehicle_, static_cast<int>(i), 0.0f, 0.0f, 0.0f);
        return;
    }

    float throttle = std::clamp(controls.throttle, 0.0f, 1.0f);
    float brake = std::clamp(controls.brake, 0.0f, 1.0f);
    float steer = std::clamp(controls.steer, -1.0f, 1.0f);
    // A held truck, or one whose engine is off, takes no pedal, nor picks a gear by one.
    if (held || !engine_running) throttle = brake = 0.0f;

    if (shift_timer_ > 0.0f) shift_timer_ -= dt;
    since_shift_ += dt;
    if (engine_running && !held && !shifting_) automatic_gearbox(throttle, brake);
    // Backing up: the brake pedal drives and the throttle brakes.
    if (current_gear == -1) std::swap(throttle, brake);
    // With the engine off the brakes bring the truck to a stop and keep it there.
    if (!engine_running) brake = 1.0f;

    const Drivetrain& d = drivetrain;
    float ratio = 0.0f;
    if (current_gear == -1) ratio = d.reverse_ratio;
    else if (current_gear >= 1) ratio = d.ratios[static_cast<std::size_t>(current_gear - 1)];
    float radius = wheels_.front().radius;
    float wheel_rpm = std::abs(speed_ms_) / (2.0f * kPi * radius) * 60.0f;
    rpm = engine_running ? std::clamp(wheel_rpm * ratio * d.final_drive, d.idle_rpm, d.max_rpm) : 0.0f;

    float drive = 0.0f;
    bool in_drive = engine_running && ratio > 0.0f && !shifting_ && shift_timer_ <= 0.0f;
    if (in_drive && throttle > 0.0f) {
        float torque = d.peak_torque_per_kg * mass_kg * d.torque_share(rpm);
        float pull = torque * ratio * d.final_drive * d.efficiency / radius;
        // A loaded truck pulls no harder than the tractor alone can: it only gets there slower.
        pull = std::min({pull, d.max_drive_accel * mass_kg, d.power_per_kg * mass_kg / std::max(std::abs(speed_ms_), 1.0f)});
        drive = throttle * pull;
        // The governor: no drive past the top speed (reverse is slow), fading over the last 2 km/h.
        float limit = current_gear == -1 ? d.reverse_kmh : effective_top_speed_kmh();
        float over = std::abs(speed_kmh) - (limit - 2.0f);
        if (over > 0.0f) drive *= std::max(0.0f, 1.0f - over / 2.0f);
        if (wheel_rpm * ratio * d.final_drive >= d.max_rpm) drive = 0.0f;
        if (current_gear == -1) drive = -drive;
    }

    // Brakes as a deceleration of the whole truck, shared by the wheels; rolling resistance and
    // the shut throttle's engine braking are small brakes of their own.
    float n = static_cast<float>(wheels_.size());
    float g = 9.81f;
    float wheel_brake = brake * brake_decel * mass_kg / n;
    float resist = kRollingResistance * mass_kg * g / n;
    if (in_drive && throttle <= 0.0f) resist += kEngineBraking * mass_kg / n;
    float lock = steer * steer_limit_degrees();
    // The wheels turn towards the asked angle at a finite rate, as a steering box does.
    float rate = 90.0f * dt;
    steer_angle_deg_ += std::clamp(lock - steer_angle_deg_, -rate, rate);

    int driven = 0;
    for (auto& w : wheels_)
        if (!w.steered) ++driven;
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        const WheelSetup& w = wheels_[i];
        float force = w.steered || driven == 0 ? 0.0f : drive / static_cast<float>(driven);
        float b = drive != 0.0f ? 0.0f : wheel_brake + resist;
        if (controls.handbrake && !w.steered) {
            force = 0.0f;
            b = std::max(b, brake_decel * 1.5f * mass_kg / n);
        }
        float angle = 0.0f;
        if (w.steered && std::abs(steer_angle_deg_) > 0.01f) {
            // Ackermann: both front wheels point at the one turning centre, the inner more.
            float d = steer_angle_deg_ * kPi / 180.0f;
            float radius = wheelbase_ / std::tan(std::abs(d));
            bool inner = (d > 0.0f) == (w.connection.x > 0.0f);
            float half_track = std::abs(w.connection.x);
            angle = std::copysign(std::atan(wheelbase_ / std::max(0.5f, radius + (inner ? -half_track : half_track))), d);
        }
        world.set_wheel(vehicle_, static_cast<int>(i), force, b, angle);
    }

    // Air drag on the cab.
    glm::vec3 v = body_->velocity();
    float speed = glm::length(v);
    if (speed > 0.1f) body_->add_force(-v / speed * (0.5f * kAirDensity * kDragArea * speed * speed));

    // Lean: the body rolls away from the turn by the sideways pull, smoothed.
    glm::vec3 w = body_->angular_velocity();
    yaw_rate_ = w.y;
    float lateral = speed_ms_ * yaw_rate_;  // m/s^2 towards the inside of the turn
    float target = std::clamp(lateral * 0.9f, -5.0f, 5.0f);
    lean_deg_ += (target - lean_deg_) * std::min(1.0f, dt * 4.0f);
}

void VehicleController::late_update() {
    if (!vehicle_) return;
    PhysicsWorld& world = engine().physics();
    GameObject* root = model_root_.get();
    if (root && root != &game_object()) {
        // Roll about the truck's long axis; a positive yaw rate (turning left) leans to the right.
        root->transform().rotation = glm::angleAxis(glm::radians(lean_deg_), glm::vec3(0.0f, 0.0f, 1.0f));
    }
    for (std::size_t i = 0; i < wheel_objects_.size(); ++i) {
        GameObject* wo = wheel_objects_[i].get();
        if (!wo || !wo->parent()) continue;
        WheelState s = world.wheel_state(vehicle_, static_cast<int>(i));
        GameObject* p = wo->parent();
        glm::mat4 inv = glm::inverse(p->world_matrix());
        wo->transform().position = glm::vec3(inv * glm::vec4(s.position, 1.0f));
        wo->transform().rotation = glm::normalize(glm::inverse(p->world_rotation()) * s.rotation);
    }
}

void VehicleController::Respawn() {
    if (!body_) return;
    glm::vec3 here = game_object().world_position();
    glm::vec3 pos = here + glm::vec3(0.0f, 1.0f, 0.0f);
    glm::vec3 fwd = game_object().world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    if (auto p = nearest_road_point(engine(), here)) {
        pos = p->position + glm::vec3(0.0f, 0.3f, 0.0f);
        fwd = p->heading;
    }
    fwd.y = 0.0f;
    if (glm::length(fwd) < 1e-4f) fwd = glm::vec3(0.0f, 0.0f, 1.0f);
    glm::quat rot = glm::angleAxis(ground_heading_yaw(glm::normalize(fwd)), glm::vec3(0.0f, 1.0f, 0.0f));
    body_->teleport(pos, rot);
    controls = VehicleControls{};
    steer_angle_deg_ = 0.0f;
    lean_deg_ = 0.0f;
    if (Trailer* t = trailer()) t->straighten();
}

std::optional<RoadPoint> nearest_road_point(const Engine& engine, glm::vec3 near) {
    std::optional<RoadPoint> best;
    float best_d = 0.0f;
    for (RoadPath* path : engine.find_objects_of_type<RoadPath>()) {
        for (std::size_t i = 0; i < path->points.size(); ++i) {
            glm::vec2 d{path->points[i].x - near.x, path->points[i].z - near.z};
            float dist = glm::dot(d, d);
            if (best && dist >= best_d) continue;
            RoadPoint p;
            p.path = path;
            p.index = i;
            p.position = path->points[i];
            std::size_t j = path->next(i);
            glm::vec3 dir = j != i ? path->points[j] - path->points[i]
                                   : (i > 0 ? path->points[i] - path->points[i - 1] : glm::vec3(0, 0, 1));
            dir.y = 0.0f;
            p.heading = glm::length(dir) > 1e-4f ? glm::normalize(dir) : glm::vec3(0, 0, 1);
            best = p;
            best_d = dist;
        }
    }
    return best;
}

}  // namespace tg
