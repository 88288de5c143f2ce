#pragma once
// The physics configuration from data (assets/settings/layers.json): gravity, the names of the
// 32 layers and which layers collide with which.
#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace qb {

struct PhysicsSettings {
  /// Gravity, world units per second squared.
  Vec2 gravity{0.0f, -9.81f};
  /// Layer names, "" for an unnamed layer.
  std::array<std::string, 32> names;
  /// Row i holds the layers that layer i collides with (kept symmetric).
  std::array<std::uint32_t, 32> collide;

  /// Every layer collides with every layer; names as the core table has them.
  PhysicsSettings();
  /// Reads the settings document; `source` names the file in messages. Throws DataError.
  static PhysicsSettings fromJson(const nlohmann::json& doc, const std::string& source);
  /// Loads a settings file from the asset folders (or an absolute path). Throws DataError.
  static PhysicsSettings load(const std::string& path);

  /// Whether two layers collide; false when either is outside 0 to 31.
  bool collides(int a, int b) const {
    return a >= 0 && a < 32 && b >= 0 && b < 32 && ((collide[static_cast<size_t>(a)] >> b) & 1u);
  }
  /// Sets whether two layers collide (both directions); false and a log line for a layer
  /// outside 0 to 31.
  bool setCollides(int a, int b, bool on);
  /// The layers a layer collides with.
  LayerMask mask(int layer) const {
    return LayerMask{layer >= 0 && layer < 32 ? collide[static_cast<size_t>(layer)] : 0u};
  }
};

}  // namespace qb
