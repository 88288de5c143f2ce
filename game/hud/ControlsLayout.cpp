/*
 * Reads the standard control places from the HUD template, packs layouts into checked integers for
 * the preferences and back, and writes a layout onto a live HUD. One index, the order of kNames,
 * picks a control in standard(), its entry in places, its preference key and the salt of its
 * check. Places are stored unmirrored, and shown and setShown convert for left-handed play.
 */
#include "game/hud/ControlsLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/UiTypes.h"

namespace game {

namespace {

constexpr const char* kHud = "templates/hud.json";
// The controls a layout places; the pick-up button shares the power button's place.
constexpr const char* kNames[] = {"MoveStick", "AimStick", "Melee", "Jump", "Power"};
constexpr const char* kFollowsPower = "Pickup";
// Takes four bits of the global value, so it must not exceed 15. A stored value with another
// number is refused, and load then returns the standard layout.
constexpr int kVersion = 1;

// Mixes the payload and salt into six bits, 0 to 63, with unsigned arithmetic that may wrap. The
// salt is the control's index, so one control's value stored under another's key is refused.
int check(std::uint32_t payload, int salt) {
  std::uint32_t h = (payload + 0x9E37u * static_cast<std::uint32_t>(salt + 1)) * 2654435761u;
  return static_cast<int>((h >> 13) & 63u);
}

// Searches direct children only and returns the first match or null. The pointer goes into node,
// which must outlive it.
const qb::Json* child(const qb::Json& node, const std::string& name) {
  if (!node.contains("children")) return nullptr;
  for (const qb::Json& c : node["children"])
    if (c.value("name", std::string()) == name) return &c;
  return nullptr;
}

qb::Vec2 vec(const qb::Json& j, qb::Vec2 fallback) {
  if (!j.is_array() || j.size() != 2) return fallback;
  return {j[0].get<float>(), j[1].get<float>()};
}

float alphaOf(const qb::Json& c, const char* key, float fallback) {
  return c.contains(key) && c[key].is_array() && c[key].size() == 4 ? c[key][3].get<float>() : fallback;
}

std::string keyOf(size_t i) { return std::string(ControlsLayout::kKey) + "." + kNames[i]; }

}  // namespace

// The lambda runs on the first call and its list is kept, so returned references stay valid. If it
// throws, nothing is kept and the next call reads the template again.
const std::vector<ControlsLayout::Control>& ControlsLayout::standard() {
  static const std::vector<Control> controls = [] {
    std::vector<Control> out;
    const qb::Json hud = qb::loadJsonAsset(kHud, "HUD template");
    // Default widgets supply the opacity where the template gives no colour.
    const qb::OnScreenButton button;
    const qb::OnScreenJoystick stick;
    for (const char* name : kNames) {
      const qb::Json* node = child(hud, name);
      if (!node || !node->contains("components") || (*node)["components"].empty())
        throw qb::DataError(std::string(kHud) + ": the on-screen control '" + name + "' is missing");
      const qb::Json& c = (*node)["components"][0];
      Control ctl;
      ctl.name = name;
      const bool isStick = c.value("type", std::string()) == "OnScreenJoystick";
      ctl.sprite = qb::SpriteRef(c.value(isStick ? "baseSprite" : "sprite", std::string()));
      ctl.size = vec(c.value("size", qb::Json::array()), qb::Vec2(0.0f));
      // Settled before the place, because the centre below depends on the size.
      if (ctl.size.x <= 0.0f || ctl.size.y <= 0.0f) ctl.size = qb::spriteSize(ctl.sprite);
      qb::UiAnchor anchor;
      if (!qb::UiAnchor::fromName(c.value("anchor", std::string()), anchor) || anchor.point.y != 1.0f ||
          (anchor.point.x != 0.0f && anchor.point.x != 1.0f))
        throw qb::DataError(std::string(kHud) + ": the on-screen control '" + name +
                            "' must hang from a bottom corner (bottomLeft or bottomRight)");
      const qb::Vec2 off = vec(c.value("offset", qb::Json::array()), qb::Vec2(0.0f));
      ctl.place.right = anchor.point.x == 1.0f;
      // The offset runs from the corner to the control's near edges, negative leftwards and
      // upwards; the signs are turned and half the size added to reach the centre. At bottom
      // right, offset (-20, -10) with size 80 by 60 gives dx 20 + 40 = 60 and dy 10 + 30 = 40.
      ctl.place.dx = (ctl.place.right ? -off.x : off.x) + ctl.size.x / 2.0f;
      ctl.place.dy = -off.y + ctl.size.y / 2.0f;
      ctl.alpha = isStick ? alphaOf(c, "knobColor", stick.knobColor.a) : alphaOf(c, "color", button.color.a);
      ctl.baseAlpha = isStick ? alphaOf(c, "baseColor", stick.baseColor.a) : ctl.alpha;
      out.push_back(ctl);
    }
    return out;
  }();
  return controls;
}

ControlsLayout ControlsLayout::standardLayout() {
  ControlsLayout l;
  for (const Control& c : standard()) l.places.push_back(c.place);
  return l;
}

// Side in bit 0, dx in bits 1 to 9, dy in 10 to 17, scale above kMinScale in 18 to 24, check in 25
// to 30; bit 31 stays clear, so the result is not negative. Distances are rounded to whole pixels
// and clamped. Right, dx 100, dy 50, scale 100 gives the payload 1 + 200 + 51200 + 6553600 =
// 6605001.
int ControlsLayout::packPlace(const Place& p, int salt) {
  const auto dx = static_cast<std::uint32_t>(std::clamp(std::lround(p.dx), 0L, 511L));
  const auto dy = static_cast<std::uint32_t>(std::clamp(std::lround(p.dy), 0L, 255L));
  const auto sc = static_cast<std::uint32_t>(std::clamp(p.scale, kMinScale, kMaxScale) - kMinScale);
  const std::uint32_t payload = (p.right ? 1u : 0u) | (dx << 1) | (dy << 10) | (sc << 18);
  return static_cast<int>(payload | (static_cast<std::uint32_t>(check(payload, salt)) << 25));
}

bool ControlsLayout::unpackPlace(int value, int salt, Place& out) {
  if (value < 0) return false;
  const auto v = static_cast<std::uint32_t>(value);
  const std::uint32_t payload = v & ((1u << 25) - 1u);
  if (static_cast<int>(v >> 25) != check(payload, salt)) return false;
  // Seven bits reach 127, a scale of 202, so the upper limit needs a test; the lower one holds by
  // construction.
  const int sc = static_cast<int>((payload >> 18) & 127u) + kMinScale;
  if (sc > kMaxScale) return false;
  out.right = (payload & 1u) != 0;
  out.dx = static_cast<float>((payload >> 1) & 511u);
  out.dy = static_cast<float>((payload >> 10) & 255u);
  out.scale = sc;
  return true;
}

// Opacity in bits 0 to 6, the hand flag in bit 7, the version in 8 to 11, the check in 12 to 17.
// Opacity 100, left-handed, gives the payload 100 + 128 + 256 = 484.
int ControlsLayout::packGlobal(int opacity, bool leftHanded) {
  const auto op = static_cast<std::uint32_t>(std::clamp(opacity, kMinOpacity, kMaxOpacity));
  const std::uint32_t payload = op | (leftHanded ? 128u : 0u) | (static_cast<std::uint32_t>(kVersion) << 8);
  return static_cast<int>(payload | (static_cast<std::uint32_t>(check(payload, 99)) << 12));
}

bool ControlsLayout::unpackGlobal(int value, int& opacity, bool& leftHanded) {
  if (value < 0) return false;
  const auto v = static_cast<std::uint32_t>(value);
  const std::uint32_t payload = v & 4095u;
  if ((v >> 18) != 0 || static_cast<int>(v >> 12) != check(payload, 99)) return false;
  if (((payload >> 8) & 15u) != kVersion) return false;
  const int op = static_cast<int>(payload & 127u);
  if (op < kMinOpacity || op > kMaxOpacity) return false;
  opacity = op;
  leftHanded = (payload & 128u) != 0;
  return true;
}

ControlsLayout ControlsLayout::load(const qb::Prefs& prefs) {
  ControlsLayout l = standardLayout();
  if (!prefs.hasKey(kKey)) return l;
  auto damaged = [&](const std::string& key) {
    qb::log::warn("preference '", key, "' holds a damaged controls layout value (", prefs.getInt(key),
                  "); the standard controls layout is used");
    // A fresh copy, because l may already hold some stored values.
    return standardLayout();
  };
  if (!unpackGlobal(prefs.getInt(kKey), l.opacity, l.leftHanded)) return damaged(kKey);
  for (size_t i = 0; i < l.places.size(); ++i) {
    const std::string key = keyOf(i);
    // A missing control key counts as damage, since the main key promises them all.
    if (!prefs.hasKey(key) || !unpackPlace(prefs.getInt(key), static_cast<int>(i), l.places[i])) return damaged(key);
  }
  return l;
}

void ControlsLayout::save(qb::Prefs& prefs, const ControlsLayout& layout) {
  if (layout == standardLayout()) {
    // The main key goes first: without it load ignores the others, even if the removal stops
    // halfway.
    if (prefs.hasKey(kKey)) prefs.deleteKey(kKey);
    for (size_t i = 0; i < std::size(kNames); ++i)
      if (prefs.hasKey(keyOf(i))) prefs.deleteKey(keyOf(i));
    return;
  }
  // Needs one place per control, since keyOf indexes kNames.
  for (size_t i = 0; i < layout.places.size(); ++i)
    prefs.setInt(keyOf(i), packPlace(layout.places[i], static_cast<int>(i)));
  prefs.setInt(kKey, packGlobal(layout.opacity, layout.leftHanded));  // last: it says the rest is there
}

ControlsLayout::Place ControlsLayout::shown(size_t i) const {
  Place p = places[i];
  // Only the side flips; dx is measured from that side, so it already fits the mirrored place.
  if (leftHanded) p.right = !p.right;
  return p;
}

// The inverse of shown: in left-handed play a control set on the left is stored as right, and
// shown turns it back.
void ControlsLayout::setShown(size_t i, const Place& p) {
  places[i] = p;
  if (leftHanded) places[i].right = !p.right;
}

void applyControlsLayout(qb::GameObject& hud, const ControlsLayout& layout) {
  const auto& controls = ControlsLayout::standard();
  const float opacity = static_cast<float>(layout.opacity) / 100.0f;
  auto place = [&](const std::string& name, size_t i) {
    qb::GameObject* go = nullptr;
    for (qb::Transform* t : hud.transform().children())
      if (t->gameObject().name() == name) go = &t->gameObject();
    if (!go) return;
    const ControlsLayout::Place p = layout.shown(i);
    const ControlsLayout::Control& c = controls[i];
    const float k = static_cast<float>(p.scale) / 100.0f;
    if (auto* w = go->getComponent<qb::UiWidget>()) {
      w->anchor.point = qb::Vec2(p.right ? 1.0f : 0.0f, 1.0f);
      w->anchor.stretch = false;
      // A centred pivot matches dx and dy, so scaling grows the control evenly about its place. At
      // scale 150, 80 by 60 becomes 120 by 90.
      w->pivot = qb::Vec2(0.5f, 0.5f);
      w->offset = qb::Vec2(p.right ? -p.dx : p.dx, -p.dy);
      w->size = c.size * k;
    }
    // Worked out from the standard opacity, not the current colour, so applying a layout again
    // does not compound.
    if (auto* b = go->getComponent<qb::OnScreenButton>()) b->color.a = c.alpha * opacity;
    if (auto* s = go->getComponent<qb::OnScreenJoystick>()) {
      s->knobColor.a = c.alpha * opacity;
      s->baseColor.a = c.baseAlpha * opacity;
    }
  };
  for (size_t i = 0; i < controls.size(); ++i) {
    place(controls[i].name, i);
    if (controls[i].name == "Power") place(kFollowsPower, i);
  }
}

}  // namespace game
