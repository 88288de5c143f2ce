#pragma once
// The game's pixel font: one glyph per frame of a sprite in the font atlas (compiled from
// assets/art/font/*.px); which character each frame holds is listed in assets/settings/render.json.
// Glyphs are proportional: each advances by its inked width plus the letter spacing.
// A text can show a picture inline, at the line's height in its own colours (the on-screen
// buttons in touch prompts): kIconMark, the icon's name (render.json "font" -> "icons"), kIconMark.
#include <array>
#include <cstdint>
#include <map>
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

  /// Opens and closes an icon's name in a text.
  static constexpr char kIconMark = '\x1b';
  /// The text that shows the icon `name` inline.
  static std::string iconText(std::string_view name);
  /// An inline icon by name (its whole frame is drawn), or nullptr when there is none.
  const Glyph* icon(std::string_view name) const;
  /// Calls fn(glyph, pen, isIcon) for each glyph and icon of one line of text (up to '\n' or the
  /// end), `pen` being its left edge in font pixels from the line's start. An icon the font
  /// lacks, or a mark left open, draws nothing (logged once).
  template <typename Fn>
  void forEachGlyph(std::string_view line, Fn&& fn) const {
    int pen = 0;
    for (size_t i = 0; i < line.size() && line[i] != '\n'; ++i) {
      if (line[i] == kIconMark) {
        const size_t close = line.find(kIconMark, i + 1);
        if (close == std::string_view::npos) break;
        if (const Glyph* g = iconNamed(line.substr(i + 1, close - i - 1))) {
          fn(*g, pen, true);
          pen += g->advance;
        }
        i = close;
        continue;
      }
      const Glyph& g = glyph(static_cast<unsigned char>(line[i]));
      fn(g, pen, false);
      pen += g.advance;
    }
  }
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
  const Glyph* iconNamed(std::string_view name) const;  // logs a name it lacks, once
  std::array<Glyph, 256> glyphs_{};
  std::map<std::string, Glyph, std::less<>> icons_;
  std::uint32_t generation_ = 0;
  std::array<bool, 256> own_{};
  int lineHeight_ = 9;
  int lineSpacing_ = 1;
  bool loaded_ = false;
};

}  // namespace qb
