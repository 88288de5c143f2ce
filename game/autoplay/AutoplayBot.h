#pragma once
// The autoplay bot: plays the game the way a player does, through the input module only (the
// movement and aim sticks, keys, taps on the on-screen controls and on the world), never by
// moving objects. It reads what a player sees: the character's and enemies' positions, the
// dungeon's room grid, the gates, chests, lying weapons and the HUD. It keeps the run's figures
// for the summary line and watches for a stuck state (no progress for kStallLimit game seconds).
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "game/autoplay/AutoplaySummary.h"
#include "game/autoplay/BotCombat.h"
#include "game/autoplay/RoomNavigator.h"

namespace qb {
class GameObject;
class InputSystem;
class ComponentRegistry;
}  // namespace qb

namespace game {

class AutoplayBot : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  static inline qb::SingleInstance<AutoplayBot> Instance;
  /// Game seconds without progress that count as a stuck state.
  static constexpr double kStallLimit = 60.0;
  /// Seed of the bot's own choices (its mistakes and wandering); the run's seed.
  void setSeed(std::uint64_t seed);
  /// Stops the game when a stuck state is found (off in the attract demo, which has no end).
  bool quitWhenStuck = true;

  /// The figures so far.
  AutoplaySummary summary() const;
  /// Whether a stuck state stopped the run.
  bool stuck() const { return !stuckAt_.empty(); }

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  qb::InputSystem* input();
  BotSight& sight() { return combat_.sight(); }
  // ---- the controls
  void stick(float x, float y);
  void aim(qb::Vec2 dir);
  void key(const char* name);
  bool tapWidget(const std::string& path);
  void tapWorld(const qb::Vec3& at);
  bool tapFree() const;
  // ---- the scenes
  void menu();
  void firstVisit(const qb::Vec3& p);
  void guide(const qb::Vec3& p);
  void hub(const qb::Vec3& p);
  void dungeon(const qb::Vec3& p);
  void gameOver();
  bool upgradePanel(int balance);
  int upgradeToBuy(int balance) const;
  // ---- movement and fighting
  void walkToward(const qb::Vec3& p, const qb::Vec3& target, bool jumpIfHigher = true);
  bool fight(const qb::Vec3& p);
  void press(const CombatMove& m);
  bool takeWeaponInReach();
  qb::Vec3 dungeonTarget(const qb::Vec3& p);
  void navigate(const qb::Vec3& p, const qb::Vec3& target);
  qb::Vec3 roomRouteTarget(const qb::Vec3& goal);
  // ---- the figures
  void watch(const qb::Vec3& p);
  void progressed();
  std::string place(const qb::Vec3& p) const;

  std::mt19937 rng_{1};
  AutoplaySummary s_;
  int scene_ = -2;
  double sceneTime_ = 0.0, lastTap_ = -10.0, lastProgress_ = 0.0, lastJump_ = -10.0, lastPower_ = -10.0;
  double wanderUntil_ = -1.0, bestAt_ = 0.0, lastAttack_ = -10.0, aimSince_ = -1.0, upgradeTried_ = -1.0;
  float guideBest_ = -1.0f, wanderDir_ = 1.0f, bestDist_ = 1e9f, jumpFromY_ = 0.0f;
  double detourUntil_ = -10.0, fightSince_ = -1.0, noFightUntil_ = -1.0, lastFought_ = -10.0;
  qb::Vec3 detour_{0.0f};
  std::pair<int, int> cell_{0, 0};
  std::set<std::pair<int, int>> visited_;
  int stage_ = -1, dreams_ = -1, bank_ = -1, weapons_ = 0;
  bool dead_ = false, tapDown_ = false, keyDown_ = false, aiming_ = false;
  // The game-over panel seen, and the continues tried at it.
  bool overShown_ = false, triedDreams_ = false, triedVideo_ = false;
  bool adShown_ = false;  // the house video's card was on screen
  std::string keyName_;
  long long tapUpFrame_ = -10;
  // Enemies seen in this scene: their kind's name and whether they have been hurt (a kill is an
  // enemy that was hurt and is gone; one that crumbles or bursts untouched is not).
  struct Seen {
    qb::Handle<qb::GameObject> who;
    qb::Handle<qb::Component> healthOf;  // what its health is read from, as the sight found it
    float (*readHealth)(const qb::Component&) = nullptr;
    std::string kind;
    float full = 0.0f, last = 0.0f;  // its health when first seen and when last read
    bool hurt = false, killed = false;
  };
  std::vector<Seen> enemies_;
  BotCombat combat_;
  int upgradeFrom_ = -1, upgradeSlot_ = -1;
  std::string stuckAt_;
  RoomNavigator nav_;
  // Targets stood at for a while without anything happening (a chest out of reach behind a
  // wall, a weapon in a niche): left alone until a game time.
  std::vector<std::pair<qb::Vec2, double>> ignored_;
  double arrivedSince_ = -1.0;
  qb::Vec3 target_{0.0f};  // where the bot was last heading, for the stuck report
  bool routeKnown_ = false;
  bool ignored(const qb::Vec3& at) const;
};

}  // namespace game
