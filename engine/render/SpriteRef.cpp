/*
 * Turns sprite text into atlas, name and frame, and finds the picture behind them on demand. The
 * constructor and the JSON reader share one parser: the first logs malformed text, the second
 * throws it as a FieldError. Resolving waits until a frame is asked for, and its result is kept
 * until the atlas library's generation changes.
 */
#include "engine/render/SpriteRef.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/render/Atlas.h"

namespace qb {

bool SpriteRef::parse(std::string_view text, std::string& atlas, std::string& name, int& frame, std::string* error) {
  atlas.clear();
  name.clear();
  frame = 0;
  if (text.empty()) return true;
  auto bad = [&](const std::string& why) {
    if (error) *error = "sprite \"" + std::string(text) + "\": " + why;
    atlas.clear();
    name.clear();
    frame = 0;
    return false;
  };
  // The first slash ends the atlas and the last colon starts the frame: "ui/a/b:c:2" gives atlas
  // "ui", name "a/b:c" and frame 2.
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos || slash == 0) return bad("expected \"atlas/name\" or \"atlas/name:frame\"");
  std::string_view rest = text.substr(slash + 1);
  const size_t colon = rest.rfind(':');
  std::string_view nm = colon == std::string_view::npos ? rest : rest.substr(0, colon);
  if (nm.empty()) return bad("the sprite name is missing after the '/'");
  if (colon != std::string_view::npos) {
    std::string_view num = rest.substr(colon + 1);
    int f = 0;
    auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), f);
    // from_chars stops at the first character it can't use, so p must reach the end: "3x" is
    // refused, as are "+3" and a number too big for int.
    if (num.empty() || ec != std::errc() || p != num.data() + num.size() || f < 0)
      return bad("the frame after ':' must be a whole number of 0 or more");
    frame = f;
  }
  atlas = std::string(text.substr(0, slash));
  name = std::string(nm);
  return true;
}

SpriteRef::SpriteRef(std::string_view text) {
  std::string err;
  if (parse(text, atlas_, name_, frame_, &err)) text_ = std::string(text);
  else log::warn(err);
}

// The copy starts with no cached frame, since the cache belongs to the old index. Its text always
// spells the frame out, even ":0".
SpriteRef SpriteRef::withFrame(int frame) const {
  SpriteRef r;
  r.atlas_ = atlas_;
  r.name_ = name_;
  r.frame_ = frame < 0 ? 0 : frame;
  r.text_ = empty() ? std::string() : atlas_ + "/" + name_ + ":" + std::to_string(r.frame_);
  return r;
}

const SpriteFrame* SpriteRef::resolve() const {
  if (name_.empty()) return nullptr;
  AtlasLibrary& lib = AtlasLibrary::global();
  if (cacheGen_ == lib.generation()) return cache_;
  cache_ = nullptr;
  // The look's atlas goes first. When it lacks the sprite or this frame, the search falls through
  // to the named atlas without a warning.
  if (const std::string& look = lib.lookOf(atlas_); !look.empty())
    if (const Atlas* l = lib.get(look))
      if (const SpriteInfo* s = l->sprite(name_); s && frame_ < static_cast<int>(s->frames.size())) {
        cache_ = &s->frames[static_cast<size_t>(frame_)];
        cacheGen_ = lib.generation();
        return cache_;
      }
  if (const Atlas* a = lib.get(atlas_)) {
    if (const SpriteInfo* s = a->sprite(name_)) {
      if (frame_ < static_cast<int>(s->frames.size())) cache_ = &s->frames[static_cast<size_t>(frame_)];
      else
        AtlasLibrary::warnOnce("frame:" + atlas_ + "/" + name_ + ":" + std::to_string(frame_),
                               "sprite \"" + atlas_ + "/" + name_ + "\" has " + std::to_string(s->frames.size()) +
                                   " frames; frame " + std::to_string(frame_) + " draws nothing");
    } else {
      AtlasLibrary::warnOnce("sprite:" + atlas_ + "/" + name_,
                             "sprite \"" + name_ + "\" not found in atlas \"" + atlas_ + "\"; it draws nothing");
    }
  }
  // A failed search is stored too, so nullptr comes back without another lookup until the
  // generation moves.
  cacheGen_ = lib.generation();  // lib.get may have loaded the atlas and moved the generation on
  return cache_;
}

void FieldTraits<SpriteRef>::read(const nlohmann::json& j, SpriteRef& out, RefResolver&) {
  if (j.is_null()) {
    out = SpriteRef();
    return;
  }
  if (!j.is_string()) throw FieldError("expected a sprite \"atlas/name\" or \"atlas/name:frame\", got " + jsonKind(j));
  std::string a, n, err;
  int f = 0;
  // Parsed here first so that bad text throws; the constructor alone would only log it.
  if (!SpriteRef::parse(j.get<std::string>(), a, n, f, &err)) throw FieldError(err);
  out = SpriteRef(j.get<std::string>());
}

}  // namespace qb
