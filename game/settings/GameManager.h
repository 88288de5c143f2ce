#pragma once
// The one object that outlives scene loads. It applies the stored frame rate (with vertical
// sync) and resolution scaling whenever a scene holding one is loaded, keeps the frame-rate,
// counter and jump-button flags the player last chose, and draws the frame counter "FPS: N",
// sampled once a second. It also carries the comfort and display settings kept as preference
// keys: screen-shake strength, fewer flashes, fullscreen and whole-number scaling.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Gui.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class GameManager : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The live GameManager (the first one created; later ones remove themselves).
  static inline qb::SingleInstance<GameManager> instance;

  /// The frame-rate flag as last set by the player (true: 60 frames per second, false: 30).
  static inline bool is60FPS = true;
  /// The frame counter flag as last set by the player.
  static inline bool isFPSdebug = false;
  /// The separate jump button flag as last set by the player.
  static inline bool isJumpButton = true;
  /// Screen-shake strength, 0 (none) to 1 (full).
  static inline float shakeStrength = 1.0f;
  /// Full-screen flashes are held down to `flashCap`.
  static inline bool fewerFlashes = false;
  /// Desktop: the window fills the screen.
  static inline bool fullscreen = false;
  /// Desktop: the picture is scaled by whole numbers only.
  static inline bool wholeNumberScaling = true;

  /// Highest light intensity a full-screen flash reaches with "fewer flashes" on (a flash of 20
  /// floods the scene white; about 2.5 still reads as a flash without the glare). Scene data.
  float flashCap = 2.5f;

  /// 60 frames per second when `FR`, else 30; remembers the choice.
  void EnableFrameRate60(bool FR);
  /// Shows or hides the frame counter at once.
  void EnableShowFPS(bool showfps1);
  /// Remembers the jump-button choice (the inventory applies it when the screen closes).
  void setJumpButton(bool i);
  /// Screen-shake strength, 0 to 1, applied to every shake at once.
  void SetShakeStrength(float strength);
  /// Caps full-screen flashes from now on.
  void EnableFewerFlashes(bool on);
  /// Short vibrations on or off, at once (stored when the settings screen closes).
  void EnableVibration(bool on);
  /// Desktop: fullscreen on or off, at once.
  void EnableFullscreen(bool on);
  /// Desktop: whole-number scaling on or off, at once.
  void EnableWholeNumberScaling(bool on);

  /// A full-screen flash's intensity as it may be shown: unchanged, or held down to the live
  /// GameManager's `flashCap` while "fewer flashes" is on. Flash points call this.
  static float limitFlash(float intensity);

  /// The last measured frame rate, frames per second.
  int measuredFps() const { return fps; }
  /// Whether the counter is drawn.
  bool showingFps() const { return showfps; }
  /// Where the counter is drawn, screen pixels from the top-left corner.
  const qb::ScreenRect& counterRect() const { return fpsRect; }

  void awake() override;
  void start() override;
  void onGui() override;

 private:
  /// Loads the save record and applies its frame rate, counter and scaling, and the display
  /// preference keys.
  void applyStored();
  qb::Routine RecalculaterFPS();

  bool showfps = false;
  qb::ScreenRect fpsRect{100, 100, 400, 100};
  qb::GuiStyle style;
  int fps = 0;
};

}  // namespace game
