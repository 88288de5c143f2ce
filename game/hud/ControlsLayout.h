#pragma once
// The player's own layout of the on-screen controls: where the movement stick, the aim stick and
// the melee, jump and power buttons sit, how large each is (75 to 150 %), how opaque they all
// are, and whether left and right are swapped for left-handed play. The standard layout is the
// HUD's own (templates/hud.json). A layout is kept in preference keys: "controlsLayout" (the
// opacity and the left-handed flag) and one "controlsLayout.<control>" per control, each value
// packed with a check, so a damaged value is noticed: it is logged and the standard layout is
// used. The pick-up button takes the power button's place, as in the standard layout.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/SpriteRef.h"

namespace qb {
class GameObject;
class Prefs;
}  // namespace qb

namespace game {

struct ControlsLayout {
  /// Where one control sits: its centre measured from the side it hangs from and from the
  /// bottom, virtual pixels of the HUD, and its size in percent of the standard.
  struct Place {
    bool right = false;  ///< hangs from the right edge (else the left)
    float dx = 0.0f;     ///< centre from that edge, virtual pixels
    float dy = 0.0f;     ///< centre from the bottom edge, virtual pixels
    int scale = 100;     ///< size, 75 to 150 % of the standard
    friend bool operator==(const Place&, const Place&) = default;
  };
  /// A control of the standard layout: its HUD object, picture and size.
  struct Control {
    std::string name;        ///< object under the HUD ("Jump")
    qb::SpriteRef sprite;    ///< what it shows (a stick's base)
    qb::Vec2 size{0.0f};     ///< standard size, virtual pixels
    Place place;             ///< standard place
    float alpha = 1.0f;      ///< standard opacity (a stick: its knob's)
    float baseAlpha = 1.0f;  ///< a stick's base opacity
  };

  static constexpr int kMinScale = 75, kMaxScale = 150;
  static constexpr int kMinOpacity = 20, kMaxOpacity = 100;
  /// The preference key of the layout, and the prefix of each control's key.
  static constexpr const char* kKey = "controlsLayout";

  /// In the order of standard().
  std::vector<Place> places;
  /// Opacity of every control, percent of its standard opacity.
  int opacity = 100;
  /// Left and right swapped (each control mirrored to the other side).
  bool leftHanded = false;

  /// The controls the layout places (read once from the HUD's template).
  static const std::vector<Control>& standard();
  /// The HUD's own layout.
  static ControlsLayout standardLayout();
  /// The stored layout; the standard one when none is stored, or (with a log line naming the
  /// key) when a stored value is damaged.
  static ControlsLayout load(const qb::Prefs& prefs);
  /// Stores the layout (the standard layout clears the keys).
  static void save(qb::Prefs& prefs, const ControlsLayout& layout);

  /// Where control `i` shows, after the left-handed swap.
  Place shown(size_t i) const;
  /// Sets control `i` from where it shows.
  void setShown(size_t i, const Place& p);

  friend bool operator==(const ControlsLayout&, const ControlsLayout&) = default;

  // Packing of one value with its check (tests damage values with these).
  static int packPlace(const Place& p, int salt);
  static bool unpackPlace(int value, int salt, Place& out);
  static int packGlobal(int opacity, bool leftHanded);
  static bool unpackGlobal(int value, int& opacity, bool& leftHanded);
};

/// Places a layout's controls on a HUD (the object holding MoveStick, Jump...): anchors,
/// offsets, sizes and opacity.
void applyControlsLayout(qb::GameObject& hud, const ControlsLayout& layout);

}  // namespace game
