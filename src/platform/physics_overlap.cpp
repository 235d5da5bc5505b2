// Box overlap queries: the broadphase finds candidates, then an exact separating-axis test on
// each solid box, so a place beside a building is not refused for the building's bounding box.
#include "platform/physics_impl.h"

namespace tg {

namespace {

// Finds the colliders whose boxes meet a rotated query box. overlap_box collects objects through
// the broadphase, flattens each one's shape into world-space boxes tagged with a child index, and
// runs the exact test on each. The object and that index then lead back to the collider through
// collider_of. Shapes other than boxes and compounds yield no boxes, so they are never reported.
struct Box {
    btVector3 center;
    btMatrix3x3 axes;  // columns are the box's axes
    btVector3 half;
};

// Separating-axis test of two oriented boxes (15 axes: 3 + 3 face normals, 9 edge pairs).
bool boxes_overlap(const Box& a, const Box& b) {
    btVector3 ax[3] = {a.axes.getColumn(0), a.axes.getColumn(1), a.axes.getColumn(2)};
    btVector3 bx[3] = {b.axes.getColumn(0), b.axes.getColumn(1), b.axes.getColumn(2)};
    btVector3 d = b.center - a.center;
    auto separated = [&](const btVector3& axis) {
        btScalar len2 = axis.length2();
        if (len2 < 1e-10f) return false;  // parallel edges: the face axes decide
        btScalar ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            // The axis need not be of unit length, as its length scales both radii and the
            // distance alike.
            ra += a.half[i] * std::abs(ax[i].dot(axis));
            rb += b.half[i] * std::abs(bx[i].dot(axis));
        }
        // Strictly greater, so boxes that just touch overlap: with half sizes of 1 and centres 2
        // apart along x, 2 > 2 fails.
        return std::abs(d.dot(axis)) > ra + rb;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(ax[i]) || separated(bx[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(ax[i].cross(bx[j]))) return false;
    return true;
}

struct OverlapCandidates : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*> found;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->hasContactResponse()) found.push_back(o);  // triggers take no room
        return true;
    }
};

void boxes_of(const btCollisionShape* shape, const btTransform& t, int child,
              std::vector<std::pair<Box, int>>& out) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        auto* box = static_cast<const btBoxShape*>(shape);
        // The margin is included because Bullet takes it off the stored half extents; this gives
        // the full box.
        out.push_back({Box{t.getOrigin(), t.getBasis(), box->getHalfExtentsWithMargin()}, child});
    } else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        auto* c = static_cast<const btCompoundShape*>(shape);
        // The index passed down is the position in the nearest compound, which for a body picks
        // the entry in its solids.
        for (int i = 0; i < c->getNumChildShapes(); ++i) boxes_of(c->getChildShape(i), t * c->getChildTransform(i), i, out);
    }
}

}  // namespace

std::vector<Collider*> PhysicsWorld::overlap_box(glm::vec3 center, glm::vec3 half_extents, glm::quat rotation,
                                                 const Rigidbody* ignore) {
    Impl& m = *impl_;
    m.update_topology();
    Box query{bt(center), btMatrix3x3(bt(rotation)), bt(glm::abs(half_extents))};
    btVector3 reach(0, 0, 0);
    // Half the size of the world-aligned bounds: half extents (2, 1, 1) turned 45 degrees about y
    // reach about (2.12, 1, 2.12).
    for (int i = 0; i < 3; ++i) reach += query.axes.getColumn(i).absolute() * query.half[i];
    OverlapCandidates candidates;
    m.broadphase.aabbTest(query.center - reach, query.center + reach, candidates);
    const btCollisionObject* skip = nullptr;
    // With no body to ignore, skip stays null and every candidate is tested.
    if (const Impl::Body* b = m.body_of(ignore)) skip = b->body.get();
    std::vector<Collider*> out;
    std::vector<std::pair<Box, int>> boxes;
    for (const btCollisionObject* o : candidates.found) {
        if (o == skip) continue;
        boxes.clear();
        boxes_of(o->getCollisionShape(), o->getWorldTransform(), -1, boxes);
        for (auto& [box, child] : boxes) {
            if (!boxes_overlap(query, box)) continue;
            Collider* c = m.collider_of(o, child);
            // A collider is listed once even if several boxes lead to it.
            if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        }
    }
    return out;
}

}  // namespace tg
