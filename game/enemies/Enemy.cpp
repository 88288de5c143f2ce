/*
 * Subtracts whole-number damage and destroys the object once nothing is left; exactly zero counts,
 * so 100 damage removes a holder at the default health.
 */
#include "game/enemies/Enemy.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace game {

void Enemy::TakeDamage(int Dam) {
  heath -= Dam;
  Check();
}

void Enemy::Check() {
  if (heath <= 0) world().destroy(&gameObject());
}

void Enemy::registerClass(qb::ComponentRegistry& registry) {
  registry.add<Enemy>("Enemy")
      .field("heath", &Enemy::heath)
      .op("TakeDamage", &Enemy::TakeDamage)
      .op("Check", &Enemy::Check);
}

}  // namespace game
