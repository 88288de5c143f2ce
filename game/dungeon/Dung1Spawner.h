#pragma once
// A room spawn point: sits at one opening of its room, in the neighbouring cell, and tries once,
// 0.1 s after it appears, to place a room there drawn from the generator's list for its
// direction. Two spawn points that meet in one cell give up their own attempts; the first to
// notice places a joint room by the side markers in their names ("SP_B", "SP_T", "SP_L",
// "SP_R"). It removes itself 3 s after its attempt.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace qb {
class Collider;
class ComponentRegistry;
}  // namespace qb

namespace game {

class Dungeon1_Template;

class Dung1Spawner : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Which list to draw from: 1 T_Room, 2 B_Room, 3 L_Room, 4 R_Room.
  int SpawnDirection = 0;
  /// Side markers seen in meetings.
  bool B = false, T = false, L = false, R = false;
  qb::Handle<Dungeon1_Template> dungTemp;
  /// Index of the template last drawn.
  int rand = 0;
  /// Still allowed to place a room.
  bool spawn = true;

  void Spawn();
  void KillMe();
  /// Marks the sides, waits 0.1 s and places the joint room they call for.
  qb::Routine FindPlatToPlace(std::string otherName);
  /// False at the four cells next to the world origin (the entry room's neighbours).
  bool Check() const;

  void start() override;
  void onTriggerEnter(qb::Collider& other) override;
};

}  // namespace game
