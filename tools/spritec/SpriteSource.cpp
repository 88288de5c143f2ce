/*
 * Turns the text of palette and .px files into colours and sprites, and reports the first problem
 * as a SpriteError with file, line and column. Text is cut into numbered lines, then into words
 * that remember their columns, and small parsers that return an empty optional leave the wording
 * of the error to their callers. parsePx settles the file's whole palette before it reads a pixel,
 * then walks the lines once more, taking a header and its rows for each sprite. Lines and words
 * are views into the source text, which must outlive them; finished sprites and palettes own their
 * data.
 */
#include "tools/spritec/SpriteSource.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace qb::spritec {

namespace {

std::string formatError(const SourcePos& where, const std::string& message) {
  std::ostringstream out;
  out << where.file;
  if (where.line > 0) out << ':' << where.line << ':' << where.column;
  out << ": " << message;
  return out.str();
}

// A character as it should appear in a message: printable as itself, anything else as \xNN.
std::string describeChar(char c) {
  // Without the cast, a byte above 0x7F could be a negative char and print as a sign-extended
  // number longer than two digits.
  auto u = static_cast<unsigned char>(c);
  if (u >= 0x21 && u < 0x7f) return std::string("'") + c + "'";
  if (c == ' ') return "' ' (space)";
  if (c == '\t') return "a tab";
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02X", u);
  return buf;
}

// The view points into the text given to splitLines, so that buffer has to stay alive while lines
// are in use.
struct Line {
  std::string_view text;  // without the line break and trailing blanks
  int number = 0;
};

// Leading blanks are kept, so an offset in a line plus 1 is its column in the file, not counting a
// byte-order mark.
std::vector<Line> splitLines(std::string_view text) {
  // Some editors start UTF-8 files with a byte-order mark; it is not part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<Line> lines;
  int number = 1;
  std::size_t start = 0;
  // The test includes start == size so that text after the last line break is handled even when it
  // is empty.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Editors leave trailing spaces and CR; neither can be a pixel.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    // A closing line break does not open another line: "a\nb\n" gives two lines. Empty text still
    // gives one empty line, because start is 0 there.
    if (!(last && line.empty() && start == text.size() && start != 0)) lines.push_back({line, number});
    if (last) break;
    start = end + 1;
    ++number;
  }
  return lines;
}

// Whitespace-separated words with their 1-based columns.
struct Word {
  std::string_view text;
  int column = 0;
};

// Scanning begins at `from`, but columns count from the start of the line, so they can go straight
// into an error position.
std::vector<Word> splitWords(std::string_view line, std::size_t from) {
  std::vector<Word> words;
  std::size_t i = from;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    words.push_back({line.substr(start, i - start), static_cast<int>(start) + 1});
  }
  return words;
}

// substr stops at the end of a short string, so a line shorter than the prefix simply compares
// unequal.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Enough only because splitLines has already removed trailing blanks, which reduces a line of
// spaces to nothing.
bool isBlank(std::string_view s) { return s.empty(); }

// Cannot mistake a pixel row for a comment: neither a blank nor '#' may name a colour.
bool isComment(std::string_view s) {
  std::size_t i = s.find_first_not_of(" \t");
  return i != std::string_view::npos && s[i] == '#';
}

// Parses a whole decimal integer (optional leading '-'); nothing else may follow.
std::optional<int> parseInt(std::string_view s) {
  int value = 0;
  if (s.empty()) return std::nullopt;
  // from_chars skips no blanks and takes no '+', and a number too large for int comes back as an
  // error. The check on `end` refuses leftovers, so "16px" fails instead of giving 16.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// "a,b,c" into exactly `count` integers.
std::optional<std::vector<int>> parseIntList(std::string_view s, std::size_t count) {
  std::vector<int> values;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = s.find(',', start);
    auto v = parseInt(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    // An empty piece is not an integer, so "1,,2" and "1,2," fail here whatever the count.
    if (!v) return std::nullopt;
    values.push_back(*v);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (values.size() != count) return std::nullopt;
  return values;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rrggbb" or "#rrggbbaa".
std::optional<Rgba> parseColor(std::string_view s) {
  if (s.size() != 7 && s.size() != 9) return std::nullopt;
  if (s[0] != '#') return std::nullopt;
  // Alpha starts opaque and is overwritten only by the nine-character form.
  std::uint8_t v[4] = {0, 0, 0, 255};
  // Each step reads the two digits after offset i. In "#ff8000", i = 2 reads '8' and '0' and
  // stores 128 in v[1]. Seven characters give three steps, nine give four.
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    v[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Rgba{v[0], v[1], v[2], v[3]};
}

// Rejoins with single spaces, so runs of blanks inside a colour's name collapse.
std::string joinRest(const std::vector<Word>& words, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (!out.empty()) out += ' ';
    out += words[i].text;
  }
  return out;
}

bool validSpriteName(std::string_view s) {
  if (s.empty()) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

// One colour definition line, "<char> #rrggbb [name]" starting at `from`; shared by the
// palette file and the "color:" lines of .px files.
struct ColorDef {
  char c;
  Rgba color;
  std::string name;
};

// `from` is 0 for palette files and 6, just past "color:", for .px files. `at` moves along with
// the parsing, so each error points at the word that caused it. Duplicates are left to the
// callers, which keep their own records of what was defined where.
ColorDef parseColorDef(const Line& line, std::size_t from, const std::string& fileName) {
  auto words = splitWords(line.text, from);
  SourcePos at{fileName, line.number, static_cast<int>(from) + 1};
  if (words.empty()) throw SpriteError(at, "expected a character and a colour, like: X #rrggbb name");
  const Word& key = words[0];
  at.column = key.column;
  // Size is counted in bytes, so a non-ASCII character in UTF-8 is refused here as well.
  if (key.text.size() != 1) {
    throw SpriteError(at, "a colour is named by one character, not \"" + std::string(key.text) + "\"");
  }
  char c = key.text[0];
  // usableChar refuses '.' too; testing it first gives the more helpful message.
  if (c == '.') throw SpriteError(at, "'.' is always transparent and cannot be given a colour");
  if (!Palette::usableChar(c)) throw SpriteError(at, describeChar(c) + " cannot name a colour");
  if (words.size() < 2) {
    // One past the end of the line, where the missing word belongs.
    at.column = static_cast<int>(line.text.size()) + 1;
    throw SpriteError(at, "missing colour after " + describeChar(c) + " (expected #rrggbb)");
  }
  auto color = parseColor(words[1].text);
  if (!color) {
    at.column = words[1].column;
    throw SpriteError(at, "bad colour \"" + std::string(words[1].text) + "\" (expected #rrggbb or #rrggbbaa)");
  }
  return {c, *color, joinRest(words, 2)};
}

// A parsed "sprite:" line, its pixels still empty. framesColumn is the column parsePx blames when
// the first row's width does not fit the frame count.
struct Header {
  Sprite sprite;
  int framesColumn = 0;
};

// Name and size are positional and come first; the key=value words after them may stand in any
// order. The size has to be known before the options, because slice= and tile= are checked against
// it.
Header parseHeader(const Line& line, const std::string& fileName) {
  constexpr std::size_t kKeyword = 7;  // "sprite:"
  auto words = splitWords(line.text, kKeyword);
  SourcePos at{fileName, line.number, static_cast<int>(kKeyword) + 1};
  Header h;
  Sprite& s = h.sprite;
  s.where = {fileName, line.number, 1};
  if (words.empty())
    throw SpriteError(at, "missing sprite name (expected: sprite: <name> <W>x<H> frames=<n> pivot=<x>,<y>)");
  at.column = words[0].column;
  if (!validSpriteName(words[0].text)) {
    throw SpriteError(at, "bad sprite name \"" + std::string(words[0].text) + "\" (letters, digits, '_', '-', '.')");
  }
  s.name = std::string(words[0].text);
  if (words.size() < 2) {
    at.column = static_cast<int>(line.text.size()) + 1;
    throw SpriteError(at, "missing frame size after the name (expected <W>x<H>)");
  }
  {
    const Word& size = words[1];
    at.column = size.column;
    // Splits at the first 'x', so "16x16x2" leaves "16x2" as the height and is refused.
    std::size_t x = size.text.find('x');
    auto w = x == std::string_view::npos ? std::nullopt : parseInt(size.text.substr(0, x));
    auto hh = x == std::string_view::npos ? std::nullopt : parseInt(size.text.substr(x + 1));
    if (!w || !hh)
      throw SpriteError(at, "bad frame size \"" + std::string(size.text) + "\" (expected <W>x<H>, like 16x16)");
    // The lower bound also matters later: parsePx divides a row's length by frameW.
    if (*w < 1 || *hh < 1 || *w > kMaxFrameSide || *hh > kMaxFrameSide) {
      throw SpriteError(at, "frame size " + std::string(size.text) + " is out of range (1 to " +
                                std::to_string(kMaxFrameSide) + " per side)");
    }
    s.frameW = *w;
    s.frameH = *hh;
  }
  // Flags rather than values tell whether a key was given, since a value written out may equal the
  // default. slice needs none, being an optional itself.
  bool haveFrames = false, havePivot = false, haveTile = false;
  for (std::size_t i = 2; i < words.size(); ++i) {
    const Word& word = words[i];
    at.column = word.column;
    std::size_t eq = word.text.find('=');
    if (eq == std::string_view::npos) {
      throw SpriteError(at,
                        "unexpected \"" + std::string(word.text) + "\" (expected frames=, pivot=, slice= or tile=)");
    }
    std::string_view key = word.text.substr(0, eq), value = word.text.substr(eq + 1);
    if (key == "frames") {
      if (haveFrames) throw SpriteError(at, "frames= given twice");
      auto n = parseInt(value);
      if (!n || *n < 1 || *n > 256) throw SpriteError(at, "bad frame count \"" + std::string(value) + "\" (1 to 256)");
      s.frames = *n;
      h.framesColumn = word.column;
      haveFrames = true;
    } else if (key == "pivot") {
      if (havePivot) throw SpriteError(at, "pivot= given twice");
      // Negative numbers and points outside the frame are accepted; only the form is checked.
      auto v = parseIntList(value, 2);
      if (!v) throw SpriteError(at, "bad pivot \"" + std::string(value) + "\" (expected pivot=<x>,<y> in pixels)");
      s.pivotX = (*v)[0];
      s.pivotY = (*v)[1];
      havePivot = true;
    } else if (key == "slice") {
      if (s.slice) throw SpriteError(at, "slice= given twice");
      auto v = parseIntList(value, 4);
      if (!v)
        throw SpriteError(at,
                          "bad slice \"" + std::string(value) + "\" (expected slice=<left>,<top>,<right>,<bottom>)");
      int l = (*v)[0], t = (*v)[1], r = (*v)[2], b = (*v)[3];
      // At least one pixel must remain between opposite insets: in a frame 16 wide, 8 and 7 pass,
      // 8 and 8 do not.
      if (l < 0 || t < 0 || r < 0 || b < 0 || l + r >= s.frameW || t + b >= s.frameH) {
        throw SpriteError(at, "slice insets " + std::string(value) + " leave no middle in a " +
                                  std::to_string(s.frameW) + "x" + std::to_string(s.frameH) + " frame");
      }
      s.slice = std::array<int, 4>{l, t, r, b};
    } else if (key == "tile") {
      if (haveTile) throw SpriteError(at, "tile= given twice");
      if (value == "solid") s.tile = TileKind::Solid;
      else if (value == "oneway") s.tile = TileKind::OneWay;
      else if (value == "none") s.tile = TileKind::None;
      else throw SpriteError(at, "bad tile kind \"" + std::string(value) + "\" (expected solid, oneway or none)");
      // A collision kind on a backdrop or a character would be silently dropped from the
      // tileset; say so instead.
      if (s.frameW != kTileSize || s.frameH != kTileSize) {
        throw SpriteError(at, "tile= is only for " + std::to_string(kTileSize) + "x" + std::to_string(kTileSize) +
                                  " map tiles; this sprite is " + std::to_string(s.frameW) + "x" +
                                  std::to_string(s.frameH));
      }
      haveTile = true;
    } else {
      throw SpriteError(at, "unknown key \"" + std::string(key) + "\" (expected frames=, pivot=, slice= or tile=)");
    }
  }
  // With no frames= word to point at, a wrong row width is blamed on the size word.
  if (!haveFrames) h.framesColumn = static_cast<int>(words[1].column);
  // A 16x16 frame gets (8, 16): y is the lower edge of the frame, one past its last row, 15. An
  // odd width rounds down, so 15 gives 7.
  if (!havePivot) {
    // Bottom centre: where a standing thing touches the ground.
    s.pivotX = s.frameW / 2;
    s.pivotY = s.frameH;
  }
  return h;
}

enum class Directive { None, Sprite, Palette, Color };

// Matches from the first column only, so an indented directive counts as None. Within a sprite's
// rows, this is also what lets a following directive end the block.
Directive directiveOf(std::string_view line) {
  if (startsWith(line, "sprite:")) return Directive::Sprite;
  if (startsWith(line, "palette:")) return Directive::Palette;
  if (startsWith(line, "color:")) return Directive::Color;
  return Directive::None;
}

}  // namespace

// These are the same words that parseHeader accepts after tile=. Leaving out a default case lets
// compilers warn when a new kind is not handled; the return after the switch serves None.
const char* tileKindName(TileKind kind) {
  switch (kind) {
    case TileKind::Solid: return "solid";
    case TileKind::OneWay: return "oneway";
    case TileKind::None: break;
  }
  return "none";
}

// what() carries the position and the message together, while the two members keep them apart.
SpriteError::SpriteError(const SourcePos& where, const std::string& message)
    : std::runtime_error(formatError(where, message)), where_(where), message_(message) {}

// Leaves printable ASCII without the space, which separates words and is trimmed from line ends,
// '#', which starts comments, and '.', which is the transparent pixel.
bool Palette::usableChar(char c) {
  auto u = static_cast<unsigned char>(c);
  return u > 0x20 && u < 0x7f && c != '#' && c != '.';
}

// Replaces any earlier entry without complaint; parsePx relies on this to let a file override a
// shared colour. The index is not checked here: the parsers pass characters that parseColorDef has
// accepted.
void Palette::set(char c, Rgba color, std::string name) {
  entries_[static_cast<unsigned char>(c)] = Entry{color, std::move(name)};
}

// Returns null for a character that is out of range or has no colour. The pointer leads into the
// palette itself and must not outlive it.
const Palette::Entry* Palette::find(char c) const {
  auto u = static_cast<unsigned char>(c);
  if (u >= entries_.size() || !entries_[u]) return nullptr;
  return &*entries_[u];
}

// The order is that of the character codes, not of definition.
std::vector<char> Palette::chars() const {
  std::vector<char> out;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i]) out.push_back(static_cast<char>(i));
  }
  return out;
}

Palette parsePalette(std::string_view text, const std::string& fileName) {
  Palette palette;
  std::map<char, int> definedOn;
  for (const Line& line : splitLines(text)) {
    if (isBlank(line.text) || isComment(line.text)) continue;
    ColorDef def = parseColorDef(line, 0, fileName);
    // set would quietly overwrite, so a repeated character has to be caught before it is called.
    if (auto it = definedOn.find(def.c); it != definedOn.end()) {
      // Entries may be indented, so the column is that of the first character that is not blank.
      int col = static_cast<int>(line.text.find_first_not_of(" \t")) + 1;
      throw SpriteError({fileName, line.number, col},
                        describeChar(def.c) + " is already defined on line " + std::to_string(it->second));
    }
    definedOn[def.c] = line.number;
    palette.set(def.c, def.color, def.name);
  }
  return palette;
}

std::string readFile(const std::string& path) {
  // Binary mode hands over the bytes unchanged on every platform; splitLines deals with CR itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SpriteError({path, 0, 0}, "cannot open the file");
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw SpriteError({path, 0, 0}, "cannot read the file");
  return ss.str();
}

Palette loadPalette(const std::string& path) { return parsePalette(readFile(path), path); }

// Makes three passes over the lines: the palette choice, the file's own colours, then the sprites.
// Sprites come back in file order, and the first error ends the parse with nothing returned.
std::vector<Sprite> parsePx(std::string_view text, const std::string& fileName, const Palette& shared) {
  auto lines = splitLines(text);

  // Colours apply to the whole file, wherever their lines stand.
  Palette palette = shared;
  bool paletteSeen = false;
  std::map<char, int> fileColorOn;
  // Has to finish before colours are added: "palette: none" empties the palette and would wipe out
  // a "color:" line standing above it.
  for (const Line& line : lines) {
    Directive d = directiveOf(line.text);
    if (d == Directive::Palette) {
      // 8 is the length of "palette:", and column 9 is the place right after it.
      auto words = splitWords(line.text, 8);
      SourcePos at{fileName, line.number, 9};
      if (paletteSeen) throw SpriteError({fileName, line.number, 1}, "palette: given twice");
      paletteSeen = true;
      if (words.size() != 1) {
        if (!words.empty()) at.column = words.size() > 1 ? words[1].column : words[0].column;
        throw SpriteError(at, "expected one palette name (default or none)");
      }
      at.column = words[0].column;
      if (words[0].text == "none") {
        palette = Palette{};
      } else if (words[0].text != "default") {
        throw SpriteError(at, "unknown palette \"" + std::string(words[0].text) + "\" (expected default or none)");
      }
    }
  }
  for (const Line& line : lines) {
    if (directiveOf(line.text) != Directive::Color) continue;
    ColorDef def = parseColorDef(line, 6, fileName);
    // Holds this file's definitions alone, so redefining a shared colour is allowed while defining
    // one twice here is not.
    if (auto it = fileColorOn.find(def.c); it != fileColorOn.end()) {
      throw SpriteError({fileName, line.number, 1},
                        "color: " + describeChar(def.c) + " is already defined on line " + std::to_string(it->second));
    }
    fileColorOn[def.c] = line.number;
    palette.set(def.c, def.color, def.name);
  }

  std::vector<Sprite> sprites;
  // Covers names within this one file; packAtlas is declared to refuse duplicates among the
  // sprites it is given.
  std::map<std::string, int> nameOn;
  std::size_t i = 0;
  while (i < lines.size()) {
    const Line& line = lines[i];
    Directive d = directiveOf(line.text);
    // Palette and colour lines were dealt with in the earlier passes and are stepped over here.
    if (isBlank(line.text) || isComment(line.text) || d == Directive::Palette || d == Directive::Color) {
      ++i;
      continue;
    }
    if (d != Directive::Sprite) {
      throw SpriteError(
          {fileName, line.number, 1},
          "expected \"sprite:\", \"palette:\", \"color:\" or a '#' comment here (a row outside any sprite?)");
    }
    Header header = parseHeader(line, fileName);
    // Only the sprite is moved out; header.framesColumn is still needed for the width error below.
    Sprite sprite = std::move(header.sprite);
    if (auto it = nameOn.find(sprite.name); it != nameOn.end()) {
      // The search starts after "sprite:", otherwise a sprite named "s" would be found in the
      // keyword: "sprite: s 8x8" reports column 9, not 1.
      throw SpriteError(
          {fileName, line.number, static_cast<int>(line.text.find(sprite.name, 7)) + 1},
          "duplicate sprite name \"" + sprite.name + "\" (first defined on line " + std::to_string(it->second) + ")");
    }
    nameOn[sprite.name] = line.number;

    // Frames lie side by side in each row: three frames of 16 px need rows of 48 characters.
    const int width = sprite.stripWidth();
    sprite.pixels.reserve(static_cast<std::size_t>(width) * sprite.frameH);
    int rows = 0;
    ++i;
    while (rows < sprite.frameH) {
      // A blank line or a directive ends the block early, so a transparent row must be written out
      // in dots.
      if (i >= lines.size() || isBlank(lines[i].text) || directiveOf(lines[i].text) != Directive::None) {
        // Points at the line where the next row should have stood, or one past the last line if
        // the file ran out.
        int at = i < lines.size() ? lines[i].number : (lines.empty() ? 1 : lines.back().number + 1);
        throw SpriteError({fileName, at, 1}, "sprite \"" + sprite.name + "\" ends after " + std::to_string(rows) +
                                                 " of its " + std::to_string(sprite.frameH) + " rows");
      }
      const Line& row = lines[i++];
      // A comment among the rows is consumed but not counted, so it does not shorten the sprite.
      if (isComment(row.text)) continue;
      const int len = static_cast<int>(row.text.size());
      if (len != width) {
        // If the very first row is off, the header is the likelier mistake and the error points
        // there. Once a row has fitted, a different width is the fault of that row.
        if (rows == 0) {
          std::string msg = "sprite \"" + sprite.name + "\": rows are " + std::to_string(len) +
                            " px wide, which is not " + std::to_string(sprite.frames) + " frame" +
                            (sprite.frames == 1 ? "" : "s") + " of " + std::to_string(sprite.frameW) + " px";
          // With frames=2 of 16 px and a row of 48, this adds "(the row holds 3)". The row is not
          // empty, as a blank line would have ended the block, so the count is at least 1.
          if (len % sprite.frameW == 0) msg += " (the row holds " + std::to_string(len / sprite.frameW) + ")";
          throw SpriteError({fileName, line.number, header.framesColumn}, msg);
        }
        // Marks the first surplus character or the first missing one: at a width of 16, a row of
        // 20 reports column 17 and a row of 10 column 11.
        throw SpriteError(
            {fileName, row.number, std::min(len, width) + 1},
            "ragged row: " + std::to_string(len) + " px wide, the rows above are " + std::to_string(width));
      }
      for (int x = 0; x < len; ++x) {
        char c = row.text[x];
        // Handled before the lookup, so dots work even with an empty palette.
        if (c == '.') {
          sprite.pixels.push_back(Rgba{});
          continue;
        }
        const Palette::Entry* e = palette.find(c);
        if (!e) {
          throw SpriteError({fileName, row.number, x + 1}, describeChar(c) + " is not in the palette");
        }
        // Pixels are appended left to right, top row first, so pixel (x, y) of the strip ends up
        // at y * width + x.
        sprite.pixels.push_back(e->color);
      }
      ++rows;
    }
    // Anything other than a blank line, a comment or a directive right after the last row is
    // a row too many; catching it here keeps a miscounted height from passing silently.
    if (i < lines.size() && !isBlank(lines[i].text) && !isComment(lines[i].text) &&
        directiveOf(lines[i].text) == Directive::None) {
      throw SpriteError({fileName, lines[i].number, 1}, "sprite \"" + sprite.name + "\" has more than its " +
                                                            std::to_string(sprite.frameH) +
                                                            " rows (a blank line ends a block)");
    }
    sprites.push_back(std::move(sprite));
  }
  return sprites;
}

// The path doubles as the file name in error positions.
std::vector<Sprite> loadPx(const std::string& path, const Palette& palette) {
  return parsePx(readFile(path), path, palette);
}

}  // namespace qb::spritec
