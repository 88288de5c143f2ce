#include "engine/render/RenderSystem.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/WebPage.h"
#include "engine/render/Atlas.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/Light2D.h"
#include "engine/render/LightMap.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ScreenFrame.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TileChunkCache.h"
#include "engine/render/TileLayer.h"
#include "engine/render/WorldText.h"

namespace qb {

namespace {

// How the world maps onto the canvas and the canvas onto the screen this frame.
struct View {
  int outW = 1, outH = 1;    // screen, pixels
  int cw = 1, ch = 1;        // canvas, pixels
  float k = 1.0f;            // screen pixels per canvas pixel
  float offX = 0, offY = 0;  // screen position of the canvas's top-left
  float ppu = 1.0f;          // canvas pixels per world unit
  Mat4 worldToCanvas{1.0f};
  Mat4 canvasToWorld{1.0f};
  bool hasCamera = false;
};

enum class Kind : std::uint8_t { Sprite, Text, Tiles, Particles };

// One thing to draw, rebuilt by collect() for each drawn frame. `comp` is a plain pointer that
// drawItem() casts according to `kind`, so the two must agree.
struct DrawItem {
  int layer;
  int order;
  float z;
  std::uint64_t serial;
  Kind kind;
  Component* comp;
  QuadJob quad;  // sprites: the job, worked out while collecting
  PixelRect bb;  // sprites: its canvas bounds
};

// What the draw order compares, side by side so the sort need not reach into the items: the
// sorting layer and order in one number, then depth, then the serial.
struct SortKey {
  // Layer in the upper 32 bits, order in the lower 32, so one comparison settles both.
  std::uint64_t group;
  float z;
  std::uint64_t serial;
  std::uint32_t index;
};

// PNG bytes written by SDL_image into memory (so the file can be replaced atomically).
struct MemWriter {
  static size_t write(SDL_RWops* ctx, const void* ptr, size_t size, size_t num) {
    auto* s = static_cast<std::string*>(ctx->hidden.unknown.data1);
    s->append(static_cast<const char*>(ptr), size * num);
    return num;
  }
  static Sint64 size(SDL_RWops* ctx) {
    return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
  }
  static Sint64 seek(SDL_RWops* ctx, Sint64, int) { return size(ctx); }
  static size_t read(SDL_RWops*, void*, size_t, size_t) { return 0; }
  static int close(SDL_RWops* ctx) {
    SDL_FreeRW(ctx);
    return 0;
  }
};

bool encodePng(SDL_Surface* s, std::string& bytes, std::string& err) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    err = SDL_GetError();
    return false;
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &bytes;
  rw->write = &MemWriter::write;
  rw->size = &MemWriter::size;
  rw->seek = &MemWriter::seek;
  rw->read = &MemWriter::read;
  rw->close = &MemWriter::close;
  // The final 1 hands the stream to SDL_image, which closes it through MemWriter::close, so it
  // must not be freed again here.
  const int rc = IMG_SavePNG_RW(s, rw, 1);
  if (rc != 0) {
    err = IMG_GetError();
    return false;
  }
  return true;
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Screen pixels laid out as 0xAARRGGBB (alpha ignored or opaque): the canvas's own layout.
bool canvasLayout(Uint32 format) { return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888; }

std::uint32_t packOpaque(const Color& c) {
  return 0xFF000000u | (static_cast<std::uint32_t>(toByte(c.r)) << 16) |
         (static_cast<std::uint32_t>(toByte(c.g)) << 8) | toByte(c.b);
}

// Set as the userdata of a surface once the screen frame draws into it.
char kDrawnMark = 0;

// The second test keeps out values near zero, which rounding would turn into a side of no length.
// So 2.0004 and -3 pass, while 0.0002 and 4.5 do not.
bool nearInteger(float v) { return std::fabs(v - std::round(v)) < 1e-3f && std::fabs(v) > 0.5f; }

// Puts the frame number before the extension: "shots/a.png" at frame 30 gives
// "shots/a-000030.png". A dot before the last slash belongs to a folder, so "out.d/a" becomes
// "out.d/a-000030".
std::string numberedPath(const std::string& path, long long frame) {
  char num[32];
  std::snprintf(num, sizeof num, "-%06lld", frame);
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + num;
  return path.substr(0, dot) + num + path.substr(dot);
}

}  // namespace

struct RenderSystem::Impl {
  World& world;
  bool headless = true;
  SDL_Window* window = nullptr;
  // The frame is drawn straight into the window's own pixels when they are laid out like the
  // canvas (the desktop case); headless, or for a window of another layout, into `surface`.
  SDL_Surface* surface = nullptr;
  SDL_Surface* target = nullptr;  // what this frame is drawn into
  ScreenFrame screen;
  bool videoInit = false;
  bool drawOnDemand = false;  // headless app runs: draw only frames that are looked at
  bool drawNext = false;
  bool drawing = true;  // this frame's pixels are being drawn
  double drawSeconds = 0.0, presentSeconds = 0.0;
  std::chrono::steady_clock::time_point drawStart;
  bool fullscreen = false;
  bool integerScaling = true;
  bool vsyncApplied = false;
  // Set from the event watch, which SDL may run on another thread, and taken by beginFrame().
  std::atomic<bool> toggleRequested{false};

  Canvas canvas, layer;
  LightMap lightMap;
  TileChunkCache tileChunks;
  // Off until it pays: on a settled stage-7 view the pictures cut the tile layers' instructions
  // by 44 % but copying them costs more time in memory traffic than drawing the tiles from their
  // small atlases (bench_scene_frame DrawnFrame, cache:0 against cache:1).
  bool tileCache = false;
  bool cacheCheck = false;
  CacheCheck checked;
  Canvas checkCopy;
  View view;
  std::vector<DrawItem> items;
  std::vector<std::uint32_t> orderIdx;
  std::vector<SortKey> sortKeys;
  std::vector<Light2D*> lights;
  // An empty mask means the layer is drawn without lighting; otherwise it has one byte for each
  // entry of `lights`, in the same order.
  std::vector<std::vector<std::uint8_t>> layerLights;  // per sorting layer: which lights reach it

  std::string shotPath;
  int shotEvery = 0;
  // Counts frames in endFrame(), skipped ones included, so screenshot numbers do not depend on
  // what was drawn.
  long long frameNo = 0;
  bool drewFrame = false;
  Stats stats;

  // The fade between scenes: the old scene's last picture (`held`) fades out, then the new scene
  // fades in; `fadeClock` counts real frame seconds since the load, negative when no fade runs.
  Canvas held;
  bool heldValid = false;
  float fadeClock = -1.0f;
  bool uiMuted = false;  // the held picture shows: the new scene's UI waits for its fade-in

  explicit Impl(World& w) : world(w) {}

  // The watch holds a bare pointer to this object, so it is removed before the object goes. This
  // also cleans up after a create() that failed halfway, which is why each resource is tested
  // first.
  ~Impl() {
    if (surface) SDL_FreeSurface(surface);
    if (window) {
      SDL_DelEventWatch(&Impl::watch, this);
      SDL_DestroyWindow(window);
    }
    if (videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Leaves a flag rather than switching fullscreen inside the event callback. Key repeats are
  // ignored, so holding F11 toggles once. SDL ignores the return value of a watch.
  static int SDLCALL watch(void* user, SDL_Event* e) {
    auto* self = static_cast<Impl*>(user);
    if (e->type == SDL_KEYDOWN && !e->key.repeat) {
      const SDL_Keycode k = e->key.keysym.sym;
      if (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e->key.keysym.mod & KMOD_ALT)))
        self->toggleRequested = true;
    } else if (e->type == SDL_QUIT) {
      self->world.quit();
    }
    return 1;
  }

  // ---- sizes ----
  void outputSize(int& w, int& h) const {
    w = 1;
    h = 1;
    if (headless) {
      w = surface->w;
      h = surface->h;
    } else if (SDL_Surface* ws = SDL_GetWindowSurface(window); ws && ws->w > 0 && ws->h > 0) {
      // The frame is laid out for the pixels it is drawn into: on a high-density screen these may
      // be the window's points or its device pixels, depending on the system.
      w = ws->w;
      h = ws->h;
    }
  }

  // Chooses the canvas size and its enlargement. With whole-number scaling and an aim of 360, a
  // 1920 x 1080 screen gives k = 3 and a 640 x 360 canvas. A 1365 x 767 screen gives k = 2 and 683
  // x 384, which covers 1366 x 768, so both offsets are -1.
  void layoutCanvas(View& v) const {
    const RenderSettings& s = RenderSettings::get();
    const float scale = std::clamp(AppSettings::get().resolutionScale, 0.25f, 1.0f);
    // The resolution scale matters once it brings the screen height below canvasHeight: 720 at
    // 0.25 aims for 180, while 1080 at 0.5 is still held to 360.
    const int aim = std::max(16, std::min(s.canvasHeight, static_cast<int>(std::lround(v.outH * scale))));
    if (integerScaling) {
      const int k = std::max(1, v.outH / aim);
      v.k = static_cast<float>(k);
      // Rounded up, so no strip of the screen is left uncovered.
      v.cw = (v.outW + k - 1) / k;
      v.ch = (v.outH + k - 1) / k;
    } else {
      // Here the height is met exactly and k may be a fraction: 1280 x 768 with an aim of 360
      // gives k = 2.133 and a width of 600. The small subtraction below stops a float result just
      // over 600 from adding a column.
      v.ch = std::min(aim, v.outH);
      v.k = static_cast<float>(v.outH) / static_cast<float>(v.ch);
      v.cw = std::max(1, static_cast<int>(std::ceil(static_cast<float>(v.outW) / v.k - 1e-3f)));
    }
    v.offX = std::floor((static_cast<float>(v.outW) - static_cast<float>(v.cw) * v.k) * 0.5f);
    v.offY = std::floor((static_cast<float>(v.outH) - static_cast<float>(v.ch) * v.k) * 0.5f);
  }

  // Works out the whole mapping from the present output size, settings and camera, changing no
  // state. Without a camera it looks at the world origin with a view height of 1.
  View computeView() const {
    View v;
    outputSize(v.outW, v.outH);
    layoutCanvas(v);
    Camera* cam = Camera::main(world);
    v.hasCamera = cam != nullptr;
    // A zero, negative or non-finite view height would spoil the division below, so it is replaced
    // by 1.
    const float viewH = cam && cam->viewHeight > 1e-4f && std::isfinite(cam->viewHeight) ? cam->viewHeight : 1.0f;
    v.ppu = static_cast<float>(v.ch) / viewH;
    Vec3 pos(0.0f);
    Quat rot(1.0f, 0.0f, 0.0f, 0.0f);
    if (cam) {
      pos = cam->viewPosition();
      rot = cam->viewRotation();
    }
    const bool upright = std::fabs(rot.x) < 1e-6f && std::fabs(rot.y) < 1e-6f && std::fabs(rot.z) < 1e-6f;
    if (upright) {  // whole canvas pixels: the scene moves in steps of one pixel, never shimmers
      // At 72 pixels per unit, x = 1.01 is 72.72 pixels and becomes 73 / 72. A rotated camera is
      // left as it is, since its axes do not follow the pixel grid.
      pos.x = std::round(pos.x * v.ppu) / v.ppu;
      pos.y = std::round(pos.y * v.ppu) / v.ppu;
    }
    // Applied to a point from the last step to the first: subtract the camera position, undo its
    // rotation, scale with y flipped because canvas rows grow downwards, then move to the canvas
    // centre. On a 640 x 360 canvas at 72 pixels per unit, with the camera at the origin, world
    // (1, 1) lands on (392, 108).
    Mat4 m = glm::translate(Mat4(1.0f), Vec3(static_cast<float>(v.cw) * 0.5f, static_cast<float>(v.ch) * 0.5f, 0.0f));
    m = glm::scale(m, Vec3(v.ppu, -v.ppu, 1.0f));
    m = m * glm::mat4_cast(glm::inverse(rot));
    m = glm::translate(m, -pos);
    v.worldToCanvas = m;
    v.canvasToWorld = glm::inverse(m);
    return v;
  }

  // ---- output resources ----
  void ensureCanvas() {
    // Both canvases are resized together, because lit runs drawn into `layer` are composed over
    // `canvas` pixel for pixel.
    if (canvas.width() != view.cw || canvas.height() != view.ch) {
      canvas.resize(view.cw, view.ch);
      layer.resize(view.cw, view.ch);
    }
  }

  // Points the screen frame at this frame's pixels: the window's own (asked for again each
  // frame, since a resize replaces them) or the private surface.
  bool attachTarget() {
    target = surface;
    if (!headless) {
      SDL_Surface* ws = SDL_GetWindowSurface(window);
      if (!ws) {
        AtlasLibrary::warnOnce("window-surface", std::string("cannot draw into the window: ") + SDL_GetError());
        // Lets go of the last frame's pixel pointer, which SDL may have freed along with the old
        // window surface.
        screen.attach(nullptr, 0, 0, 0);
        return false;
      }
      if (canvasLayout(ws->format->format)) {
        target = ws;
      } else if (!surface || surface->w != ws->w || surface->h != ws->h) {
        // A window of another pixel layout: draw as usual, convert once when showing it.
        if (surface) SDL_FreeSurface(surface);
        // A new surface has no userdata, so the test below sees it as not yet drawn and has it
        // filled whole.
        surface = SDL_CreateRGBSurfaceWithFormat(0, ws->w, ws->h, 32, SDL_PIXELFORMAT_ARGB8888);
        target = surface;
      } else {
        target = surface;
      }
    }
    if (!target) return false;
    // A surface this frame has drawn into carries a mark; one SDL made anew (a resize, fullscreen)
    // has none, and is drawn whole.
    const bool kept = target->userdata == &kDrawnMark;
    // Must follow the test above; marking first would make a new surface look already drawn.
    target->userdata = &kDrawnMark;
    screen.attach(static_cast<std::uint32_t*>(target->pixels), target->w, target->h, target->pitch, kept);
    return true;
  }

  // ---- world drawing ----
  QuadJob jobFor(const SpriteFrame& f, const Mat4& localToCanvas, Vec2 origin, Vec2 ax, Vec2 ay, const Color& c) const {
    // Builds the job for one atlas frame. `origin` is the frame's top-left corner in local units,
    // and `ax` and `ay` are the local steps for one texel to the right and one down.
    QuadJob q;
    q.image = &f.atlas->image();
    q.sx = f.x;
    q.sy = f.y;
    q.sw = f.w;
    q.sh = f.h;
    // The corner is a point (w = 1) and takes the translation; the two steps are directions (w =
    // 0) and do not.
    const Vec4 o = localToCanvas * Vec4(origin, 0.0f, 1.0f);
    const Vec4 dx = localToCanvas * Vec4(ax, 0.0f, 0.0f);
    const Vec4 dy = localToCanvas * Vec4(ay, 0.0f, 0.0f);
    q.origin = Vec2(o.x, o.y);
    q.ax = Vec2(dx.x, dx.y);
    q.ay = Vec2(dy.x, dy.y);
    // At 64 canvas pixels per unit, a 16-pixel-per-unit atlas has 4-pixel texels and is snapped.
    // At 72 they are 4.5 pixels wide, where rounding would visibly change the size, so the job
    // keeps its fractions.
    if (std::fabs(q.ax.y) < 1e-4f && std::fabs(q.ay.x) < 1e-4f && nearInteger(q.ax.x) && nearInteger(q.ay.y)) {
      // Upright at a whole-pixel scale: put texel edges on pixel edges.
      q.ax = Vec2(std::round(q.ax.x), 0.0f);
      q.ay = Vec2(0.0f, std::round(q.ay.y));
      q.origin = glm::round(q.origin);
    }
    q.r = toByte(c.r);
    q.g = toByte(c.g);
    q.b = toByte(c.b);
    q.a = toByte(c.a);
    q.seed = f.seed;
    q.ink = f.ink.get();
    return q;
  }

  // Used for sprites alone; text, tiles and particles keep the job's default fade.
  void applyDissolve(QuadJob& q, float fade) const {
    const RenderSettings& s = RenderSettings::get();
    q.fade = fade;
    q.noiseCell = s.dissolveNoiseScale;
    q.edgeWidth = std::max(0.0f, s.dissolveEdgeWidth);
    q.er = toByte(s.dissolveEdgeColor.r);
    q.eg = toByte(s.dissolveEdgeColor.g);
    q.eb = toByte(s.dissolveEdgeColor.b);
  }

  void collect() {
    items.clear();
    const RenderSettings& s = RenderSettings::get();
    for (SpriteRenderer* sr : DrawList<SpriteRenderer>::items()) {
      if (&sr->world() != &world || !sr->isActiveAndEnabled()) continue;
      const SpriteFrame* f = sr->sprite().resolve();
      if (!f || (sr->color.a <= 0.0f && sr->outline.a <= 0.0f)) continue;
      const Mat4 m = sr->transform().renderMatrix();
      const float ppa = f->atlas->pixelsPerUnit();
      const float fx = sr->flipX ? -1.0f : 1.0f, fy = sr->flipY ? -1.0f : 1.0f;
      DrawItem it{s.layerIndex(sr->sortingLayer), sr->order, m[3].z, sr->drawSlot_.serial, Kind::Sprite, sr, {}, {}};
      it.quad = jobFor(*f, view.worldToCanvas * m, Vec2(-fx * f->pivotX / ppa, fy * f->pivotY / ppa),
                       Vec2(fx / ppa, 0.0f), Vec2(0.0f, -fy / ppa), sr->color);
      if (!canvas.bounds(it.quad, it.bb)) {
        ++stats.culled;
        continue;
      }
      applyDissolve(it.quad, sr->material().fade());
      items.push_back(it);
    }
    for (WorldText* t : DrawList<WorldText>::items()) {
      if (&t->world() != &world || !t->isActiveAndEnabled() || t->text.empty()) continue;
      items.push_back({s.layerIndex(t->sortingLayer),
                       t->order,
                       t->transform().renderMatrix()[3].z,
                       t->drawSlot_.serial,
                       Kind::Text,
                       t,
                       {},
                       {}});
    }
    for (TileLayer* t : DrawList<TileLayer>::items()) {
      if (&t->world() != &world || !t->isActiveAndEnabled()) continue;
      items.push_back({s.layerIndex(t->sortingLayer),
                       t->order,
                       t->transform().renderMatrix()[3].z,
                       t->drawSlot_.serial,
                       Kind::Tiles,
                       t,
                       {},
                       {}});
    }
    for (ParticleEmitter* p : DrawList<ParticleEmitter>::items()) {
      if (&p->world() != &world || !p->isActiveAndEnabled() || p->particleCount() == 0) continue;
      items.push_back({s.layerIndex(p->sortingLayer),
                       p->order,
                       p->transform().renderMatrix()[3].z,
                       p->drawSlot_.serial,
                       Kind::Particles,
                       p,
                       {},
                       {}});
    }
    // Layer, then order, then depth (farther, larger z, first), then serial. Flipping the sign
    // bits keeps signed layers and orders in order as one unsigned number.
    sortKeys.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      const DrawItem& it = items[i];
      sortKeys[i] = {(static_cast<std::uint64_t>(static_cast<std::uint32_t>(it.layer) ^ 0x80000000u) << 32) |
                         (static_cast<std::uint32_t>(it.order) ^ 0x80000000u),
                     it.z, it.serial, static_cast<std::uint32_t>(i)};
    }
    std::sort(sortKeys.begin(), sortKeys.end(), [](const SortKey& x, const SortKey& y) {
      if (x.group != y.group) return x.group < y.group;
      if (x.z != y.z) return x.z > y.z;
      return x.serial < y.serial;
    });
    orderIdx.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) orderIdx[i] = sortKeys[i].index;
  }

  // Lists this world's active lights and marks, for each sorting layer, which of them reach it.
  // Sorting by serial gives the masks and the light sums a steady order.
  void gatherLights() {
    const RenderSettings& s = RenderSettings::get();
    lights.clear();
    for (Light2D* l : DrawList<Light2D>::items())
      if (&l->world() == &world && l->isActiveAndEnabled()) lights.push_back(l);
    std::sort(lights.begin(), lights.end(),
              [](const Light2D* a, const Light2D* b) { return a->drawSlot_.serial < b->drawSlot_.serial; });
    layerLights.resize(s.sortingLayers.size());  // the masks keep their storage from frame to frame
    for (size_t li = 0; li < s.sortingLayers.size(); ++li) {
      auto& mask = layerLights[li];
      mask.clear();
      if (!s.sortingLayers[li].lit) continue;
      mask.assign(lights.size(), 0);
      bool any = false;
      for (size_t i = 0; i < lights.size(); ++i)
        if (lights[i]->reaches(s.sortingLayers[li].name)) {
          mask[i] = 1;
          any = true;
        }
      if (!any) mask.clear();  // no light reaches it: drawn as it is
    }
  }

  void buildLightMap(const std::vector<std::uint8_t>& mask) {
    const int cell = std::clamp(static_cast<int>(std::lround(view.ppu / 40.0f)), 1, 8);
    Vec3 ambient(0.0f);
    for (size_t i = 0; i < lights.size(); ++i)
      if (mask[i] && lights[i]->type == Light2D::Type::Global) ambient += Vec3(lights[i]->color) * lights[i]->intensity;
    lightMap.reset(view.cw, view.ch, cell, ambient);
    for (size_t i = 0; i < lights.size(); ++i) {
      const Light2D& l = *lights[i];
      if (!mask[i] || l.type != Light2D::Type::Point) continue;
      const Vec4 c = view.worldToCanvas * Vec4(Vec3(l.transform().renderMatrix()[3]), 1.0f);
      lightMap.addPoint(Vec2(c.x, c.y), l.innerRadius * view.ppu, l.radius * view.ppu, Vec3(l.color) * l.intensity);
      ++stats.lights;
    }
  }

  void drawQuad(Canvas& target, const QuadJob& q) {
    if (target.draw(q)) ++stats.sprites;
    else ++stats.culled;
  }

  void drawText(Canvas& target, const WorldText& t) {
    const Font& font = Font::game();
    if (!font.loaded() || !(t.size > 0.0f)) return;
    float s = t.size / static_cast<float>(font.lineHeight());
    Mat4 m = view.worldToCanvas * t.transform().renderMatrix();
    // Upright text (signs, damage numbers) is drawn at a whole number of canvas pixels per font
    // pixel from a whole-pixel origin: at any other scale nearest sampling drops or doubles rows
    // of the glyphs and the words stop reading. The object's place stays where it is.
    if (std::fabs(m[0][1]) < 1e-4f && std::fabs(m[1][0]) < 1e-4f && m[1][1] < 0.0f) {
      const float fontPixel = s * std::fabs(m[0][0]);  // canvas pixels per font pixel
      Mat4 snapped(1.0f);
      snapped[1][1] = -1.0f;  // local y up, canvas y down
      snapped[3] = Vec4(std::round(m[3][0]), std::round(m[3][1]), m[3][2], 1.0f);
      m = snapped;
      s = std::max(1.0f, std::round(fontPixel));
    }
    const Vec2 box = font.measure(t.text);
    const float lineStep = static_cast<float>(font.lineHeight() + font.lineSpacing());
    float top = box.y * 0.5f;
    size_t start = 0;
    for (;;) {
      const size_t nl = t.text.find('\n', start);
      const std::string_view line(t.text.data() + start, (nl == std::string::npos ? t.text.size() : nl) - start);
      const float w = static_cast<float>(font.lineWidth(line));
      const float left = t.align == TextAlign::Left ? 0.0f : t.align == TextAlign::Center ? -std::floor(w * 0.5f) : -w;
      // Icons keep their own colours; they take the text's opacity only.
      const Color iconColor(1.0f, 1.0f, 1.0f, t.color.a);
      font.forEachGlyph(line, [&](const Font::Glyph& g, int at, bool icon) {
        if (!g.frame) return;
        const float pen = left + static_cast<float>(at);
        QuadJob q =
            jobFor(*g.frame, m, Vec2(pen * s, top * s), Vec2(s, 0.0f), Vec2(0.0f, -s), icon ? iconColor : t.color);
        q.sx += g.inkX;
        q.sw = g.inkW;
        drawQuad(target, q);
      });
      if (nl == std::string::npos) break;
      top -= lineStep;
      start = nl + 1;
    }
  }

  void drawTiles(Canvas& target, const TileLayer& t) {
    if (t.width <= 0 || t.height <= 0 || !(t.tileSize > 0.0f) || t.color.a <= 0.0f) return;
    const Mat4 m = view.worldToCanvas * t.transform().renderMatrix();
    if (tileCache) {
      TileChunkCache::Counters c;
      const bool cached = tileChunks.draw(target, t, m, c);
      stats.chunksBuilt += c.chunksBuilt;
      stats.chunksDrawn += c.chunksDrawn;
      stats.layersCached += c.layersCached;
      stats.layersDirect += c.layersDirect;
      if (cached) return;
    }
    // Which cells can show: map the canvas corners back into the layer's plane.
    const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
    const float det = a * d - b * c;
    if (!(std::fabs(det) > 1e-12f)) return;
    float minx = 1e30f, maxx = -1e30f, miny = 1e30f, maxy = -1e30f;
    const float cx[4] = {0.0f, static_cast<float>(view.cw), 0.0f, static_cast<float>(view.cw)};
    const float cy[4] = {0.0f, 0.0f, static_cast<float>(view.ch), static_cast<float>(view.ch)};
    for (int i = 0; i < 4; ++i) {
      const float px = cx[i] - m[3][0], py = cy[i] - m[3][1];
      const float lx = (d * px - b * py) / det, ly = (-c * px + a * py) / det;
      minx = std::min(minx, lx);
      maxx = std::max(maxx, lx);
      miny = std::min(miny, ly);
      maxy = std::max(maxy, ly);
    }
    const float ts = t.tileSize;
    constexpr int kMargin = 4;  // tiles bigger than a cell reach into their neighbours
    const int c0 = std::max(0, static_cast<int>(std::floor(minx / ts)) - kMargin);
    const int c1 = std::min(t.width - 1, static_cast<int>(std::floor(maxx / ts)) + kMargin);
    const int r0 = std::max(0, static_cast<int>(std::floor(-maxy / ts)) - kMargin);
    const int r1 = std::min(t.height - 1, static_cast<int>(std::floor(-miny / ts)) + kMargin);
    const std::vector<const SpriteFrame*>& frames = t.frames();
    const size_t cells = std::min(frames.size(), static_cast<size_t>(t.width) * static_cast<size_t>(t.height));
    for (int r = r0; r <= r1; ++r)
      for (int col = c0; col <= c1; ++col) {
        const size_t i = static_cast<size_t>(r) * static_cast<size_t>(t.width) + static_cast<size_t>(col);
        if (i >= cells) continue;
        const SpriteFrame* f = frames[i];
        if (!f) continue;
        const std::uint8_t flip = i < t.flips.size() ? t.flips[i] : 0;
        Color tint = t.color;
        if (i < t.shades.size()) {
          const float k = static_cast<float>(t.shades[i]) / 255.0f;
          tint = Color(tint.r * k, tint.g * k, tint.b * k, tint.a);
        }
        const float ppa = f->atlas->pixelsPerUnit();
        const float w = static_cast<float>(f->w) / ppa, h = static_cast<float>(f->h) / ppa;
        const bool fx = flip & TileLayer::FlipX, fy = flip & TileLayer::FlipY;
        const Vec2 origin(static_cast<float>(col) * ts + (fx ? w : 0.0f),
                          -static_cast<float>(r + 1) * ts + (fy ? 0.0f : h));
        drawQuad(target, jobFor(*f, m, origin, Vec2((fx ? -1.0f : 1.0f) / ppa, 0.0f),
                                Vec2(0.0f, (fy ? 1.0f : -1.0f) / ppa), tint));
      }
  }

  void drawParticles(Canvas& target, const ParticleEmitter& p) {
    // World-space particles already hold world positions; the others still need the emitter's
    // transform.
    const Mat4 m = p.worldSpace ? view.worldToCanvas : view.worldToCanvas * p.transform().renderMatrix();
    const SpriteFrame* f = p.sprite.resolve();
    const auto& ps = p.particles();
    // Entries past particleCount() are unused storage, so the vector's size must not be the limit.
    for (int i = 0; i < p.particleCount(); ++i) {
      const auto& part = ps[static_cast<size_t>(i)];
      const float size = p.sizeOf(part);
      const Color c = p.colorOf(part);
      if (!(size > 0.0f) || c.a <= 0.0f) continue;
      QuadJob q;
      if (f) {
        // `size` sets the height and the width follows the frame's shape: an 8 x 16 frame at size
        // 0.5 is 0.25 wide.
        const float s = size / static_cast<float>(f->h);
        const float half = s * static_cast<float>(f->w) * 0.5f;
        q = jobFor(*f, m, part.pos + Vec2(-half, size * 0.5f), Vec2(s, 0.0f), Vec2(0.0f, -s), c);
      } else {
        // Without a picture the quad's steps span the whole side of the square, not a single
        // texel, and the corner is not snapped to pixels.
        const Vec4 o = m * Vec4(part.pos.x - size * 0.5f, part.pos.y + size * 0.5f, 0.0f, 1.0f);
        const Vec4 dx = m * Vec4(size, 0.0f, 0.0f, 0.0f), dy = m * Vec4(0.0f, -size, 0.0f, 0.0f);
        q.origin = Vec2(o.x, o.y);
        q.ax = Vec2(dx.x, dx.y);
        q.ay = Vec2(dy.x, dy.y);
        q.r = toByte(c.r);
        q.g = toByte(c.g);
        q.b = toByte(c.b);
        q.a = toByte(c.a);
      }
      drawQuad(target, q);
    }
  }

  void drawItem(Canvas& target, const DrawItem& it) {
    switch (it.kind) {
      case Kind::Sprite:
        if (const Color& o = static_cast<SpriteRenderer*>(it.comp)->outline; o.a > 0.0f)
          target.drawFlat(it.quad, (static_cast<std::uint32_t>(toByte(o.a)) << 24) | (packOpaque(o) & 0xFFFFFFu),
                          Canvas::FlatShape::Outline);
        if (it.quad.a == 0) break;  // only its outline shows
        if (target.draw(it.quad, it.bb)) ++stats.sprites;
        else ++stats.culled;
        break;
      case Kind::Text: drawText(target, *static_cast<WorldText*>(it.comp)); break;
      case Kind::Tiles: drawTiles(target, *static_cast<TileLayer*>(it.comp)); break;
      case Kind::Particles: drawParticles(target, *static_cast<ParticleEmitter*>(it.comp)); break;
    }
  }

  void drawWorld(const Camera& cam) {
    // The scene gets its background with the first thing drawn into it. A lit run that comes
    // first is drawn straight into the cleared canvas and lit there over the background: one
    // canvas and one pass, no layer to read and clear.
    const std::uint32_t background = packOpaque(cam.background);
    bool filled = false;
    // Must come before the loop: it fills the order, and gatherLights() then fills the masks that
    // the loop indexes by layer.
    collect();
    gatherLights();
    const RenderSettings& s = RenderSettings::get();
    size_t i = 0;
    while (i < orderIdx.size()) {
      const int li = items[orderIdx[i]].layer;
      const auto& mask = layerLights[static_cast<size_t>(li)];
      // A run: consecutive items whose layers share the same lights.
      size_t j = i;
      while (j < orderIdx.size()) {
        // Compares masks rather than layers, so neighbouring layers under the same lights need one
        // light map and one composing pass.
        const int lj = items[orderIdx[j]].layer;
        if (lj != li && layerLights[static_cast<size_t>(lj)] != mask) break;
        ++j;
      }
      // An empty mask counts as unlit, so a lit layer that no light reaches shows in its own
      // colours instead of black.
      const bool lit = s.sortingLayers[static_cast<size_t>(li)].lit && !mask.empty();
      if (!lit) {
        if (!filled) canvas.fill(background);
        filled = true;
        for (size_t k = i; k < j; ++k) drawItem(canvas, items[orderIdx[k]]);
      } else {
        // Once the canvas holds something, a lit run goes into `layer` first, so its light does
        // not fall on what was drawn before it.
        Canvas& target = filled ? layer : canvas;
        if (!filled) LightMap::clearForRun(canvas);
        target.resetDirty();
        for (size_t k = i; k < j; ++k) drawItem(target, items[orderIdx[k]]);
        // If everything in the run fell outside the canvas there is nothing to light. A canvas
        // already cleared for the run still needs its background, hence the branch below.
        if (!target.dirty().empty()) {
          buildLightMap(mask);
          if (filled) lightMap.composeOver(canvas, layer, layer.dirty());
          else lightMap.composeOverBackground(canvas, background, canvas.dirty());
          ++stats.litRuns;
        } else if (!filled) {
          canvas.fill(background);
        }
        filled = true;
      }
      i = j;
    }
    // Reached with an empty list; otherwise the last frame's picture would stay.
    if (!filled) canvas.fill(background);
  }

  // The frame drawn again with every tile drawn one by one, and the two compared pixel by pixel;
  // the cached frame is the one shown.
  void checkAgainstDirect(const Camera& cam) {
    checkCopy = canvas;
    const Stats kept = stats;
    tileCache = false;
    drawWorld(cam);
    tileCache = true;
    stats = kept;
    long differ = 0;
    const size_t n = static_cast<size_t>(canvas.width()) * static_cast<size_t>(canvas.height());
    for (size_t i = 0; i < n; ++i) differ += canvas.data()[i] != checkCopy.data()[i];
    ++checked.frames;
    if (differ) ++checked.framesDiffering;
    checked.pixelsDiffering += differ;
    std::swap(canvas, checkCopy);
  }

  // Headless app runs draw only the frames somebody looks at (a screenshot); drawing never
  // changes the simulation, so skipping it changes nothing else.
  bool frameWanted() const {
    if (!drawOnDemand) return true;
    // Looks one frame ahead because endFrame() raises the counter before its own test: with
    // shotEvery = 30, the frame drawn while frameNo is 29 is saved as number 30.
    return drawNext || (!shotPath.empty() && shotEvery > 0 && (frameNo + 1) % shotEvery == 0);
  }

  // The fade's cover this frame: 0 (none) to 1 (the fade colour only); sets uiMuted while the
  // old scene's picture is held.
  float fadeCover() {
    uiMuted = false;
    if (fadeClock < 0.0f) return 0.0f;
    const RenderSettings& s = RenderSettings::get();
    if (fadeClock < s.sceneFadeOut) {
      uiMuted = true;
      return fadeClock / s.sceneFadeOut;
    }
    const float t = fadeClock - s.sceneFadeOut;
    if (t < s.sceneFadeIn) return 1.0f - t / s.sceneFadeIn;
    fadeClock = -1.0f;
    held = Canvas{};
    heldValid = false;
    return 0.0f;
  }

  void startFade() {
    const RenderSettings& s = RenderSettings::get();
    // The very first scene has nothing to fade from; a scene left before anything was drawn
    // (a test's own loads) neither.
    if (!drewFrame || (s.sceneFadeOut <= 0.0f && s.sceneFadeIn <= 0.0f)) return;
    held = canvas;
    heldValid = held.width() > 0 && held.height() > 0;
    fadeClock = 0.0f;
  }

  void renderFrame() {
    stats = Stats{};
    drawStart = std::chrono::steady_clock::now();
    if (fadeClock >= 0.0f) fadeClock += std::max(0.0f, world.time().unscaledDeltaTime);
    fadeCover();
    drawing = frameWanted();
    drawNext = false;
    if (!drawing) {
      drawSeconds = 0.0;
      return;
    }
    view = computeView();
    drewFrame = true;
    if (!attachTarget()) {
      drawing = false;
      return;
    }
    Camera* cam = Camera::main(world);
    if (!cam) {
      screen.clear();
      return;
    }
    ensureCanvas();
    if (uiMuted) {
      // The old scene's last picture stays while it fades; the new one runs unseen below.
      if (heldValid && held.width() == canvas.width() && held.height() == canvas.height()) canvas = held;
      else canvas.fill(packOpaque(RenderSettings::get().sceneFadeColor));
    } else {
      drawWorld(*cam);
      if (cacheCheck && tileCache) checkAgainstDirect(*cam);
      tileChunks.endFrame();
    }
    // Every canvas pixel becomes a k x k block; on the window's kept pixels only what changed since
    // the last frame (and what the UI drew over) is copied again.
    screen.upscale(canvas, static_cast<int>(view.offX), static_cast<int>(view.offY), view.k);
  }

  // ---- screenshots ----
  bool save(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
      if (error) *error = "screenshot " + path + ": " + why;
      return false;
    };
    if (path.empty()) return fail("no file name given");
    if (!target) return fail("no frame was drawn");
    SDL_Surface* shot = target;
    if (target->format->format != SDL_PIXELFORMAT_ARGB8888) {  // a window's pixels: alpha made opaque
      shot = SDL_ConvertSurfaceFormat(target, SDL_PIXELFORMAT_ARGB8888, 0);
      if (!shot) return fail(SDL_GetError());
    }
    std::string bytes, err;
    const bool ok = encodePng(shot, bytes, err);
    // Frees the converted copy; `target` itself is not this function's to free.
    if (shot != target) SDL_FreeSurface(shot);
    if (!ok) return fail("cannot encode the PNG (" + err + ")");
    std::string werr;
    if (!writeFileAtomic(path, bytes, &werr)) return fail(werr);
    return true;
  }
};

// ---- RenderSystem ----

std::unique_ptr<RenderSystem> RenderSystem::create(World& world, const RenderOptions& o, std::string* error) {
  auto impl = std::make_unique<Impl>(world);
  const RenderSettings& s = RenderSettings::get();
  impl->headless = o.headless;
  impl->integerScaling = s.integerScaling;
  auto fail = [&](const std::string& line) -> std::unique_ptr<RenderSystem> {
    if (error) *error = line;
    return nullptr;
  };
  if (o.headless) {
    const int w = o.width > 0 ? o.width : s.headlessWidth, h = o.height > 0 ? o.height : s.headlessHeight;
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!impl->surface) return fail(std::string("cannot make the headless frame: ") + SDL_GetError());
  } else {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return fail(std::string("no display could be opened (") + SDL_GetError() +
                  "); run with --headless to play without a window");
    impl->videoInit = true;
    const int w = o.width > 0 ? o.width : s.windowWidth, h = o.height > 0 ? o.height : s.windowHeight;
#ifdef __EMSCRIPTEN__
    // In a page the canvas keeps the CSS-pixel size and the browser scales it up, pixelated: a
    // phone of pixel ratio 3 draws as many pixels as one of ratio 1.
    const Uint32 density = 0;
#else
    const Uint32 density = SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    impl->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_RESIZABLE | density);
    if (!impl->window)
      return fail(std::string("no window could be opened (") + SDL_GetError() +
                  "); run with --headless to play without a window");
    // Where SDL shows the window's pixels through the graphics card, the vertical sync hint
    // makes it wait for the display's refresh.
    impl->vsyncApplied = AppSettings::get().vSync;
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, impl->vsyncApplied ? "1" : "0");
    // On X11 without vertical sync, shared-memory images show the frame for a fraction of what
    // a texture through OpenGL costs (under a software OpenGL, eight times less CPU per frame).
    // The environment's SDL_FRAMEBUFFER_ACCELERATION still decides when set.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!impl->vsyncApplied && driver && std::string_view(driver) == "x11")
      SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (!SDL_GetWindowSurface(impl->window))
      return fail(std::string("cannot draw into the window (") + SDL_GetError() +
                  "); run with --headless to play without a window");
    SDL_AddEventWatch(&Impl::watch, impl.get());
  }
  return std::unique_ptr<RenderSystem>(new RenderSystem(std::move(impl)));
}

RenderSystem::RenderSystem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, as unique_ptr needs in order to delete it.
RenderSystem::~RenderSystem() = default;

void RenderSystem::beginFrame() {
  Impl& m = *impl_;
  if (m.headless) return;
  SDL_PumpEvents();  // window events reach the watch even before input reads the queue
  // Takes and clears the request in one step; two presses between frames count as one switch.
  if (m.toggleRequested.exchange(false)) setFullscreen(!m.fullscreen);
  const bool vs = AppSettings::get().vSync;
  if (vs != m.vsyncApplied) {
    // A window shown without a renderer has none to adjust; the new setting is then merely
    // recorded, so this is not tried again each frame.
    if (SDL_Renderer* r = SDL_GetRenderer(m.window)) SDL_RenderSetVSync(r, vs ? 1 : 0);
    m.vsyncApplied = vs;
  }
}

// Asks SDL's renderer what it does instead of trusting the setting, so the result is false where
// the window is shown without a renderer.
bool RenderSystem::vsyncActive() const {
  const Impl& m = *impl_;
  if (m.headless || !m.vsyncApplied) return false;
  SDL_Renderer* r = SDL_GetRenderer(m.window);
  SDL_RendererInfo info{};
  return r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
}

void RenderSystem::render(float) {
  // Cameras follow here rather than in lateUpdate: physics sets this frame's interpolated poses
  // in its own render hook (it runs first), and a camera chasing last frame's pose would judder.
  const float dt = impl_->world.time().deltaTime;
  for (Camera* c : DrawList<Camera>::items())
    if (&c->world() == &impl_->world && c->isActiveAndEnabled()) c->step(dt);
  // Comes after the camera steps, because computeView() reads the positions they set.
  impl_->renderFrame();
}

void RenderSystem::gui() {
  Impl& m = *impl_;
  // The scene fade covers the UI too: it is the last thing drawn.
  const bool muted = m.uiMuted;
  m.uiMuted = false;
  const float cover = m.drawing ? m.fadeCover() : 0.0f;
  m.uiMuted = muted;
  if (cover > 0.0f) {
    const Color& c = RenderSettings::get().sceneFadeColor;
    m.screen.fill(0.0f, 0.0f, static_cast<float>(m.screen.width()), static_cast<float>(m.screen.height()), toByte(c.r),
                  toByte(c.g), toByte(c.b), toByte(std::min(1.0f, cover)));
  }
  m.uiMuted = false;
  if (m.drawing) m.drawSeconds = secondsSince(m.drawStart);  // world and UI: the UI draws before this hook
}

void RenderSystem::sceneUnloading() {
  impl_->startFade();
  impl_->tileChunks.clear();  // the scene's layers go with it
}

void RenderSystem::setTileCache(bool on) {
  impl_->tileCache = on;
  if (!on) impl_->tileChunks.clear();
}
bool RenderSystem::tileCache() const { return impl_->tileCache; }
void RenderSystem::setCacheCheck(bool on) { impl_->cacheCheck = on; }
const RenderSystem::CacheCheck& RenderSystem::cacheCheck() const { return impl_->checked; }

bool RenderSystem::readPixels(std::vector<std::uint32_t>& argb, int& width, int& height) const {
  SDL_Surface* t = impl_->target;
  if (!t || !t->pixels || t->format->BytesPerPixel != 4) return false;
  width = t->w;
  height = t->h;
  argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(argb.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                static_cast<const std::uint8_t*>(t->pixels) + static_cast<long>(y) * t->pitch,
                static_cast<size_t>(width) * 4);
  return true;
}

float RenderSystem::sceneFade() const {
  Impl& m = *impl_;
  const bool muted = m.uiMuted;
  const float cover = m.fadeCover();
  m.uiMuted = muted;
  return cover;
}

void RenderSystem::endFrame() {
  Impl& m = *impl_;
  ++m.frameNo;
  if (!m.shotPath.empty() && m.shotEvery > 0 && m.frameNo % m.shotEvery == 0) {
    std::string err;
    if (!m.save(numberedPath(m.shotPath, m.frameNo), &err)) log::error(err);
  }
  m.presentSeconds = 0.0;
  if (m.headless || !m.drawing || !m.target) return;
  const auto t0 = std::chrono::steady_clock::now();
  if (kInBrowser && m.target == m.surface) {
    // SDL's own way into a page converts the frame twice, the second time in script.
    pagePresent(static_cast<const std::uint32_t*>(m.surface->pixels), m.surface->w, m.surface->h, m.surface->pitch);
    m.presentSeconds = secondsSince(t0);
    return;
  }
  if (m.target == m.surface) {
    if (SDL_Surface* ws = SDL_GetWindowSurface(m.window)) SDL_BlitSurface(m.surface, nullptr, ws, nullptr);
  }
  SDL_UpdateWindowSurface(m.window);
  m.presentSeconds = secondsSince(t0);
}

bool RenderSystem::headless() const { return impl_->headless; }

void RenderSystem::setFullscreen(bool on) {
  Impl& m = *impl_;
  if (m.headless || !m.window) return;
  if (kInBrowser) {
    // The page goes fullscreen itself (the whole document, then a landscape lock).
    pageFullscreen(on);
    m.fullscreen = on;
    return;
  }
  if (SDL_SetWindowFullscreen(m.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) m.fullscreen = on;
  else log::warn("cannot switch fullscreen ", on ? "on" : "off", ": ", SDL_GetError());
}

void RenderSystem::setDrawOnDemand(bool on) { impl_->drawOnDemand = on; }
// Makes a difference only in draw-on-demand mode; otherwise each frame is drawn anyway.
void RenderSystem::drawNextFrame() { impl_->drawNext = true; }
bool RenderSystem::drawingFrame() const { return impl_->drawing; }
double RenderSystem::lastDrawSeconds() const { return impl_->drawSeconds; }
double RenderSystem::lastPresentSeconds() const { return impl_->presentSeconds; }

bool RenderSystem::fullscreen() const { return impl_->fullscreen; }
// Takes effect at the next computeView(), so the coordinate helpers follow the new scale before
// the next frame is drawn.
void RenderSystem::setIntegerScaling(bool on) { impl_->integerScaling = on; }
bool RenderSystem::integerScaling() const { return impl_->integerScaling; }

void RenderSystem::setScreenshots(const std::string& path, int every) {
  impl_->shotPath = path;
  // With 0 no numbered pictures are written, but a path that is not empty still gets one from
  // finishScreenshots().
  impl_->shotEvery = path.empty() ? 0 : std::max(0, every);
}

// Saves the last drawn frame under the plain path, without a number. With no path set there is
// nothing to do, which counts as success.
bool RenderSystem::finishScreenshots(std::string* error) {
  Impl& m = *impl_;
  if (m.shotPath.empty()) return true;
  if (!m.drewFrame) {
    if (error) *error = "screenshot " + m.shotPath + ": no frame was drawn";
    return false;
  }
  return m.save(m.shotPath, error);
}

bool RenderSystem::saveScreenshot(const std::string& path, std::string* error) { return impl_->save(path, error); }

Vec2 RenderSystem::screenSize() const {
  int w = 0, h = 0;
  impl_->outputSize(w, h);
  return Vec2(static_cast<float>(w), static_cast<float>(h));
}

ScreenRect RenderSystem::safeArea() const {
  const Vec2 s = screenSize();
  // The configured margins, widened by what the device itself keeps clear (a page's notch insets).
  float in[4];
  pageSafeInsets(in);
  // The larger margin wins; they are not added. A configured 20 with a device inset of 44 gives
  // 44.
  for (int k = 0; k < 4; ++k) in[k] = std::max(in[k], RenderSettings::get().safeInsets[k]);
  // Order is left, top, right, bottom: a 1280-wide screen with 44 and 20 at the sides leaves 1216.
  // Margins wider than the screen leave 0, not a negative size.
  return ScreenRect{in[0], in[1], std::max(0.0f, s.x - in[0] - in[2]), std::max(0.0f, s.y - in[1] - in[3])};
}

// Draws the whole frame into `r`. A flip starts at the far edge with a negative extent: a 16-wide
// frame is read from x = 16 with width -16.
void RenderSystem::drawSprite(const SpriteRef& sprite, const ScreenRect& r, const Color& c, bool flipX, bool flipY) {
  const SpriteFrame* f = sprite.resolve();
  if (!f) return;
  ScreenRect part{0.0f, 0.0f, static_cast<float>(f->w), static_cast<float>(f->h)};
  if (flipX) {
    part.x = part.w;
    part.w = -part.w;
  }
  if (flipY) {
    part.y = part.h;
    part.h = -part.h;
  }
  drawSpritePart(sprite, part, r, c);
}

void RenderSystem::drawSpritePart(const SpriteRef& sprite, const ScreenRect& part, const ScreenRect& r,
                                  const Color& c) {
  Impl& m = *impl_;
  if (!m.drawing || m.uiMuted) return;
  const SpriteFrame* f = sprite.resolve();
  if (!f || r.w == 0.0f || r.h == 0.0f || c.a <= 0.0f) return;
  // A negative width or height in `part` reads it mirrored.
  m.screen.blit(f->atlas->image(), static_cast<float>(f->x) + part.x, static_cast<float>(f->y) + part.y, part.w, part.h,
                r.x, r.y, r.w, r.h, toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
}

void RenderSystem::fillRect(const ScreenRect& r, const Color& c) {
  if (!impl_->drawing || impl_->uiMuted) return;
  impl_->screen.fill(r.x, r.y, r.w, r.h, toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
}

float RenderSystem::drawText(std::string_view text, Vec2 pos, int pixelScale, const Color& c, TextAlign align) {
  Impl& m = *impl_;
  const Font& font = Font::game();
  if (!font.loaded() || text.empty()) return 0.0f;
  if (!m.drawing || m.uiMuted) return measureText(text, pixelScale).x;
  const float s = static_cast<float>(std::max(1, pixelScale));
  const std::uint8_t cr = toByte(c.r), cg = toByte(c.g), cb = toByte(c.b), ca = toByte(c.a);
  float widest = 0.0f, y = pos.y;
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    const std::string_view line =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    const float w = static_cast<float>(font.lineWidth(line)) * s;
    widest = std::max(widest, w);
    const float x = align == TextAlign::Left     ? pos.x
                    : align == TextAlign::Center ? pos.x - std::floor(w * 0.5f)
                                                 : pos.x - w;
    font.forEachGlyph(line, [&](const Font::Glyph& g, int at, bool icon) {
      if (!g.frame || ca == 0) return;
      // Icons keep their own colours; they take the text's opacity only.
      m.screen.blit(g.frame->atlas->image(), static_cast<float>(g.frame->x + g.inkX), static_cast<float>(g.frame->y),
                    static_cast<float>(g.inkW), static_cast<float>(g.frame->h), x + static_cast<float>(at) * s, y,
                    static_cast<float>(g.inkW) * s, static_cast<float>(g.frame->h) * s, icon ? 255 : cr,
                    icon ? 255 : cg, icon ? 255 : cb, ca);
    });
    if (nl == std::string_view::npos) break;
    y += static_cast<float>(font.lineHeight() + font.lineSpacing()) * s;
    start = nl + 1;
  }
  return widest;
}

Vec2 RenderSystem::measureText(std::string_view text, int pixelScale) const {
  return Font::game().measure(text) * static_cast<float>(std::max(1, pixelScale));
}

void RenderSystem::setClip(const ScreenRect* r) {
  if (!r) {
    impl_->screen.setClip(nullptr);
    return;
  }
  const int x = static_cast<int>(std::floor(r->x)), y = static_cast<int>(std::floor(r->y));
  const ScreenPixels c{x, y, x + std::max(0, static_cast<int>(std::ceil(r->w))),
                       y + std::max(0, static_cast<int>(std::ceil(r->h)))};
  impl_->screen.setClip(&c);
}

// Undoes the offset and enlargement, then maps the canvas point back with z = 0. On a 1920 x 1080
// screen with k = 3, a view height of 5 and the camera at the origin, pixel (1176, 324) is canvas
// (392, 108) and world (1, 1).
Vec2 RenderSystem::screenToWorld(Vec2 px) const {
  const View v = impl_->computeView();
  const Vec4 w = v.canvasToWorld * Vec4((px.x - v.offX) / v.k, (px.y - v.offY) / v.k, 0.0f, 1.0f);
  return Vec2(w.x, w.y);
}

Vec2 RenderSystem::worldToScreen(const Vec3& world) const {
  const View v = impl_->computeView();
  const Vec4 c = v.worldToCanvas * Vec4(world, 1.0f);
  return Vec2(c.x * v.k + v.offX, c.y * v.k + v.offY);
}

float RenderSystem::screenPixelsPerUnit() const {
  // In that same setup 72 canvas pixels per unit times 3 gives 216.
  const View v = impl_->computeView();
  return v.ppu * v.k;
}

Camera* RenderSystem::camera() const { return Camera::main(impl_->world); }

Vec2 RenderSystem::canvasSize() const {
  const View v = impl_->computeView();
  return Vec2(static_cast<float>(v.cw), static_cast<float>(v.ch));
}

float RenderSystem::canvasScale() const { return impl_->computeView().k; }

// Figures of the latest render(); a skipped frame resets them to zero.
const RenderSystem::Stats& RenderSystem::stats() const { return impl_->stats; }

bool writeImagePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb,
                   std::string* error) {
  auto fail = [&](const std::string& e) {
    if (error) *error = path + ": " + e;
    return false;
  };
  if (width <= 0 || height <= 0 || argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return fail("the image size does not match its pixels");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb.data()), width, height, 32,
                                                      width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return fail(SDL_GetError());
  std::string bytes, err;
  const bool ok = encodePng(s, bytes, err);
  SDL_FreeSurface(s);
  if (!ok) return fail(err);
  std::string werr;
  if (!writeFileAtomic(path, bytes, &werr)) return fail(werr);
  return true;
}

}  // namespace qb
