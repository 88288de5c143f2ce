#pragma once
// Tuning of the presentation, read from assets/settings/render.json (built-in defaults when the
// file is missing; a bad file is reported with its name and the defaults stay).
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace qb {

struct SortingLayerInfo {
  std::string name;
  bool lit = true;
};

struct RenderSettings {
  /// The settings in use (read on first use; read again while the file has not been found and
  /// the asset folders change, so a settings file is picked up once the roots are set).
  static const RenderSettings& get();
  /// Reads the settings again from the asset roots; returns "" or the problem (file named).
  static std::string reload();
  /// Replaces the settings (tests).
  static void set(const RenderSettings& s);
  /// Parses settings from JSON text; returns "" or the problem (naming `source`).
  static std::string parse(const std::string& text, const std::string& source, RenderSettings& out);

  int windowWidth = 1280, windowHeight = 720;      ///< pixels
  int headlessWidth = 1280, headlessHeight = 720;  ///< pixels
  int canvasHeight = 360;                          ///< pixel canvas height aimed for
  bool integerScaling = true;
  float safeInsets[4] = {0, 0, 0, 0};  ///< left, top, right, bottom, pixels

  std::vector<SortingLayerInfo> sortingLayers{
      {"Background", true}, {"Default", true}, {"Foreground", true}, {"Effects", true}, {"unlit", false}};
  /// Index of a sorting layer, or the "Default" index (logged once) when unknown.
  int layerIndex(const std::string& name) const;

  float cameraViewHeight = 5.0f;   ///< world units
  float cameraSmoothTime = 0.12f;  ///< seconds

  float zoomCloseWidth = 4.0f, zoomWideWidth = 200.0f;  ///< target widths, world units
  float zoomCloseHeight = 3.2f, zoomWideHeight = 5.0f;  ///< view heights, world units
  float zoomSmoothTime = 0.6f;                          ///< seconds

  Vec2 shakePositionInfluence{0.04f, 0.04f};  ///< world units per magnitude
  float shakeRotationInfluence = 0.6f;        ///< degrees per magnitude
  float shakeFrequency = 2.5f;                ///< noise cycles per second per roughness

  float sceneFadeOut = 0.25f;  ///< seconds the last frame of a scene takes to fade to black
  float sceneFadeIn = 0.25f;   ///< seconds the next scene takes to fade in from black
  Color sceneFadeColor{0.0f, 0.0f, 0.0f, 1.0f};

  float dissolveEdgeWidth = 0.08f;  ///< fraction of the fade range that glows
  Color dissolveEdgeColor{1.0f, 0.55f, 0.15f, 1.0f};
  float dissolveNoiseScale = 3.0f;  ///< sprite pixels per noise cell

  /// The font's glyph sheets: a sprite and the character of each of its frames, in order.
  struct FontSheet {
    std::string sprite;
    std::string chars;
  };
  std::vector<FontSheet> fontSheets{{"font/upper", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
                                    {"font/lower", "abcdefghijklmnopqrstuvwxyz"},
                                    {"font/digits", "0123456789"},
                                    {"font/punct", "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"}};
  /// Pictures drawn inline in text by name (Font::iconText), each "atlas/name".
  std::vector<std::pair<std::string, std::string>> fontIcons;
  int fontSpaceAdvance = 3;   ///< font pixels
  int fontLetterSpacing = 1;  ///< font pixels between glyphs
  int fontLineSpacing = 1;    ///< font pixels between lines
};

}  // namespace qb
