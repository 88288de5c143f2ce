/*
 * Drives a ground enemy that each frame casts a sight ray and then charges, chases without sight,
 * or patrols. `firstTime` divides the moods: while it is false the AutoChangeWay routine picks
 * facing and pauses, and once it is true that routine ends and update steers until normalMove
 * starts a new one. Leap, touch and air control each have a latch that is cleared on use and set
 * again by a delayed call. Those calls go by name, so the strings given to invoke must match the
 * names in registerClass.
 */
#include "game/enemies/GreenGuy_AI.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnemyConventions.h"
#include "game/player/CharacterController2D.h"
#include "game/player/Player.h"

namespace game {

namespace {
// Together the three bursts give 25 to 47 pixels.
constexpr enemy::Burst kBursts[] = {
    {10, 19, {0.0f, 0.6f, 0.1f, 1.0f}},
    {10, 19, {0.0f, 0.3f, 0.05f, 1.0f}},
    {5, 9, {0.0f, 0.35f, 0.43f, 1.0f}},
};
// The first 3 must equal the number of entries in `kBursts`. Equal dream numbers with the loop off
// drop exactly three dreams, and the last false puts the shake before them.
constexpr enemy::DeathLook kDeath{kBursts, 3, {6.0f, 6.0f, 0.0f, 2.0f}, 3, 3, false, false};
}  // namespace

void GreenGuy_AI::start() {
  rb = qb::Handle<qb::Rigidbody>(gameObject().getComponent<qb::Rigidbody>());
  startRoutine(AutoChangeWay());
  animator = qb::Handle<qb::Animator>(gameObject().getComponent<qb::Animator>());
}

void GreenGuy_AI::flip() { enemy::flip(transform(), movingRight, kHalfTurn); }

void GreenGuy_AI::AnimationSet() {
  if (animator) animator->setBool("move", move);
}

void GreenGuy_AI::update() {
  // Refreshed first because the chase, the leap and the knock-back read this copy; without a
  // character the last known position stays.
  if (const qb::Transform* p = enemy::playerTransform()) playerPos = p->position();
  if (rb && rb->velocity().y == 0.0f && animator) animator->setBool("jump", false);
  // Walks with the speed and mood settled earlier, since both may change further down in this same
  // frame.
  if (move) enemy::walkForward(transform(), speed, world().time().deltaTime);
  AnimationSet();

  auto* physics = world().subsystem<qb::PhysicsWorld>();
  if (!physics) return;
  const qb::Vec3 here = transform().position();
  const qb::Vec3 r = transform().right();
  const qb::Vec2 ahead(r.x, r.y);
  if (physics->raycast(qb::Vec2(here.x, here.y), ahead, kSight, layerMask).collider) {
    playerFounded = true;
    firstTime = true;
    doActtack();
  } else if (firstTime) {
    // The chase goes on without sight, toward where the character now is.
    if (std::fabs(playerPos.x - here.x) < kArrive) {
      move = false;
      // The latch lets one return to patrol be pending, not one for every frame of standing. If
      // the character moves off before the 2 to 9 seconds are over, the guy walks again and
      // normalMove merely reopens the latch.
      if (checkFirstTime) {
        invoke("normalMove", static_cast<float>(world().random().range(2, 9)));
        checkFirstTime = false;
      }
    } else {
      move = true;
    }
    // Turn to face the character when it is on the other side.
    if ((playerPos.x > here.x && !movingRight) || (playerPos.x < here.x && movingRight)) flip();
  } else {
    playerFounded = false;
  }
  // The chase branch leaves `playerFounded` true, so charging and chasing both end here: ledges
  // and walls turn the guy on patrol only.
  if (playerFounded) return;

  speed = kPatrolSpeed;
  // Both probes meet any solid collider on every layer (the cast itself skips the layer that
  // ignores rays): a chest, a dream or another enemy ahead turns the guy as a wall does. Trigger
  // areas are not ground or walls.
  const qb::LayerMask every = qb::LayerMask::all();
  if (!physics->raycast(probePoint(), qb::Vec2(0.0f, -1.0f), kLedgeProbe, every, false).collider) flip();
  // A ledge turn mirrors the probe point to the other side; from the old point the wall probe
  // would look back into the guy's own body and turn it straight back over the ledge.
  const qb::Vec3 r2 = transform().right();
  if (physics->raycast(probePoint(), qb::Vec2(r2.x, r2.y), kWallProbe, every, false).collider) flip();
}

qb::Vec2 GreenGuy_AI::probePoint() const {
  const qb::GameObject* probe = groundDetection.get();
  const qb::Vec3 p = probe ? probe->transform().position() : transform().position();
  return qb::Vec2(p.x, p.y);
}

void GreenGuy_AI::doActtack() {
  // Drawn again on every frame with sight, so a charge mixes speeds of 2 and 3 instead of keeping
  // one.
  speed = static_cast<float>(world().random().range(2, 3));
  move = true;
  // With the leap ready, a character 3 units away in x sets it off, while one at 2 units is simply
  // run at. The recharge takes 0 to 5 seconds.
  if (std::fabs(playerPos.x - transform().position().x) >= kLeapDistance && jumpSkill) {
    invoke("enableJumpSkill", world().random().range(0.0f, 5.0f));
    move = true;
    jumpSkill = false;
    const qb::Vec3 r = transform().right();
    const int up = world().random().range(100, 249);
    const int along = world().random().range(100, 499);
    // The right axis carries the facing: facing left its x is -1, so draws of 300 along and 200 up
    // give (-300, 200) for an upright body.
    force = qb::Vec2(r.x * static_cast<float>(along), r.y + static_cast<float>(up));
    if (rb) rb->addForce(force);
    if (animator) animator->setBool("jump", true);
    enemy::playSound(enemy::kSoundGreenGuyLeap);
  }
}

qb::Routine GreenGuy_AI::AutoChangeWay() {
  int i = 1;
  for (;;) {
    // Tested only when a spell ends, so after a sighting the routine may sleep up to 3 more
    // seconds, changing nothing, before it stops.
    if (firstTime) co_return;
    // Five equally likely values: 1 faces right, 2 faces left, and 0, 3 and 4 keep the facing.
    // Angle and `movingRight` must change together, because flip chooses its next angle from the
    // flag.
    const int turn = world().random().range(0, 4);
    qb::Vec3 e = transform().localEulerAngles();
    if (turn == 2) {
      e.y = kHalfTurn;
      transform().setLocalEulerAngles(e);
      movingRight = false;
    } else if (turn == 1) {
      e.y = 0.0f;
      transform().setLocalEulerAngles(e);
      movingRight = true;
    }
    // `i` alternates the spells: 1 walks and 2 stands, so each new patrol begins by walking.
    if (i == 1) {
      move = true;
      i = 2;
    } else {
      move = false;
      i = 1;
    }
    co_await qb::wait(world().random().range(1.0f, 3.0f));
  }
}

void GreenGuy_AI::normalMove() {
  checkFirstTime = true;
  if (!move && gameObject().activeInHierarchy()) {
    move = true;
    // Must be cleared before the routine starts, or its first check would end it at once.
    firstTime = false;
    startRoutine(AutoChangeWay());
  }
}

bool GreenGuy_AI::EnableAirControll() {
  enemy::restorePlayerAirControl();
  enableAirControll = true;
  return true;
}

void GreenGuy_AI::onTriggerStay(qb::Collider& other) {
  if (!attackAllow || !enemy::isPlayerBody(other)) return;
  damageable = enemy::playerReceiver();
  // Whole numbers from 5 to 9, so 10 to 18 while the leap recharges.
  dame = static_cast<float>(world().random().range(5, 9));
  if (!jumpSkill) dame *= 2.0f;  // the leap's landing hurts twice as much
  if (IDamageable* d = damageable.get()) d->Damage(dame);
  // This event repeats while the bodies overlap; the latch limits the touch to one blow per half
  // second.
  attackAllow = false;
  invoke("EnableATK", 0.5f);
  Player* p = Player::Instance.get();
  if (!p) return;
  if (auto* mover = p->gameObject().getComponent<CharacterController2D>()) mover->m_AirControl = false;
  // Keeps a single return of air control pending at a time.
  if (enableAirControll) {
    invoke("EnableAirControll", enemy::kAirControlSeconds);
    enableAirControll = false;
  }
  const int h = world().random().range(100, 499);
  const int v = world().random().range(100, 299);
  if (auto* body = p->gameObject().getComponent<qb::Rigidbody>())
    body->addForce(qb::Vec2(playerPos.x > transform().position().x ? static_cast<float>(h) : -static_cast<float>(h),
                            static_cast<float>(v)));
}

void GreenGuy_AI::Damage(float amount) { enemy::takeHit(*this, heath, isdead, amount, kDeath, remains); }

void GreenGuy_AI::registerClass(qb::ComponentRegistry& registry) {
  // "EnableAirControll" is bound to the wrapper that drops the bool result, so it has the same
  // void form as the other operations.
  registry.add<GreenGuy_AI>("GreenGuy_AI")
      .field("remains", &GreenGuy_AI::remains)
      .field("groundDetection", &GreenGuy_AI::groundDetection)
      .field("layerMask", &GreenGuy_AI::layerMask)
      .op("normalMove", &GreenGuy_AI::normalMove)
      .op("enableJumpSkill", &GreenGuy_AI::enableJumpSkill)
      .op("EnableATK", &GreenGuy_AI::EnableATK)
      .op("EnableAirControll", &GreenGuy_AI::enableAirControllCall)
      .op("flip", &GreenGuy_AI::flip);
}

}  // namespace game
