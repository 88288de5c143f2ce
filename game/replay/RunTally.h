#pragma once
// The figures of one run (from the hub gate to its end), watched frame by frame from what the
// world shows: the furthest stage, deaths and continues, enemies killed by kind, dreams. It only
// reads; a run watched and the same run unwatched are the same run. Its line is what a replay
// prints and compares:
//   seed= started= seconds= furthest_stage= stages_cleared= deaths= continues= kills=
//   kills_<kind>=... dreams_collected= dreams_banked= ended=
// (furthest_stage 1 to 7, 8 for the boss; kills_<kind> by name order; ended is death, boss,
// left or quit).
#include <cstdint>
#include <map>
#include <string>

#include "game/autoplay/BotSight.h"

namespace qb {
class World;
}

namespace game {

class RunTally {
 public:
  /// A run starts now (the dungeon's first stage has just been built).
  void begin(qb::World& world, std::uint64_t seed, const std::string& started);
  /// Takes in this frame.
  void watch(qb::World& world);
  /// Takes in the scene about to be unloaded (its last look, the save as it stands).
  void settle(qb::World& world);
  /// The next stage's scene is built: the last one's enemies are forgotten.
  void newScene();
  /// The run ends now; `ended` says how ("death", "boss", "left", "quit").
  void end(qb::World& world, const std::string& ended);
  /// The line.
  std::string line() const;
  bool running() const { return running_; }

 private:
  void readSave();
  struct Known {
    qb::Handle<qb::GameObject> who;
    qb::Handle<qb::Component> healthOf;
    float (*readHealth)(const qb::Component&) = nullptr;
    std::string kind;
    float full = 0.0f;
    bool hurt = false, killed = false;
  };
  bool running_ = false;
  std::uint64_t seed_ = 0;
  std::string started_, ended_;
  double startTime_ = 0.0, seconds_ = 0.0;
  int furthest_ = 0, stage_ = 0, cleared_ = 0, deaths_ = 0, continues_ = 0;
  bool dead_ = false;
  int sceneOfDeath_ = -1;
  std::map<std::string, int> kills_;
  int dreamsCollected_ = 0, dreamsBanked_ = 0, lastRun_ = -1, lastBank_ = -1;
  std::vector<Known> enemies_;
  BotSight sight_;
};

/// The kind of an enemy by its object's name, as the summary lines name it ("skeleton", "ant").
std::string enemyKindOf(const std::string& objectName);

}  // namespace game
