#pragma once
// The stage's room generator: the single object (tagged "room") that holds the room templates,
// the room budget and the list of every room placed, hands monster template indices to the
// monster spawn points, and three seconds in furnishes the rooms that exist by then with two
// stage gates, one clow and three chests. Rooms themselves grow through their spawn points
// (Dung1Spawner). At the door check (5 s) every opening still leading into an empty cell is
// closed and the floor under the world is laid below the lowest room.
//
// A room template is a Tiled map (rooms/*.tmj); a room is an object carrying roomADD and a
// TiledMap of that map, whose object layer places the room's spawn points, probes, removers
// and monster spawn points as children. The map property "openings" names the room's open
// sides ("B", "T", "L", "R").
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/tiled/TiledMapData.h"

namespace qb {
class ComponentRegistry;
class GameObject;
}  // namespace qb

namespace game {

class Dungeon1_Template : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Rooms drawn for spawn direction 2, 1, 4 and 3 (rooms with a bottom, top, right, left opening).
  std::vector<qb::TiledMapRef> B_Room;
  std::vector<qb::TiledMapRef> T_Room;
  std::vector<qb::TiledMapRef> R_Room;
  std::vector<qb::TiledMapRef> L_Room;
  /// The four closed rooms: 0 replaces B_Room, 1 L_Room, 2 R_Room, 3 T_Room.
  std::vector<qb::TiledMapRef> close;
  /// The six joint rooms by the markers of two meeting spawn points: 0 B+L, 1 B+R, 2 T+L, 3 T+R,
  /// 4 B+T, 5 L+R.
  std::vector<qb::TiledMapRef> Com_Room;
  /// Rooms with three or four openings and no spawn points, for the door check's closing of an
  /// empty cell that several openings lead into.
  std::vector<qb::TiledMapRef> fill;
  /// The stage gate, the clow and the chest.
  qb::TemplateRef Exit;
  qb::TemplateRef clow;
  qb::TemplateRef chest;
  /// Every room registered so far, in registration order; removed rooms read as gone.
  std::vector<qb::Handle<qb::GameObject>> Rooms;
  /// Budget bounds: lower included, upper excluded.
  int MinNumRoom = 5;
  int MaxNumRoom = 20;
  /// Remaining budget; spawn points spend it and it may go below 0.
  int NumRoom = 0;
  /// Weight of each monster template index.
  std::vector<int> monsterListRate;
  /// Templates seen by the last monster draw, and its (index, weight) pairs.
  int n = 0;
  std::vector<int> monsterID;
  /// The first gate placed by addExit.
  qb::Handle<qb::GameObject> door;
  /// Side of a grid cell, world units: rooms sit at whole multiples of it from the entry room.
  float pitch = 4.0f;
  /// At the door check, close every opening that still leads into an empty cell and lay the
  /// floor under the world (off only to measure the stage as it grows by itself).
  bool mendOpenings = true;
  /// How far below the lowest room's floor line the floor under the world lies, world units.
  float worldFloorDrop = 2.0f;

  static inline qb::SingleInstance<Dungeon1_Template> instance;

  /// A monster template index drawn by the stage's weights.
  int getIDMonster();
  /// Switches the four side lists to the closed rooms.
  void CloseTheDoor();
  /// Places the two gates and starts the door check (3 s after the first frame).
  void addExit();
  /// Places the clow and three chests (3 s after the first frame).
  void addClow();
  /// Waits 2 s; a gate in the entry room if the first gate is gone; then the mend.
  qb::Routine checkDoor(int i);

  /// Creates a room of a template at a position and rotation (Euler degrees); nullptr when the
  /// template is empty or fails to build (logged).
  qb::GameObject* placeRoom(const qb::TiledMapRef& room, const qb::Vec3& position, const qb::Vec3& eulerDeg);
  /// Index of the first surviving room at or below j; -1 when none survives.
  int walkBack(int j) const;

  /// What was placed, for the stage inspector and the tests.
  struct Furnishing {
    std::string kind;  ///< "gate", "clow" or "chest"
    int room = -1;     ///< index into Rooms of the room it stands in
    qb::Handle<qb::GameObject> object;
  };
  int budgetDrawn() const { return budget_; }
  const std::vector<Furnishing>& furnishings() const { return furnishings_; }
  /// Monsters created, by template index, and monster spawn points left empty.
  const std::map<int, int>& monstersCreated() const { return monsters_; }
  int emptySpawns() const { return emptySpawns_; }
  /// Rooms placed by the door check's mend.
  int mendedRooms() const { return mended_; }
  /// Seconds of compute spent creating rooms so far (the benchmark's figure), and how many.
  double roomBuildSeconds() const { return buildSeconds_; }
  int roomsBuilt() const { return built_; }
  /// The door check has run (5 s after the first frame).
  bool doorCheckDone() const { return doorCheckDone_; }
  /// Where a character returned to the entry room stands (the entry room's floor below its
  /// centre), world units.
  qb::Vec2 entrySpot() const;
  /// Called by monster spawn points: a monster of index k was created at a place, or (k < 0)
  /// the spot stays empty.
  void noteMonster(int k, qb::Vec2 at = qb::Vec2(0.0f));
  /// Where each monster was created, with its template index.
  const std::vector<std::pair<int, qb::Vec2>>& monsterSpots() const { return monsterSpots_; }
  /// Whether a room (by Rooms index) was placed by the door check's mend.
  bool isMended(int roomsIndex) const;

  void awake() override;
  void start() override;
  void update() override;

 private:
  qb::GameObject* furnish(const std::string& kind, const qb::TemplateRef& tpl, int room);
  void mend();
  void layWorldFloor();

  std::unordered_map<std::string, std::shared_ptr<const qb::Template>> roomTemplates_;
  std::vector<Furnishing> furnishings_;
  std::map<int, int> monsters_;
  std::vector<std::pair<int, qb::Vec2>> monsterSpots_;
  std::vector<qb::Handle<qb::GameObject>> mendedRooms_;
  int emptySpawns_ = 0;
  int budget_ = 0;
  int mended_ = 0;
  double buildSeconds_ = 0.0;
  int built_ = 0;
  bool doorCheckDone_ = false;
  qb::Handle<qb::GameObject> worldFloor_;
};

/// Places an object on the floor below `from` (a downward ray onto terrain and platforms within
/// `maxDrop` world units); false, and the object left at `from`, when no floor is found.
bool settleOnFloor(qb::GameObject& object, qb::Vec2 from, float maxDrop);

}  // namespace game
