/*
 * Supplies the shared steps of enemy behaviour as free functions: facing, wind-up, knock-back,
 * hits, deaths and sight tests. They keep no state of their own; facing, latches, health and the
 * dead flag belong to the enemy and come in by reference. A hit goes through takeHit, which lowers
 * health, shows the number and the flash, and calls die at zero. The character and the scene's
 * managers are looked up anew on each call, and a missing one makes that step do nothing. Delayed
 * steps are scheduled by name, so an enemy using them needs operations called "EnAtk", "doATK" and
 * "EnAir".
 */
#include "game/enemies/EnemyConventions.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraShake.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/effects/DeathBurst.h"
#include "game/effects/DeathEffect.h"
#include "game/hud/NumDame.h"
#include "game/items/ItemAsset.h"
#include "game/player/CharacterController2D.h"
#include "game/player/Player.h"
#include "game/runs/RunTracker.h"
#include "game/settings/AudioManager.h"

namespace game::enemy {

bool isPlayerBody(const qb::Collider& other) { return !other.isTrigger() && other.gameObject().compareTag("Player"); }

void flip(qb::Transform& t, bool& movingRight, float halfTurnDeg) {
  qb::Vec3 e = t.localEulerAngles();
  // The angle is set outright, not added to, so repeated flips cannot drift: with a half turn of
  // -180 it goes 0, -180, 0.
  e.y = movingRight ? halfTurnDeg : 0.0f;
  t.setLocalEulerAngles(e);
  movingRight = !movingRight;
}

qb::Vec3 walkForward(qb::Transform& t, float speed, float seconds) {
  const qb::Vec3 step(speed * seconds, 0.0f, 0.0f);
  // After a half turn the object's own right points to world left, so a positive speed walks the
  // way the enemy faces without a sign change.
  t.translate(step, true);
  return step;
}

bool startWindup(qb::Component& self, bool& atkAllow, float cooldown, float windup) {
  if (!atkAllow) return false;
  // Cleared before anything is scheduled, so calls on the following frames return false until
  // "EnAtk" runs. A cooldown shorter than the windup would let a second wind-up begin before the
  // first blow.
  atkAllow = false;
  self.invoke("EnAtk", cooldown);
  self.invoke("doATK", windup);
  return true;
}

qb::Handle<IDamageable> playerReceiver() {
  Player* p = Player::Instance.get();
  if (!p) return {};
  return qb::Handle<IDamageable>(damageableOn(p->gameObject()));
}

void pushPlayer(qb::Component& self, float enemyX, float h, float v) {
  Player* p = Player::Instance.get();
  if (!p) return;
  if (auto* mover = p->gameObject().getComponent<CharacterController2D>()) mover->m_AirControl = false;
  self.invoke("EnAir", kAirControlSeconds);
  // The live position decides the side: with h = 300, a character at x = 4 and an enemy at x = 5
  // give a force of -300, away from the enemy.
  const float playerX = p->transform().position().x;
  if (auto* body = p->gameObject().getComponent<qb::Rigidbody>())
    body->addForce(qb::Vec2(playerX > enemyX ? h : -h, v));
}

void restorePlayerAirControl() {
  Player* p = Player::Instance.get();
  if (!p) return;
  if (auto* mover = p->gameObject().getComponent<CharacterController2D>()) mover->m_AirControl = true;
}

qb::Vec2 planePosition(const qb::Transform& t) {
  const qb::Vec3 p = t.position();
  return qb::Vec2(p.x, p.y);
}

void showHitNumber(const qb::Transform& t, float dame) { NumDame::SetNum(planePosition(t), dame); }

void playSound(int id) {
  if (AudioManager* a = AudioManager::instance.get()) a->PlayID(id);
}

void playSound(int id, float pitch) {
  AudioManager* a = AudioManager::instance.get();
  if (!a) return;
  if (qb::AudioSource* src = a->GetSource(id)) src->setPitch(pitch);
  a->PlayID(id);
}

int spawnBurst(qb::World& world, qb::Vec2 pos, int a, int b, const qb::Color& colour) {
  return burstRun(world.cosmeticRandom(), pos, colour, a, b,
                  [](const qb::Vec2& at, float r, float g, float bl) { DeathEffect::SpawnPixel(at, r, g, bl); });
}

void shakeCamera(const Shake& s) { qb::CameraShake::shakeOnce(s.magnitude, s.roughness, s.fadeIn, s.fadeOut); }

namespace {
const qb::Template* dreamTemplate() {
  ItemAsset* assets = ItemAsset::Instance.get();
  return assets ? assets->dream.get() : nullptr;
}
}  // namespace

int dropDreams(qb::World& world, qb::Vec2 pos, int count) {
  const qb::Template* dream = dreamTemplate();
  if (!dream) return 0;
  int placed = 0;
  // Only objects really created are counted, so the result can be lower than `count`.
  for (int i = 0; i < count; ++i)
    if (world.instantiate(*dream, qb::Vec3(pos, 0.0f))) ++placed;
  return placed;
}

int dropDreamLoop(qb::World& world, qb::Vec2 pos, int a, int b) {
  const qb::Template* dream = dreamTemplate();
  if (!dream) return 0;
  int placed = 0;
  // The limit is drawn again before each dream, which favours low counts. With 1 and 3 the first
  // dream is certain, the second needs a draw of 2 or 3, and the third a draw of 3; at 3 no draw
  // is higher, so the loop ends.
  while (placed < world.random().range(a, b)) {
    world.instantiate(*dream, qb::Vec3(pos, 0.0f));
    ++placed;
  }
  return placed;
}

void noteKill(const qb::Component& self) {
  if (RunTracker* runs = RunTracker::instance.get()) runs->enemyKilled(self);
}

void die(qb::Component& self, bool& isdead, const DeathLook& look, const qb::TemplateRef& remains) {
  if (isdead) return;
  qb::World& world = self.world();
  // One position is taken at the start and used for the bursts and the dreams alike.
  const qb::Vec2 at = planePosition(self.transform());
  playSound(kDeathSound);
  for (int i = 0; i < look.burstCount; ++i)
    spawnBurst(world, at, look.bursts[i].lo, look.bursts[i].hi, look.bursts[i].colour);
  if (!look.shakeLast) shakeCamera(look.shake);
  // Without the loop only `dreamLo` counts; `dreamHi` is not read.
  if (look.dreamLoop) dropDreamLoop(world, at, look.dreamLo, look.dreamHi);
  else dropDreams(world, at, look.dreamLo);
  if (look.shakeLast) shakeCamera(look.shake);
  if (const qb::Template* left = remains.get())
    world.instantiate(*left, self.transform().position(), self.transform().eulerAngles());
  // The flag makes any later hit or death call return at once. The kill is noted before the
  // destroy call, while the enemy can still be handed over.
  isdead = true;
  noteKill(self);
  world.destroy(&self.gameObject());
}

void takeHit(qb::Component& self, float& heath, bool& isdead, float dame, const DeathLook& look,
             const qb::TemplateRef& remains) {
  if (isdead) return;
  heath -= dame;
  showHitNumber(self.transform(), dame);
  flashHit(self);
  // Exactly 0 is death: 10 health less a hit of 10 dies. The number and flash come first because
  // they read the object that die removes.
  if (heath <= 0.0f) die(self, isdead, look, remains);
}

namespace {
// Sprite colours are multiplied into the art; far above 1 they clamp to white when drawn.
constexpr float kFlashWhite = 6.0f;
constexpr float kFlashSeconds = 0.08f;

// Both parameters are taken by value because the routine outlives the call that starts it;
// references could dangle after the wait. The handle is resolved only after the wait, since the
// sprite may be gone by then.
qb::Routine flashRoutine(qb::Handle<qb::SpriteRenderer> sr, qb::Color was) {
  co_await qb::wait(kFlashSeconds);
  if (qb::SpriteRenderer* s = sr.get()) s->color = was;
}
}  // namespace

void flashHit(qb::Component& self) {
  if (!self.gameObject().activeInHierarchy()) return;
  auto* sr = self.gameObject().getComponent<qb::SpriteRenderer>();
  // A flash sets red to 6, so 1.5 separates it from ordinary colours up to 1. A second hit during
  // a flash would otherwise save white as the colour to restore.
  if (!sr || sr->color.r > 1.5f) return;  // already flashing: keep the colour to go back to
  const qb::Color was = sr->color;
  // Alpha is carried over so that a half-transparent sprite does not turn solid during the flash.
  sr->color = qb::Color{kFlashWhite, kFlashWhite, kFlashWhite, was.a};
  self.startRoutine(flashRoutine(qb::Handle<qb::SpriteRenderer>(sr), was));
}

bool partOfCharacter(const qb::GameObject& go) {
  Player* p = Player::Instance.get();
  if (!p) return false;
  // Climbs from the object through its parents, so a part at any depth below the character
  // matches, while an object the character itself hangs under does not.
  for (const qb::Transform* t = &go.transform(); t; t = t->parent())
    if (&t->gameObject() == &p->gameObject()) return true;
  return false;
}

const qb::Transform* playerTransform() {
  Player* p = Player::Instance.get();
  return p ? &p->transform() : nullptr;
}

bool inView(qb::World& world, qb::Vec2 at) {
  const qb::Camera* cam = qb::Camera::main(world);
  if (!cam) return true;
  // The width follows the screen's shape; without a screen, the game's usual 16:9.
  float aspect = 16.0f / 9.0f;
  if (const auto* render = world.subsystem<qb::RenderSystem>()) {
    const qb::Vec2 c = render->canvasSize();
    if (c.x > 0.0f && c.y > 0.0f) aspect = c.x / c.y;
  }
  const qb::Vec3 centre = cam->viewPosition();
  // `viewHeight` is the full height, hence the half. A height of 10 on a 1920 by 1080 canvas
  // reaches 5 units up and down and about 8.9 to each side; points on the edge count as visible.
  const float halfH = cam->viewHeight * 0.5f, halfW = halfH * aspect;
  return std::abs(at.x - centre.x) <= halfW && std::abs(at.y - centre.y) <= halfH;
}

qb::RaycastHit sceneryAhead(qb::World& world, qb::Vec2 at, qb::Vec2 velocity, float reach, bool platforms,
                            const char* tag, const char* orTag) {
  auto* physics = world.subsystem<qb::PhysicsWorld>();
  const float speed = glm::length(velocity);
  // A projectile at rest has no direction, and dividing by its speed below would fail; the negated
  // test also stops a speed that is not a number.
  if (!physics || !(speed > 0.0f)) return {};
  qb::LayerMask mask = qb::LayerMask::of(qb::layers::byName("Terrain"));
  if (platforms) mask.bits |= qb::LayerMask::of(qb::layers::byName("Platform")).bits;
  // With a step of 0.02 s, 10 units/s and a reach of 0.1, the ray is 0.3 units long.
  const float travel = speed * qb::Time::kFixedStep + reach;
  qb::RaycastHit hit = physics->raycast(at, velocity / speed, travel, mask, false);
  if (!hit) return {};
  const qb::GameObject& go = hit.collider->gameObject();
  // Only the first collider met is tested, so an untagged wall in front hides a tagged one behind
  // it.
  if (go.compareTag(tag) || (orTag && go.compareTag(orTag))) return hit;
  return {};
}

}  // namespace game::enemy
