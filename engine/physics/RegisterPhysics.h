#pragma once
// Makes the physics components creatable by name from data, with their fields.
namespace qb {

class ComponentRegistry;

/// Registers Rigidbody, Collider, BoxCollider, CircleCollider, CapsuleCollider, PolygonCollider,
/// EdgeCollider and PlatformEffector.
void registerPhysicsComponents(ComponentRegistry& registry);

}  // namespace qb
