#pragma once
// The game's first steps, each explained once, at the moment it matters: the pick-up key at a
// weapon, a short line by the blinking slots while picking, how to hold a weapon once one is taken, why the hub gate is
// chained, what the crow sells, the first chest, the first dream and the first stage gate. A
// step that is done (the weapon taken, the panel opened, the chest broken, or a passing note
// read for a few seconds) is never explained again; the steps done are kept in the preference
// key "firstSteps", one bit each, so a reload remembers them. The lines name the controls of
// the device in hand.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/input/InputSystem.h"

namespace qb {
class ComponentRegistry;
class UiText;
class UiImage;
}  // namespace qb

namespace game {

class gatePeaLand;
class gateDung;
class chest;

class FirstSteps : public qb::Component {
 public:
  enum Step : int {
    kPickSlot = 0,
    kHoldWeapon,
    kChainedGate,
    kCrow,
    kChest,
    kDream,
    kStageGate,
    kTakeWeapon,
    kStepCount
  };
  /// The preference key holding the steps done, one bit per Step.
  static constexpr const char* kPrefKey = "firstSteps";
  /// How long a passing note (dream, stage gate) shows before it counts as read, seconds.
  static constexpr float kNoteSeconds = 5.0f;
  /// How near the character must be to a gate, the crow or a chest for its line, world units.
  static constexpr float kNear = 2.0f;

  /// The line by the slots (picking, holding).
  qb::Handle<qb::UiText> slotLine;
  /// The line for everything else, under the top of the screen.
  qb::Handle<qb::UiText> line;
  /// Backdrops drawn behind each line while it shows (so it reads over any room).
  qb::Handle<qb::UiImage> slotBack;
  qb::Handle<qb::UiImage> lineBack;
  /// Opacity of a backdrop while its line shows.
  float backAlpha = 0.8f;

  /// A step's line for a device, controls named from the bindings.
  static std::string textFor(Step step, qb::InputSystem::Device device, const qb::Bindings& bindings);
  /// Whether a step is done (read from the preferences).
  static bool done(Step step);
  static void markDone(Step step);
  /// The step explained now, or kStepCount for none.
  Step showing() const { return showing_; }

  void update() override;

  static void registerClass(qb::ComponentRegistry& r);

 private:
  Step pick() const;
  bool carriesWeapon() const;
  void scan();
  std::vector<qb::Handle<gatePeaLand>> hubGates_;
  std::vector<qb::Handle<gateDung>> stageGates_;
  std::vector<qb::Handle<chest>> chests_;
  float scanIn_ = 0.0f;
  std::array<float, kStepCount> shownFor_{};
  Step showing_ = kStepCount;
};

}  // namespace game
