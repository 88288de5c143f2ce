#pragma once
// A text label on the UI, drawn with the game's pixel font at a whole-number size, placed in its
// rectangle by `align` and centred vertically.
#include <string>

#include "engine/render/Font.h"
#include "engine/ui/UiWidget.h"

namespace qb {

class UiText : public UiWidget {
 public:
  /// The text ('\n' breaks lines).
  std::string text;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  /// Virtual pixels per font pixel (1 is the font's own size).
  int fontScale = 1;
  /// Left, centre or right of the rectangle.
  TextAlign align = TextAlign::Left;
  /// A one-pixel rim around the letters (so a count reads over any picture); fully transparent
  /// (the default) draws none.
  Color outline{0.0f, 0.0f, 0.0f, 0.0f};

  void setText(const std::string& t) { text = t; }

  Vec2 naturalSize(UiBackend* backend) const override;
  void draw(UiBackend& backend) override;

  static void registerClass(ComponentRegistry& r);
};

}  // namespace qb
