/*
 * Shows combat feedback: weapon trails, hit sparks, a red tint and camera jolt on harm, a low
 * health rim and a fade on death. The entry points playerHurt, swingStarted and blowLanded find
 * the single live object through `instance` and record the event there. update() then ages and
 * drops those records and works out the rim, the death timer and the tint, and onGui() draws from
 * that state without changing it. Which trail a weapon gets comes from a table parsed once from
 * JSON, whose errors stop the load.
 */
#include "game/effects/ScreenEffects.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DataError.h"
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
constexpr const char* kSwingsFile = "settings/swings.json";

// The scatter of an event: a small hash stream of its own, never the world's generators.
struct Scatter {
  // The same seed gives the same sequence, which lets a spark be redrawn every frame without
  // storing its directions.
  std::uint32_t s;
  explicit Scatter(std::uint32_t seed) : s(seed * 2654435761u + 0x9E3779B9u) {}
  float next() {  // 0 to 1
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // The low 24 bits fit a float exactly, so the quotient stays from 0 to 1, both ends included.
    return static_cast<float>(s & 0xFFFFFFu) / static_cast<float>(0xFFFFFFu);
  }
};

// One art pixel at a world point, snapped to the art pixel grid on screen.
void plot(qb::RenderSystem& r, qb::Vec2 world, float px, const qb::Color& c) {
  // Snapping happens in screen pixels: with px 3, a point at screen x 100 lands on 99.
  const qb::Vec2 s = r.worldToScreen(qb::Vec3(world.x, world.y, 0.0f));
  const float x = std::floor(s.x / px) * px, y = std::floor(s.y / px) * px;
  r.fillRect(qb::ScreenRect{x, y, px, px}, c);
}

// Left means turned more than a quarter about y. Taking the absolute value and the remainder makes
// -180 and 540 both count as 180.
bool facesLeft(const qb::Transform& t) {
  const float y = std::fmod(std::fabs(t.eulerAngles().y), 360.0f);
  return y > 90.0f && y < 270.0f;
}

}  // namespace

SwingFamily SwingTable::familyOf(int itemId) const {
  const auto it = families.find(itemId);
  return it == families.end() ? SwingFamily::None : it->second;
}

SwingTable SwingTable::parse(const qb::Json& j, const std::string& source) {
  static const std::pair<const char*, SwingFamily> kNames[] = {
      {"sword", SwingFamily::Sword},   {"dagger", SwingFamily::Dagger}, {"spear", SwingFamily::Spear},
      {"hammer", SwingFamily::Hammer}, {"axe", SwingFamily::Axe},       {"scythe", SwingFamily::Scythe}};
  // Always throws, so the code after each check may rely on what was checked.
  auto fail = [&](const std::string& what) { throw qb::DataError(source + ": " + what); };
  if (!j.is_object() || !j.contains("families") || !j["families"].is_object())
    fail("'families' must be an object of swing families");
  SwingTable t;
  // Shared by all families, so a weapon listed twice is refused, whether in two families or twice
  // in one.
  std::map<int, std::string> owner;  // which family claimed an identifier
  for (const auto& entry : j["families"].items()) {
    // Plain references, not structured bindings: the lambdas below capture them.
    const std::string& name = entry.key();
    const qb::Json& f = entry.value();
    // Keys that begin with two slashes serve as notes in the JSON and are skipped.
    if (name.rfind("//", 0) == 0) continue;
    const auto known =
        std::find_if(std::begin(kNames), std::end(kNames), [&](const auto& n) { return name == n.first; });
    if (known == std::end(kNames))
      fail("'families." + name + "' is not a swing family (sword, dagger, spear, hammer, axe, scythe)");
    const std::string at = "'families." + name;
    if (!f.is_object()) fail(at + "' must be an object");
    SwingArc a;
    auto number = [&](const char* key, double lo, double hi) {
      if (!f.contains(key) || !f[key].is_number() || f[key].get<double>() < lo || f[key].get<double>() > hi)
        fail(at + "." + key + "' must be a number from " + qb::Json(lo).dump() + " to " + qb::Json(hi).dump());
      return f[key].get<float>();
    };
    a.radius = number("radius", 0.05, 4.0);
    a.from = number("from", -360.0, 360.0);
    a.to = number("to", -360.0, 360.0);
    a.thickness = number("thickness", 1.0, 16.0);
    a.tail = number("tail", 0.0, 360.0);
    // A missing color becomes a null value, which fails the array test below and gets the same
    // message as a malformed one.
    const qb::Json& c = f.contains("color") ? f["color"] : qb::Json();
    if (!c.is_array() || c.size() != 4 || !std::all_of(c.begin(), c.end(), [](const qb::Json& v) {
          return v.is_number() && v.get<double>() >= 0.0 && v.get<double>() <= 1.0;
        }))
      fail(at + ".color' must be [r, g, b, a], each from 0 to 1");
    a.color = qb::Color(c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>());
    if (f.contains("thrust") && !f["thrust"].is_boolean()) fail(at + ".thrust' must be true or false");
    a.thrust = f.value("thrust", false);
    // An arc that does not turn draws nothing: only a thrust may keep from and to equal.
    if (!a.thrust && a.from == a.to) fail(at + "': 'from' and 'to' must differ for an arc");
    t.arcs[static_cast<std::size_t>(known->second)] = a;
    if (!f.contains("items") || !f["items"].is_array()) fail(at + ".items' must be a list of weapon identifiers");
    auto claim = [&](const qb::Json& v) {
      // The range is checked as long long before the value is narrowed to int.
      if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 100000)
        fail(at + ".items' holds " + v.dump() + ", not a weapon identifier");
      const int id = v.get<int>();
      // emplace leaves an existing entry alone, so `it` then names the family that claimed the
      // weapon first.
      if (auto [it, fresh] = owner.emplace(id, name); !fresh)
        fail(at + ".items': weapon " + std::to_string(id) + " already swings as " + it->second);
      t.families[id] = known->second;
    };
    for (const qb::Json& item : f["items"]) {
      if (!item.is_array()) {
        claim(item);
        continue;
      }
      // A run includes both ends, so [5, 8] claims 5, 6, 7 and 8. The limit on the difference
      // stops a mistyped end from claiming a huge range.
      if (item.size() != 2 || !item[0].is_number_integer() || !item[1].is_number_integer() ||
          item[0].get<long long>() > item[1].get<long long>() ||
          item[1].get<long long>() - item[0].get<long long>() > 1000)
        fail(at + ".items' run " + item.dump() + " must be [first, last] with first at most last");
      for (long long id = item[0].get<long long>(); id <= item[1].get<long long>(); ++id) claim(qb::Json(id));
    }
  }
  return t;
}

const SwingTable& SwingTable::game() {
  static const SwingTable t = parse(qb::loadJsonAsset(kSwingsFile, "swing settings"), kSwingsFile);
  return t;
}

SwingFamily swingFamilyOf(int id) { return SwingTable::game().familyOf(id); }

void ScreenEffects::awake() {
  // Only the first copy (the one that outlives loads) shows anything; later ones go with their
  // object.
  if (instance) return;
  instance.set(this);
  // Read the swing table now, so a bad file stops the game as it starts, not at the first swing.
  SwingTable::game();
}

void ScreenEffects::playerHurt(qb::Vec2) {
  ScreenEffects* fx = instance.get();
  if (!enabled || !fx) return;
  // Harm at every physics step (lava, a crowd) jolts once per moment, not a growing quake.
  const bool fresh = fx->hurtAge_ > fx->hurtShakeGap;
  // Reset by every hurt, even one without a jolt, so steady harm stays quiet until a pause longer
  // than the gap. With a gap of 0.5 s, hits at 0, 0.3 and 0.6 s jolt once, at 0.
  fx->hurtAge_ = 0.0f;
  ++fx->hurts_;
  ++fx->events_;
  if (qb::CameraShake* shaker = qb::CameraShake::instance.get(); shaker && fresh)
    shaker->shakeSeeded(fx->hurtShake, fx->hurtShakeRoughness, fx->hurtShakeIn, fx->hurtShakeOut, fx->events_);
}

// Weapons outside the table leave no trail. The pivot is kept as a handle and its position read
// while drawing, so the trail follows it, but the facing is fixed here at the start.
void ScreenEffects::swingStarted(const qb::Transform& pivot, int itemId, float seconds) {
  ScreenEffects* fx = instance.get();
  const SwingFamily family = swingFamilyOf(itemId);
  if (!enabled || !fx || family == SwingFamily::None) return;
  Swing s;
  s.pivot = pivot.gameObject().handle();
  s.family = family;
  // The floor keeps the division by `seconds` in drawSwing away from zero.
  s.seconds = std::max(0.05f, seconds);
  s.left = facesLeft(pivot);
  fx->swings_.push_back(s);
  ++fx->swingsShown_;
}

void ScreenEffects::blowLanded(qb::Vec2 at, float fromX) {
  ScreenEffects* fx = instance.get();
  if (!enabled || !fx) return;
  ++fx->events_;
  // A blow from the right sends the sparks left: fromX 5 against a hit at x 3 sets the flag. The
  // event count is the seed, so successive blows scatter differently.
  fx->sparks_.push_back(Spark{at, 0.0f, fromX > at.x, fx->events_});
  ++fx->blows_;
}

void ScreenEffects::update() {
  const float dt = world().time().deltaTime;
  clock_ += dt;
  hurtAge_ += dt;
  for (Swing& s : swings_) s.age += dt;
  // Finished swings go, and so do those whose pivot no longer exists.
  swings_.erase(
      std::remove_if(swings_.begin(), swings_.end(), [](const Swing& s) { return s.age >= s.seconds || !s.pivot; }),
      swings_.end());
  for (Spark& s : sparks_) s.age += dt;
  sparks_.erase(
      std::remove_if(sparks_.begin(), sparks_.end(), [this](const Spark& s) { return s.age >= sparkSeconds; }),
      sparks_.end());

  vignette_ = 0.0f;
  PlayerInterac* p = PlayerInterac::Instance.get();
  // The test for health above 0 also keeps the division below from dividing by zero when lowHealth
  // is 0.
  if (p && p->maxHeath > 0.0f && p->heath > 0.0f && p->heath <= p->maxHeath * lowHealth) {
    // Stronger the closer to 0, beating a little over once a second.
    const float depth = 1.0f - p->heath / (p->maxHeath * lowHealth);
    const float beat = 0.5f + 0.5f * std::sin(clock_ * 2.0f * kPi * pulsePerSecond);
    // With a maximum of 100, lowHealth 0.3 and health 15, depth is 0.5 and the first factor 0.725;
    // the beat then moves the result between about 0.40 and 0.725.
    vignette_ = (0.45f + 0.55f * depth) * (0.55f + 0.45f * beat);
  }
  // -1 means not dead. The first frame with health gone and the object switched off sets 0, later
  // ones add dt, and a return to life resets it.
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
  // The old tint is undone before a new one is laid on, both when the flash ends and when the
  // character's sprite has changed. The color goes back to white rather than to a remembered
  // value.
  if (tinted_ && tintedSprite_ && (!flash || tintedSprite_.get() != sr)) {
    qb::SpriteRenderer* old = tintedSprite_.get();
    old->color = qb::Color(1.0f, 1.0f, 1.0f, old->color.a);
  }
  tinted_ = false;
  if (!flash || !sr) return;
  sr->color = qb::Color(hurtTint.r, hurtTint.g, hurtTint.b, sr->color.a);
  tintedSprite_ = qb::Handle<qb::SpriteRenderer>(sr);
  tinted_ = true;
}

void ScreenEffects::drawSwing(qb::RenderSystem& r, const Swing& s) const {
  qb::GameObject* go = s.pivot.get();
  if (!go || !go->activeInHierarchy()) return;
  const SwingArc& a = SwingTable::game().arcOf(s.family);
  const qb::Vec3 p3 = go->transform().position();
  const qb::Vec2 o(p3.x, p3.y);
  // The size of an art pixel on screen, in whole pixels and at least 1: at 120 screen pixels per
  // unit it is 3.
  const float px = std::max(1.0f, std::round(r.screenPixelsPerUnit() / kArtPixelsPerUnit));
  const float unit = 1.0f / kArtPixelsPerUnit;
  // The head sweeps over the first 45 % of the swing; the whole arc fades over the rest.
  const float t = s.age / s.seconds;
  // For a swing of 0.4 s, age 0.09 gives t 0.225 and sweep 0.5 at full opacity; age 0.29 gives t
  // 0.725, a finished sweep and fade 0.5.
  const float sweep = std::min(1.0f, t / 0.45f);
  const float fade = t < 0.45f ? 1.0f : std::max(0.0f, 1.0f - (t - 0.45f) / 0.55f);
  const float side = s.left ? -1.0f : 1.0f;
  if (a.thrust) {
    // A thrust is a straight line that grows from 35 % of the radius to all of it, starting 0.12
    // units from the pivot; a shorter reach draws nothing.
    const float reach = a.radius * (0.35f + 0.65f * sweep);
    for (float d = 0.12f; d <= reach; d += unit) {
      const float k = (d - 0.12f) / std::max(unit, reach - 0.12f);
      qb::Color c = a.color;
      c.a *= fade * (0.25f + 0.75f * k);
      plot(r, o + qb::Vec2(side * d, 0.0f), px, c);
      // The outer part is thickened by fainter pixels that alternate above and below the line.
      if (k > 0.4f)
        plot(r, o + qb::Vec2(side * d, unit * ((static_cast<int>(d / unit) & 1) ? 1.0f : -1.0f)), px,
             qb::Color(c.r, c.g, c.b, c.a * 0.5f));
    }
    return;
  }
  const float head = a.from + (a.to - a.from) * sweep;
  // The tail trails the head by a.tail degrees but never starts before `from`. From 90 to -90 with
  // tail 60, sweep 0.5 puts the head at 0 and the tail end at 60. parse() refuses an arc with
  // equal ends, which would divide by zero here.
  const float tailEnd = a.from + (a.to - a.from) * std::max(0.0f, sweep - a.tail / std::fabs(a.to - a.from));
  const float span = std::fabs(head - tailEnd);
  // Also keeps the division by span below from being by zero, as at age 0, when head and tail
  // coincide.
  if (span < 1.0f) return;
  // One art pixel apart along the rim, the head brightest, thinning toward the tail.
  const float stepDeg = std::max(1.0f, (unit / a.radius) * 180.0f / kPi);
  const float dir = a.to < a.from ? -1.0f : 1.0f;
  // Multiplying by dir lets one test end the loop for arcs turning either way.
  for (float ang = tailEnd; dir * (head - ang) >= 0.0f; ang += dir * stepDeg) {
    const float k = std::fabs(ang - tailEnd) / span;  // 0 at the tail, 1 at the head
    // With thickness 5, the trail is 2 pixels deep at the tail and 5 at the head.
    const int thick = std::max(1, static_cast<int>(std::lround(a.thickness * (0.4f + 0.6f * k))));
    const float rad = ang * kPi / 180.0f;
    // Only the horizontal part is mirrored, so a left-facing swing keeps the same heights and the
    // table needs no second set of angles.
    const qb::Vec2 dirv(side * std::cos(rad), std::sin(rad));
    // Pixels are laid from the rim inward: the outermost is white, the rest have the family's
    // color.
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
  // Rebuilt from the seed at each draw, so every spark keeps its path from frame to frame. The two
  // draws per spark below must keep their number and order, or all later sparks change.
  Scatter rnd(s.seed);
  // A white-hot point for the first moment.
  if (t < 0.3f) {
    const qb::Color w(1.0f, 1.0f, 0.9f, 1.0f - t / 0.3f);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (dx == 0 || dy == 0) plot(r, s.at + qb::Vec2(dx * unit, dy * unit), px, w);
  }
  // Sparks thrown away from the blow's origin, yellow cooling to orange, each a short streak.
  for (int i = 0; i < sparkCount; ++i) {
    float ang = (-70.0f + 140.0f * rnd.next()) * kPi / 180.0f;
    const float speed = 0.6f + 0.9f * rnd.next();
    const float away = s.left ? -1.0f : 1.0f;
    const qb::Vec2 v(away * std::cos(ang) * speed, std::sin(ang) * speed + 0.2f);
    // Comes to 0.3875 at t 0.5 and 0.55 at t 1; it grows all the way, so sparks slow down without
    // turning back.
    const float dist = t * (1.0f - 0.45f * t);  // slowing down
    const qb::Vec2 head = s.at + v * (dist * sparkSeconds * 2.0f) + qb::Vec2(0.0f, -0.3f * t * t * sparkSeconds);
    const qb::Color c(1.0f, 0.95f - 0.45f * t, 0.55f - 0.45f * t, 1.0f - t);
    plot(r, head, px, c);
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    // The second pixel lies one art pixel behind the head and is dropped for the last 30 % of the
    // spark's life. The length test guards the division.
    if (len > 0.0f && t < 0.7f)
      plot(r, head - v * (unit / len), px, qb::Color(c.r, c.g * 0.8f, c.b * 0.6f, c.a * 0.6f));
  }
}

void ScreenEffects::drawVignette(qb::RenderSystem& r) const {
  // Bands from the edges inward, each a little fainter: a soft red rim in whole blocks.
  const qb::Vec2 size = r.screenSize();
  // On a 1920 by 1080 screen a band is 18 pixels, so the six of them reach 108 pixels inward.
  const float band = std::max(2.0f, std::round(std::min(size.x, size.y) / 60.0f));
  constexpr int kBands = 6;
  for (int i = 0; i < kBands; ++i) {
    const float a = vignette_ * vignetteAlpha * (1.0f - static_cast<float>(i) / kBands);
    const qb::Color c(vignetteColor.r, vignetteColor.g, vignetteColor.b, a);
    const float o = band * static_cast<float>(i);
    r.fillRect(qb::ScreenRect{o, o, size.x - 2.0f * o, band}, c);
    r.fillRect(qb::ScreenRect{o, size.y - o - band, size.x - 2.0f * o, band}, c);
    // The side strips start below the top strip and end above the bottom one, so no corner is
    // blended twice and darkened.
    r.fillRect(qb::ScreenRect{o, o + band, band, size.y - 2.0f * o - 2.0f * band}, c);
    r.fillRect(qb::ScreenRect{size.x - o - band, o + band, band, size.y - 2.0f * o - 2.0f * band}, c);
  }
}

void ScreenEffects::onGui() {
  if (!enabled) return;
  qb::RenderSystem* r = world().subsystem<qb::RenderSystem>();
  // The helpers convert world points to the screen, so they run only while a frame is being drawn
  // and a camera exists.
  if (!r || !r->drawingFrame() || !r->camera()) return;
  for (const Swing& s : swings_) drawSwing(*r, s);
  for (const Spark& s : sparks_) drawSpark(*r, s);
  if (vignette_ > 0.0f) drawVignette(*r);
  // Drawn last, so the fade covers trails, sparks and rim alike.
  if (deadFor_ >= 0.0f) {
    // With deathFadeSeconds 2 and darkness 0.8, half a second after death k is 0.25 and the
    // overlay's alpha 0.2. The floor of 0.01 lets a setting of 0 mean an almost instant fade.
    const float k = std::min(1.0f, deadFor_ / std::max(0.01f, deathFadeSeconds));
    const qb::Vec2 size = r->screenSize();
    r->fillRect(qb::ScreenRect{0.0f, 0.0f, size.x, size.y},
                qb::Color(deathFadeColor.r, deathFadeColor.g, deathFadeColor.b, deathFadeDarkness * k));
  }
}

// sparkSeconds must stay above 0, since drawSpark divides by it; deathFadeSeconds may be 0, since
// onGui() floors it.
void ScreenEffects::registerClass(qb::ComponentRegistry& r) {
  r.add<ScreenEffects>("ScreenEffects")
      .field("lowHealth", &ScreenEffects::lowHealth)
      .field("hurtFlashSeconds", &ScreenEffects::hurtFlashSeconds)
      .field("hurtShake", &ScreenEffects::hurtShake)
      .field("hurtShakeRoughness", &ScreenEffects::hurtShakeRoughness)
      .field("hurtShakeIn", &ScreenEffects::hurtShakeIn)
      .field("hurtShakeOut", &ScreenEffects::hurtShakeOut)
      .field("hurtShakeGap", &ScreenEffects::hurtShakeGap, 0.0, 10.0)
      .field("hurtTint", &ScreenEffects::hurtTint)
      .field("sparkSeconds", &ScreenEffects::sparkSeconds, 0.01, 10.0)
      .field("sparkCount", &ScreenEffects::sparkCount, 0.0, 64.0)
      .field("pulsePerSecond", &ScreenEffects::pulsePerSecond, 0.0, 20.0)
      .field("vignetteColor", &ScreenEffects::vignetteColor)
      .field("vignetteAlpha", &ScreenEffects::vignetteAlpha, 0.0, 1.0)
      .field("deathFadeSeconds", &ScreenEffects::deathFadeSeconds)
      .field("deathFadeDarkness", &ScreenEffects::deathFadeDarkness, 0.0, 1.0)
      .field("deathFadeColor", &ScreenEffects::deathFadeColor);
}

}  // namespace game
