/*
 * Keeps one settings object, built on first use, and reports SDL's platform name.
 */
#include "engine/platform/AppSettings.h"

#include <SDL.h>

namespace qb {

AppSettings& AppSettings::get() {
  static AppSettings s;
  return s;
}

std::string AppSettings::platform() { return SDL_GetPlatform(); }

}  // namespace qb
