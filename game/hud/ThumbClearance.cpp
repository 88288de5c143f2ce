#include "game/hud/ThumbClearance.h"

#include <algorithm>
#include <limits>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiWidget.h"

namespace game {

float ThumbClearance::lift() const {
  qb::RenderSystem* render = world().subsystem<qb::RenderSystem>();
  qb::InputSystem* input = world().subsystem<qb::InputSystem>();
  qb::Camera* cam = qb::Camera::main(world());
  if (!render || !input || !cam || !cam->target) return 0.0f;
  const qb::Vec2 screen = render->screenSize();
  if (screen.x <= 0.0f || screen.y <= 0.0f || screen.y > screen.x) return 0.0f;
  // The top of the band: the highest drawn control in the lower half of the screen.
  float band = std::numeric_limits<float>::max();
  int scale = 1;
  for (qb::Transform* t : transform().children()) {
    qb::GameObject& g = t->gameObject();
    if (!g.activeInHierarchy() || std::find(controls.begin(), controls.end(), g.name()) == controls.end()) continue;
    const qb::UiWidget* w = g.getComponent<qb::UiWidget>();
    if (!w || w->hiddenNow(*input)) continue;
    const qb::ScreenRect& r = w->rect();
    if (r.y + r.h / 2.0f < screen.y / 2.0f) continue;
    band = std::min(band, r.y);
    scale = w->scale();
  }
  if (band == std::numeric_limits<float>::max()) return 0.0f;
  const float ppu = render->screenPixelsPerUnit();
  if (ppu <= 0.0f) return 0.0f;
  // At rest the follow keeps the followed point `followOffset` below the view's centre; the
  // lift follows from that framing, not from each jump, so the picture stays still.
  const float feet = screen.y / 2.0f + (cam->followOffset.y + feetBelow) * ppu;
  const float clear = band - gap * static_cast<float>(scale);
  const float want = (feet - clear) / ppu;
  return std::clamp(want, 0.0f, maxShare * screen.y / ppu);
}

void ThumbClearance::update() {
  if (qb::Camera* cam = qb::Camera::main(world())) cam->framingOffset.y = -lift();
}

void ThumbClearance::registerClass(qb::ComponentRegistry& registry) {
  registry.add<ThumbClearance>("ThumbClearance")
      .field("controls", &ThumbClearance::controls)
      .field("gap", &ThumbClearance::gap)
      .field("feetBelow", &ThumbClearance::feetBelow)
      .field("maxShare", &ThumbClearance::maxShare);
}

}  // namespace game
