#include "game/hud/chest.h"

#include <memory>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/CameraShake.h"
#include "engine/render/SpriteRenderer.h"
#include "game/dungeon/Vosk.h"
#include "game/effects/DeathEffect.h"
#include "game/enemies/EnemyConventions.h"
#include "game/items/ItemWorld.h"
#include "game/settings/AudioManager.h"

namespace game {

namespace {
// Opening and breaking shake alike: magnitude, roughness, fade-in and fade-out seconds.
constexpr float kShakeMagnitude = 4.0f, kShakeRoughness = 4.0f, kShakeIn = 0.1f, kShakeOut = 2.0f;
// The breaking burst's gold (the 8-bit 254, 217, 61).
constexpr float kGoldR = 0.9960785f, kGoldG = 0.8509805f, kGoldB = 0.2392157f;
// At most this many dreams come out of one chest (at least one).
constexpr int kMaxDreams = 10;

void play(int id) {
  if (AudioManager::instance) AudioManager::instance->PlayID(id);
}
}  // namespace

void chest::onTriggerEnter(qb::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  touching_.enter(other);
  if (!fist_ && !broken_) open();
}

void chest::open() {
  fist_ = true;
  qb::CameraShake::shakeOnce(kShakeMagnitude, kShakeRoughness, kShakeIn, kShakeOut);
  if (auto* sr = gameObject().getComponent<qb::SpriteRenderer>(); sr && !openchest.empty()) sr->setSprite(openchest);
  getnumber_ = Vosk::getRandomNumber(kLoot);
  play(kOpenSound);
  const qb::Vec3 at = transform().position();
  if (getnumber_ == kDreams) {
    enemy::dropDreamLoop(world(), qb::Vec2(at.x, at.y), 1, kMaxDreams);
  } else {
    auto weapon = std::make_shared<Item>();
    weapon->ItemID = getnumber_;
    ItemWorld::SpawnItemWorld(at, weapon);
  }
}

void chest::onTriggerExit(qb::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  if (touching_.leave(other) && fist_) Damage(kHealth);
}

void chest::Damage(float dame) {
  // Removal waits for the frame's end: a second hit in the breaking frame breaks nothing more.
  if (broken_) return;
  heath_ -= dame;
  if (heath_ > 0.0f) return;
  broken_ = true;
  play(kBreakSound);
  const qb::Vec3 at = transform().position();
  for (int i = 0; i < kBreakPixels; ++i) DeathEffect::SpawnPixel(qb::Vec2(at.x, at.y), kGoldR, kGoldG, kGoldB);
  qb::CameraShake::shakeOnce(kShakeMagnitude, kShakeRoughness, kShakeIn, kShakeOut);
  world().destroy(&gameObject());
}

void chest::registerClass(qb::ComponentRegistry& r) {
  r.add<chest>("chest").field("openchest", &chest::openchest).op("Damage", &chest::Damage);
}

}  // namespace game
