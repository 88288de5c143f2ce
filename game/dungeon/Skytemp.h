#pragma once
// The sky backdrop. In the hub it rolls one of five skies (1 day, 2 dark blue, 3 sunrise,
// 4 night, 5 purple), stores it in the preference key "sky", gives the scene's two lights the
// sky's mood and starts a random ambience with its extra layers and a random music track; in
// the dungeon it shows the stored sky again with freshly varied light. The sky is a square grid
// of (2R + 1)^2 tiles, 20 units apart, fixed to the world origin, laid once before the first
// frame and never moved.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"

namespace qb {
class ComponentRegistry;
class Light2D;
}  // namespace qb

namespace game {

/// What a hub visit draws, in the order it draws it: the sky kind (1 to 5), the ambience (0 to
/// 6), whether the crickets (7) and leaves (8) layers join, and the music track (9 to 17).
struct HubSoundDraw {
  int kind = 1;
  int ambient = 0;
  bool crickets = false;
  bool leaves = false;
  int music = 9;
};
/// Draws a hub visit's sky and sounds from a random stream. Dark blue and night skies add the
/// crickets three times in four and the leaves seven times in nine; the others never add the
/// crickets and add the leaves one time in three.
HubSoundDraw drawHubSounds(qb::Random& rnd);

class Skytemp : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// World units between neighbouring tiles.
  static constexpr float kCell = 20.0f;

  /// The tiles of each kind, four each: 0 middle row even columns, 1 middle row odd columns,
  /// 2 every row below the middle, 3 every row above it.
  std::vector<qb::TemplateRef> skyBlue, skyBlueDark, skyBlueSunRise, skyNight, skyPurple;
  /// The main light of the scene.
  qb::Handle<qb::Light2D> myLight;
  /// In the dungeon: reuse the stored kind.
  bool isAtDung = false;
  /// Use `rand` as set instead of drawing or reading it (and, in the hub, change no sound and
  /// write no key).
  bool test = false;
  /// The light on the platforms.
  qb::Handle<qb::Light2D> myPlatLight;
  /// The sky kind, 1 to 5.
  int rand = 1;
  /// Grid radius in tiles (negative: no sky).
  int R = 1;

  /// The ambient sound drawn in the hub, 0 to 6.
  int ambientDrawn() const { return randAm; }

  /// Lays out the whole grid with one kind's tiles.
  void buildTheSky(const std::vector<qb::TemplateRef>& sky);
  /// Places one tile: `x` the column's distance from the centre (0 or more), `y` the row number
  /// (negative above the middle, positive below), `xx`, `yy` the world position (units).
  void placeSky(int x, int y, int xx, int yy, const std::vector<qb::TemplateRef>& sky);

  void start() override;

 private:
  /// Stops every sound and starts the hub's ambience, its extra layers and a music track.
  void playHubSounds();
  /// Sets both lights for kind k (1 to 5), drawing in the order the kind needs.
  void setLights(int k);
  const std::vector<qb::TemplateRef>* tilesOf(int k) const;

  int randAm = 0;
};

}  // namespace game
