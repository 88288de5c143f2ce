#include "game/autoplay/BotCombat.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/Ant_AI.h"
#include "game/enemies/EnemyAI_LightBulb.h"
#include "game/enemies/GreenGuy_AI.h"
#include "game/enemies/Skeleton_cloth_AI.h"
#include "game/enemies/Witch_AI.h"
#include "game/enemies/boss.h"
#include "game/enemies/fire.h"
#include "game/enemies/ghostHalo_AI.h"
#include "game/enemies/ghost_AI.h"
#include "game/enemies/piranhaplant_AI.h"
#include "game/enemies/skeleton_AI.h"
#include "game/hud/UI_Inventory.h"
#include "game/hud/chest.h"
#include "game/hud/dream.h"
#include "game/items/Item.h"
#include "game/player/Player.h"
#include "game/player/PlayerAttack.h"

namespace game {
namespace {

// How slow and how fallible the bot is: a reaction comes this many seconds after a wind-up
// shows, and this share of wind-ups goes unseen.
constexpr float kReactLo = 0.10f, kReactHi = 0.28f, kMissChance = 0.3f;
// Seconds between dodge rolls, swings and slot changes (a thumb needs its time too).
constexpr double kRollGap = 0.9, kSwingGap = 0.22, kSwitchGap = 0.8, kJumpGap = 0.6;
// Aimed shots: held this long, at enemies this near (world units), with this much lead (the
// share of the target's travel during the flight) and flight speed (units/s) for the lead.
constexpr double kAimHold = 0.3;
constexpr float kShotRange = 7.0f, kLead = 0.5f, kShotSpeed = 12.0f;
// Nearer than this (world units) the bot stops to shoot; farther it shoots on the move.
constexpr float kShootStanding = 3.5f;
// A fight is taken up with enemies this near in x and y, world units.
constexpr float kEngageX = 2.5f, kEngageY = 1.0f;
// Dreams: walked to within this box around the character, given up after this long without
// getting nearer, not chased with an enemy this near.
constexpr float kDreamX = 7.0f, kDreamY = 3.0f, kDreamEnemyNear = 1.5f;
constexpr double kDreamPatience = 4.0;
// An enemy behind a wall or floor, fought this many game seconds (a blade, or shots from where it
// stands) without losing health, is left alone for the second figure; gaps longer than the third
// between bouts start the count afresh.
constexpr double kFutileFight = 4.0, kSetAside = 15.0, kFightGap = 8.0;
// One in the open (or a plant, which sits in its pot until it comes up to bite) is given longer.
constexpr double kFutileInSight = 10.0;
// A dream not chased for this long (game seconds) is looked at afresh when seen again.
constexpr double kDreamForget = 10.0;
// The boss: the front of its blow area per unit of its scale (measured from its centre, with the
// character's half width), how far its jump and dash carry it, and the distance a shooter keeps
// (beyond the slam's shock ring).
constexpr float kBossReach = 0.95f, kBossJumpReach = 4.5f, kBossFar = 6.3f;
// How far beyond its reach a blade waits for its opening, world units.
constexpr float kBossKeep = 1.3f;
// The character's run speed, world units per second.
constexpr float kRunSpeed = 2.4f;

float sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

using Enemy = BotSight::Enemy;

const std::string& stateOf(const Enemy& e, double* t = nullptr) {
  static const std::string none;
  const qb::Animator* a = e.animator.get();
  if (!a) return none;
  if (t) *t = a->stateTime();
  return a->currentState();
}

// How far the character is from an object's body: the gap between the character's centre and
// the object's first collider (its centre without one), y counting half again.
float gapTo(const Enemy& e, const qb::Vec3& p) {
  if (const qb::Collider* c = e.collider.get()) {
    const auto [lo, hi] = c->bounds();
    if (hi.x > lo.x || hi.y > lo.y) {
      const float gx = std::max({lo.x - p.x, p.x - hi.x, 0.0f}), gy = std::max({lo.y - p.y, p.y - hi.y, 0.0f});
      return std::hypot(gx, gy * 1.5f);
    }
  }
  const qb::Vec3 at = e.who->transform().position();
  return std::hypot(at.x - p.x, (at.y - p.y) * 1.5f);
}

// Whether a swing now would meet the object's body: the attack circle sits about a body width
// ahead of the character (0.2 units out, 0.22 round), turned the way it faces.
bool inSwing(const Enemy& e, const qb::Vec3& p, float facing) {
  const qb::Vec2 at(p.x + (facing < 0.0f ? -0.2f : 0.2f), p.y);
  const qb::Collider* c = e.collider.get();
  if (!c) return false;
  const auto [lo, hi] = c->bounds();
  const float nx = std::clamp(at.x, lo.x, hi.x), ny = std::clamp(at.y, lo.y, hi.y);
  return std::hypot(nx - at.x, ny - at.y) < 0.24f;
}

// Whether a straight line from the character to a point crosses no wall or floor (what a player
// sees as the enemy being in the open).
bool inSight(qb::World& world, const qb::Vec3& from, const qb::Vec3& to) {
  auto* physics = world.subsystem<qb::PhysicsWorld>();
  if (!physics) return true;
  static const qb::LayerMask terrain = qb::LayerMask::of(qb::layers::byName("Terrain"));
  // A board is passed from below but stops a shot from above.
  static const qb::LayerMask boards = qb::LayerMask::of(qb::layers::byName("Platform"));
  const qb::Vec2 d(to.x - from.x, to.y - from.y);
  const float len = std::hypot(d.x, d.y);
  if (len < 1e-3f) return true;
  if (physics->raycast(qb::Vec2(from.x, from.y), d / len, len, terrain, false).collider) return false;
  return d.y > -0.3f || !physics->raycast(qb::Vec2(from.x, from.y), d / len, len, boards, false).collider;
}

bool isMelee(const Item& w) { return w.GetTypeWeapon() == kWeaponMelee; }
// A blade's damage per second as the HUD's weapon card tells it: the mean blow over the swing's
// time (0.5 / speed seconds).
float bladeWorth(const Item& w) {
  const auto [lo, hi] = w.atkRange();
  const float speed = w.GetSpeed();
  return speed > 0.0f ? 0.5f * static_cast<float>(lo + hi) * speed / 0.5f : 0.0f;
}
bool isLoaded(const Item& w) {
  const int k = w.GetTypeWeapon();
  return k != kWeaponNone && k != kWeaponMelee && w.Ammo > 0;
}

// The slot whose weapon is in hand, or -1 (an empty hand, as after every scene load and pick-up).
int handSlot(const UI_Inventory& inv, const PlayerAttack* atk) {
  if (!atk || !atk->ItemToUse) return -1;
  for (int i = 0; i < 3; ++i)
    if (inv.item[i] && inv.item[i].get() == atk->ItemToUse.get() && inv.item[i]->ItemID != 0) return i;
  return -1;
}

}  // namespace

qb::Vec3 BotCombat::centre(const qb::GameObject& go) {
  if (const qb::Collider* c = go.getComponent<qb::Collider>()) {
    const auto [lo, hi] = c->bounds();
    if (hi.x > lo.x || hi.y > lo.y) return qb::Vec3((lo + hi) * 0.5f, 0.0f);
  }
  return go.transform().position();
}

namespace {

// The same for an enemy, from the collider the sight keeps.
qb::Vec3 centreOf(const Enemy& e) {
  if (const qb::Collider* c = e.collider.get()) {
    const auto [lo, hi] = c->bounds();
    if (hi.x > lo.x || hi.y > lo.y) return qb::Vec3((lo + hi) * 0.5f, 0.0f);
  }
  return e.who->transform().position();
}

}  // namespace

bool BotCombat::setAside(const qb::GameObject* go, double now) const {
  return std::any_of(setAside_.begin(), setAside_.end(),
                     [&](const auto& s) { return s.second > now && s.first.get() == go; });
}

void BotCombat::engage(const Enemy& e, const qb::Vec3& p, double now) {
  const float h = e.health().value_or(0.0f);
  std::erase_if(engaged_, [](const Engaged& x) { return !x.who; });
  auto it =
      std::find_if(engaged_.begin(), engaged_.end(), [&](const Engaged& x) { return x.who.get() == e.who.get(); });
  if (it == engaged_.end()) it = engaged_.insert(engaged_.end(), Engaged{e.who, h, 0.0, now});
  if (now - it->lastAt > kFightGap || h < it->health) {
    *it = Engaged{e.who, h, 0.0, now};
    return;
  }
  it->fought += std::min(now - it->lastAt, 0.1);
  it->lastAt = now;
  if (it->fought <= kFutileFight) return;
  const bool open = e.kind == EnemyKind::Plant || inSight(*world_, p, centreOf(e));
  if (!open || it->fought > kFutileInSight) {
    setAside_.emplace_back(e.who, now + kSetAside);
    engaged_.erase(it);
  }
}

void BotCombat::reset() {
  bossState_.clear();
  bossFreeAt_ = bossSpentAt_ = passUntil_ = -10.0;
  engaged_.clear();
  setAside_.clear();
  watches_.clear();
  aiming_ = false;
  chases_.clear();
  givenUp_.clear();
}

BotCombat::Watch* BotCombat::watching(qb::GameObject& go, const std::string& state, double now) {
  for (auto& w : watches_)
    if (w.who.get() == &go) {
      if (w.state == state) return &w;
      w = Watch{w.who, state};  // a new wind-up of the same enemy
      std::uniform_real_distribution<float> u(0.0f, 1.0f);
      w.reactAt = now + kReactLo + (kReactHi - kReactLo) * u(rng_);
      w.miss = u(rng_) < kMissChance;
      return &w;
    }
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  Watch w{qb::Handle<qb::GameObject>(&go), state};
  w.reactAt = now + kReactLo + (kReactHi - kReactLo) * u(rng_);
  w.miss = u(rng_) < kMissChance;
  watches_.push_back(w);
  return &watches_.back();
}

bool BotCombat::chooseWeapon(qb::World& world, float nearest, bool bossFight, CombatMove& m, double now) {
  UI_Inventory* inv = UI_Inventory::instance.get();
  if (!inv || inv->isPicking || now - lastSwitch_ < kSwitchGap) return false;  // a tap now would swap weapons
  (void)world;
  const int hand = handSlot(*inv, sight_.first<PlayerAttack>());
  int melee = -1, loaded = -1;
  for (int i = 0; i < 3; ++i) {
    const Item* w = inv->item[i].get();
    if (!w || w->ItemID == 0) continue;
    if (isMelee(*w) && (melee < 0 || bladeWorth(*w) > bladeWorth(*inv->item[melee]))) melee = i;
    if (isLoaded(*w) && loaded < 0) loaded = i;
  }
  // Close in: the blade; farther off: whatever still shoots; else whatever there is. The boss's
  // health outlasts any magazine: a blade for it whenever there is one.
  int want = (nearest < 1.2f || bossFight) && melee >= 0 ? melee : (loaded >= 0 ? loaded : melee);
  if (want < 0) return false;
  if (hand >= 0 && (hand == want || (isLoaded(*inv->item[hand]) && want != melee))) return false;
  if (hand >= 0 && isMelee(*inv->item[hand]) && want == melee && (!bossFight || hand == melee)) return false;
  m.tap = "HUD/Slots/Slot" + std::to_string(want + 1) + "/Tap";
  lastSwitch_ = now;
  return true;
}

bool BotCombat::dodge(qb::World& world, const qb::Vec3& p, double now, CombatMove& m) {
  Player* player = Player::Instance.get();
  if (!player || !player->Ground || player->lockPower2 || now - lastRoll_ < kRollGap) return false;
  (void)world;
  const PlayerAttack* atk = sight_.first<PlayerAttack>();
  const bool canSwing = atk && atk->ItemToUse && isMelee(*atk->ItemToUse) && !atk->Atklock;
  auto roll = [&](float dir) {
    m.busy = m.steer = m.roll = true;
    m.stick = qb::Vec2(dir, 0.0f);
    lastRoll_ = now;
    return true;
  };
  for (const Enemy* en : sight_.enemies()) {
    qb::GameObject* e = en->who.get();
    if (e->destroyPending()) continue;
    const EnemyKind kind = en->kind;
    const qb::Vec3 c = centreOf(*en);
    const float dx = c.x - p.x, dy = c.y - p.y;
    if (kind == EnemyKind::Fireball) {
      // A fireball on its way: over it with a roll toward it, unless a swing bursts it first.
      const auto* rb = en->rigidbody.get();
      const qb::Vec2 v = rb ? rb->velocity() : qb::Vec2(0.0f);
      if (std::fabs(v.x) < 0.5f || sign(v.x) == sign(dx) || std::fabs(dy) > 0.5f) continue;
      const float t = std::fabs(dx) / std::fabs(v.x);
      if (t > 0.45f) continue;
      Watch* w = watching(*e, "flying", now);
      if (w->done || w->miss || now < w->reactAt) continue;
      w->done = true;
      if (canSwing && inSwing(*en, p, player->facing())) continue;  // the swing takes it
      return roll(sign(dx));
    }
    double t = 0.0;
    const std::string& state = stateOf(*en, &t);
    bool threat = false;
    switch (kind) {
      case EnemyKind::Ant:  // walking at the character, nearly biting, with nothing to swing
        threat = state == "Walk" && !canSwing && std::fabs(dx) < 0.75f && std::fabs(dy) < 0.5f;
        break;
      case EnemyKind::GreenGuy: {  // leaping this way
        const float ahead = e->transform().right().x;
        threat = state == "Leap" && std::fabs(dx) < 3.5f && std::fabs(dy) < 1.5f && sign(ahead) != sign(dx);
        break;
      }
      default:
        // Skeletons' and plants' blows land wherever the character then is: a roll does not take
        // it out of them, a swing (which may kill first) does better. Witches are answered at
        // their fireball, bulbs and ghosts hurt nobody themselves, the boss has its own rules.
        break;
    }
    if (!threat) continue;
    Watch* w = watching(*e, state, now);
    if (w->done || w->miss || now < w->reactAt) continue;
    w->done = true;
    return roll(-sign(dx));
  }
  return false;
}

void BotCombat::fightBoss(const Enemy& boss, const qb::Vec3& p, double now, CombatMove& m) {
  qb::GameObject& b = *boss.who;
  Player* player = Player::Instance.get();
  m.busy = true;
  if (!player) return;
  double t = 0.0;
  const std::string& state = stateOf(boss, &t);
  if (state == "Death") {
    m.steer = true;  // the hall empties by itself
    return;
  }
  const qb::Vec3 c = centreOf(boss);
  const float dx = c.x - p.x, adx = std::fabs(dx);
  const float away = -sign(dx);
  // Its reach grows with it (scale 2, then 3 after the level-up): the front of its blow area.
  const float reach = kBossReach * std::fabs(b.transform().localScale().x);
  const auto* body = sight_.rigidbodyOf(player->gameObject());
  const bool stuck = body && std::fabs(body->velocity().x) < 0.05f;  // against a wall
  auto step = [&](float dir) {
    m.steer = true;
    m.stick = qb::Vec2(dir, 0.0f);
  };
  // Its rhythm, as a player learns it: an attack, once begun, holds the boss for its time, and it
  // starts no other before then. Its blows are spent some way in; from then until it is free is
  // the time to hit it, if the swing ends before it does.
  if (state != bossState_) {
    bossState_ = state;
    double lock = 0.0, spent = 0.0;
    if (state == "Strike") lock = 1.7, spent = 0.75;
    else if (state == "Lunge") lock = 1.017, spent = 0.3;
    else if (state == "Jump") lock = 1.75, spent = 1.3;
    else if (state == "Slam") lock = 2.5, spent = 2.45;
    else if (state == "LevelUp") lock = 3.0, spent = 0.0;
    if (lock > 0.0) {
      bossFreeAt_ = now - t + lock;
      bossSpentAt_ = now - t + spent;
    }
  }
  const PlayerAttack* held = sight_.first<PlayerAttack>();
  const float swingTime = held && held->ItemToUse && isMelee(*held->ItemToUse) && held->ItemToUse->GetSpeed() > 0.0f
                              ? 0.5f / held->ItemToUse->GetSpeed()
                              : 0.5f;
  // Its attacks: out of the swing, the lunge and the jump's landing; clear of the slam's ring and
  // the charge that follows it.
  bool danger = false;
  if (state == "Strike") danger = t < 0.75 && adx < reach + 0.5f;
  else if (state == "Lunge") danger = t < 0.3 && adx < reach + 1.0f;
  else if (state == "Jump") danger = t < 1.3 && adx < kBossJumpReach;
  else if (state == "Dash") danger = adx < kBossJumpReach;
  else if (state == "Slam") danger = t < 2.3 && adx < kBossFar + 1.0f;
  if (danger) {
    Watch* w = watching(b, state, now);
    if (!w->miss && now >= w->reactAt) {
      if (!w->done && player->Ground && !player->lockPower2 && now - lastRoll_ >= kRollGap) {
        w->done = true;
        m.roll = true;
        lastRoll_ = now;
      }
      step(away);
      return;
    }
  }
  // It stands on a board above (the hall's ledge): out from under it and on past, so it comes
  // down after the character rather than waiting over it.
  // (Its feet, not its middle: grown, its middle stands high above the character's.)
  const float feet = boss.collider ? boss.collider->bounds().first.y : c.y;
  if (feet - p.y > 0.3f && now >= passUntil_) {
    passDir_ = -away;
    passUntil_ = now + 1.5;
  }
  if (now < passUntil_) {
    step(passDir_);
    return;
  }
  const PlayerAttack* atk = held;
  const bool shooting = atk && atk->ItemToUse && isLoaded(*atk->ItemToUse);
  if (shooting) {
    // Out of its reach and the slam's ring, shooting; never backed into a wall.
    if (adx < kBossFar - 0.5f && !stuck) step(away);
    else if (adx > kBossFar + 2.5f) step(-away);
    return;
  }
  // A blade: in and hitting while it is spent (the rest of a swing, a lunge or a jump after the
  // blow, the level-up roar); otherwise hovering just outside its reach, where it cannot swing.
  // In, one swing and out again before it is free: the walk in at the run speed counts too.
  const double walkIn = std::max(0.0f, adx - reach + 0.2f) / kRunSpeed;
  // Held in an attack it does not turn: behind it, its blows go the other way from the start.
  const bool behind = sign(b.transform().right().x) == sign(-dx);
  const bool open = (now >= bossSpentAt_ || behind) && now + walkIn + swingTime + 0.1 < bossFreeAt_;
  if (inSwing(boss, p, player->facing()) && (open || stuck || adx < reach)) {
    if (now - lastSwing_ > kSwingGap) {
      m.tap = "HUD/Melee";
      lastSwing_ = now;
    }
    m.steer = true;
    return;
  }
  if (open) {
    step(-away);
    return;
  }
  // Backed against a wall with it coming: over it, with a jump and the air boost at the top.
  if (stuck && adx < reach + kBossKeep && player->Ground && now - lastJump_ > kJumpGap) {
    lastJump_ = now;
    m.steer = true;
    m.stick = qb::Vec2(-away, 1.0f);
    return;
  }
  if (!player->Ground && now - lastJump_ < 0.6 && now - lastJump_ > 0.25) {
    m.steer = true;
    m.stick = qb::Vec2(-away, 0.0f);
    m.roll = now - lastRoll_ >= kRollGap;  // in the air: the boost
    if (m.roll) lastRoll_ = now;
    return;
  }
  if (adx < reach + kBossKeep) step(away);
  else if (adx > reach + kBossKeep + 0.8f) step(-away);
  else step(0.0f);
}

CombatMove BotCombat::step(qb::World& world, const qb::Vec3& p, double now) {
  world_ = &world;
  sight_.look(world);
  CombatMove m;
  // Watches of enemies gone are dropped.
  std::erase_if(watches_, [](const Watch& w) { return !w.who || w.who->destroyPending(); });
  std::erase_if(setAside_, [&](const auto& s) { return !s.first || s.second <= now; });
  UI_Inventory* inv = UI_Inventory::instance.get();
  Player* player = Player::Instance.get();
  if (!inv || !player) return m;
  // The nearest enemy worth a fight (chests are opened, not fought; fireballs are dodged).
  // Skeletons crumble by themselves within seconds and leave no dreams: one is fought only when
  // it stands in the way, within a swing.
  const Enemy* nearest = nullptr;
  const Enemy* theBoss = nullptr;
  float best = 1e9f;
  for (const Enemy* e : sight_.enemies()) {
    if (e->who->destroyPending() || e->chest || setAside(e->who.get(), now)) continue;
    const EnemyKind kind = e->kind;
    if (kind == EnemyKind::Fireball) continue;
    if (kind == EnemyKind::Boss) theBoss = e;
    const float d = gapTo(*e, p);
    if (kind == EnemyKind::Skeleton && !inSwing(*e, p, player->facing())) continue;
    if (d < best) {
      best = d;
      nearest = e;
    }
  }
  // A held shot is let go at once when there is nothing left to shoot at.
  if (aiming_ && (!nearest || now - aimSince_ >= kAimHold)) {
    aiming_ = false;
    m.aimSet = true;
    m.aim = qb::Vec2(0.0f);
    m.busy = nearest != nullptr;
    return m;
  }
  if (dodge(world, p, now, m)) return m;
  if (!nearest) return m;
  if (chooseWeapon(world, best, theBoss != nullptr, m, now)) {
    m.busy = true;
    return m;
  }
  if (theBoss) {
    fightBoss(*theBoss, p, now, m);
    if (m.roll || !m.tap.empty()) return m;
  }
  const PlayerAttack* atk = sight_.first<PlayerAttack>();
  const Item* held = atk && atk->ItemToUse && atk->ItemToUse->ItemID != 0 ? atk->ItemToUse.get() : nullptr;
  if (!held) return m;
  const qb::Vec3 c = centreOf(*nearest);
  const float dx = c.x - p.x, dy = c.y - p.y;
  if (isLoaded(*held) && best < kShotRange && best > 0.5f && inSight(world, p, c)) {
    // Aim at its centre, a little ahead of where it goes, and a little above for the drop.
    const auto* rb = nearest->rigidbody.get();
    const qb::Vec2 v = rb ? rb->velocity() : qb::Vec2(0.0f);
    const float flight = best / kShotSpeed;
    const qb::Vec2 to(dx + v.x * flight * kLead, dy + v.y * flight * kLead + 0.02f * best * best);
    aiming_ = true;
    aimSince_ = now;
    m.aimSet = true;
    m.aim = glm::normalize(to);
    // Near, it stands to shoot; farther off the walk goes on under the aim.
    m.busy = theBoss || best < kShootStanding;
    if (!theBoss && m.busy) {
      engage(*nearest, p, now);
      m.steer = true;
      m.stick = qb::Vec2(0.0f);
    }
    return m;
  }
  if (theBoss || !isMelee(*held)) return m;
  if (std::fabs(dx) > kEngageX || std::fabs(dy) > kEngageY) return m;
  m.busy = true;
  m.steer = true;
  engage(*nearest, p, now);
  if (inSwing(*nearest, p, player->facing())) {
    m.stick = qb::Vec2(0.0f);
    if (now - lastSwing_ > kSwingGap) {
      m.tap = "HUD/Melee";
      lastSwing_ = now;
    }
    return m;
  }
  // Up to it, facing it: the swing reaches about one body width ahead. Up a step or onto its
  // ledge with a jump, down through a board to one below.
  const auto* body = sight_.rigidbodyOf(player->gameObject());
  const qb::Vec2 v = body ? body->velocity() : qb::Vec2(0.0f);
  const bool standing = std::fabs(v.y) < 1e-3f;
  float up = 0.0f;
  if (standing && now - lastJump_ > kJumpGap && (dy > 0.3f || std::fabs(v.x) < 0.05f)) {
    up = 1.0f;
    lastJump_ = now;
  } else if (dy < -0.35f && std::fabs(dx) < 0.6f) {
    up = -1.0f;
  }
  m.stick = qb::Vec2(std::fabs(dx) > 0.15f ? sign(dx) : 0.0f, up);
  return m;
}

std::optional<qb::Vec3> BotCombat::dreamToChase(qb::World& world, const qb::Vec3& p, double now) {
  sight_.look(world);
  for (const Enemy* e : sight_.enemies()) {
    // Fireballs are dodged and skeletons outrun on the way; anything else near is fought first.
    const EnemyKind kind = e->kind;
    if (e->chest || kind == EnemyKind::Fireball || kind == EnemyKind::Skeleton) continue;
    const qb::Vec3 c = centreOf(*e);
    if (std::fabs(c.x - p.x) < kDreamEnemyNear && std::fabs(c.y - p.y) < kDreamEnemyNear) return std::nullopt;
  }
  std::erase_if(givenUp_, [](const auto& h) { return !h; });
  auto givenUp = [&](const qb::GameObject* g) {
    return std::any_of(givenUp_.begin(), givenUp_.end(), [&](const auto& h) { return h.get() == g; });
  };
  dream* pick = nullptr;
  float best = 1e9f;
  for (dream* d : sight_.all<dream>()) {
    if (d->collected() || d->gameObject().destroyPending() || givenUp(&d->gameObject())) continue;
    const qb::Vec3 at = d->transform().position();
    if (std::fabs(at.x - p.x) > kDreamX || std::fabs(at.y - p.y) > kDreamY) continue;
    const float dist = std::hypot(at.x - p.x, at.y - p.y);
    if (dist < best) {
      best = dist;
      pick = d;
    }
  }
  if (!pick) return std::nullopt;
  std::erase_if(chases_, [](const Chase& c) { return !c.who; });
  auto it =
      std::find_if(chases_.begin(), chases_.end(), [&](const Chase& c) { return c.who.get() == &pick->gameObject(); });
  if (it == chases_.end() || now - it->lastAt > kDreamForget) {
    if (it == chases_.end()) it = chases_.insert(chases_.end(), Chase{qb::Handle<qb::GameObject>(&pick->gameObject())});
    it->best = best;
    it->bestAt = now;
  } else if (best < it->best - 0.2f) {
    it->best = best;
    it->bestAt = now;
  } else if (now - it->bestAt > kDreamPatience) {
    givenUp_.push_back(it->who);  // out of reach (on a ledge above, behind a wall): let it be
    chases_.erase(it);
    return std::nullopt;
  }
  it->lastAt = now;
  return pick->transform().position();
}

}  // namespace game
