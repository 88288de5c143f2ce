/*
 * Draws the replay label each time the GUI is drawn and listens to raw SDL events for a request to
 * leave, which it passes to onLeave. The listener lives from awake() to onDestroy().
 */
#include "game/replay/ReplayMarker.h"

#include <SDL.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"

namespace game {

void ReplayMarker::awake() {
  gameObject().setRunsWhilePaused(true);
  auto* in = world().subsystem<qb::InputSystem>();
  if (!in) return;
  // The devices do not play a replay (its input does), so the way out is read from SDL's events.
  listener_ = in->addSdlListener([this](const SDL_Event& e) {
    // Key repeats are ignored, so a key held down counts as one press.
    const bool key = e.type == SDL_KEYDOWN && !e.key.repeat &&
                     (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK);
    const bool pad = e.type == SDL_CONTROLLERBUTTONDOWN &&
                     (e.cbutton.button == SDL_CONTROLLER_BUTTON_B || e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK);
    if ((key || pad) && !left_) {
      // Set before the callback runs, so a second press, say Escape and then B, cannot start
      // leaving again.
      left_ = true;
      if (onLeave) onLeave();
    }
  });
}

void ReplayMarker::onDestroy() {
  // The listener captures this, so it must be gone before the component is. Zero stands for no
  // listener added.
  if (auto* in = world().subsystem<qb::InputSystem>(); in && listener_) in->removeSdlListener(listener_);
  listener_ = 0;
}

void ReplayMarker::onGui() {
  auto* render = world().subsystem<qb::RenderSystem>();
  if (!render) return;
  const qb::Vec2 size = render->screenSize();
  qb::GuiStyle style;
  style.align = qb::TextAlign::Center;
  style.color = qb::Color{1.0f, 0.85f, 0.3f, 1.0f};
  // The box spans the full screen width, so centred text sits in the middle at any size.
  qb::gui::label(qb::ScreenRect{0.0f, 64.0f, size.x, 40.0f}, "REPLAY", style);
}

void ReplayMarker::registerClass(qb::ComponentRegistry& registry) { registry.add<ReplayMarker>("ReplayMarker"); }

}  // namespace game
