#pragma once
// The one length factor between world units and Box2D units. Box2D is tuned for moving objects
// of about 0.1 to 10 of its units; ours run from a 0.02 probe to rooms of a few world units, so
// one world unit is 4 Box2D units (a power of two: converting back and forth is exact). Masses
// are the same in both; velocities and forces scale with length. Internal to the module.
#include <box2d/box2d.h>

#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace qb {
class Collider;
class Component;
class GameObject;
}  // namespace qb

namespace qb::phys {

/// Box2D units per world unit.
constexpr float kScale = 4.0f;
constexpr float kInvScale = 1.0f / kScale;

inline b2Vec2 toB2(const Vec2& v) { return b2Vec2(v.x * kScale, v.y * kScale); }
inline Vec2 fromB2(const b2Vec2& v) { return Vec2(v.x * kInvScale, v.y * kInvScale); }
inline Collider* colliderOf(const b2Fixture* f) {
  return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

bool finite(const Vec2& v);
/// Farthest a pose may lie from the origin, world units: beyond it Box2D's float arithmetic
/// overflows (and asserts), and no stage comes near it.
constexpr float kWorldLimit = 1e5f;
/// Finite and within kWorldLimit on both axes.
inline bool inWorld(const Vec2& v) {
  return finite(v) && v.x >= -kWorldLimit && v.x <= kWorldLimit && v.y >= -kWorldLimit && v.y <= kWorldLimit;
}
/// "Root/Child" path of an object, for messages.
std::string objectPath(const GameObject& g);
/// "BoxCollider on 'Root/Child'", for messages.
std::string describe(const Component& c);

}  // namespace qb::phys
