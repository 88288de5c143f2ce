#pragma once
// The rock around a stage: beyond its rooms the view shows the walls' own stone, darkening with
// the distance from the nearest room, never a flat fill or the sky behind the rooms. In the
// dungeon the rooms grow for a moment after the scene starts; until they have stopped, the
// stage stays hidden behind its "Stage - N" card, which then fades away, so no half-built stage
// is ever seen. In scenes of fixed rooms (the boss hall, the training room) the rock is laid at
// the first frame. Only pictures: a tile layer with no colliders, placed once.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace qb {
class ComponentRegistry;
class TileLayer;
}  // namespace qb

namespace game {

class StageRock : public qb::Component {
 public:
  /// Wait for the room generator's rooms to stop growing (the dungeon) and hide the stage
  /// behind its card until then; otherwise lay the rock at the first frame.
  bool waitForRooms = false;
  /// Outdoors: fill only under the ground (below each column's highest tile, and beyond the
  /// map's ends below the height of its end columns), leaving the sky above open.
  bool groundOnly = false;
  /// World units of rock laid beyond the outermost rooms: at least half the widest view.
  float margin = 8.0f;
  /// Seconds the room count must stay the same before the stage counts as built, the earliest
  /// time it may, and the latest (the rock is laid then whatever the rooms do).
  float settleSeconds = 0.4f, earliestSeconds = 0.5f, latestSeconds = 6.0f;
  /// Seconds the card takes to fade once the stage is built.
  float cardFadeSeconds = 0.45f;
  /// The rock's sprites, picked per cell by a hash of its place (the first most often).
  std::vector<std::string> sprites{"tiles/tile_dungeon_c_deep", "tiles/tile_dungeon_c", "tiles/tile_dungeon_c_alt"};
  /// Brightness next to a room, the step lost per tile of distance, and the darkest it gets.
  float nearShade = 0.8f, shadeStep = 0.07f, farShade = 0.22f;
  /// Where the rock draws: behind the rooms' own back walls, in front of any sky.
  std::string sortingLayer = "Background";
  int order = -100;

  /// The rock has been laid (the stage is built).
  bool built() const { return built_; }
  /// How much the stage card covers the picture: 1 while the rooms grow, then fading to 0.
  float cardCover() const;
  /// The rooms' extent (what the scene's tile layers cover), world units, once laid.
  qb::Vec2 roomsMin() const { return roomsMin_; }
  qb::Vec2 roomsMax() const { return roomsMax_; }
  /// The rock's tile layer, once laid.
  qb::TileLayer* rock() const { return rock_.get(); }

  void update() override;
  void onGui() override;

  static void registerClass(qb::ComponentRegistry& r);

 private:
  void build();

  bool built_ = false;
  float clock_ = 0.0f, stillFor_ = 0.0f, sinceBuilt_ = 0.0f;
  size_t lastRooms_ = 0;
  qb::Handle<qb::TileLayer> rock_;
  qb::Vec2 roomsMin_{0.0f}, roomsMax_{0.0f};
};

}  // namespace game
