/*
 * Holds what the spawn points draw on while the stage grows, then finishes the stage on timers.
 * start draws the room budget and schedules addExit and addClow; addExit starts checkDoor, which
 * replaces a lost gate and runs mend, ending in the final layWorldFloor. Spawn points call
 * placeRoom and CloseTheDoor from outside, and mend builds through the same placeRoom. Removed
 * rooms leave empty handles in Rooms, so furnishing passes its indices through walkBack first.
 */
#include "game/dungeon/Dungeon1_Template.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/dungeon/StageLayout.h"
#include "game/dungeon/Vosk.h"
#include "game/dungeon/WorldFloor.h"
#include "game/items/ItemAsset.h"
#include "game/settings/SaveData.h"

namespace game {

bool settleOnFloor(qb::GameObject& object, qb::Vec2 from, float maxDrop) {
  // The object is moved to the start point first, which is where it stays when there is no physics
  // world or the ray hits nothing.
  object.transform().setPosition(qb::Vec3(from, 0.0f));
  auto* physics = object.world().subsystem<qb::PhysicsWorld>();
  if (!physics) return false;
  qb::LayerMask mask{0};
  // A layer name that is not defined gives a negative index and is left out of the mask; shifting
  // by it would be undefined.
  for (const char* name : {"Terrain", "Platform"})
    if (const int l = qb::layers::byName(name); l >= 0) mask.bits |= 1u << l;
  const qb::RaycastHit hit = physics->raycast(from, qb::Vec2(0.0f, -1.0f), maxDrop, mask, false);
  if (!hit.collider) return false;
  object.transform().setPosition(qb::Vec3(from.x, hit.point.y, 0.0f));
  return true;
}

void Dungeon1_Template::awake() { instance.set(this); }

void Dungeon1_Template::start() {
  // Upper bound excluded; equal bounds give that bound.
  NumRoom = MaxNumRoom > MinNumRoom ? world().random().range(MinNumRoom, MaxNumRoom - 1) : MinNumRoom;
  // NumRoom is counted down by the spawn points, so the drawn figure is kept apart. Bounds of 5
  // and 20 give 5 to 19.
  budget_ = NumRoom;
  invoke("addExit", 3.0f);
  invoke("addClow", 3.0f);
  if (mendOpenings) layWorldFloor();
}

void Dungeon1_Template::update() {
  if (qb::input::held("T")) qb::log::info("TempNumberOfDream ", SaveData::LoadState().tempNumberOfDream());
}

int Dungeon1_Template::getIDMonster() {
  ItemAsset* assets = ItemAsset::Instance.get();
  n = assets ? static_cast<int>(assets->Monster.size()) : 0;
  const int len = n + static_cast<int>(monsterListRate.size());
  monsterID.assign(static_cast<size_t>(std::max(len, 0)), 0);
  // Even slots hold a template index, odd slots its weight: two templates with weights 5 and 3
  // give length 4 and the list 0, 5, 1, 3. A weight missing from monsterListRate counts as 0.
  for (int k = 0; k < len; ++k) {
    const int half = k / 2;
    if (k % 2 == 0) monsterID[k] = half;
    else monsterID[k] = half < static_cast<int>(monsterListRate.size()) ? monsterListRate[half] : 0;
  }
  return Vosk::getRandomNumberWithRate(monsterID, world().random());
}

void Dungeon1_Template::CloseTheDoor() {
  if (close.size() < 4) {
    qb::log::error("room generator: the closed-room list holds ", close.size(), " rooms, 4 are needed");
    return;
  }
  B_Room = {close[0]};
  T_Room = {close[3]};
  R_Room = {close[2]};
  L_Room = {close[1]};
}

int Dungeon1_Template::walkBack(int j) const {
  j = std::min(j, static_cast<int>(Rooms.size()) - 1);
  while (j >= 0 && (!Rooms[j] || Rooms[j]->destroyPending())) --j;
  return j;
}

qb::GameObject* Dungeon1_Template::placeRoom(const qb::TiledMapRef& room, const qb::Vec3& position,
                                             const qb::Vec3& eulerDeg) {
  if (!room) return nullptr;
  const auto t0 = std::chrono::steady_clock::now();
  // The destructor adds the elapsed time on each way out, including a failed build.
  struct Clock {
    std::chrono::steady_clock::time_point t0;
    double& total;
    ~Clock() { total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); }
  } clock{t0, buildSeconds_};
  ++built_;
  // The reference stays valid if the map rehashes. A failed fromJson leaves the entry null, so the
  // next request for that map tries again.
  std::shared_ptr<const qb::Template>& tpl = roomTemplates_[room.path];
  try {
    if (!tpl) {
      // A room is its map plus the registration: one template per map, built once.
      qb::Json node = {
          {"name", std::filesystem::path(room.path).stem().string()},
          {"components", qb::Json::array({{{"type", "roomADD"}}, {{"type", "TiledMap"}, {"map", room.path}}})}};
      tpl = qb::Template::fromJson(std::move(node), room.path);
    }
    return world().instantiate(*tpl, position, eulerDeg);
  } catch (const qb::DataError& e) {
    qb::log::error("room ", room.path, ": ", e.what());
    return nullptr;
  }
}

qb::GameObject* Dungeon1_Template::furnish(const std::string& kind, const qb::TemplateRef& tpl, int room) {
  // walkBack gives -1 when no room survives, and this turns that into a skipped piece. Any other
  // index must name a living room, since its handle is used unchecked below.
  if (room < 0 || !tpl) return nullptr;
  const qb::Vec3 at = Rooms[room]->transform().position();
  qb::GameObject* go = world().instantiate(*tpl.get(), at);
  if (!go) return nullptr;
  // Placed at the room's centre, it stands on the floor below it, never in the air.
  if (!settleOnFloor(*go, qb::Vec2(at.x, at.y), pitch))
    qb::log::warn("room generator: no floor under the centre of room ", room, " for the ", kind);
  furnishings_.push_back({kind, room, go->handle()});
  return go;
}

void Dungeon1_Template::addExit() {
  const int count = static_cast<int>(Rooms.size());
  // With no rooms the door check is not started either, so neither mend nor the final floor
  // follows.
  if (count == 0) return;
  // The first gate goes to the last surviving room and is the one checkDoor watches. The second is
  // drawn freely and may land in the same room.
  if (qb::GameObject* g = furnish("gate", Exit, walkBack(count - 1))) door = g->handle();
  furnish("gate", Exit, walkBack(world().random().range(0, count - 1)));
  startRoutine(checkDoor(0));
}

void Dungeon1_Template::addClow() {
  const int count = static_cast<int>(Rooms.size());
  if (count == 0) return;
  furnish("clow", clow, walkBack(world().random().range(0, count - 1)));
  for (int k = 0; k < 3; ++k) furnish("chest", chest, walkBack(world().random().range(0, count - 1)));
}

qb::Routine Dungeon1_Template::checkDoor(int) {
  co_await qb::wait(2.0f);
  // An empty handle covers a gate that was never placed as well as one removed since. walkBack(0)
  // allows only the entry room; if that is gone too, furnish places nothing.
  if (!door && !Rooms.empty()) furnish("gate", Exit, walkBack(0));
  // Set before mend, because layWorldFloor reads it to choose between the far floor and the
  // measured one.
  doorCheckDone_ = true;
  if (mendOpenings) mend();
}

void Dungeon1_Template::mend() {
  // Growth is over: every opening that still leads into an empty cell gets a room there with
  // exactly the sides facing it (a closed room, a joint room, or a fill room for three or four).
  const StageLayout layout = StageLayout::of(*this);
  std::map<StageLayout::Cell, unsigned> needs;
  // Sides are gathered over the whole layout before any room is placed, so one cell gets one room.
  // A left neighbour open on its right asks for L, and a lower neighbour open at its top asks for
  // B; the cell then needs a room with exactly L and B.
  for (const auto& o : layout.open) needs[o.into] |= oppositeSide(o.side);
  auto withSides = [](const std::vector<qb::TiledMapRef>& list, unsigned sides) -> const qb::TiledMapRef* {
    for (const auto& r : list)
      if (r.data) {
        auto it = r.data->properties.find("openings");
        // Equality, not a subset test: a room with an extra side would have an opening that no
        // neighbour faces.
        if (it != r.data->properties.end() && it->is_string() && parseOpenings(it->get<std::string>()) == sides)
          return &r;
      }
    return nullptr;
  };
  for (const auto& [cell, sides] : needs) {
    const qb::TiledMapRef* room = withSides(close, sides);
    if (!room) room = withSides(Com_Room, sides);
    if (!room) room = withSides(fill, sides);
    if (!room) {
      qb::log::error("room generator: no room with openings ", openingLetters(sides), " to close cell ", cell.x, ",",
                     cell.y);
      continue;
    }
    if (qb::GameObject* g = placeRoom(*room, qb::Vec3(cell.x * pitch, cell.y * pitch, 0.0f), qb::Vec3(0.0f))) {
      ++mended_;
      mendedRooms_.push_back(g->handle());
    }
  }
  layWorldFloor();
}

void Dungeon1_Template::layWorldFloor() {
  // A wide trigger below the lowest room: a character that falls out of the rooms lands in it
  // and is returned to the entry room. Until the door check it lies far down.
  float lowest = -pitch * 60.0f;
  float left = -pitch * 120.0f, right = pitch * 120.0f;
  if (doorCheckDone_) {
    const StageLayout layout = StageLayout::of(*this);
    if (!layout.rooms.empty() && doorCheckDone_) {
      lowest = 1e9f;
      left = 1e9f;
      right = -1e9f;
      for (const auto& r : layout.rooms) {
        lowest = std::min(lowest, r.position.y - pitch * 0.5f);
        left = std::min(left, r.position.x);
        right = std::max(right, r.position.x);
      }
      // Far wider than the rooms: a fall sideways out of an edge room still lands on it.
      left -= pitch * 25.0f;
      right += pitch * 25.0f;
    }
  }
  if (worldFloor_) world().destroy(worldFloor_.get());
  // Half the box height is taken off so that its top, not its centre, lies worldFloorDrop below
  // the lowest edge. Pitch 4, drop 2 and a lowest room at y = -8 give an edge of -10, a box centre
  // of -14 and a top of -12.
  const qb::Json node = {
      {"name", "WorldFloor"},
      {"position", {(left + right) * 0.5f, lowest - worldFloorDrop - pitch * 0.5f}},
      {"components", qb::Json::array({{{"type", "Rigidbody"}, {"bodyType", "kinematic"}},
                                      {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {right - left, pitch}}},
                                      {{"type", "WorldFloor"}}})}};
  if (qb::GameObject* g = world().createFromNode(node, "room generator")) worldFloor_ = g->handle();
}

qb::Vec2 Dungeon1_Template::entrySpot() const {
  const qb::GameObject* entry = Rooms.empty() ? nullptr : Rooms[0].get();
  const qb::Vec3 c = entry ? entry->transform().position() : qb::Vec3(0.0f);
  // Falls back in steps: the floor under the entry room, its centre when the ray misses, and the
  // world origin in place of a room that is gone.
  qb::Vec2 spot(c.x, c.y);
  if (auto* physics = const_cast<qb::World&>(world()).subsystem<qb::PhysicsWorld>()) {
    qb::LayerMask mask{0};
    for (const char* name : {"Terrain", "Platform"})
      if (const int l = qb::layers::byName(name); l >= 0) mask.bits |= 1u << l;
    const qb::RaycastHit hit = physics->raycast(spot, qb::Vec2(0.0f, -1.0f), pitch, mask, false);
    if (hit.collider) spot.y = hit.point.y;
  }
  return spot;
}

void Dungeon1_Template::noteMonster(int k, qb::Vec2 at) {
  if (k < 0) {
    ++emptySpawns_;
    return;
  }
  ++monsters_[k];
  monsterSpots_.push_back({k, at});
}

bool Dungeon1_Template::isMended(int roomsIndex) const {
  // An empty Rooms handle has to fail here: below, it would equal any mended room that is gone,
  // both reading as null.
  if (roomsIndex < 0 || roomsIndex >= static_cast<int>(Rooms.size()) || !Rooms[roomsIndex]) return false;
  const qb::GameObject* room = Rooms[roomsIndex].get();
  return std::any_of(mendedRooms_.begin(), mendedRooms_.end(), [&](const auto& h) { return h.get() == room; });
}

void Dungeon1_Template::registerClass(qb::ComponentRegistry& registry) {
  registry.add<Dungeon1_Template>("Dungeon1_Template")
      .field("B_Room", &Dungeon1_Template::B_Room)
      .field("T_Room", &Dungeon1_Template::T_Room)
      .field("R_Room", &Dungeon1_Template::R_Room)
      .field("L_Room", &Dungeon1_Template::L_Room)
      .field("close", &Dungeon1_Template::close)
      .field("Com_Room", &Dungeon1_Template::Com_Room)
      .field("fill", &Dungeon1_Template::fill)
      .field("Exit", &Dungeon1_Template::Exit)
      .field("clow", &Dungeon1_Template::clow)
      .field("chest", &Dungeon1_Template::chest)
      .field("MinNumRoom", &Dungeon1_Template::MinNumRoom)
      .field("MaxNumRoom", &Dungeon1_Template::MaxNumRoom)
      .field("monsterListRate", &Dungeon1_Template::monsterListRate)
      .field("pitch", &Dungeon1_Template::pitch)
      .field("mendOpenings", &Dungeon1_Template::mendOpenings)
      .field("worldFloorDrop", &Dungeon1_Template::worldFloorDrop)
      .op("addExit", &Dungeon1_Template::addExit)
      .op("addClow", &Dungeon1_Template::addClow);
}

}  // namespace game
