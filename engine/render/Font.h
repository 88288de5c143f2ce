#pragma once
// The game's pixel font: one glyph per frame of a sprite in the font atlas (compiled from
// assets/art/font/*.px); which character each frame holds is listed in assets/settings/render.json.
// Glyphs are proportional: each advances by its inked width plus the letter spacing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/SpriteRef.h"

namespace qb {

struct SpriteFrame;

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

class Font {
 public:
  /// The game font (built from the settings on first use, rebuilt when atlases change).
  static const Font& game();
  /// Rebuilds the game font (after atlases or settings changed).
  static void reload();

  struct Glyph {
    const SpriteFrame* frame = nullptr;  ///< nullptr: nothing to draw (space)
    int inkX = 0;                        ///< first inked column of the frame
    int inkW = 0;                        ///< inked width, font pixels (drawn at the pen)
    int advance = 0;                     ///< font pixels to the next glyph
  };
  /// The glyph of a byte; characters the font lacks draw as '?' (logged once each).
  const Glyph& glyph(unsigned char c) const;
  /// Height of one line, font pixels (the glyph frame height).
  int lineHeight() const { return lineHeight_; }
  /// Extra font pixels between lines.
  int lineSpacing() const { return lineSpacing_; }
  /// Width and height of a text in font pixels ('\n' starts a new line).
  Vec2 measure(std::string_view text) const;
  /// Width of one line of text (up to '\n' or the end), font pixels.
  int lineWidth(std::string_view text) const;
  /// Whether the font has its own glyph for a character.
  bool has(unsigned char c) const;
  /// Whether the font atlas was found.
  bool loaded() const { return loaded_; }

 private:
  void build();
  std::array<Glyph, 256> glyphs_{};
  std::uint32_t generation_ = 0;
  std::array<bool, 256> own_{};
  int lineHeight_ = 9;
  int lineSpacing_ = 1;
  bool loaded_ = false;
};

}  // namespace qb
