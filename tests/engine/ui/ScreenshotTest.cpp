// A canvas with every kind of widget, drawn by the software renderer into a headless surface, on
// a 16:9 screen and on a 20:9 screen with a notch. The pictures are written to the test folder
// (ui-16x9.png, ui-20x9.png) for a person to look at; the checks below catch the gross faults.
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/RegisterUi.h"
#include "engine/ui/RenderUiBackend.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/Png.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

// Builds a full HUD and settings panel from JSON, drives it with two fingers, saves the frame as a
// PNG and checks the pixels of the file read back. The loop in the test makes a new world,
// renderer, input and UI for each screen shape, because the safe insets and the picture size
// differ. Component types and asset roots are set up before the JSON is built, since it refers to
// both by name. The render settings are shared by the whole process, so they are copied first and
// put back after the loop. On 1280 x 720 one reference unit is 4 pixels.
const char* const kHud = R"({
  "name": "HUD",
  "components": [ { "type": "UiCanvas", "referenceSize": [320, 180], "safeMargin": 4 } ],
  "children": [
    { "name": "Health", "components": [ { "type": "UiSlider", "anchor": "topLeft", "offset": [14, 2], "size": [64, 10],
        "interactable": false, "minValue": 0, "maxValue": 100, "value": 60, "fillInset": [3, 3],
        "backgroundSprite": "hud/hud_health_frame", "fillSprite": "hud/hud_health_fill",
        "backgroundColor": [1, 1, 1, 1], "fillColor": [1, 1, 1, 1] } ] },
    { "name": "Heart", "components": [ { "type": "UiImage", "anchor": "topLeft", "offset": [8, 3], "sprite": "hud/hud_health_heart" } ] },
    { "name": "Dreams", "components": [ { "type": "UiImage", "anchor": "topLeft", "offset": [8, 16], "sprite": "hud/hud_dream" } ],
      "children": [ { "name": "Count", "components": [ { "type": "UiText", "anchor": "left", "pivot": [0, 0.5],
        "offset": [16, 0], "size": [30, 9], "text": "12" } ] } ] },
    { "name": "Slots", "components": [ { "type": "UiWidget", "anchor": "top", "size": [80, 24] } ],
      "children": [
        { "name": "Slot1", "components": [ { "type": "UiButton", "anchor": "left", "sprite": "hud/hud_slot_selected", "action": "slot1" } ],
          "children": [ { "name": "Icon", "components": [ { "type": "UiImage", "anchor": "center", "sprite": "weapons/weapon_07" } ] } ] },
        { "name": "Slot2", "components": [ { "type": "UiButton", "anchor": "center", "sprite": "hud/hud_slot", "color": [1, 1, 1, 0.5] } ],
          "children": [ { "name": "Icon", "components": [ { "type": "UiImage", "anchor": "center", "sprite": "weapons/weapon_30" } ] },
                        { "name": "Ammo", "components": [ { "type": "UiText", "anchor": "bottomRight", "offset": [-1, -1], "text": "7" } ] } ] },
        { "name": "Slot3", "components": [ { "type": "UiButton", "anchor": "right", "sprite": "hud/hud_slot", "color": [1, 1, 1, 0.5], "action": "slot3" } ] }
      ] },
    { "name": "Settings", "components": [ { "type": "UiPanel", "anchor": "center", "offset": [0, -6], "size": [132, 74],
        "sprite": "hud/hud_panel", "color": [1, 1, 1, 1] } ],
      "children": [
        { "name": "Title", "components": [ { "type": "UiText", "anchor": "top", "offset": [0, 8], "size": [100, 9], "text": "SETTINGS", "align": "center" } ] },
        { "name": "Fps60Label", "components": [ { "type": "UiText", "anchor": "topLeft", "offset": [12, 22], "size": [60, 9], "text": "60 FPS" } ] },
        { "name": "Fps60", "components": [ { "type": "UiToggle", "anchor": "topRight", "offset": [-12, 22], "size": [9, 9], "isOn": true } ] },
        { "name": "MusicLabel", "components": [ { "type": "UiText", "anchor": "topLeft", "offset": [12, 36], "size": [40, 9], "text": "Music" } ] },
        { "name": "Music", "components": [ { "type": "UiSlider", "anchor": "topRight", "offset": [-12, 38], "size": [60, 5],
            "value": 0.7, "handleSize": [3, 9] } ] },
        { "name": "Back", "components": [ { "type": "UiButton", "anchor": "bottom", "offset": [0, -7], "size": [44, 14],
            "sprite": "hud/hud_button_wide" } ],
          "children": [ { "name": "Label", "components": [ { "type": "UiText", "anchor": "stretch", "offset": [0, 1], "text": "BACK", "align": "center" } ] } ] }
      ] },
    { "name": "Move", "components": [ { "type": "OnScreenJoystick", "stick": "move", "anchor": "bottomLeft", "offset": [6, -2],
        "size": [48, 48], "radius": 9, "knobSize": [20, 20], "baseSprite": "hud/hud_joystick_base",
        "knobSprite": "hud/hud_joystick_knob", "baseColor": [1, 1, 1, 1], "knobColor": [1, 1, 1, 1] } ] },
    { "name": "Aim", "components": [ { "type": "OnScreenJoystick", "stick": "aim", "anchor": "bottomRight", "offset": [-70, -2],
        "size": [48, 48], "radius": 9, "knobSize": [20, 20], "baseSprite": "hud/hud_joystick_base",
        "knobSprite": "hud/hud_joystick_knob_aim", "baseColor": [1, 1, 1, 1], "knobColor": [1, 1, 1, 1] } ] },
    { "name": "Jump", "components": [ { "type": "OnScreenButton", "anchor": "bottomRight", "offset": [-4, -4],
        "sprite": "hud/hud_button_jump", "pressedSprite": "hud/hud_button_jump:1", "color": [1, 1, 1, 1] } ] },
    { "name": "Power", "components": [ { "type": "OnScreenButton", "anchor": "bottomRight", "offset": [-36, -20],
        "sprite": "hud/hud_button_power", "color": [1, 1, 1, 1] } ] },
    { "name": "Pickup", "components": [ { "type": "OnScreenButton", "anchor": "bottomRight", "offset": [-4, -36], "action": "pickup",
        "sprite": "hud/hud_button_pickup", "color": [1, 1, 1, 1] } ] },
    { "name": "Melee", "components": [ { "type": "OnScreenButton", "anchor": "bottomRight", "offset": [-36, -52], "action": "melee",
        "sprite": "hud/hud_button_melee", "color": [1, 1, 1, 1] } ] }
  ] })";

// Draws in immediate mode from onGui(), so it is no widget and the loop over ui.widgets() does not
// cover it. It has its own pixel check, on the top left corner of the rectangle used here.
class FpsLabel : public Component {
 public:
  void onGui() override { gui::label(ScreenRect{100, 100, 400, 100}, "FPS: 60"); }
};

/// Pixels of a widget's rectangle that differ from `bg`.
int inked(const test::Shot& s, const ScreenRect& r, std::uint32_t bg) {
  // Turns position and size into two corners: {100, 100, 60, 20} becomes 100, 100, 160, 120. The
  // casts drop fractions, so an edge at 10.75 is read as 10.
  return s.inked(bg, static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.w),
                 static_cast<int>(r.y + r.h));
}

TEST(UiScreenshot, EveryWidgetOnTwoScreenShapes) {
  assets::setRoots({QB_BUILD_ASSETS, QB_SOURCE_ASSETS});
  // kHud names its components by type string, so the types must be in the registry before
  // createFromNode() runs.
  registerUiComponents(ComponentRegistry::global());
  // The copy serves twice: as the base for each screen's settings and as the state to put back
  // after the loop.
  const RenderSettings saved = RenderSettings::get();
  const std::string dir = test::makeTempDir("ui-shots");
  struct Screen {
    const char* file;
    int w, h;
    // Insets are in screen pixels, not reference units: they are compared directly with widget
    // rectangles and picture columns below.
    float insetLeft, insetRight;
  };
  // The second screen keeps 64 pixels free on the left and 32 on the right, so its widgets must
  // lie between x = 64 and x = 1568.
  for (const Screen& sc : {Screen{"ui-16x9.png", 1280, 720, 0, 0}, Screen{"ui-20x9.png", 1600, 720, 64, 32}}) {
    SCOPED_TRACE(sc.file);
    RenderSettings rs = saved;
    // Entry 0 is the left inset and entry 2 the right one; the other entries keep their saved
    // values.
    rs.safeInsets[0] = sc.insetLeft;
    rs.safeInsets[2] = sc.insetRight;
    // The insets have to be in place before the first tick lays the canvas out.
    RenderSettings::set(rs);
    World world;
    std::string err;
    auto render = RenderSystem::create(world, RenderOptions{true, sc.w, sc.h, "ui"}, &err);
    // Everything below dereferences the renderer, so a failed creation ends the test here with its
    // reason.
    ASSERT_TRUE(render) << err;
    InputSystem in(world);
    UiSystem ui(world, in);
    // The backend is built on this renderer, so widgets and world land in the same picture. Locals
    // are destroyed in reverse order, which lets ui go before render.
    ui.setBackend(std::make_unique<RenderUiBackend>(*render));
    // The world gets plain addresses of locals here. Ownership stays with this function, which has
    // to take them out again before they are destroyed.
    world.addSubsystem(&in);
    world.addSubsystem(render.get());
    world.addSubsystem(&ui);
    auto& cam = world.createObject("Camera").addComponent<Camera>();
    // One flat colour, so that a single sampled pixel can stand for the whole background in the
    // checks.
    cam.background = Color(0.1f, 0.12f, 0.2f, 1.0f);
    world.createObject("GameManager").addComponent<FpsLabel>();
    world.createFromNode(Json::parse(kHud), "hud test");

    // A thumb on the movement stick pushed to the right, another holding jump.
    world.tick(1.0f / 60.0f);
    auto* move = world.find("HUD/Move")->getComponent<OnScreenJoystick>();
    auto* jump = world.find("HUD/Jump")->getComponent<OnScreenButton>();
    // Read after the first tick, because the stick has no place on the screen until a layout has
    // run. The drag below starts from this same point.
    const Vec2 mc = move->baseCentre();
    in.fingerDown(1, mc);
    // The second finger has its own id and stays down, so the saved picture shows a held button
    // beside a pushed stick.
    in.fingerDown(2, Vec2(jump->rect().x + jump->rect().w / 2, jump->rect().y + jump->rect().h / 2));
    world.tick(1.0f / 60.0f);
    // The press had a tick of its own, so this arrives as a drag. The radius of 9 units is 36
    // pixels on the 16:9 screen, so 200 pixels goes far past it and the stick must read exactly 1,
    // not more.
    in.fingerMove(1, mc + Vec2(200, 0));
    world.tick(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(move->horizontal(), 1.0f);

    const std::string path = dir + "/" + sc.file;
    ASSERT_TRUE(render->saveScreenshot(path, &err)) << err;
    // The checks use the file read back from disk, so they see the same picture as a person
    // opening it.
    const test::Shot s = test::loadPng(path);
    ASSERT_EQ(s.w, sc.w);
    // Samples the middle of the second row from the bottom, (640, 718) on the first screen. The
    // HUD must leave this spot empty: a widget placed there would turn its own colour into the
    // background and upset every count below.
    const std::uint32_t bg = s.at(s.w / 2, s.h - 2);
    // Every widget drew something where it was laid out, all inside the safe area.
    for (UiWidget* w : ui.widgets()) {
      // A plain UiWidget, such as "Slots", only groups its children and draws nothing itself.
      if (w->className() == "UiWidget") continue;
      EXPECT_GT(inked(s, w->rect(), bg), 0) << w->path();
      EXPECT_GE(w->rect().x, sc.insetLeft) << w->path();
      // Touching the limit is allowed: on the wide screen a right edge at exactly 1568 passes.
      EXPECT_LE(w->rect().x + w->rect().w, static_cast<float>(sc.w) - sc.insetRight) << w->path();
    }
    EXPECT_GT(inked(s, ScreenRect{100, 100, 60, 20}, bg), 0);  // the immediate label
    // Nothing is drawn into the notch.
    if (sc.insetLeft > 0) {
      // The strip is 64 x 720 pixels on the wide screen, and one pixel of another colour fails it.
      // The 16:9 screen has no left inset and skips this.
      EXPECT_EQ(inked(s, ScreenRect{0, 0, sc.insetLeft, static_cast<float>(sc.h)}, bg), 0);
    }
    // The subsystems leave in the reverse of the order they were added. The world was declared
    // before them and is destroyed after them, so it must not keep their addresses.
    world.removeSubsystem(&ui);
    world.removeSubsystem(render.get());
    world.removeSubsystem(&in);
    // Clears the objects while the detached subsystems still exist.
    world.clear();
  }
  RenderSettings::set(saved);
  std::printf("screenshots in %s\n", dir.c_str());
}

}  // namespace
}  // namespace qb
