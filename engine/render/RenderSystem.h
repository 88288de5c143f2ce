#pragma once
// The presentation module: owns the window (or, headless, a surface that SDL's software renderer
// draws into), draws the world through the main Camera, and offers screen-space drawing to the UI.
//
// Frame: render(alpha) first moves the following cameras to their targets' drawn poses (which
// physics sets in its own render hook, added before this one), then draws the world into a
// low-resolution pixel canvas (sprites, tiles, world text, particles, lights, fades) and scales
// it onto the screen's own pixels by copying rows (one pass, no format conversion); during the GUI
// hooks the UI copies its pictures on top in screen pixels (drawSprite, fillRect, drawText);
// endFrame writes requested screenshots and shows the frame. Screen coordinates: pixels, origin at
// the top-left, y down.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Subsystem.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteRef.h"

namespace qb {

class Camera;
class World;

/// A rectangle on the screen, pixels (x, y top-left; y down).
struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

struct RenderOptions {
  /// No window: draw into a surface (screenshots work the same).
  bool headless = false;
  /// Window or surface size in pixels; 0 takes the size from assets/settings/render.json.
  int width = 0;
  int height = 0;
  /// Window title.
  std::string title = "Quillbarrow";
};

class RenderSystem : public Subsystem {
 public:
  /// Opens the window (or the headless surface). Returns nullptr and sets `error` to one line
  /// for the user when no display can be opened (that line names --headless).
  static std::unique_ptr<RenderSystem> create(World& world, const RenderOptions& options, std::string* error);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // ---- frame hooks ----
  void beginFrame() override;
  void render(float alpha) override;
  void gui() override;
  void endFrame() override;
  /// A scene is being left: its last picture starts the fade between scenes.
  void sceneUnloading() override;

  /// How much the fade between scenes covers the picture now: 0 (not at all) to 1 (wholly).
  float sceneFade() const;

  // ---- window ----
  bool headless() const;
  /// Fullscreen on or off (F11 and Alt+Enter toggle it too). No effect headless.
  void setFullscreen(bool on);
  bool fullscreen() const;
  /// Scale the pixel canvas to the screen by whole numbers only (crisp, equal pixels).
  void setIntegerScaling(bool on);
  bool integerScaling() const;
  /// The window waits for the display's refresh when it shows a frame (vertical sync asked for
  /// and offered by the display); the app's frame pacer then only needs to sleep off the rest.
  bool vsyncActive() const;

  // ---- drawing on demand (headless app runs) ----
  /// On: frames are drawn only when a screenshot is due or drawNextFrame asked for one; the
  /// simulation runs the same either way. Off (the default): every frame is drawn.
  void setDrawOnDemand(bool on);
  /// Draws the coming frame even on demand (the app's last frame, whose screenshot is kept).
  void drawNextFrame();
  /// The current (or last) frame is being drawn.
  bool drawingFrame() const;
  /// CPU seconds the last frame spent drawing (world and UI), and showing it, for --stats.
  double lastDrawSeconds() const;
  double lastPresentSeconds() const;

  // ---- screenshots ----
  /// Screenshots for the app loop: with `every` > 0 every Nth frame is written to `path` with
  /// the frame number before the extension ("shot.png" -> "shot-000120.png"); finishScreenshots
  /// writes the last frame to `path` itself. An empty path turns screenshots off.
  void setScreenshots(const std::string& path, int every);
  /// Writes the last frame drawn to `path` (when screenshots were asked for); false and `error`
  /// (naming the file) on failure. True with nothing to do when no path was set.
  bool finishScreenshots(std::string* error = nullptr);
  /// Writes the frame drawn so far (world and UI) to a PNG file; false and `error` (naming the
  /// file and the problem) on failure. The file is replaced whole.
  bool saveScreenshot(const std::string& path, std::string* error = nullptr);
  /// The frame drawn so far (world and UI) as 0xAARRGGBB pixels, row by row from the top; false
  /// (and nothing written) when no frame was drawn.
  bool readPixels(std::vector<std::uint32_t>& argb, int& width, int& height) const;

  // ---- screen-space drawing for the UI (call from GUI hooks; lasts one frame) ----
  /// Screen size, pixels.
  Vec2 screenSize() const;
  /// The part of the screen free of notches and rounded corners, pixels.
  ScreenRect safeArea() const;
  /// Draws a sprite frame stretched over a screen rectangle, tinted (channels clamped to 1).
  void drawSprite(const SpriteRef& sprite, const ScreenRect& rect, const Color& color = Color(1.0f), bool flipX = false,
                  bool flipY = false);
  /// Draws part of a sprite frame (`part` in the frame's pixels, x right, y down) stretched over a
  /// screen rectangle, tinted (9-slice panels draw their nine cells this way).
  void drawSpritePart(const SpriteRef& sprite, const ScreenRect& part, const ScreenRect& rect,
                      const Color& color = Color(1.0f));
  /// Fills a rectangle with a colour (alpha blends).
  void fillRect(const ScreenRect& rect, const Color& color);
  /// Draws text with the pixel font; each font pixel is `pixelScale` screen pixels. `pos` is the
  /// top of the first line at its left end, centre or right end as `align` says. Returns the
  /// width drawn, pixels.
  float drawText(std::string_view text, Vec2 pos, int pixelScale, const Color& color,
                 TextAlign align = TextAlign::Left);
  /// Width and height the text would take, pixels.
  Vec2 measureText(std::string_view text, int pixelScale) const;
  /// Limits screen-space drawing to a rectangle; nullptr lifts the limit.
  void setClip(const ScreenRect* rect);

  // ---- mapping between screen and world (through the main camera, shake included) ----
  /// World position (x, y) under a screen pixel.
  Vec2 screenToWorld(Vec2 px) const;
  /// Screen pixel of a world position.
  Vec2 worldToScreen(const Vec3& world) const;
  /// Screen pixels per world unit at the current zoom.
  float screenPixelsPerUnit() const;
  /// The camera used for the last (or next) frame, or nullptr.
  Camera* camera() const;

  // ---- canvas ----
  /// Size of the pixel canvas the world is drawn into, pixels.
  Vec2 canvasSize() const;
  /// Screen pixels per canvas pixel.
  float canvasScale() const;

  /// Counters of the last frame (for benchmarks and tests).
  struct Stats {
    int sprites = 0;       ///< sprites, tiles, glyphs and particles drawn
    int culled = 0;        ///< items skipped as off-screen
    int lights = 0;        ///< point lights applied
    int litRuns = 0;       ///< groups of lit layers composed with a light map
    int chunksBuilt = 0;   ///< cached pictures of tile layers made
    int chunksDrawn = 0;   ///< cached pictures of tile layers copied
    int layersCached = 0;  ///< tile layers drawn from cached pictures
    int layersDirect = 0;  ///< tile layers drawn tile by tile
  };
  const Stats& stats() const;

  // ---- caches ----
  /// Tile layers drawn from cached pictures wherever that draws the same pixels; off (the default)
  /// draws every tile each frame.
  void setTileCache(bool on);
  bool tileCache() const;
  /// Checking the caches: every frame drawn with them is drawn again without and compared.
  void setCacheCheck(bool on);
  struct CacheCheck {
    long frames = 0;           ///< frames compared
    long framesDiffering = 0;  ///< frames with any pixel that differs
    long pixelsDiffering = 0;  ///< canvas pixels that differ, over all frames
  };
  const CacheCheck& cacheCheck() const;

  struct Impl;

 private:
  explicit RenderSystem(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

/// Writes an image (0xAARRGGBB pixels, row by row from the top) as a PNG file, replacing the file
/// atomically; false with `error` set when it cannot be written.
bool writeImagePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb,
                   std::string* error = nullptr);

}  // namespace qb
