/*
 * Carries one shot from launch to hit. start() pushes the body along its facing, starts the fly()
 * routine and schedules killMe() as the time limit. While fly() turns the object to match its
 * velocity, onTriggerEnter() weakens the damage at "BigRoom" colliders and spends the shot on the
 * first "Enemy".
 */
#include "game/items/arrow.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/effects/DeathEffect.h"
#include "game/effects/ScreenEffects.h"
#include "game/enemies/IDamageable.h"
#include "game/player/Player.h"

namespace game {

namespace {
// 180 / pi: multiplying turns radians into degrees, dividing does the reverse.
constexpr float kRadToDeg = 57.29578f;
// Pellet scatter added to each force component before the halving, force units.
constexpr float kScatterLo = -20.0f;
constexpr float kScatterHi = 21.0f;
// An arrow whose angle lies strictly between these (degrees, 0 to 360) points nearly straight down.
constexpr float kDownLo = 265.0f;
constexpr float kDownHi = 285.0f;
}  // namespace

void arrow::start() {
  if (!rb) rb = qb::Handle<qb::Rigidbody>(gameObject().getComponent<qb::Rigidbody>());
  if (!rb) qb::log::error("arrow on '", gameObject().name(), "': no Rigidbody on the object, it cannot fly");
  AddForceAtAngle();
  invoke("killMe", kLifetime);
}

void arrow::killMe() { world().destroy(&gameObject()); }

void arrow::AddForceAtAngle() {
  // The facing must be set before start() runs. At 90 degrees theta is about 1.571 and the push is
  // close to (0, speed).
  const float theta = transform().eulerAngles().z / kRadToDeg;
  qb::Vec2 force(speed * std::cos(theta), speed * std::sin(theta));
  if (isShootgun) {
    const float r1 = world().random().range(kScatterLo, kScatterHi);
    const float r2 = world().random().range(kScatterLo, kScatterHi);
    // At speed 20 and angle 0, x falls between (20 - 20) / 2 = 0 and (20 + 21) / 2 = 20.5, and y
    // between -10 and 10.5. The scatter is a fixed amount, so a faster pellet spreads less.
    force = qb::Vec2((force.x + r1) * 0.5f, (force.y + r2) * 0.5f);
  }
  if (rb) rb->addForce(force);
  startRoutine(fly());
}

qb::Routine arrow::fly() {
  // Until the push shows in the velocity, atan2(0, 0) would give 0 and turn the arrow to face
  // right.
  co_await qb::wait(0.02f);
  for (;;) {
    if (!isBullet && !lockRotate && rb) {
      const qb::Vec2 v = rb->velocity();
      ArrowDeg = std::atan2(v.y, v.x) * kRadToDeg;
      transform().setEulerAngles(qb::Vec3(0.0f, 0.0f, ArrowDeg));
      const float z = transform().eulerAngles().z;  // read back as 0 to 360
      // atan2 gives -90 for straight down, which reads back as 270 and locks; -70 reads back as
      // 290 and does not. The lock is never released here.
      if (z > kDownLo && z < kDownHi) lockRotate = true;
    }
    co_await qb::wait(0.05f);
  }
}

// Damage 20 becomes 10 after one "BigRoom" collider and 5 after two; the shot itself flies on.
void arrow::onTriggerEnter(qb::Collider& other) {
  if (!one) return;
  qb::GameObject& hit = other.gameObject();
  if (hit.compareTag("BigRoom")) atk *= 0.5f;  // each such collider crossed halves it again
  if (!hit.compareTag("Enemy")) return;
  // The shot is spent on any object tagged "Enemy", even one without a damage receiver.
  if (IDamageable* receiver = damageableOn(hit)) receiver->Damage(atk);
  one = false;
  const qb::Vec2 at(transform().position());
  if (Player* player = Player::Instance.get()) ScreenEffects::blowLanded(at, player->transform().position().x);
  // Pellets leave 4 grey pixels; other shots add 6 dark red ones, 10 in all.
  if (!isShootgun)
    for (int i = 0; i < 6; ++i) DeathEffect::SpawnPixel(at, 0.1f, 0.0f, 0.0f);
  for (int i = 0; i < 4; ++i) DeathEffect::SpawnPixel(at, 0.3f, 0.3f, 0.3f);
  world().destroy(&gameObject());
}

void arrow::registerClass(qb::ComponentRegistry& registry) {
  registry.add<arrow>("arrow")
      .field("speed", &arrow::speed)
      .field("rb", &arrow::rb)
      .field("atk", &arrow::atk)
      .field("isBullet", &arrow::isBullet)
      .field("isShootgun", &arrow::isShootgun)
      .op("killMe", &arrow::killMe);
}

}  // namespace game
