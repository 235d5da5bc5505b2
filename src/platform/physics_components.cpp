// Rigidbody and Collider: what the components ask of the physics world.
#include "platform/physics_impl.h"

namespace tg {

// Climbs from the collider's own object to the root; the nearest active, enabled body wins. A
// disabled one is passed over, so a body higher up can take the collider.
Rigidbody* Collider::attached_rigidbody() const {
    for (GameObject* o = &game_object(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->is_active_and_enabled()) return rb;
    return nullptr;
}

void Collider::on_enable() { engine().physics().add(*this); }
void Collider::on_disable() { engine().physics().remove(*this); }
void Collider::on_destroy() {
    // Unlike on_disable, this checks for an engine before asking for its physics world.
    if (has_engine()) engine().physics().remove(*this);
}

void Rigidbody::on_enable() { engine().physics().add(*this); }
void Rigidbody::on_disable() { engine().physics().remove(*this); }
void Rigidbody::on_destroy() {
    if (has_engine()) engine().physics().remove(*this);
}

void Rigidbody::set_kinematic(bool on) {
    if (kinematic_ == on) return;
    kinematic_ = on;
    // An inactive body just keeps the new flag; rebuild_body reads it when the Bullet body is next
    // built.
    if (has_engine() && is_active_and_enabled()) engine().physics().body_changed(*this);
}

void Rigidbody::set_mass(float kg) {
    if (mass == kg) return;
    mass = kg;
    if (has_engine() && is_active_and_enabled()) engine().physics().body_changed(*this);
}

namespace {
// Null without an engine, while inactive, or when the world has no entry for the body; the
// velocity getters then report zero and the setters do nothing.
btRigidBody* bullet_body(const Rigidbody& rb) {
    if (!rb.has_engine() || !rb.is_active_and_enabled()) return nullptr;
    auto& m = rb.engine().physics().impl();
    auto* b = m.body_of(&rb);
    return b ? b->body.get() : nullptr;
}
}  // namespace

glm::vec3 Rigidbody::velocity() const {
    btRigidBody* b = bullet_body(*this);
    return b ? gl(b->getLinearVelocity()) : glm::vec3(0.0f);
}
void Rigidbody::set_velocity(glm::vec3 v) {
    if (btRigidBody* b = bullet_body(*this); b && !kinematic_) {
        b->setLinearVelocity(bt(v));
        // Bullet does not wake a sleeping body on a velocity change, so it would stay put without
        // this.
        b->activate(true);
    }
}
glm::vec3 Rigidbody::angular_velocity() const {
    btRigidBody* b = bullet_body(*this);
    return b ? gl(b->getAngularVelocity()) : glm::vec3(0.0f);
}
void Rigidbody::set_angular_velocity(glm::vec3 w) {
    if (btRigidBody* b = bullet_body(*this); b && !kinematic_) {
        b->setAngularVelocity(bt(w));
        b->activate(true);
    }
}
void Rigidbody::add_force(glm::vec3 f) {
    if (!has_engine() || !is_active_and_enabled()) return;
    // Summed in the world's record of the body, so 10 N and then 5 N make 15 N.
    if (auto* b = engine().physics().impl().body_of(this)) b->force += f;
}
void Rigidbody::add_force_at(glm::vec3 f, glm::vec3 point) {
    if (btRigidBody* b = bullet_body(*this); b && !kinematic_) {
        // Bullet wants the offset from the centre of mass: a point at x = 3 with the centre at x =
        // 1 gives an arm of 2.
        b->applyForce(bt(f), bt(point) - b->getCenterOfMassPosition());
        b->activate(true);
    }
}
void Rigidbody::add_torque(glm::vec3 t) {
    if (!has_engine() || !is_active_and_enabled()) return;
    if (auto* b = engine().physics().impl().body_of(this)) b->torque += t;
}
bool Rigidbody::sleeping() const {
    btRigidBody* b = bullet_body(*this);
    return b && !b->isActive();
}
void Rigidbody::wake_up() {
    if (btRigidBody* b = bullet_body(*this)) b->activate(true);
}
void Rigidbody::teleport(glm::vec3 position, glm::quat rotation, bool keep_velocity) {
    GameObject& o = game_object();
    if (GameObject* p = o.parent()) {
        // Turns the world rotation into the parent's space: under a parent yawed 90 degrees, a
        // target yaw of 120 is stored as 30.
        o.transform().rotation = glm::normalize(glm::inverse(p->world_rotation()) * rotation);
        o.set_world_position(position);
    } else {
        o.transform().position = position;
        o.transform().rotation = rotation;
    }
    if (!keep_velocity) {
        set_velocity(glm::vec3(0.0f));
        set_angular_velocity(glm::vec3(0.0f));
    }
}

}  // namespace tg
