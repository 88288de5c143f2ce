/*
 * Flies a thrown axe, lets it bite into scenery and returns it to the inventory when the player is
 * near. start() launches it and begins checker(), which polls the distance to the player whether
 * the axe is flying or stuck. fixedUpdate() spins it and looks ahead for stone, and
 * onTriggerStay() handles overlaps with scenery and enemies. Both can end the flight through
 * stick(), which sets the two lock flags that stop spin and damage.
 */
#include "game/items/axe_bullet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/effects/DeathEffect.h"
#include "game/enemies/EnemyConventions.h"
#include "game/enemies/IDamageable.h"
#include "game/hud/UI_Inventory.h"

namespace game {

namespace {
constexpr float kRadToDeg = 57.29578f;
constexpr qb::Color kSparks{1.0f, 0.5f, 0.0f, 1.0f};
}  // namespace

void axe_bullet::start() {
  rb = qb::Handle<qb::Rigidbody>(gameObject().getComponent<qb::Rigidbody>());
  if (!rb) qb::log::error("axe_bullet on '", gameObject().name(), "': no Rigidbody on the object, it cannot fly");
  if (rb) rb->setCentreOfMass(qb::Vec2(0.2f, 0.0f));  // the head: it tumbles about the blade
  // Must precede the flip below: the launch reads the z angle, which the flip resets to 0, and the
  // axe would then be pushed to the right.
  AddForceAtAngle();
  if (const qb::Transform* p = enemy::playerTransform(); p && transform().position().x < p->position().x)
    transform().setEulerAngles(qb::Vec3(0.0f, -180.0f, 0.0f));  // thrown left: the blade leads
  startRoutine(checker());
}

void axe_bullet::AddForceAtAngle() {
  const float theta = transform().eulerAngles().z / kRadToDeg;
  if (rb) rb->addForce(qb::Vec2(speed * std::cos(theta), speed * std::sin(theta)));
}

void axe_bullet::fixedUpdate() {
  if (lockRot) return;
  // A fast axe would cross a thin wall or floor between two steps; it bites where its path over
  // the coming step meets the stone instead.
  if (rb) {
    const qb::Vec2 at(transform().position());
    // Checked before the spin, with the current velocity, so the axe stops at the surface in the
    // same step that would have carried it through.
    if (const qb::RaycastHit hit =
            enemy::sceneryAhead(world(), at, rb->velocity(), kHeadReach, true, "BigRoom", "PlatUpDown")) {
      transform().setPosition(qb::Vec3(hit.point, transform().position().z));
      // The position was set by hand, so the physics side is brought up to date before the body is
      // frozen.
      if (auto* physics = world().subsystem<qb::PhysicsWorld>()) physics->syncTransforms();
      stick();
      return;
    }
  }
  transform().rotate(qb::Vec3(0.0f, 0.0f, rotStart));
  // A negative rotStart climbs toward 0 and is capped there, so the spin dies away: from -1 it
  // takes 5 to 20 steps. The increments come from the play stream, so each flying step uses up a
  // draw.
  rotStart += world().random().range(0.05f, 0.2f);
  if (rotStart > 0.0f) rotStart = 0.0f;
}

// Runs for every step of an overlap, so an enemy is hurt repeatedly while the axe passes through:
// with atk 2, ten steps deal 20.
void axe_bullet::onTriggerStay(qb::Collider& other) {
  qb::GameObject& hit = other.gameObject();
  if ((hit.compareTag("BigRoom") || hit.compareTag("PlatUpDown")) && !lockRot) {
    // The character's own swinging weapon wears "BigRoom" too; the axe sticks in scenery only.
    if (!enemy::partOfCharacter(hit)) stick();
  }
  if (hit.compareTag("Enemy") && !lockDame) {
    const long long step = world().time().stepCount;
    // ground_ lists the objects already hurt in this step and is emptied when the step number
    // changes. An enemy with two colliders is thus hit once in step 100 and once more in step 101.
    // The pointers are compared here, not followed.
    if (step != groundStep_) {
      groundStep_ = step;
      ground_.clear();
    }
    if (std::find(ground_.begin(), ground_.end(), &hit) != ground_.end()) return;
    ground_.push_back(&hit);
    const qb::Vec2 at(transform().position());
    int spawned = 0;
    // The limit is drawn again on each pass, so there is at least one spark and at most four, with
    // small bursts more likely.
    while (spawned < world().cosmeticRandom().range(1, 4)) {
      DeathEffect::SpawnPixel(at, kSparks.r, kSparks.g, kSparks.b);
      ++spawned;
    }
    if (IDamageable* receiver = damageableOn(hit)) receiver->Damage(static_cast<float>(atk));
  }
}

// Both callers test lockRot first, so the sound plays once per axe. Freezing the body as well as
// stopping it keeps gravity from pulling it out of the wall.
void axe_bullet::stick() {
  lockRot = true;
  lockDame = true;
  if (rb) {
    rb->setVelocity(qb::Vec2(0.0f));
    rb->setAngularVelocity(0.0f);
    rb->setConstraints(qb::RigidbodyConstraints::FreezeAll);
  }
  enemy::playSound(kSoundStick);
}

qb::Routine axe_bullet::checker() {
  // The initial delay keeps a freshly thrown axe from being collected at once, as it starts close
  // to the player.
  co_await qb::wait(kFirstCheck);
  for (;;) {
    const qb::Transform* p = enemy::playerTransform();
    if (p) {
      const qb::Vec3 me = transform().position(), them = p->position();
      // The reach is a square around the axe: both axis distances must be below kReach.
      if (std::fabs(them.x - me.x) < kReach && std::fabs(them.y - me.y) < kReach) {
        if (UI_Inventory* inv = UI_Inventory::instance.get()) {
          for (auto& slot : inv->item) {
            // Gives one throw to the first slot that holds this weapon and has room: a slot at 1
            // of 2 goes to 2, a full one is passed over. The break keeps a second matching slot
            // from gaining too.
            if (!slot || slot->ItemID != weaponId() || slot->Ammo >= slot->maxAmmo()) continue;
            slot->Ammo += 1;
            inv->RefreshUi();
            enemy::playSound(kSoundCollect);
            break;
          }
        }
        // Reached whether or not a slot took the throw; co_return then ends the polling along with
        // the object.
        world().destroy(&gameObject());
        co_return;
      }
    }
    co_await qb::wait(kCheckEvery);
  }
}

void axe_bullet::registerClass(qb::ComponentRegistry& registry) {
  registry.add<axe_bullet>("axe_bullet")
      .field("lv2", &axe_bullet::lv2)
      .field("speed", &axe_bullet::speed)
      .field("atk", &axe_bullet::atk);
}

}  // namespace game
