/*
 * Builds a run's figures by comparing what the world shows now with what it showed at the last
 * look. begin takes the first look, watch runs each frame, and settle takes the last look before a
 * scene goes. newScene must follow when the run continues in another scene, and end fixes the time
 * before line is read.
 */
#include "game/replay/RunTally.h"

#include <cctype>
#include <cstdio>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/player/PlayerInterac.h"
#include "game/settings/SaveData.h"

namespace game {
namespace {

constexpr int kDungeonScene = 5;
constexpr int kBossScene = 6;

}  // namespace

// "Skeleton_2 (Clone)" gives "skeleton": the underscore is skipped, the space stops the loop and
// the trailing 2 is cut. A name with nothing left, such as "(3)", gives "enemy".
std::string enemyKindOf(const std::string& name) {
  std::string k;
  for (char c : name) {
    if (c == '(' || c == ' ') break;
    if (c == '_') continue;
    k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  while (!k.empty() && std::isdigit(static_cast<unsigned char>(k.back()))) k.pop_back();
  return k.empty() ? "enemy" : k;
}

void RunTally::begin(qb::World& world, std::uint64_t seed, const std::string& started) {
  *this = RunTally();
  // Set before watch, which does nothing while no run is on.
  running_ = true;
  seed_ = seed;
  started_ = started;
  startTime_ = world.time().frameTime;
  readSave();
  watch(world);
}

// Only rises count; a fall just lowers the mark for the next reading. A bank going 10, 7, 9 adds
// 2. The marks start at -1, so the first reading adds nothing and dreams held before the run are
// left out.
void RunTally::readSave() {
  const MyPlayerData d = SaveData::LoadState();
  const int run = d.tempNumberOfDream(), bank = d.numberOfdream();
  if (lastRun_ >= 0 && run > lastRun_) dreamsCollected_ += run - lastRun_;
  if (lastBank_ >= 0 && bank > lastBank_) dreamsBanked_ += bank - lastBank_;
  lastRun_ = run;
  lastBank_ = bank;
}

void RunTally::watch(qb::World& world) {
  if (!running_) return;
  qb::PhysicsWorld::Observer looking;
  const int scene = world.currentScene();
  // In any other scene the stage stays as it was.
  const int stage = scene == kBossScene ? 8 : scene == kDungeonScene ? prefkeys::stageNumber() : stage_;
  if (stage != stage_) {
    // Only a step of one up clears a stage: 7 to 8 (the boss) counts, while the first 0 to 1 does
    // not. A jump from 2 to 4 moves furthest_ but clears nothing.
    if (stage_ >= 1 && stage == stage_ + 1) ++cleared_;
    stage_ = stage;
    if (stage > furthest_) furthest_ = stage;
  }
  // Enemies seen, hurt and gone while the scene stands, or showing no health left, were killed.
  sight_.look(world);
  for (auto it = enemies_.begin(); it != enemies_.end();) {
    const bool gone = !it->who || it->who->destroyPending();
    if (!gone && !it->killed)
      if (const qb::Component* c = it->healthOf.get(); c && it->readHealth) {
        const float h = it->readHealth(*c);
        if (h < it->full) it->hurt = true;
        // A killed enemy stays listed until its object goes, so it is neither counted twice nor
        // taken for a new one.
        it->killed = it->hurt && h <= 0.0f;
        if (it->killed) ++kills_[it->kind];
      }
    if (gone) {
      // Covers an enemy removed before its health was read at zero: first seen at 30, read at 10,
      // then gone is a kill. One that goes unhurt is not.
      if (it->hurt && !it->killed) ++kills_[it->kind];
      it = enemies_.erase(it);
      continue;
    }
    ++it;
  }
  for (const BotSight::Enemy* e : sight_.enemies()) {
    if (e->chest || e->kind == EnemyKind::Fireball) continue;
    bool known = false;
    for (const Known& k : enemies_) known = known || k.who.get() == e->who.get();
    // Health at first sight becomes `full`, the mark that later readings are held against to see a
    // hurt.
    if (!known)
      enemies_.push_back({e->who, e->healthOf, e->readHealth, enemyKindOf(e->who->name()), e->health().value_or(0.0f)});
  }
  // A death, and a continue: alive again in the scene it fell in.
  const PlayerInterac* body = PlayerInterac::Instance;
  const bool dead = body && body->heath <= 0.0f;
  // Counts the change from alive to dead, not each frame spent dead.
  if (dead && !dead_) {
    ++deaths_;
    sceneOfDeath_ = scene;
  }
  if (!dead && dead_ && body && sceneOfDeath_ == scene && !world.sceneLoadPending()) ++continues_;
  dead_ = dead;
  if (world.time().frameCount % 15 == 0) readSave();
}

void RunTally::settle(qb::World& world) {
  if (!running_) return;
  watch(world);
  readSave();
}

// Without this, hurt enemies that went with the old scene would be counted as kills at the next
// look.
void RunTally::newScene() {
  enemies_.clear();
  sight_.clear();
  dead_ = false;
}

void RunTally::end(qb::World& world, const std::string& ended) {
  if (!running_) return;
  running_ = false;
  ended_ = ended;
  seconds_ = world.time().frameTime - startTime_;
}

// finish in RunRecorder compares this text whole, so the order, spelling and rounding of its
// fields are part of the replay check.
std::string RunTally::line() const {
  int total = 0;
  for (const auto& [k, n] : kills_) total += n;
  char secs[32];
  std::snprintf(secs, sizeof secs, "%.1f", seconds_);
  std::string s = "seed=" + std::to_string(seed_) + " started=" + started_ + " seconds=" + secs +
                  " furthest_stage=" + std::to_string(furthest_) + " stages_cleared=" + std::to_string(cleared_) +
                  " deaths=" + std::to_string(deaths_) + " continues=" + std::to_string(continues_) +
                  " kills=" + std::to_string(total);
  for (const auto& [k, n] : kills_) s += " kills_" + k + "=" + std::to_string(n);
  s += " dreams_collected=" + std::to_string(dreamsCollected_) + " dreams_banked=" + std::to_string(dreamsBanked_) +
       " ended=" + (ended_.empty() ? "quit" : ended_);
  return s;
}

}  // namespace game
