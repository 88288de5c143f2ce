/*
 * Packs the frames of all sprites into one image and writes the JSON that says where they landed.
 * packAtlas rejects duplicate names, sorts by name, picks a width, lays the frames on shelves and
 * copies their pixels; atlasJson then prints the result in that same name order.
 */
#include "tools/spritec/Atlas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

namespace qb::spritec {

Atlas packAtlas(const std::string& name, std::vector<Sprite> sprites) {
  // Holds pointers into sprites, so the check must be finished before the sort below moves the
  // elements.
  std::map<std::string, const Sprite*> byName;
  for (const Sprite& s : sprites) {
    auto [it, fresh] = byName.emplace(s.name, &s);
    if (!fresh) {
      const SourcePos& first = it->second->where;
      SourcePos at = s.where;
      throw SpriteError(at, "duplicate sprite name \"" + s.name + "\" in atlas \"" + name + "\" (first defined at " +
                                first.file + ":" + std::to_string(first.line) + ")");
    }
  }

  Atlas atlas;
  atlas.name = name;
  std::sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) { return a.name < b.name; });

  // Shelf packing, tallest first; ties broken by name so the layout never depends on the
  // order files were listed in.
  std::vector<std::size_t> order(sprites.size());
  // Sorting indices leaves sprites itself in name order for the output.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (sprites[a].frameH != sprites[b].frameH) return sprites[a].frameH > sprites[b].frameH;
    return sprites[a].frameW > sprites[b].frameW;
  });

  long long area = 0;
  int widest = 0;
  for (const Sprite& s : sprites) {
    area += static_cast<long long>(s.frameW + 1) * (s.frameH + 1) * s.frames;
    widest = std::max(widest, s.frameW);
  }
  // At least the widest frame plus a margin on both sides, else roughly a square with 15% slack.
  // Four 16x16 frames: area 17 * 17 * 4 = 1156, root 34, width 41, rounded up to 48.
  int width = std::max(widest + 2, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area)) * 1.15)) + 1);
  width = (width + 7) / 8 * 8;

  std::vector<std::vector<Rect>> rects(sprites.size());
  int x = 1, y = 1, shelf = 0;
  for (std::size_t i : order) {
    const Sprite& s = sprites[i];
    for (int f = 0; f < s.frames; ++f) {
      // The extra 1 keeps the right margin. A frame at x = 1 fits by the choice of width, so one
      // wrap is enough.
      if (x + s.frameW + 1 > width) {
        x = 1;
        y += shelf + 1;
        shelf = 0;
      }
      rects[i].push_back({x, y, s.frameW, s.frameH});
      x += s.frameW + 1;
      shelf = std::max(shelf, s.frameH);
    }
  }
  int height = sprites.empty() ? 1 : y + shelf + 1;

  atlas.image = Image(sprites.empty() ? 1 : width, height);
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const Sprite& s = sprites[i];
    for (int f = 0; f < s.frames; ++f) {
      const Rect& r = rects[i][f];
      for (int py = 0; py < s.frameH; ++py) {
        for (int px = 0; px < s.frameW; ++px) atlas.image.at(r.x + px, r.y + py) = s.at(f, px, py);
      }
    }
    // Moves the sprite out, so its pixels must be copied before this.
    atlas.sprites.push_back({std::move(sprites[i]), std::move(rects[i])});
  }
  return atlas;
}

std::string atlasJson(const Atlas& atlas) {
  using nlohmann::ordered_json;
  // One sprite a line: diffs of the output stay readable and the file stays short.
  std::string out = "{\n";
  out += "  \"image\": " + ordered_json("atlases/" + atlas.name + ".png").dump() + ",\n";
  out += "  \"pixelsPerUnit\": " + std::to_string(kPixelsPerUnit) + ",\n";
  out += "  \"sprites\": {";
  bool first = true;
  for (const AtlasSprite& as : atlas.sprites) {
    ordered_json frames = ordered_json::array();
    for (const Rect& r : as.frames) frames.push_back({{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}});
    ordered_json entry = {{"frames", frames}, {"pivot", {as.sprite.pivotX, as.sprite.pivotY}}};
    if (as.sprite.slice) entry["slice"] = *as.sprite.slice;
    out += first ? "\n" : ",\n";
    out += "    " + ordered_json(as.sprite.name).dump() + ": " + entry.dump();
    first = false;
  }
  // With no sprites the brace closes on the same line, giving "sprites": {}.
  out += first ? "}\n}\n" : "\n  }\n}\n";
  return out;
}

}  // namespace qb::spritec
