/*
 * start finds the light and switches it off; the first update that has a light looks the stored
 * sky up in darkSkies, and that single decision holds for the component's life. While lit, each
 * update moves this object to the character.
 */
#include "game/effects/CharacterGlow.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Light2D.h"
#include "game/player/Player.h"
#include "game/settings/SaveData.h"

namespace game {

void CharacterGlow::start() {
  if (!light) light = qb::Handle<qb::Light2D>(gameObject().getComponent<qb::Light2D>());
  if (qb::Light2D* l = light.get()) l->setEnabled(false);
}

void CharacterGlow::update() {
  qb::Light2D* l = light.get();
  if (!l) return;
  // The backdrop rolls the hub's sky before the first frame; by the first update it is stored.
  if (!decided_) {
    decided_ = true;
    const int sky = prefkeys::get(prefkeys::kSky);
    // With the default list, sky 4 lights it and sky 1 does not; an empty list keeps it dark.
    on_ = std::find(darkSkies.begin(), darkSkies.end(), sky) != darkSkies.end();
    l->setEnabled(on_);
  }
  if (!on_) return;
  if (Player* p = Player::Instance.get()) {
    const qb::Vec3 at = p->transform().position();
    // Keeps the object's own z, so only x and y follow.
    transform().setPosition(qb::Vec3(at.x, at.y, transform().position().z));
  }
}

void CharacterGlow::registerClass(qb::ComponentRegistry& r) {
  r.add<CharacterGlow>("CharacterGlow")
      .field("light", &CharacterGlow::light)
      .field("darkSkies", &CharacterGlow::darkSkies);
}

}  // namespace game
