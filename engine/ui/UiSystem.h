#pragma once
// The UI module of the frame. Right after the input module has read the devices (its frame
// listener, inside beginFrame) it lays out every canvas, carries out scripted UI events, hands
// each new finger to the topmost widget that takes it (or, when none does, taps the world under
// it), presses the buttons of the actions pressed, and lets the joysticks read their values; so
// every physics step and every-frame call of the frame sees this frame's controls. In the GUI
// hook (after the components' onGui) it draws the canvases, then the immediate-mode labels.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Subsystem.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiTypes.h"

namespace qb {

class GameObject;
class PhysicsWorld;
class Transform;
class UiCanvas;
class UiWidget;
class World;

class UiSystem : public Subsystem {
 public:
  UiSystem(World& world, InputSystem& input);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  /// The UI module of the current world, or nullptr.
  static UiSystem* current();
  World& world() const { return world_; }
  InputSystem& input() const { return input_; }

  /// What the UI draws with and maps the screen through (RenderUiBackend in the app); without
  /// one the UI still lays out and works on the screen set by setScreen, drawing nothing.
  void setBackend(std::unique_ptr<UiBackend> backend);
  UiBackend* backend() const { return backend_.get(); }
  /// Screen size and safe area used without a backend, pixels.
  void setScreen(Vec2 size, const ScreenRect& safeArea);
  Vec2 screenSize() const;
  ScreenRect safeArea() const;

  /// Finds the objects under a world point for taps, frontmost first. When left empty: the
  /// colliders containing the point (physics point query, all layers but the one that ignores
  /// ray casts) when the world has physics, else the objects whose sprite covers the point.
  std::function<std::vector<GameObject*>(Vec2)> worldPicker;
  /// Reports "tapped" to the components of the frontmost object at a world point; false when
  /// there is none.
  bool tapWorld(Vec2 worldPoint);

  /// Lays out every canvas now (it happens every frame by itself).
  void layout();
  /// Widgets in drawing order, as of the last layout (touches go to them back to front).
  std::vector<UiWidget*> widgets() const;
  /// The mouse's finger is down and no widget holds it (so it may aim).
  bool mouseFingerFree() const { return mouseFree_; }

  // ---- the menu focus ----
  /// Names of the actions that drive the focus (bindings "actions").
  static constexpr const char* kMenuUp = "menu_up";
  static constexpr const char* kMenuDown = "menu_down";
  static constexpr const char* kMenuLeft = "menu_left";
  static constexpr const char* kMenuRight = "menu_right";
  static constexpr const char* kMenuOk = "menu_ok";
  static constexpr const char* kMenuBack = "menu_back";
  /// The widget with the menu focus (in the topmost open panel, or on a navigable canvas when
  /// no panel is open), or nullptr.
  UiWidget* focused() const { return focus_.get(); }
  /// The widgets the focus can move among now, in data order.
  std::vector<UiWidget*> focusables() const;
  /// Whether a panel with controls is open (it has the keys: game keys are held back).
  bool menuOpen() const { return modal_; }
  /// Puts the focus on a widget of the current menu; false when it cannot take it.
  bool setFocus(UiWidget* w);
  /// Whether the focus ring shows (the player last used a keyboard or a pad).
  bool focusVisible() const;
  /// Colour of the focus ring.
  Color focusColor{1.0f, 0.9f, 0.35f, 1.0f};

  /// Queues an immediate-mode label for this frame (gui::label calls it).
  void addLabel(GuiLabel label) { labels_.push_back(std::move(label)); }
  /// The labels drawn in the last GUI pass.
  const std::vector<GuiLabel>& labelsDrawn() const { return labelsDrawn_; }

  void gui() override;
  void sceneUnloading() override;

 private:
  void frame();
  void routeFingers();
  void runScriptedEvents();
  void pressActions();
  UiWidget* hitTest(const Finger& f) const;
  void findMenu();
  void navigate();
  void drawFocus();
  void layoutTree(Transform& t, const ScreenRect& parent, UiCanvas& canvas, bool underCanvas);
  std::vector<GameObject*> spritePicker(Vec2 p) const;
  std::vector<GameObject*> colliderPicker(PhysicsWorld& physics, Vec2 p) const;

  World& world_;
  InputSystem& input_;
  int listener_ = 0;
  std::unique_ptr<UiBackend> backend_;
  Vec2 screen_{1280.0f, 720.0f};
  ScreenRect safe_{0, 0, 1280.0f, 720.0f};
  std::vector<Handle<UiWidget>> drawList_;
  std::map<std::int64_t, Handle<UiWidget>> claims_;
  bool mouseFree_ = false;
  Handle<GameObject> menuRoot_;
  std::vector<Handle<UiWidget>> menuItems_;
  Handle<UiWidget> focus_;
  bool modal_ = false;
  // The focus each menu had, so closing settings puts it back where it was on the title.
  std::vector<std::pair<Handle<GameObject>, Handle<UiWidget>>> focusMemory_;
  std::vector<GuiLabel> labels_;
  std::vector<GuiLabel> labelsDrawn_;
};

}  // namespace qb
