#include "game/enemies/boss.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiSlider.h"
#include "game/effects/DeathEffect.h"
#include "game/effects/Rumble.h"
#include "game/hud/MessBox.h"
#include "game/hud/UI_Inventory.h"
#include "game/player/CharacterController2D.h"
#include "game/player/Player.h"
#include "game/player/PlayerInterac.h"
#include "game/runs/RunTracker.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SaveData.h"
#include "game/settings/SceneMusic.h"
#include "game/settings/SoundIds.h"

namespace game {

namespace {
// One attack's timing: its lock and when its blows land, seconds.
constexpr float kDoubleStrikeLock = 1.7f, kStrikeBlow1 = 0.2f, kStrikeBlow2 = 0.7f;
constexpr float kStrikeSwish = 0.15f, kStrikeThud = 0.7f;
constexpr float kLungeLock = 1.017f, kLungeBlow = 0.15f, kLungePush = 800.0f;
constexpr float kDashPush = 2000.0f;
constexpr float kJumpLock = 1.75f, kJumpBlow = 1.2f, kJumpUp = 1500.0f;
constexpr int kJumpForwardLo = 250, kJumpForwardHi = 1499;
constexpr float kSlamLock = 2.5f, kSlamUp = 1650.0f;
// The slam routine: rise and fall, the pause after the impact, the charge and its blows.
constexpr float kSlamFall = 0.8f, kSlamPause = 0.2f;
constexpr float kChargeForward = 2000.0f, kChargeDown = -400.0f;
constexpr float kChargeStep = 0.1f, kChargeUntil = 1.5f;
// Where the dust is thrown from, relative to the boss's origin (units), and how much.
constexpr float kLandingDustDrop = 0.5f;
constexpr int kLandingDust = 10;
constexpr float kSlamDustAhead = 4.0f, kSlamDustDrop = 2.5f;
constexpr int kSlamDust = 20;
// Pushes on the character: sideways by state, and the random upward part.
constexpr float kPushStrike = 200.0f, kPushSlam = 300.0f;
constexpr int kPushUpLo = 100, kPushUpHi = 199;
// The level-up: three seconds of pause, growth from scale 2 to 3 by 0.1 every 0.1 s.
constexpr float kLevelUpLock = 3.0f;
constexpr float kGrowFrom = 2.0f, kGrowTo = 3.0f, kGrowStep = 0.1f, kGrowInterval = 0.1f;
// The dash decision: a random reach to beat, and the wait between tries.
constexpr float kDashReachHi = 2.0f, kDecideLo = 1.0f, kDecideHi = 2.5f;
constexpr float kMessageSeconds = 2.0f, kSecondMessageDelay = 3.0f;

qb::Rigidbody* playerBody() {
  Player* p = Player::Instance.get();
  return p ? p->gameObject().getComponent<qb::Rigidbody>() : nullptr;
}

void clearPlayerAirControl() {
  Player* p = Player::Instance.get();
  if (!p) return;
  if (auto* mover = p->gameObject().getComponent<CharacterController2D>()) mover->m_AirControl = false;
}
}  // namespace

void boss::awake() {
  // Fetched at creation rather than at the first frame: a hit that comes first still freezes the
  // body and plays the death.
  rb = qb::Handle<qb::Rigidbody>(gameObject().getComponent<qb::Rigidbody>());
  animator = qb::Handle<qb::Animator>(gameObject().getComponent<qb::Animator>());
}

void boss::start() {
  if (UI_Inventory* inv = UI_Inventory::instance.get()) {
    inv->RefreshUi();
    // The hall has no stage set-up to do it: the counter shows the run's balance from the start.
    inv->RefeshNumDreamDung();
  }
  startRoutine(considerToDash());
}

void boss::setAnimState(int s) {
  if (animator) animator->setInteger("state", s);
}

float boss::forwardX() const { return transform().right().x < 0.0f ? -1.0f : 1.0f; }

void boss::InvolkToUnlock(float time) {
  lockstate = true;
  invoke("unlockState", time);
}

void boss::unlockState() {
  State = kWalk;
  lockstate = false;
  setAnimState(kWalk);
}

void boss::flip() {
  if (lockstate) return;
  enemy::flip(transform(), movingRight, kHalfTurn);
}

void boss::walking() {
  vec = enemy::walkForward(transform(), kSpeed, qb::Time::kFixedStep);
  setAnimState(kWalk);
}

void boss::fixedUpdate() {
  // Dev key: every step it is held, also after the death.
  if (qb::input::held("R")) Damage(999.0f);
  if (lockAll) return;
  Player* p = Player::Instance.get();
  if (!p || !p->gameObject().activeInHierarchy()) {
    State = kIdle;
    setAnimState(kIdle);
    return;
  }
  enemy::turnToward(transform().position().x, p->transform().position().x, movingRight, [&] { flip(); });
  if (lockstate) return;
  if (State == kWalk) {
    walking();
  } else if (State >= kDoubleStrike && State <= kSlam) {
    startAttack(State);  // the dash hands over to the double strike at the next step
    return;
  }
  if (State == kLevelUpPending && !lockstate) {
    InvolkToUnlock(kLevelUpLock);
    if (animator) animator->setTrigger("lvup");
    AudioManager::play(sound::BossRoar);
  }
}

void boss::startAttack(int s) {
  const float fx = forwardX();
  switch (s) {
    case kDoubleStrike:
      setAnimState(kDoubleStrike);
      invoke("MeleAtk", kStrikeBlow1);
      startRoutine(PlaySoundForState2(kStrikeSwish, true));
      invoke("MeleAtk", kStrikeBlow2);
      startRoutine(PlaySoundForState2(kStrikeThud, false));
      InvolkToUnlock(kDoubleStrikeLock);
      break;
    case kLunge:
      setAnimState(kLunge);
      invoke("MeleAtk", kLungeBlow);
      InvolkToUnlock(kLungeLock);
      if (rb) rb->addForce(qb::Vec2(fx * kLungePush, 0.0f));
      break;
    case kDash:
      setAnimState(kDash);
      if (rb) rb->addForce(qb::Vec2(fx * kDashPush, 0.0f));
      State = kDoubleStrike;
      break;
    case kJumpAttack: {
      InvolkToUnlock(kJumpLock);
      setAnimState(kJumpAttack);
      invoke("MeleAtk", kJumpBlow);
      const int h = world().random().range(kJumpForwardLo, kJumpForwardHi);
      if (rb) rb->addForce(qb::Vec2(fx * static_cast<float>(h), kJumpUp));
      break;
    }
    case kSlam:
      InvolkToUnlock(kSlamLock);
      setAnimState(kSlam);
      if (rb) rb->addForce(qb::Vec2(0.0f, kSlamUp));
      startRoutine(State6());
      break;
    default: break;
  }
}

bool boss::withinHeight(const qb::Collider& other) const {
  // The boss's own body: the solid collider on its object (its reach hangs from a child).
  const qb::Collider* body = nullptr;
  for (const auto& c : gameObject().components())
    if (const auto* col = dynamic_cast<const qb::Collider*>(c.get()); col && !col->isTrigger()) body = col;
  if (!body) return true;
  const auto [lo, hi] = body->bounds();
  const auto [olo, ohi] = other.bounds();
  if (lo == hi) return true;  // not built yet
  return ohi.y > lo.y && olo.y < hi.y;
}

void boss::onTriggerStay(qb::Collider& other) {
  if (lockAll || !enemy::isPlayerBody(other)) return;
  target = qb::Handle<qb::Collider>(&other);
  if (lockstate) return;
  // The reach runs well below the boots (a character in front stays in it while the boss leaps),
  // but a blow is chosen only for a character beside the boss, never one under the ledge it
  // stands on.
  if (!withinHeight(other)) return;
  State = world().random().range(1, maxRangeMeleATK - 1) == 1 ? kLunge : kDoubleStrike;
}

void boss::onTriggerExit(qb::Collider& other) {
  if (lockAll || !enemy::isPlayerBody(other)) return;
  State = kWalk;
  target.reset();
  setAnimState(kWalk);
}

void boss::throwDust(qb::Vec2 at, int count) {
  const int facing = static_cast<int>(forwardX());
  for (int i = 0; i < count; ++i) DeathEffect::SpawnPixelOP(at, kDustColour.r, kDustColour.g, kDustColour.b, facing);
  enemy::shakeCamera(kShake);
  enemy::playSound(kHeavySound);
}

void boss::strikePlayer(float dame, float push) {
  clearPlayerAirControl();
  const int up = world().random().range(kPushUpLo, kPushUpHi);
  if (qb::Rigidbody* body = playerBody()) body->addForce(qb::Vec2(forwardX() * push, static_cast<float>(up)));
  if (PlayerInterac* v = PlayerInterac::Instance.get()) v->Damage(dame);
}

void boss::MeleAtk() {
  if (lockAll) return;
  if (State == kJumpAttack) {
    const qb::Vec2 at = enemy::planePosition(transform());
    throwDust(qb::Vec2(at.x, at.y - kLandingDustDrop), kLandingDust);
  }
  qb::Collider* t = target.get();
  if (!t || !t->gameObject().compareTag("Player")) return;
  // The cleaver strikes at the boss's own height: no blow lands through a ledge, either way.
  if (!withinHeight(*t)) return;
  const float dame = trigger1 ? static_cast<float>(buffATK) + kBlowDame : kBlowDame;
  float push = 0.0f;
  if (State == kDoubleStrike || State == kLunge || State == kJumpAttack) push = kPushStrike;
  else if (State == kSlam) push = kPushSlam;
  else return;  // walking, idle or between states: the blow finds nobody
  strikePlayer(dame, push);
}

qb::Routine boss::PlaySoundForState2(float seccond1, bool issword) {
  co_await qb::wait(seccond1);
  enemy::playSound(issword ? kSwordSound : kHeavySound);
}

qb::Routine boss::State6() {
  co_await qb::wait(kSlamFall);
  // The impact. It goes on after a death: only the blows stop (MeleAtk checks lockAll).
  const float fx = forwardX();
  const qb::Vec2 at = enemy::planePosition(transform());
  throwDust(qb::Vec2(at.x + fx * kSlamDustAhead, at.y - kSlamDustDrop), kSlamDust);
  if (const qb::Template* ring = shockRing.get())
    world().instantiate(*ring, qb::Vec3(at.x, at.y - kSlamDustDrop, 0.0f));
  if (Player* p = Player::Instance.get()) {
    const float d = std::abs(p->transform().position().x - at.x);
    if (d > kRingNear && d < kRingFar) {
      if (PlayerInterac* v = PlayerInterac::Instance.get()) v->Damage(kRingDame);
      clearPlayerAirControl();
      const int up = world().random().range(kPushUpLo, kPushUpHi);
      if (qb::Rigidbody* body = playerBody()) body->addForce(qb::Vec2(fx * kPushStrike, static_cast<float>(up)));
    }
  }
  if (rb) rb->setConstraints(qb::RigidbodyConstraints::FreezeAll);
  co_await qb::wait(kSlamPause);
  // The charge along the floor, striking every 0.1 s.
  setAnimState(kWalk);
  if (rb) {
    rb->setConstraints(qb::RigidbodyConstraints::None);
    rb->setConstraints(qb::RigidbodyConstraints::FreezeRotation);
    rb->addForce(qb::Vec2(forwardX() * kChargeForward, kChargeDown));
  }
  enemy::playSound(kSwordSound);
  float t = 0.0f;
  bool last = false;
  while (!last) {
    t += kChargeStep;
    last = t > kChargeUntil;
    MeleAtk();
    co_await qb::wait(kChargeStep);
  }
  setAnimState(kWalk);
}

qb::Routine boss::considerToDash() {
  while (!lockAll) {
    Player* p = Player::Instance.get();
    const float d = p ? std::abs(p->transform().position().x - transform().position().x) : 0.0f;
    const float r = world().random().range(0.0f, kDashReachHi);
    if (d > r) {
      const int c = world().random().range(1, trigger1 ? 3 : 2);
      if (!lockstate) {
        if (c == 1) State = kDash;
        else if (c == 2) State = kJumpAttack;
        else if (c == 3 && trigger1) State = kSlam;
      }
    }
    co_await qb::wait(world().random().range(kDecideLo, kDecideHi));
  }
}

void boss::Damage(float dame) {
  heath -= dame;
  if (qb::UiSlider* s = slider.get()) s->setValue(heath);
  if (heath < kLevelUpBelow && one) {
    maxRangeMeleATK = 3;
    trigger1 = true;
    startRoutine(lvup());
    one = false;
    State = kLevelUpPending;
  }
  if (heath <= 0.0f) {
    if (!lockAll) {  // the fall, not the hits after it
      SceneMusic::sting(sound::StingBossDeath);
      rumble::bossBeaten();
      if (RunTracker* runs = RunTracker::instance.get()) runs->bossBeaten();
    }
    lockstate = true;
    if (rb) rb->setConstraints(qb::RigidbodyConstraints::FreezeAll);
    lockAll = true;
    setAnimState(kDeathAnim);
    invoke("KillMe", kKillMeDelay);
  }
  enemy::showHitNumber(transform(), dame);
}

qb::Routine boss::lvup() {
  float x = kGrowFrom, y = kGrowFrom;
  // The depth scale stays 1: a flat 0 would leave the transform without an inverse, and depth
  // shows nothing in this game.
  while (true) {
    transform().setLocalScale(qb::Vec3(x, y, 1.0f));
    x += kGrowStep;
    y += kGrowStep;
    if (x >= kGrowTo) {
      transform().setLocalScale(qb::Vec3(kGrowTo, kGrowTo, 1.0f));
      State = kDoubleStrike;
      co_return;
    }
    co_await qb::wait(kGrowInterval);
  }
}

void boss::KillMe() {
  textBox();
  invoke("MoveToPeaceLand", kHomeDelay);
}

void boss::textBox() {
  if (MessBox* m = MessBox::Instance.get()) m->ShowTextBox(kMessage1, kMessageSeconds);
  invoke("textBox2", kSecondMessageDelay);
}

void boss::textBox2() {
  if (MessBox* m = MessBox::Instance.get()) m->ShowTextBox(kMessage2, kMessageSeconds);
}

void boss::MoveToPeaceLand() {
  // Later calls come from hits on the dead boss; the load is already on its way (and two in
  // one frame must not bank the run twice).
  if (leaving_) return;
  leaving_ = true;
  // A winner banks the run like the home button does; the hub clears the run's balance.
  MyPlayerData data = SaveData::LoadState();
  data.numberOfdream(data.numberOfdream() + data.tempNumberOfDream());
  SaveData::SaveState(data);
  world().loadScene(kHubScene);
}

void boss::registerClass(qb::ComponentRegistry& registry) {
  registry.add<boss>("boss")
      .field("slider", &boss::slider)
      .field("shockRing", &boss::shockRing)
      .op("unlockState", &boss::unlockState)
      .op("KillMe", &boss::KillMe)
      .op("textBox", &boss::textBox)
      .op("textBox2", &boss::textBox2)
      .op("MoveToPeaceLand", &boss::MoveToPeaceLand)
      .op("MeleAtk", &boss::MeleAtk)
      .op("InvolkToUnlock", &boss::InvolkToUnlock)
      .op("flip", &boss::flip);
}

}  // namespace game
