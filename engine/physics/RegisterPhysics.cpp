/*
 * Ties the names used in data to the component classes and to the members that hold their values.
 * The collider shapes name Collider as their base and add only their own fields, so the shared
 * ones are listed once.
 */
#include "engine/physics/RegisterPhysics.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/PlatformEffector.h"
#include "engine/physics/PolygonCollider.h"
#include "engine/physics/Rigidbody.h"

namespace qb {

// Most members bound here are private, which is why Rigidbody and PolygonCollider declare this
// function a friend. The strings are the keys data is written with, so renaming one breaks
// existing data, while renaming a member does not.
void registerPhysicsComponents(ComponentRegistry& r) {
  // Velocity and force are not fields; they start at zero and are set through the class's methods.
  r.add<Rigidbody>("Rigidbody")
      .field("bodyType", &Rigidbody::type_)
      .field("mass", &Rigidbody::mass_)
      .field("gravityScale", &Rigidbody::gravityScale_)
      .field("drag", &Rigidbody::drag_)
      .field("angularDrag", &Rigidbody::angularDrag_)
      .field("continuous", &Rigidbody::continuous_)
      .field("constraints", &Rigidbody::constraints_)
      .field("centreOfMass", &Rigidbody::com_);
  r.add<Collider>("Collider")
      .field("isTrigger", &Collider::isTrigger_)
      .field("offset", &Collider::offset_)
      .field("friction", &Collider::friction_)
      .field("bounciness", &Collider::bounciness_);
  r.add<BoxCollider>("BoxCollider").base<Collider>().field("size", &BoxCollider::size_);
  r.add<CircleCollider>("CircleCollider").base<Collider>().field("radius", &CircleCollider::radius_);
  r.add<CapsuleCollider>("CapsuleCollider")
      .base<Collider>()
      .field("size", &CapsuleCollider::size_)
      .field("direction", &CapsuleCollider::direction_);
  r.add<PolygonCollider>("PolygonCollider").base<Collider>().field("points", &PolygonCollider::points_);
  r.add<EdgeCollider>("EdgeCollider")
      .base<Collider>()
      .field("points", &EdgeCollider::points_)
      .field("loop", &EdgeCollider::loop_);
  // Only the two public settings are bound, not the applied copies.
  r.add<PlatformEffector>("PlatformEffector")
      .field("rotationalOffset", &PlatformEffector::rotationalOffset)
      .field("surfaceArc", &PlatformEffector::surfaceArc);
}

}  // namespace qb
