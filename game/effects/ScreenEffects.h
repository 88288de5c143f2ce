#pragma once
// What makes a blow land and a hurt hurt, drawn over the world and under the HUD: the swing arc
// of a melee weapon (shaped by its family), sparks where a blow meets its target, a brief red
// flash of the character's sprite and a small shake when it is hurt, a red pulse at the screen's
// edges while its health is low, and the darkening of the world after its death, under the
// game-over panel. It lives on the object that outlives scene loads.
//
// None of it touches the simulation: no objects, no bodies, no draws from either of the world's
// random streams (its own scatter comes from a hash of the event), and its clock is the frame's.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace qb {
class ComponentRegistry;
class RenderSystem;
class SpriteRenderer;
class Transform;
}  // namespace qb

namespace game {

/// The shapes of melee swings.
enum class SwingFamily { None, Sword, Dagger, Spear, Hammer, Axe, Scythe };

/// How a family's swing is drawn.
struct SwingArc {
  /// World units from the shoulder (a thrust's length).
  float radius = 0.36f;
  /// Start and end angles in degrees, facing right: 0 ahead, 90 up.
  float from = 95.0f, to = -65.0f;
  /// Art pixels across at the head.
  float thickness = 3.0f;
  /// Degrees of trail behind the head.
  float tail = 110.0f;
  qb::Color color{0.9f, 0.95f, 1.0f, 0.85f};
  /// A streak straight ahead in place of an arc.
  bool thrust = false;
};

/// Which weapons swing as which family, and each family's arc (settings/swings.json).
struct SwingTable {
  std::map<int, SwingFamily> families;
  std::array<SwingArc, 7> arcs{};  // by SwingFamily

  /// The family of a weapon identifier; None for weapons that are not swung.
  SwingFamily familyOf(int itemId) const;
  const SwingArc& arcOf(SwingFamily f) const { return arcs[static_cast<std::size_t>(f)]; }
  /// Reads a table; `source` names the file in messages. Throws DataError.
  static SwingTable parse(const qb::Json& j, const std::string& source);
  /// The game's table, read once from settings/swings.json. Throws DataError.
  static const SwingTable& game();
};

/// The family a weapon identifier swings as; None for weapons that are not swung.
SwingFamily swingFamilyOf(int itemId);

class ScreenEffects : public qb::Component {
 public:
  /// The live instance (on the object that outlives scene loads).
  static inline qb::SingleInstance<ScreenEffects> instance;
  /// Off: events are ignored and nothing is drawn (the simulation runs the same either way).
  static inline bool enabled = true;

  /// Health fraction at or below which the edges pulse red.
  float lowHealth = 0.3f;
  /// Seconds the hurt flash of the sprite lasts.
  float hurtFlashSeconds = 0.14f;
  /// The hurt shake: magnitude, roughness, fade-in and fade-out seconds (scaled by the player's
  /// shake setting like every other shake).
  float hurtShake = 1.6f, hurtShakeRoughness = 6.0f, hurtShakeIn = 0.02f, hurtShakeOut = 0.25f;
  /// Seconds between two hurt shakes (harm at every step jolts once per moment).
  float hurtShakeGap = 0.2f;
  /// The red the character's sprite shows while the hurt flash lasts (its own alpha is kept).
  qb::Color hurtTint{1.0f, 0.5f, 0.45f, 1.0f};
  /// Seconds impact sparks live, and how many fly from each blow.
  float sparkSeconds = 0.28f;
  int sparkCount = 7;
  /// The low-health pulse: beats a second, the colour of the edges and their strongest alpha.
  float pulsePerSecond = 1.2f;
  qb::Color vignetteColor{0.75f, 0.02f, 0.04f, 1.0f};
  float vignetteAlpha = 0.34f;
  /// Seconds from the character's death to the fullest darkening, and how dark (0 to 1).
  float deathFadeSeconds = 1.6f, deathFadeDarkness = 0.62f;
  /// The colour the world darkens toward (its alpha comes from the darkness).
  qb::Color deathFadeColor{0.03f, 0.0f, 0.04f, 1.0f};

  // ---- events (static: nothing happens without a live, enabled instance) ----
  /// The character lost health at `pos` (world units).
  static void playerHurt(qb::Vec2 pos);
  /// A melee swing of weapon `itemId` begins on the weapon pivot `pivot`, lasting `seconds`.
  static void swingStarted(const qb::Transform& pivot, int itemId, float seconds);
  /// A blow landed at `at` (world units); `fromX` is where it came from (sparks fly away from it).
  static void blowLanded(qb::Vec2 at, float fromX);

  // ---- what was shown (for tests) ----
  int hurtsShown() const { return hurts_; }
  int swingsShown() const { return swingsShown_; }
  int blowsShown() const { return blows_; }
  /// The current low-health pulse strength, 0 (none) to 1.
  float vignette() const { return vignette_; }

  void awake() override;
  void update() override;
  void onGui() override;

  static void registerClass(qb::ComponentRegistry& r);

 private:
  struct Swing {
    qb::Handle<qb::GameObject> pivot;
    SwingFamily family = SwingFamily::None;
    float seconds = 0.5f, age = 0.0f;
    bool left = false;
  };
  struct Spark {
    qb::Vec2 at{0.0f};
    float age = 0.0f;
    bool left = false;
    std::uint32_t seed = 0;
  };

  void drawSwing(qb::RenderSystem& r, const Swing& s) const;
  void drawSpark(qb::RenderSystem& r, const Spark& s) const;
  void drawVignette(qb::RenderSystem& r) const;
  void tintCharacter();

  std::vector<Swing> swings_;
  std::vector<Spark> sparks_;
  float hurtAge_ = 1e9f;   // seconds since the last hurt
  float deadFor_ = -1.0f;  // seconds since the death, or -1
  float clock_ = 0.0f;     // seconds of play seen (for the pulse)
  float vignette_ = 0.0f;
  bool tinted_ = false;
  qb::Handle<qb::SpriteRenderer> tintedSprite_;
  std::uint32_t events_ = 0;
  int hurts_ = 0, swingsShown_ = 0, blows_ = 0;
};

}  // namespace game
