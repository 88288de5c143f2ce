/*
 * Turns two sources into pause reasons on the world: SDL window and app events, heard through a
 * listener on the input module, and the screen's shape, polled in beginFrame. The reasons are kept
 * apart, so regaining focus does not lift a portrait pause. The destructor removes the listener,
 * so the input module must outlive this object.
 */
#include "engine/app/AutoPause.h"

#include <SDL.h>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace qb {

AutoPause::AutoPause(World& world, InputSystem& input, std::function<Vec2()> screenSize)
    : world_(world), input_(input), screen_(std::move(screenSize)) {
  listener_ = input_.addSdlListener([this](const SDL_Event& e) {
    const bool window = e.type == SDL_WINDOWEVENT;
    const auto we = window ? e.window.event : 0;
    const bool away = e.type == SDL_APP_WILLENTERBACKGROUND ||
                      (window && (we == SDL_WINDOWEVENT_FOCUS_LOST || we == SDL_WINDOWEVENT_HIDDEN ||
                                  we == SDL_WINDOWEVENT_MINIMIZED));
    const bool back = e.type == SDL_APP_DIDENTERFOREGROUND ||
                      (window && (we == SDL_WINDOWEVENT_FOCUS_GAINED || we == SDL_WINDOWEVENT_SHOWN ||
                                  we == SDL_WINDOWEVENT_RESTORED));
    if (away) world_.setPaused(true, World::PauseFocus);
    else if (back) world_.setPaused(false, World::PauseFocus);
  });
}

AutoPause::~AutoPause() { input_.removeSdlListener(listener_); }

void AutoPause::beginFrame() {
  if (!screen_) return;
  const Vec2 s = screen_();
  // An empty size (a window being made) says nothing about the way the screen is held.
  if (s.x <= 0.0f || s.y <= 0.0f) return;
  // A square counts as landscape: 1080 by 1920 pauses, 1000 by 1000 lifts the reason.
  world_.setPaused(s.y > s.x, World::PausePortrait);
}

}  // namespace qb
