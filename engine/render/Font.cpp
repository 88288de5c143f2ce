/*
 * Builds the one shared pixel font from the sprite sheets and icons named in the render settings,
 * then answers glyph lookups and text measurements from the resulting tables. build() fills a
 * table of 256 glyphs indexed by byte and a map of icons; gaps and fallbacks are settled there, so
 * a lookup is plain indexing. Glyphs point at frames held by the atlases, which is why game()
 * compares atlas generations before handing the font out. Measuring walks the text through
 * forEachGlyph, so it counts the same advances that any other user of that walk sees.
 */
#include "engine/render/Font.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Atlas.h"
#include "engine/render/RenderSettings.h"

namespace qb {

namespace {
Font& instance() {
  static Font f;
  return f;
}
}  // namespace

const Font& Font::game() {
  Font& f = instance();
  if (f.generation_ != AtlasLibrary::global().generation()) f.build();
  return f;
}

// Rebuilds in place: references to the font stay good, but icon pointers obtained earlier do not,
// since build() clears the map.
void Font::reload() { instance().build(); }

void Font::build() {
  const RenderSettings& s = RenderSettings::get();
  glyphs_ = {};
  icons_.clear();
  own_ = {};
  loaded_ = false;
  lineSpacing_ = s.fontLineSpacing;
  bool first = true;
  for (const auto& sheet : s.fontSheets) {
    const SpriteRef ref(sheet.sprite);
    const Atlas* atlas = ref.empty() ? nullptr : AtlasLibrary::global().get(ref.atlas());
    const SpriteInfo* info = atlas ? atlas->sprite(ref.name()) : nullptr;
    if (!info) {
      if (atlas)
        AtlasLibrary::warnOnce("font:" + sheet.sprite,
                               "font sheet \"" + sheet.sprite + "\" not found; its characters show as '?'");
      continue;
    }
    loaded_ = true;
    // The first sheet found sets the line height for the whole font; later sheets leave it alone.
    if (first) lineHeight_ = info->frames.front().h;
    first = false;
    // Surplus frames or surplus characters are ignored.
    const size_t n = std::min(info->frames.size(), sheet.chars.size());
    if (info->frames.size() != sheet.chars.size())
      AtlasLibrary::warnOnce("fontcount:" + sheet.sprite,
                             "font sheet \"" + sheet.sprite + "\" has " + std::to_string(info->frames.size()) +
                                 " glyphs but the settings list " + std::to_string(sheet.chars.size()) + " characters");
    const AtlasImage& img = atlas->image();
    for (size_t i = 0; i < n; ++i) {
      const SpriteFrame& fr = info->frames[i];
      // Finds the columns with ink. In a frame 8 wide with ink in columns 2 to 5, left is 2, right
      // is 5, the inked width 4 and the advance 4 plus the letter spacing. Without ink, right
      // stays -1.
      int left = fr.w, right = -1;
      for (int y = 0; y < fr.h; ++y)
        for (int x = 0; x < fr.w; ++x)
          if (img.at(fr.x + x, fr.y + y) >> 24) {
            left = std::min(left, x);
            right = std::max(right, x);
          }
      const auto c = static_cast<unsigned char>(sheet.chars[i]);
      // A character listed twice takes its later frame.
      Glyph& g = glyphs_[c];
      own_[c] = true;
      if (right < 0) g = Glyph{nullptr, 0, 0, fr.w};  // a blank glyph: a gap of its frame's width
      else g = Glyph{&fr, left, right - left + 1, right - left + 1 + s.fontLetterSpacing};
    }
  }
  for (const auto& [name, sprite] : s.fontIcons) {
    const SpriteRef ref(sprite);
    const Atlas* atlas = ref.empty() ? nullptr : AtlasLibrary::global().get(ref.atlas());
    const SpriteInfo* info = atlas ? atlas->sprite(ref.name()) : nullptr;
    if (!info || info->frames.empty()) {
      AtlasLibrary::warnOnce("fonticon:" + sprite, "font icon \"" + name + "\": sprite \"" + sprite + "\" not found");
      continue;
    }
    const SpriteFrame& fr = info->frames.front();
    icons_[name] = Glyph{&fr, 0, fr.w, fr.w + s.fontLetterSpacing};
  }
  // Space and tab are gaps; continuation bytes of UTF-8 take no room; characters the font lacks
  // (and the lead byte of any multi-byte character) show the question mark.
  glyphs_[' '] = Glyph{nullptr, 0, 0, s.fontSpaceAdvance + s.fontLetterSpacing};
  own_[' '] = true;
  glyphs_['\t'] = glyphs_[' '];
  const Glyph fallback = own_['?'] ? glyphs_['?'] : Glyph{nullptr, 0, 0, s.fontSpaceAdvance + s.fontLetterSpacing};
  for (int c = 0; c < 256; ++c) {
    // Fallbacks leave own_ false, so has() and the warning in glyph() can still tell them from
    // real glyphs. A newline keeps its empty glyph.
    if (own_[static_cast<size_t>(c)] || c == '\t' || c == '\n') continue;
    // A two-byte character such as C3 A9 thus shows one question mark: C3 takes the fallback and
    // A9 has no advance.
    if (c >= 0x80 && c < 0xC0) glyphs_[static_cast<size_t>(c)] = Glyph{};
    else glyphs_[static_cast<size_t>(c)] = fallback;
  }
  generation_ = AtlasLibrary::global().generation();  // after any atlas the sheets loaded
}

const Font::Glyph& Font::glyph(unsigned char c) const {
  // Without any loaded sheet every character would be missing, so nothing is logged then.
  if (!own_[c] && c != '\t' && c != '\n' && !(c >= 0x80 && c < 0xC0) && loaded_)
    AtlasLibrary::warnOnce("glyph:" + std::to_string(c),
                           "the font has no glyph for character code " + std::to_string(c) + "; drawn as '?'");
  return glyphs_[c];
}

bool Font::has(unsigned char c) const { return own_[c]; }

std::string Font::iconText(std::string_view name) {
  std::string t(1, kIconMark);
  t += name;
  t += kIconMark;
  return t;
}

const Font::Glyph* Font::icon(std::string_view name) const {
  const auto it = icons_.find(name);
  return it == icons_.end() ? nullptr : &it->second;
}

const Font::Glyph* Font::iconNamed(std::string_view name) const {
  const Glyph* g = icon(name);
  if (!g && loaded_)
    AtlasLibrary::warnOnce("icon:" + std::string(name), "the font has no icon \"" + std::string(name) + "\"");
  return g;
}

int Font::lineWidth(std::string_view text) const {
  int w = 0;
  bool any = false;
  forEachGlyph(text, [&](const Glyph& g, int, bool) {
    w += g.advance;
    any = any || g.advance > 0;
  });
  // With advances 5 and 6 and a spacing of 1, the line is 10 wide.
  if (any) w -= RenderSettings::get().fontLetterSpacing;  // no gap after the last glyph
  return std::max(0, w);
}

Vec2 Font::measure(std::string_view text) const {
  if (text.empty()) return Vec2(0.0f);
  int lines = 0, widest = 0;
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    widest = std::max(
        widest, lineWidth(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start)));
    // A trailing newline counts as one more, empty line: at height 9 and spacing 1, "a\n" measures
    // 19 high.
    ++lines;
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return Vec2(static_cast<float>(widest), static_cast<float>(lines * lineHeight_ + (lines - 1) * lineSpacing_));
}

}  // namespace qb
