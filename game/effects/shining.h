#pragma once
// A glow that fades out over about a second through its sprite's "_Fade" (a flash of light
// left where something burst).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace qb {
class ComponentRegistry;
class SpriteRenderer;
}  // namespace qb

namespace game {

class shining : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Less fade lost per frame than the frame's duration, seconds: a 60 fps fade takes 1.06 s.
  static constexpr float kSlack = 0.001f;

  /// The sprite faded (looked up before the first frame).
  qb::Handle<qb::SpriteRenderer> material;
  /// Current "_Fade", 1 to 0.
  float fade = 1.0f;

  void start() override;
  void update() override;

 private:
  void write();
};

}  // namespace game
