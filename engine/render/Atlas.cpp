/*
 * Turns a JSON description and a PNG into an atlas whose frame rectangles have been checked
 * against the picture. AtlasLibrary::get answers from its cache or calls loadFile, which inspects
 * and decodes the picture and hands it to Atlas::fromJson. Problems travel up as DataError until
 * get logs them and remembers the name as failed. The library owns the atlases and gives out plain
 * pointers, which end when an atlas is replaced or cleared; the generation count changes then, so
 * holders can look their sprites up again.
 */
#include "engine/render/Atlas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <set>

#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/DataRange.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/render/Canvas.h"

namespace qb {
namespace {

// Counting starts at 1, so the default id 0 of an Atlas never equals that of one built by
// fromJson. An atlas loaded again under the same name gets a new id, which keeps it apart from
// textures cached for the old one.
std::uint32_t nextAtlasId() {
  static std::uint32_t id = 0;
  return ++id;
}

// The result depends on the bytes alone, so a name gives the same value in each run. Reading them
// as unsigned char keeps bytes above 127 independent of whether char is signed.
std::uint32_t hashName(const std::string& s) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// A whole number from 0 to `hi`; read as a double first so no value wraps on the way in.
int intAt(const nlohmann::json& j, const char* key, const std::string& where, long long hi) {
  auto it = j.find(key);
  // The JSON type decides, so 16.0 is refused although its value is whole.
  if (it == j.end() || !it->is_number_integer()) throw DataError(where + ": \"" + key + "\" must be a whole number");
  return static_cast<int>(limits::wholeIn(*it, 0, hi, where, key));
}

bool imgReady() {
  // The first call settles the answer for the whole run; a failed start of PNG support is not
  // tried again.
  static const bool ok = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  return ok;
}

// What is wrong with a PNG file's chunks (cut short, a chunk whose checksum fails, no end), or
// "". Checked before decoding so a damaged picture is refused in one message of ours, not with
// the decoder's own complaint on the console.
std::string pngChunkProblem(const std::string& png) {
  // The table for the CRC-32 that PNG uses, one entry per byte value, built on the first call and
  // then reused.
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  auto be32 = [&](size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(png[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 3]));
  };
  // Chunks begin after the 8-byte signature. Each has 4 bytes of length, 4 of type, the data and 4
  // of checksum, hence 12 beyond the data. A first chunk with 13 data bytes starts at 8, is summed
  // over bytes 12 to 28, keeps its checksum at 29 and is followed by the next chunk at 33.
  size_t at = 8;
  while (at + 12 <= png.size()) {
    // Held in 64 bits so the sum below cannot wrap where size_t has 32: a claimed length near 4 GB
    // must fail the size test, not pass it as a small number.
    const std::uint64_t length = be32(at);
    if (at + 12 + length > png.size()) break;
    std::uint32_t crc = 0xFFFFFFFFu;
    // The checksum covers the type and the data but not the length field.
    for (size_t i = at + 4; i < at + 8 + length; ++i)
      crc = table[(crc ^ static_cast<unsigned char>(png[i])) & 0xFFu] ^ (crc >> 8);
    const std::string type = png.substr(at + 4, 4);
    if ((crc ^ 0xFFFFFFFFu) != be32(at + 8 + length)) return "its " + type + " chunk is damaged (checksum mismatch)";
    // The end chunk settles it; bytes after it are not looked at.
    if (type == "IEND") return "";
    at += 12 + length;
  }
  return "the file is cut short (no end chunk)";
}

}  // namespace

Vec2 SpriteFrame::worldSize() const {
  // A 16x32 frame at 40 pixels per unit measures 0.4 by 0.8 world units. A frame without an atlas
  // uses 40, the same value an Atlas starts with.
  const float ppu = atlas ? atlas->pixelsPerUnit() : 40.0f;
  return Vec2(static_cast<float>(w) / ppu, static_cast<float>(h) / ppu);
}

// The image is checked and stored before the sprites are read, because each frame is tested
// against its size. Any error throws and discards the half-built atlas, so a caller gets a
// complete one or none.
std::unique_ptr<Atlas> Atlas::fromJson(const std::string& name, const nlohmann::json& j, AtlasImage image,
                                       const std::string& source) {
  if (!j.is_object()) throw DataError(source + ": expected a JSON object");
  auto a = std::make_unique<Atlas>();
  a->name_ = name;
  a->id_ = nextAtlasId();
  if (j.contains("pixelsPerUnit")) {
    if (!j["pixelsPerUnit"].is_number() || !(j["pixelsPerUnit"].get<double>() > 0.0))
      throw DataError(source + ": \"pixelsPerUnit\" must be a number above 0");
    a->ppu_ = static_cast<float>(limits::numberIn(j["pixelsPerUnit"], 1e-3, 1e5, source, "pixelsPerUnit"));
  }
  // AtlasImage::at indexes without a bounds check, so the pixel count has to equal width times
  // height from here on.
  if (image.width <= 0 || image.height <= 0 || image.width > limits::kImageSide || image.height > limits::kImageSide ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    throw DataError(source + ": the atlas image is empty or does not match its size");
  a->image_ = std::move(image);
  auto sp = j.find("sprites");
  if (sp == j.end() || !sp->is_object()) throw DataError(source + ": \"sprites\" must be an object of sprites by name");
  for (auto it = sp->begin(); it != sp->end(); ++it) {
    const std::string where = source + ": sprite \"" + it.key() + "\"";
    const auto& s = it.value();
    if (!s.is_object()) throw DataError(where + " must be an object");
    auto fr = s.find("frames");
    if (fr == s.end() || !fr->is_array() || fr->empty())
      throw DataError(where + ": \"frames\" must be a non-empty array");
    // One pivot serves all frames of the sprite. Without the key it is the top-left corner, and it
    // may lie outside the frame, even at negative coordinates.
    float pivot[2] = {0, 0};
    if (auto pv = s.find("pivot"); pv != s.end()) {
      if (!pv->is_array() || pv->size() != 2 || !(*pv)[0].is_number() || !(*pv)[1].is_number())
        throw DataError(where + ": \"pivot\" must be [x, y] in pixels");
      for (size_t k = 0; k < 2; ++k)
        pivot[k] =
            static_cast<float>(limits::numberIn((*pv)[k], -limits::kImageSide, limits::kImageSide, where, "pivot"));
    }
    int slice[4] = {0, 0, 0, 0};
    bool sliced = false;
    if (auto sl = s.find("slice"); sl != s.end()) {
      if (!sl->is_array() || sl->size() != 4) throw DataError(where + ": \"slice\" must be [left, top, right, bottom]");
      for (int i = 0; i < 4; ++i) {
        const auto& v = (*sl)[static_cast<size_t>(i)];
        if (!v.is_number_integer() || v.get<double>() < 0)
          throw DataError(where + ": \"slice\" must hold whole numbers of 0 or more");
        slice[i] = static_cast<int>(limits::wholeIn(v, 0, limits::kImageSide, where, "slice"));
      }
      sliced = true;
    }
    SpriteInfo info;
    info.name = it.key();
    // The atlas name is part of the seed, so sprites of the same name in two atlases are seeded
    // from different strings.
    const std::uint32_t seed = hashName(name + "/" + it.key());
    for (size_t i = 0; i < fr->size(); ++i) {
      const auto& f = (*fr)[i];
      const std::string fw = where + " frame " + std::to_string(i);
      if (!f.is_object()) throw DataError(fw + " must be {\"x\", \"y\", \"w\", \"h\"}");
      SpriteFrame sf;
      // Frames point back at the Atlas object itself. Moving the unique_ptr leaves that address
      // unchanged, but copying the Atlas would leave the copied frames pointing at the first one.
      sf.atlas = a.get();
      sf.x = intAt(f, "x", fw, limits::kImageSide);
      sf.y = intAt(f, "y", fw, limits::kImageSide);
      sf.w = intAt(f, "w", fw, limits::kImageSide);
      sf.h = intAt(f, "h", fw, limits::kImageSide);
      // Every value is at most kImageSide here, so the sums cannot overflow.
      if (sf.w <= 0 || sf.h <= 0 || sf.x + sf.w > a->image_.width || sf.y + sf.h > a->image_.height)
        throw DataError(fw + " lies outside the " + std::to_string(a->image_.width) + "x" +
                        std::to_string(a->image_.height) + " image");
      sf.pivotX = pivot[0];
      sf.pivotY = pivot[1];
      sf.index = static_cast<int>(i);
      sf.seed = seed;
      sf.sliced = sliced;
      // Tested for each frame because frames may differ in size while the insets are shared. In a
      // 16 pixel wide frame, left 8 and right 8 pass and leave no middle; 9 and 8 make 17 and are
      // refused.
      if (sliced && (slice[0] + slice[2] > sf.w || slice[1] + slice[3] > sf.h))
        throw DataError(fw + ": \"slice\" insets are wider or taller than the " + std::to_string(sf.w) + "x" +
                        std::to_string(sf.h) + " frame");
      for (int k = 0; k < 4; ++k) sf.slice[k] = slice[k];
      sf.ink = TexelInk::of(a->image_, sf.x, sf.y, sf.w, sf.h);
      info.frames.push_back(sf);
    }
    a->sprites_.emplace(it.key(), std::move(info));
  }
  return a;
}

// The pointer stays good for as long as the atlas lives: map entries do not move, and sprites are
// added only while fromJson builds it.
const SpriteInfo* Atlas::sprite(const std::string& n) const {
  auto it = sprites_.find(n);
  return it == sprites_.end() ? nullptr : &it->second;
}

AtlasLibrary& AtlasLibrary::global() {
  static AtlasLibrary lib;
  return lib;
}

void AtlasLibrary::warnOnce(const std::string& key, const std::string& message) {
  // Shared by all callers and not emptied by AtlasLibrary::clear, so an atlas that fails again
  // after a clear is not reported twice. Callers keep their keys apart with a prefix, as get does
  // with "atlas:".
  static std::set<std::string> said;
  if (said.insert(key).second) log::warn(message);
}

// Works without touching the cache, so the caller owns the result and decides what a failure
// means. The image path is looked up in the asset folders, not relative to the description file.
std::unique_ptr<Atlas> AtlasLibrary::loadFile(const std::string& name, const std::string& jsonPath) {
  const std::string full = assets::resolve(jsonPath);
  if (full.empty()) throw DataError(jsonPath + ": atlas not found in the asset folders");
  auto text = assets::readText(full);
  if (!text) throw DataError(full + ": cannot read the atlas description");
  nlohmann::json j;
  try {
    j = parseJson(*text);
  } catch (const std::exception& e) {
    throw DataError(full + ": not valid JSON (" + e.what() + ")");
  }
  if (!j.is_object() || !j.contains("image") || !j["image"].is_string())
    throw DataError(full + ": \"image\" must name the atlas picture");
  const std::string imageRel = j["image"].get<std::string>();
  const std::string imagePath = assets::resolve(imageRel);
  if (imagePath.empty()) throw DataError(full + ": its image " + imageRel + " is not in the asset folders");
  if (!imgReady()) throw DataError(imagePath + ": PNG support is unavailable (" + IMG_GetError() + ")");
  // The picture's size from its header, before anything is decoded: a header may claim any size.
  if (auto head = assets::readText(imagePath);
      head && head->size() >= 24 && head->compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    auto be32 = [&](size_t at) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>((*head)[at])) << 24 |
             static_cast<std::uint32_t>(static_cast<unsigned char>((*head)[at + 1])) << 16 |
             static_cast<std::uint32_t>(static_cast<unsigned char>((*head)[at + 2])) << 8 |
             static_cast<std::uint32_t>(static_cast<unsigned char>((*head)[at + 3]));
    };
    // The width stands at byte 16, after the 8-byte signature and the first chunk's length and
    // type, and the height at byte 20. Testing them here refuses an oversized picture before the
    // decoder has to make room for it.
    if (be32(16) > limits::kImageSide || be32(20) > limits::kImageSide)
      throw DataError(imagePath + ": the image is " + std::to_string(be32(16)) + "x" + std::to_string(be32(20)) +
                      " pixels, larger than an atlas may be (" + std::to_string(limits::kImageSide) + " a side)");
    if (const std::string why = pngChunkProblem(*head); !why.empty()) throw DataError(imagePath + ": " + why);
  }
  SDL_Surface* raw = IMG_Load(imagePath.c_str());
  if (!raw) throw DataError(imagePath + ": cannot load the image (" + IMG_GetError() + ")");
  // Whatever format the PNG has, this gives one 32-bit 0xAARRGGBB value per pixel, the layout
  // AtlasImage holds. The decoded surface is freed before the result is tested, so a failed
  // conversion does not leak it.
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!conv) throw DataError(imagePath + ": cannot convert the image (" + SDL_GetError() + ")");
  AtlasImage img;
  img.width = conv->w;
  img.height = conv->h;
  img.pixels.resize(static_cast<size_t>(conv->w) * static_cast<size_t>(conv->h));
  SDL_LockSurface(conv);
  for (int y = 0; y < conv->h; ++y) {
    // Surface rows are pitch bytes apart and may be padded, while AtlasImage has no gaps, so the
    // rows are copied one at a time.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(conv->pixels) +
                                                             static_cast<size_t>(y) * static_cast<size_t>(conv->pitch));
    std::copy(row, row + conv->w, img.pixels.begin() + static_cast<std::ptrdiff_t>(y) * conv->w);
  }
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
  return Atlas::fromJson(name, j, std::move(img), full);
}

const Atlas* AtlasLibrary::get(const std::string& name) {
  auto it = atlases_.find(name);
  if (it != atlases_.end()) return it->second.get();
  // A failed name is not tried again until clear or an add under that name, so a missing atlas
  // costs no file search each time it is asked for.
  if (failed_.count(name)) return nullptr;
  try {
    // The name "cave" reads "atlases/cave.json". The entry and the new generation come after
    // loadFile has returned, so a throw leaves both as they were.
    auto a = loadFile(name, "atlases/" + name + ".json");
    const Atlas* p = a.get();
    atlases_[name] = std::move(a);
    ++generation_;
    return p;
  } catch (const DataError& e) {
    failed_[name] = true;
    warnOnce("atlas:" + name, std::string("atlas \"") + name + "\": " + e.what() + "; its sprites draw nothing");
    return nullptr;
  }
}

// The atlas must not be null, since its name is read first. Replacing one destroys the old atlas
// along with its sprites and frames, so pointers into it must not be used afterwards.
const Atlas* AtlasLibrary::add(std::unique_ptr<Atlas> atlas) {
  const std::string name = atlas->name();
  failed_.erase(name);
  const Atlas* p = atlas.get();
  atlases_[name] = std::move(atlas);
  // After 4294967295 the count wraps to 0, and this moves it on to 1.
  if (++generation_ == 0) generation_ = 1;
  return p;
}

// Only the name is recorded; the look atlas is neither loaded nor checked here.
void AtlasLibrary::setLook(const std::string& atlas, const std::string& look) {
  auto it = looks_.find(atlas);
  const std::string& now = it == looks_.end() ? std::string() : it->second;
  // Setting the same look again leaves the generation alone, so repeated calls do not make cached
  // references resolve anew.
  if (now == look) return;
  if (look.empty()) looks_.erase(atlas);
  else looks_[atlas] = look;
  if (++generation_ == 0) generation_ = 1;  // cached references resolve again
}

const std::string& AtlasLibrary::lookOf(const std::string& atlas) const {
  // A lasting empty string, so that a reference can be returned when no look is set.
  static const std::string none;
  auto it = looks_.find(atlas);
  return it == looks_.end() ? none : it->second;
}

// Looks stay set, and failed names get a new attempt. Pointers handed out earlier by get or add
// are dead after this.
void AtlasLibrary::clear() {
  atlases_.clear();
  failed_.clear();
  if (++generation_ == 0) generation_ = 1;
}

}  // namespace qb
