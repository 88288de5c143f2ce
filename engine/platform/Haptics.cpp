#include "engine/platform/Haptics.h"

#include <algorithm>

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace qb {

namespace {

#ifdef __EMSCRIPTEN__
// JavaScript, kept from the formatter (it would split '!==' apart).
// clang-format off
EM_JS(int, qbPageCanVibrate, (), {
  return (typeof navigator !== 'undefined' && 'vibrate' in navigator) ? 1 : 0;
});
EM_JS(void, qbPageVibrate, (int ms), {
  try { navigator.vibrate(ms); } catch (e) {}
});
// clang-format on

// The phone's motor has one strength: a weaker pulse is a shorter one.
class PageBackend : public Haptics::Backend {
 public:
  bool available() const override { return qbPageCanVibrate() != 0; }
  void vibrate(const Haptics::Pulse& p) override {
    const int ms = static_cast<int>(p.seconds * 1000.0f * (0.5f + 0.5f * p.strength));
    if (ms > 0) qbPageVibrate(ms);
  }
};
using PlatformBackend = PageBackend;
#else
// The rumble of every open pad (the game has one player; whichever pad is in hand feels it).
class PadBackend : public Haptics::Backend {
 public:
  bool available() const override { return true; }
  void vibrate(const Haptics::Pulse& p) override {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    const auto level = static_cast<Uint16>(p.strength * 65535.0f);
    const auto ms = static_cast<Uint32>(p.seconds * 1000.0f);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (!SDL_IsGameController(i)) continue;
      SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
      if (c) SDL_GameControllerRumble(c, level, level, ms);
    }
  }
};
using PlatformBackend = PadBackend;
#endif

}  // namespace

Haptics::Haptics() : backend_(std::make_unique<PlatformBackend>()) {}

Haptics& Haptics::get() {
  static Haptics h;
  return h;
}

Haptics::Backend& Haptics::setBackend(std::unique_ptr<Backend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<PlatformBackend>();
  return *backend_;
}

void Haptics::pulse(float strength, float seconds) {
  if (!enabled_ || !backend_->available()) return;
  backend_->vibrate({std::clamp(strength, 0.0f, 1.0f), std::clamp(seconds, 0.0f, 1.0f)});
}

}  // namespace qb
