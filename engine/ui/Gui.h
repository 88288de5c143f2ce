#pragma once
// Immediate-mode drawing from Component::onGui: a call draws for this frame only.
//
//   void GameManager::onGui() { if (showfps) gui::label({100, 100, 400, 100}, "FPS: " + std::to_string(fps)); }
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Font.h"
#include "engine/render/RenderSystem.h"

namespace qb {

struct GuiStyle {
  /// Screen pixels per font pixel; 0 picks the UI's usual size for the screen.
  int pixelScale = 0;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  /// Left, centre or right of the rectangle; the text starts at its top.
  TextAlign align = TextAlign::Left;
};

struct GuiLabel {
  /// Screen pixels from the top-left corner.
  ScreenRect rect;
  std::string text;
  GuiStyle style;
};

namespace gui {
/// Draws text in a screen rectangle (pixels from the top-left, clipped to it) this frame.
/// Without a UI module in the world nothing happens.
void label(const ScreenRect& rect, std::string_view text, const GuiStyle& style = {});
}  // namespace gui

}  // namespace qb
