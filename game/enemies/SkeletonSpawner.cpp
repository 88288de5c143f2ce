/*
 * Runs a self-renewing timer: start schedules Raise by name, and each Raise drops dead handles,
 * tries raiseOne while below maxAlive, then schedules itself again. A refused attempt only costs
 * one turn, so the spawner keeps ticking while the character is absent, too far away or still
 * unarmed.
 */
#include "game/enemies/SkeletonSpawner.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/hud/UI_Inventory.h"
#include "game/player/Player.h"

namespace game {

void SkeletonSpawner::start() {
  if (!skeleton)
    qb::log::warn("skeleton spawner '", gameObject().name(), "': no skeleton template set; it raises nothing");
  invoke("Raise", firstDelay);
}

int SkeletonSpawner::aliveCount() const {
  return static_cast<int>(
      std::count_if(raised_.begin(), raised_.end(), [](const auto& h) { return h && !h->destroyPending(); }));
}

bool SkeletonSpawner::carriesWeapon() {
  const UI_Inventory* inv = UI_Inventory::instance.get();
  if (!inv) return true;  // no slots to fill: nothing to wait for
  return std::any_of(inv->item.begin(), inv->item.end(), [](const auto& it) { return it && it->ItemID > 0; });
}

qb::GameObject* SkeletonSpawner::raiseOne() {
  Player* p = Player::Instance.get();
  // The std::clamp further down requires minX <= maxX, so a reversed stretch raises nothing.
  if (!p || !skeleton || maxX < minX) return nullptr;
  if (waitForWeapon && !carriesWeapon()) return nullptr;
  // A character far from this spawner's stretch is another spawner's business.
  const float px = p->transform().position().x;
  if (px < minX - nearMax || px > maxX + nearMax) return nullptr;
  qb::Random& rnd = world().random();
  const float d = rnd.range(std::min(nearMin, nearMax), std::max(nearMin, nearMax));
  const float side = rnd.range(0, 1) == 0 ? -1.0f : 1.0f;
  float x = px + side * d;
  // Against a wall the far side is the only room: try it before clamping.
  if (x < minX || x > maxX) x = px - side * d;
  // With a stretch of 0 to 10, the character at 9.5, d 1.2 and side 1, the first try of 10.7 is
  // outside and the other side gives 8.3. If both sides are outside, this clamp puts the skeleton
  // on an edge, possibly closer than nearMin.
  x = std::clamp(x, minX, maxX);
  const qb::Vec3 at(x, transform().position().y, 0.0f);
  return world().instantiate(*skeleton.get(), at);
}

void SkeletonSpawner::Raise() {
  // Pruned before the count, so a dead skeleton frees its place in the same turn.
  std::erase_if(raised_, [](const auto& h) { return !h || h->destroyPending(); });
  if (static_cast<int>(raised_.size()) < maxAlive)
    if (qb::GameObject* g = raiseOne()) raised_.push_back(g->handle());
  // The floor of 0.1 s covers a zero or negative interval.
  invoke("Raise", std::max(interval, 0.1f));
}

void SkeletonSpawner::registerClass(qb::ComponentRegistry& registry) {
  registry.add<SkeletonSpawner>("SkeletonSpawner")
      .field("skeleton", &SkeletonSpawner::skeleton)
      .field("firstDelay", &SkeletonSpawner::firstDelay)
      .field("interval", &SkeletonSpawner::interval)
      .field("nearMin", &SkeletonSpawner::nearMin)
      .field("nearMax", &SkeletonSpawner::nearMax)
      .field("minX", &SkeletonSpawner::minX)
      .field("maxX", &SkeletonSpawner::maxX)
      .field("maxAlive", &SkeletonSpawner::maxAlive)
      .field("waitForWeapon", &SkeletonSpawner::waitForWeapon)
      .op("Raise", &SkeletonSpawner::Raise);
}

}  // namespace game
