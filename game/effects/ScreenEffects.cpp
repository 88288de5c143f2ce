#include "game/effects/ScreenEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/CameraShake.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/player/PlayerInterac.h"

namespace game {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kArtPixelsPerUnit = 40.0f;
constexpr float kHurtShakeGap = 0.2f;  // seconds between two hurt shakes

// The scatter of an event: a small hash stream of its own, never the world's generators.
struct Scatter {
  std::uint32_t s;
  explicit Scatter(std::uint32_t seed) : s(seed * 2654435761u + 0x9E3779B9u) {}
  float next() {  // 0 to 1
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s & 0xFFFFFFu) / static_cast<float>(0xFFFFFFu);
  }
};

// How each family's arc looks: radius (world units from the shoulder), start and end angles
// (degrees, facing right, 0 ahead, 90 up), thickness in art pixels, tail length (degrees) and
// colour. A spear thrusts: its "arc" is a streak straight ahead.
struct ArcShape {
  float radius, from, to, thickness, tail;
  qb::Color color;
  bool thrust;
};

ArcShape shapeOf(SwingFamily f) {
  switch (f) {
    case SwingFamily::Dagger: return {0.26f, 60.0f, -50.0f, 2.0f, 70.0f, qb::Color(0.92f, 0.96f, 1.0f, 0.9f), false};
    case SwingFamily::Spear: return {0.55f, 0.0f, 0.0f, 2.0f, 0.0f, qb::Color(0.85f, 0.92f, 1.0f, 0.9f), true};
    case SwingFamily::Hammer: return {0.34f, 110.0f, -70.0f, 4.0f, 80.0f, qb::Color(1.0f, 0.82f, 0.55f, 0.85f), false};
    case SwingFamily::Axe: return {0.38f, 100.0f, -80.0f, 3.0f, 100.0f, qb::Color(1.0f, 0.72f, 0.45f, 0.85f), false};
    case SwingFamily::Scythe: return {0.46f, 130.0f, -90.0f, 3.0f, 150.0f, qb::Color(0.85f, 0.7f, 1.0f, 0.85f), false};
    case SwingFamily::Sword:
    default: return {0.36f, 95.0f, -65.0f, 3.0f, 110.0f, qb::Color(0.9f, 0.95f, 1.0f, 0.85f), false};
  }
}

// One art pixel at a world point, snapped to the art pixel grid on screen.
void plot(qb::RenderSystem& r, qb::Vec2 world, float px, const qb::Color& c) {
  const qb::Vec2 s = r.worldToScreen(qb::Vec3(world.x, world.y, 0.0f));
  const float x = std::floor(s.x / px) * px, y = std::floor(s.y / px) * px;
  r.fillRect(qb::ScreenRect{x, y, px, px}, c);
}

bool facesLeft(const qb::Transform& t) {
  const float y = std::fmod(std::fabs(t.eulerAngles().y), 360.0f);
  return y > 90.0f && y < 270.0f;
}

}  // namespace

SwingFamily swingFamilyOf(int id) {
  // The melee weapons of the catalogue, by the family their art belongs to.
  if (id == 2 || id == 4 || id == 5) return SwingFamily::Hammer;
  if (id >= 7 && id <= 26) return SwingFamily::Sword;
  if (id >= 39 && id <= 41) return SwingFamily::Spear;
  if (id >= 42 && id <= 44) return SwingFamily::Axe;
  if (id == 45 || id == 46) return SwingFamily::Scythe;
  if (id == 47 || id == 48) return SwingFamily::Dagger;
  return SwingFamily::None;
}

void ScreenEffects::awake() {
  // Only the first copy (the one that outlives loads) shows anything; later ones go with their
  // object.
  if (!instance) instance.set(this);
}

void ScreenEffects::playerHurt(qb::Vec2) {
  ScreenEffects* fx = instance.get();
  if (!enabled || !fx) return;
  // Harm at every physics step (lava, a crowd) jolts once per moment, not a growing quake.
  const bool fresh = fx->hurtAge_ > kHurtShakeGap;
  fx->hurtAge_ = 0.0f;
  ++fx->hurts_;
  ++fx->events_;
  if (qb::CameraShake* shaker = qb::CameraShake::instance.get(); shaker && fresh)
    shaker->shakeSeeded(fx->hurtShake, fx->hurtShakeRoughness, fx->hurtShakeIn, fx->hurtShakeOut, fx->events_);
}

void ScreenEffects::swingStarted(const qb::Transform& pivot, int itemId, float seconds) {
  ScreenEffects* fx = instance.get();
  const SwingFamily family = swingFamilyOf(itemId);
  if (!enabled || !fx || family == SwingFamily::None) return;
  Swing s;
  s.pivot = pivot.gameObject().handle();
  s.family = family;
  s.seconds = std::max(0.05f, seconds);
  s.left = facesLeft(pivot);
  fx->swings_.push_back(s);
  ++fx->swingsShown_;
}

void ScreenEffects::blowLanded(qb::Vec2 at, float fromX) {
  ScreenEffects* fx = instance.get();
  if (!enabled || !fx) return;
  ++fx->events_;
  fx->sparks_.push_back(Spark{at, 0.0f, fromX > at.x, fx->events_});
  ++fx->blows_;
}

void ScreenEffects::update() {
  const float dt = world().time().deltaTime;
  clock_ += dt;
  hurtAge_ += dt;
  for (Swing& s : swings_) s.age += dt;
  swings_.erase(
      std::remove_if(swings_.begin(), swings_.end(), [](const Swing& s) { return s.age >= s.seconds || !s.pivot; }),
      swings_.end());
  for (Spark& s : sparks_) s.age += dt;
  sparks_.erase(
      std::remove_if(sparks_.begin(), sparks_.end(), [this](const Spark& s) { return s.age >= sparkSeconds; }),
      sparks_.end());

  vignette_ = 0.0f;
  PlayerInterac* p = PlayerInterac::Instance.get();
  if (p && p->maxHeath > 0.0f && p->heath > 0.0f && p->heath <= p->maxHeath * lowHealth) {
    // Stronger the closer to 0, beating a little over once a second.
    const float depth = 1.0f - p->heath / (p->maxHeath * lowHealth);
    const float beat = 0.5f + 0.5f * std::sin(clock_ * 2.0f * kPi * 1.2f);
    vignette_ = (0.45f + 0.55f * depth) * (0.55f + 0.45f * beat);
  }
  if (p && p->heath <= 0.0f && !p->gameObject().activeSelf()) deadFor_ = deadFor_ < 0.0f ? 0.0f : deadFor_ + dt;
  else deadFor_ = -1.0f;
  tintCharacter();
}

void ScreenEffects::tintCharacter() {
  // The hurt flash reddens the character's own sprite; its opacity (the invulnerability blink)
  // is left alone.
  const bool flash = enabled && hurtAge_ < hurtFlashSeconds;
  qb::SpriteRenderer* sr = nullptr;
  if (PlayerInterac* p = PlayerInterac::Instance.get()) sr = p->gameObject().getComponent<qb::SpriteRenderer>();
  if (tinted_ && tintedSprite_ && (!flash || tintedSprite_.get() != sr)) {
    qb::SpriteRenderer* old = tintedSprite_.get();
    old->color = qb::Color(1.0f, 1.0f, 1.0f, old->color.a);
  }
  tinted_ = false;
  if (!flash || !sr) return;
  sr->color = qb::Color(1.0f, 0.5f, 0.45f, sr->color.a);
  tintedSprite_ = qb::Handle<qb::SpriteRenderer>(sr);
  tinted_ = true;
}

void ScreenEffects::drawSwing(qb::RenderSystem& r, const Swing& s) const {
  qb::GameObject* go = s.pivot.get();
  if (!go || !go->activeInHierarchy()) return;
  const ArcShape a = shapeOf(s.family);
  const qb::Vec3 p3 = go->transform().position();
  const qb::Vec2 o(p3.x, p3.y);
  const float px = std::max(1.0f, std::round(r.screenPixelsPerUnit() / kArtPixelsPerUnit));
  const float unit = 1.0f / kArtPixelsPerUnit;
  // The head sweeps over the first 45 % of the swing; the whole arc fades over the rest.
  const float t = s.age / s.seconds;
  const float sweep = std::min(1.0f, t / 0.45f);
  const float fade = t < 0.45f ? 1.0f : std::max(0.0f, 1.0f - (t - 0.45f) / 0.55f);
  const float side = s.left ? -1.0f : 1.0f;
  if (a.thrust) {
    const float reach = a.radius * (0.35f + 0.65f * sweep);
    for (float d = 0.12f; d <= reach; d += unit) {
      const float k = (d - 0.12f) / std::max(unit, reach - 0.12f);
      qb::Color c = a.color;
      c.a *= fade * (0.25f + 0.75f * k);
      plot(r, o + qb::Vec2(side * d, 0.0f), px, c);
      if (k > 0.4f)
        plot(r, o + qb::Vec2(side * d, unit * ((static_cast<int>(d / unit) & 1) ? 1.0f : -1.0f)), px,
             qb::Color(c.r, c.g, c.b, c.a * 0.5f));
    }
    return;
  }
  const float head = a.from + (a.to - a.from) * sweep;
  const float tailEnd = a.from + (a.to - a.from) * std::max(0.0f, sweep - a.tail / std::fabs(a.to - a.from));
  const float span = std::fabs(head - tailEnd);
  if (span < 1.0f) return;
  // One art pixel apart along the rim, the head brightest, thinning toward the tail.
  const float stepDeg = std::max(1.0f, (unit / a.radius) * 180.0f / kPi);
  const float dir = a.to < a.from ? -1.0f : 1.0f;
  for (float ang = tailEnd; dir * (head - ang) >= 0.0f; ang += dir * stepDeg) {
    const float k = std::fabs(ang - tailEnd) / span;  // 0 at the tail, 1 at the head
    const int thick = std::max(1, static_cast<int>(std::lround(a.thickness * (0.4f + 0.6f * k))));
    const float rad = ang * kPi / 180.0f;
    const qb::Vec2 dirv(side * std::cos(rad), std::sin(rad));
    for (int i = 0; i < thick; ++i) {
      qb::Color c = i == 0 ? qb::Color(1.0f, 1.0f, 1.0f, a.color.a) : a.color;
      c.a = std::min(1.0f, c.a * 1.15f) * fade * (0.35f + 0.65f * k);
      plot(r, o + dirv * (a.radius - static_cast<float>(i) * unit), px, c);
    }
  }
}

void ScreenEffects::drawSpark(qb::RenderSystem& r, const Spark& s) const {
  const float px = std::max(1.0f, std::round(r.screenPixelsPerUnit() / kArtPixelsPerUnit));
  const float unit = 1.0f / kArtPixelsPerUnit;
  const float t = s.age / sparkSeconds;
  Scatter rnd(s.seed);
  // A white-hot point for the first moment.
  if (t < 0.3f) {
    const qb::Color w(1.0f, 1.0f, 0.9f, 1.0f - t / 0.3f);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (dx == 0 || dy == 0) plot(r, s.at + qb::Vec2(dx * unit, dy * unit), px, w);
  }
  // Sparks thrown away from the blow's origin, yellow cooling to orange, each a short streak.
  const int n = 7;
  for (int i = 0; i < n; ++i) {
    float ang = (-70.0f + 140.0f * rnd.next()) * kPi / 180.0f;
    const float speed = 0.6f + 0.9f * rnd.next();
    const float away = s.left ? -1.0f : 1.0f;
    const qb::Vec2 v(away * std::cos(ang) * speed, std::sin(ang) * speed + 0.2f);
    const float dist = t * (1.0f - 0.45f * t);  // slowing down
    const qb::Vec2 head = s.at + v * (dist * sparkSeconds * 2.0f) + qb::Vec2(0.0f, -0.3f * t * t * sparkSeconds);
    const qb::Color c(1.0f, 0.95f - 0.45f * t, 0.55f - 0.45f * t, 1.0f - t);
    plot(r, head, px, c);
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    if (len > 0.0f && t < 0.7f)
      plot(r, head - v * (unit / len), px, qb::Color(c.r, c.g * 0.8f, c.b * 0.6f, c.a * 0.6f));
  }
}

void ScreenEffects::drawVignette(qb::RenderSystem& r) const {
  // Bands from the edges inward, each a little fainter: a soft red rim in whole blocks.
  const qb::Vec2 size = r.screenSize();
  const float band = std::max(2.0f, std::round(std::min(size.x, size.y) / 60.0f));
  constexpr int kBands = 6;
  for (int i = 0; i < kBands; ++i) {
    const float a = vignette_ * 0.34f * (1.0f - static_cast<float>(i) / kBands);
    const qb::Color c(0.75f, 0.02f, 0.04f, a);
    const float o = band * static_cast<float>(i);
    r.fillRect(qb::ScreenRect{o, o, size.x - 2.0f * o, band}, c);
    r.fillRect(qb::ScreenRect{o, size.y - o - band, size.x - 2.0f * o, band}, c);
    r.fillRect(qb::ScreenRect{o, o + band, band, size.y - 2.0f * o - 2.0f * band}, c);
    r.fillRect(qb::ScreenRect{size.x - o - band, o + band, band, size.y - 2.0f * o - 2.0f * band}, c);
  }
}

void ScreenEffects::onGui() {
  if (!enabled) return;
  qb::RenderSystem* r = world().subsystem<qb::RenderSystem>();
  if (!r || !r->drawingFrame() || !r->camera()) return;
  for (const Swing& s : swings_) drawSwing(*r, s);
  for (const Spark& s : sparks_) drawSpark(*r, s);
  if (vignette_ > 0.0f) drawVignette(*r);
  if (deadFor_ >= 0.0f) {
    const float k = std::min(1.0f, deadFor_ / std::max(0.01f, deathFadeSeconds));
    const qb::Vec2 size = r->screenSize();
    r->fillRect(qb::ScreenRect{0.0f, 0.0f, size.x, size.y}, qb::Color(0.03f, 0.0f, 0.04f, deathFadeDarkness * k));
  }
}

void ScreenEffects::registerClass(qb::ComponentRegistry& r) {
  r.add<ScreenEffects>("ScreenEffects")
      .field("lowHealth", &ScreenEffects::lowHealth)
      .field("hurtFlashSeconds", &ScreenEffects::hurtFlashSeconds)
      .field("hurtShake", &ScreenEffects::hurtShake)
      .field("hurtShakeRoughness", &ScreenEffects::hurtShakeRoughness)
      .field("hurtShakeIn", &ScreenEffects::hurtShakeIn)
      .field("hurtShakeOut", &ScreenEffects::hurtShakeOut)
      .field("sparkSeconds", &ScreenEffects::sparkSeconds)
      .field("deathFadeSeconds", &ScreenEffects::deathFadeSeconds)
      .field("deathFadeDarkness", &ScreenEffects::deathFadeDarkness);
}

}  // namespace game
