// Rays: exact tests against the boxes Bullet's broadphase finds along them.
#include "platform/physics_impl.h"

namespace tg {

namespace {

// Slab test in the box's own space: the segment is clipped against the three pairs of faces, and
// what remains is the part inside the box. `frac` is a share of from-to, and it and `normal` are
// written only when the result is true.
bool ray_box(const btTransform& t, const btVector3& half, const btVector3& from, const btVector3& to, btScalar& frac,
             btVector3& normal) {
    btTransform inv = t.inverse();
    btVector3 a = inv * from, d = inv * to - a;
    btScalar tmin = 0.0f, tmax = 1.0f;
    int axis = -1;
    btScalar sign = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // Almost parallel to this pair of faces, so dividing by d[i] would be useless: the ray is
        // between them all the way or misses.
        if (std::abs(d[i]) < 1e-9f) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        btScalar t1 = (-half[i] - a[i]) / d[i], t2 = (half[i] - a[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        // The latest entry decides the face hit. With half 1 and x going from -3 to 1, t1 is 0.5
        // and t2 is 1, so frac is 0.5 and the normal is -x. A start exactly on a face gives t1 =
        // 0, which sets no axis and so counts as a miss.
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = d[i] > 0 ? -1.0f : 1.0f;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0) return false;  // from inside: a ray meets a box only from outside
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    frac = tmin;
    // Only the rotation applies, as a normal is a direction.
    normal = t.getBasis() * n;
    return true;
}

struct RayCandidates : btBroadphaseRayCallback {
    btVector3 from, to;
    std::function<bool(const btCollisionObject*)> accept;
    ExactHit best;
    RayCandidates(const btVector3& f, const btVector3& t) : from(f), to(t) {
        btVector3 dir = (t - f).normalized();
        for (int i = 0; i < 3; ++i) {
            // A large number stands in for 1/0 on an axis the ray doesn't move along.
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        // `dir` has unit length, so this is the segment's length.
        m_lambda_max = dir.dot(t - f);
    }
    // Keeps the nearest hit in `best`, whatever order the candidates come in; on a tie the first
    // stays. Compounds recurse with the child's index, and shapes other than boxes and compounds
    // are passed over.
    void test(const btCollisionObject* o, const btCollisionShape* shape, const btTransform& t, int child) {
        btScalar frac;
        btVector3 n;
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            auto* box = static_cast<const btBoxShape*>(shape);
            if (ray_box(t, box->getHalfExtentsWithMargin(), from, to, frac, n) && frac < best.fraction) {
                best.fraction = frac;
                best.normal = n;
                best.object = o;
                best.child = child;
            }
        } else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            auto* c = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < c->getNumChildShapes(); ++i)
                test(o, c->getChildShape(i), t * c->getChildTransform(i), i);
        }
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (accept(o)) test(o, o->getCollisionShape(), o->getWorldTransform(), -1);
        return true;
    }
};

}  // namespace

namespace physics_detail {

ExactHit exact_ray(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
                   const btCollisionObject* skip) {
    RayCandidates cb(from, to);
    // With a null `skip` no object is left out on that ground.
    cb.accept = [skip](const btCollisionObject* o) { return o != skip && o->hasContactResponse(); };
    broadphase.rayTest(from, to, cb);
    return cb.best;
}

void* ChassisRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    ExactHit h = exact_ray(*broadphase, from, to, self);
    if (!h.object) return nullptr;
    result.m_hitPointInWorld = from.lerp(to, h.fraction);
    result.m_hitNormalInWorld = h.normal;
    result.m_distFraction = h.fraction;
    return const_cast<btCollisionObject*>(h.object);
}

}  // namespace physics_detail

std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                            const Rigidbody* ignore) {
    Impl& m = *impl_;
    // Colliders and bodies added or removed since the last step must be in place before the ray is
    // cast.
    m.update_topology();
    float len = glm::length(direction);
    if (len <= 0.0f || max_distance <= 0.0f) return std::nullopt;
    glm::vec3 to = origin + direction / len * max_distance;
    const btCollisionObject* skip = nullptr;
    if (const Impl::Body* b = m.body_of(ignore)) skip = b->body.get();
    ExactHit h = exact_ray(m.broadphase, bt(origin), bt(to), skip);
    if (!h.object) return std::nullopt;
    RayHit hit;
    hit.point = glm::mix(origin, to, static_cast<float>(h.fraction));
    hit.normal = gl(h.normal);
    // `to` lies exactly max_distance away whatever the length of `direction`: fraction 0.2 of 50
    // is 10.
    hit.distance = h.fraction * max_distance;
    hit.collider = m.collider_of(h.object, h.child);
    return hit;
}

}  // namespace tg
