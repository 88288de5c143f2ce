#pragma once
// The autoplay bot's fighting, as a plain helper the bot asks once a frame. It reads a fight the
// way a player reads the screen: each enemy's animation state (a skeleton's claw raised, a
// plant's jaws wide, a witch's cast, a green guy's leap, the boss's swing, lunge, jump and slam),
// where things stand and which way they move, fireballs in flight, the weapon in hand and the
// ammunition counters. It answers with what a player presses: a slot tap for a better weapon, a
// swing, an aimed shot let go, a dodge roll, a step back. It decides; the bot presses.
//
// It is not perfect on purpose: every wind-up it sees gets a reaction delay and may be missed,
// both drawn from the bot's own seeded generator, so runs stay deterministic and still die.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "game/autoplay/BotSight.h"

namespace qb {
class GameObject;
class World;
}  // namespace qb

namespace game {

/// What the fight wants pressed this frame.
struct CombatMove {
  /// The fight takes the frame: the bot does not walk on toward its route.
  bool busy = false;
  /// The move stick is set to `stick` (x: -1 to 1; y > 0 jumps).
  bool steer = false;
  qb::Vec2 stick{0.0f};
  /// The dodge key, pressed with the stick held (a roll needs a run).
  bool roll = false;
  /// The aim stick is set to `aim` (zero lets a held shot go).
  bool aimSet = false;
  qb::Vec2 aim{0.0f};
  /// A HUD widget to tap ("" for none).
  std::string tap;
};

class BotCombat {
 public:
  /// Seeds the mistakes (reaction delays and misses).
  void seed(std::uint32_t s) { rng_.seed(s); }
  /// Forgets the fight (a new scene).
  void reset();
  /// The fight's move for this frame; `p` is the character's position, `now` game seconds.
  CombatMove step(qb::World& world, const qb::Vec3& p, double now);
  /// A dream lying near enough to walk to, or nothing. A dream chased for long without getting
  /// nearer is given up, and none is chased while an enemy stands close.
  std::optional<qb::Vec3> dreamToChase(qb::World& world, const qb::Vec3& p, double now);

  /// The centre of an object's first collider (its position without one), world units.
  static qb::Vec3 centre(const qb::GameObject& go);
  /// What the fight looks at, kept by kind (shared with the bot's own look-ups).
  BotSight& sight() { return sight_; }

 private:
  // One wind-up being watched: who, which state, when the bot will react and whether it misses.
  struct Watch {
    qb::Handle<qb::GameObject> who;
    std::string state;
    double reactAt = 0.0;
    bool miss = false;
    bool done = false;
  };
  // The wind-up of `go` now on screen ("" when none) and how close it must be to matter.
  Watch* watching(qb::GameObject& go, const std::string& state, double now);
  bool chooseWeapon(qb::World& world, float nearest, bool bossFight, CombatMove& m, double now);
  bool dodge(qb::World& world, const qb::Vec3& p, double now, CombatMove& m);
  void fightBoss(const BotSight::Enemy& b, const qb::Vec3& p, double now, CombatMove& m);

  std::mt19937 rng_{1};
  std::vector<Watch> watches_;
  double lastRoll_ = -10.0, lastJump_ = -10.0, lastSwing_ = -10.0, lastSwitch_ = -10.0, aimSince_ = -1.0;
  bool aiming_ = false;
  qb::World* world_ = nullptr;
  // The boss's attack last seen begin, when it is free again and when its blows are spent.
  std::string bossState_;
  double bossFreeAt_ = -10.0, bossSpentAt_ = -10.0;
  // Out from under the boss on a ledge: which way, until when.
  float passDir_ = 1.0f;
  double passUntil_ = -10.0;
  // Dreams chased: the nearest each came and when, and when it was last chased. A dream that
  // slips in and out of view (the character bobbing under its ledge) keeps its record, so the
  // patience runs on; one left alone a while starts afresh.
  struct Chase {
    qb::Handle<qb::GameObject> who;
    float best = 1e9f;
    double bestAt = 0.0, lastAt = 0.0;
  };
  std::vector<Chase> chases_;
  // Enemies closed in on or shot at: how hurt each was when the bot last got anywhere with it
  // and how long it has been fought since. One fought long without a scratch (beyond a wall, on
  // a ledge out of reach, a shot that keeps missing) is left alone a while, as a player gives up.
  struct Engaged {
    qb::Handle<qb::GameObject> who;
    float health = 0.0f;
    double fought = 0.0, lastAt = -10.0;
  };
  std::vector<Engaged> engaged_;
  std::vector<std::pair<qb::Handle<qb::GameObject>, double>> setAside_;  // until a game time
  bool setAside(const qb::GameObject* go, double now) const;
  void engage(const BotSight::Enemy& e, const qb::Vec3& p, double now);
  std::vector<qb::Handle<qb::GameObject>> givenUp_;
  BotSight sight_;
};

}  // namespace game
