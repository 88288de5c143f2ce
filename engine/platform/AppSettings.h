#pragma once
// Application settings the game changes at run time; the app loop and the window apply them.
#include <string>

namespace qb {

struct AppSettings {
  /// The process-wide settings.
  static AppSettings& get();
  /// Frames per second the loop aims for (60 or 30).
  int targetFrameRate = 60;
  /// Wait for the display's vertical blank when presenting.
  bool vSync = false;
  /// Fixed-DPI resolution scaling: the render resolution relative to the window, 0.25 to 1.
  float resolutionScale = 1.0f;
  /// Keep the screen awake (phones).
  bool neverSleep = false;
  /// "Linux", "Windows", "Android", "iOS", "Mac OS X" (SDL's names).
  static std::string platform();
};

}  // namespace qb
