#include "game/enemies/TriggerRelay.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace game {

template <class F>
void TriggerRelay::relay(F&& call) {
  qb::Transform* parent = transform().parent();
  if (!parent) return;
  qb::GameObject& owner = parent->gameObject();
  if (!owner.activeInHierarchy() || owner.destroyPending()) return;
  // Disabled components get trigger reports too, as on the enemy's own colliders. By index: a
  // report may add a component to the owner.
  for (size_t i = 0; i < owner.components().size(); ++i) call(*owner.components()[i]);
}

void TriggerRelay::onTriggerEnter(qb::Collider& other) {
  relay([&](qb::Component& c) { c.onTriggerEnter(other); });
}
void TriggerRelay::onTriggerStay(qb::Collider& other) {
  relay([&](qb::Component& c) { c.onTriggerStay(other); });
}
void TriggerRelay::onTriggerExit(qb::Collider& other) {
  relay([&](qb::Component& c) { c.onTriggerExit(other); });
}

void TriggerRelay::registerClass(qb::ComponentRegistry& registry) { registry.add<TriggerRelay>("TriggerRelay"); }

}  // namespace game
