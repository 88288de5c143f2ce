#pragma once
// A sprite named by text: "atlas/name" (frame 0) or "atlas/name:3" (frame 3). Resolution to the
// atlas is done on first use and cached; a missing atlas or sprite is logged once and draws nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/FieldTraits.h"

namespace qb {

struct SpriteFrame;

class SpriteRef {
 public:
  SpriteRef() = default;
  /// From text; malformed text gives an empty reference (and a logged warning naming it).
  SpriteRef(std::string_view text);  // NOLINT: implicit on purpose, refs read like strings
  SpriteRef(const char* text) : SpriteRef(std::string_view(text)) {}
  SpriteRef(const std::string& text) : SpriteRef(std::string_view(text)) {}

  /// Splits "atlas/name[:frame]"; false (and `error` set) when malformed. "" is valid and empty.
  static bool parse(std::string_view text, std::string& atlas, std::string& name, int& frame, std::string* error);

  /// The text as given ("" when empty).
  const std::string& text() const { return text_; }
  const std::string& atlas() const { return atlas_; }
  const std::string& name() const { return name_; }
  /// Frame index, 0 when not given.
  int frame() const { return frame_; }
  bool empty() const { return name_.empty(); }
  /// The same sprite at another frame index.
  SpriteRef withFrame(int frame) const;

  /// The frame to draw, or nullptr when empty or when the atlas, sprite or frame is missing.
  const SpriteFrame* resolve() const;

  friend bool operator==(const SpriteRef& a, const SpriteRef& b) {
    return a.atlas_ == b.atlas_ && a.name_ == b.name_ && a.frame_ == b.frame_;
  }

 private:
  std::string text_;
  std::string atlas_;
  std::string name_;
  int frame_ = 0;
  mutable const SpriteFrame* cache_ = nullptr;
  mutable std::uint32_t cacheGen_ = 0;  // atlas library generation the cache belongs to (0: none)
};

template <>
struct FieldTraits<SpriteRef> {
  static std::string name() { return "sprite"; }
  /// "atlas/name", "atlas/name:frame", "" or null (no sprite). Malformed text is a FieldError;
  /// a well-formed name of a missing sprite is not (it is logged when first drawn).
  static void read(const nlohmann::json& j, SpriteRef& out, RefResolver&);
};

}  // namespace qb
