#pragma once
// Text placed in the world (damage numbers, signs), drawn with the game's pixel font at its
// object's drawn pose, sorted among the sprites.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Math.h"
#include "engine/render/DrawSlot.h"
#include "engine/render/Font.h"

namespace qb {

class ComponentRegistry;

class WorldText : public Component {
 public:
  WorldText();
  ~WorldText() override;

  /// The text ('\n' breaks lines).
  std::string text;
  /// Tint and opacity (channels above 1 are clamped when drawn).
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  /// Height of one line, world units.
  float size = 0.2f;
  /// Horizontal alignment about the object's position; lines are centred vertically on it.
  TextAlign align = TextAlign::Center;
  std::string sortingLayer = "Default";
  int order = 0;

  void setText(const std::string& t) { text = t; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void registerClass(ComponentRegistry& r);

  DrawSlot drawSlot_;  // engine-internal
};

template <>
struct FieldTraits<TextAlign, void> {
  static std::string name() { return "alignment"; }
  /// "left", "center" or "right" (or 0 / 1 / 2).
  static void read(const nlohmann::json& j, TextAlign& out, RefResolver&);
};

}  // namespace qb
