#pragma once
// The title screen's attract mode: after kIdleSeconds on the menu without a key, a tap, a click
// or a pad button, the game plays itself (the autoplay bot) on a scratch data folder, so the
// demo never reads or writes the player's save or preferences; the first real input ends it,
// puts the player's folder back and returns to the menu. Only device input counts (SDL events):
// the bot's own input never ends its demo.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace qb {
class ComponentRegistry;
class Prefs;
}  // namespace qb

namespace game {

class AttractMode : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  static inline qb::SingleInstance<AttractMode> Instance;
  /// Idle seconds on the title menu before the demo starts.
  static constexpr double kIdleSeconds = 20.0;
  /// Build index of the title menu.
  static constexpr int kMenuScene = 0;

  bool demoRunning() const { return demo_; }
  /// The scratch folder of the running demo ("" when none).
  const std::string& demoFolder() const { return scratch_; }

  AttractMode();
  ~AttractMode() override;
  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void startDemo();
  void stopDemo();

  bool demo_ = false, touched_ = false;
  double idleSince_ = 0.0;
  int listener_ = 0;
  std::string playerFolder_, scratch_;
  qb::Prefs* playerPrefs_ = nullptr;
  std::unique_ptr<qb::Prefs> demoPrefs_;
};

}  // namespace game
