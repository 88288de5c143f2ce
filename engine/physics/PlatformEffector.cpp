/*
 * Joins the world's PhysicsWorld on enabling and leaves on disabling or destruction, through
 * physics_; while that is null, leaving does nothing.
 */
#include "engine/physics/PlatformEffector.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace qb {

PlatformEffector::~PlatformEffector() {
  if (physics_) physics_->removeEffector(*this);
}

void PlatformEffector::onEnable() {
  if (auto* pw = world().subsystem<PhysicsWorld>()) pw->addEffector(*this);
}

void PlatformEffector::onDisable() {
  if (physics_) physics_->removeEffector(*this);
}

}  // namespace qb
