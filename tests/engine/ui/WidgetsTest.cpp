// Widgets: values set from code report like a player's change, once; widgets built from data
// call operations by name; taps on the world; the immediate-mode label.
#include <gtest/gtest.h>

#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Atlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Gui.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiToggle.h"
#include "tests/engine/ui/UiFixture.h"

namespace qb {
namespace {

using test::UiFixture;

// Stands in for the settings screen's receivers.
class Settings : public Component {
 public:
  // Keeps each call in order, so a test that compares the whole list also catches a repeated or
  // missing report.
  std::vector<float> volumes;
  // The operation takes an int, so a toggle's state arrives as 1 or 0.
  std::vector<int> flags;
  int jumps = 0;
  void SetVol(float v) { volumes.push_back(v); }
  void SetFlag(int on) { flags.push_back(on); }
  void JumpButton() { ++jumps; }
};

// Adds a receiver to the UI fixture, so that widget events have a named object and named
// operations to call.
class WidgetTest : public UiFixture {
 protected:
  // Points at a component that lives in the world; the fixture does not own it.
  Settings* settings = nullptr;
  void SetUp() override {
    UiFixture::SetUp();
    // Ties each operation name to a member function, taking a float, an int or nothing. The
    // registry is global and this runs before each test, so adding the same type again has to
    // work.
    ComponentRegistry::global()
        .add<Settings>("Settings")
        .op("SetVol", &Settings::SetVol)
        .op("SetFlag", &Settings::SetFlag)
        .op("JumpButton", &Settings::JumpButton);
    // The object's name matters: the JSON in these tests reaches it by the path "/GameManager".
    settings = &world.createObject("GameManager").addComponent<Settings>();
  }
};

TEST_F(WidgetTest, ValuesSetFromCodeReportTheirChangeOnce) {
  auto& music = widget<UiSlider>("Music", "center", {0, 0}, {60, 6});
  // The slider reports by two routes, a named operation and a C++ listener, and both must hear the
  // same values.
  music.onChange.add(&settings->gameObject(), "SetVol");
  std::vector<float> heard;
  music.addListener([&](float v) { heard.push_back(v); });

  EXPECT_TRUE(music.setValue(0.5f));
  EXPECT_FALSE(music.setValue(0.5f));  // the same value: no report
  EXPECT_TRUE(music.setValue(7.0f));   // clamped to the maximum, reported as such
  music.setMaxValue(0.8f);             // shrinking the range moves the value in
  // Four changes give three reports: 0.5, then 7 clamped to 1, then 1 pulled down to 0.8 by the
  // new maximum. The repeated 0.5 leaves no entry.
  EXPECT_EQ(settings->volumes, (std::vector<float>{0.5f, 1.0f, 0.8f}));
  EXPECT_EQ(heard, settings->volumes);

  auto& fps = widget<UiToggle>("Fps60", "center", {0, 20}, {8, 8});
  fps.onChange.add(&settings->gameObject(), "SetFlag");
  EXPECT_TRUE(fps.setIsOn(true));
  EXPECT_FALSE(fps.setIsOn(true));
  EXPECT_TRUE(fps.setIsOn(false));
  // The toggle starts off, so the first true is a change; the second true adds nothing.
  EXPECT_EQ(settings->flags, (std::vector<int>{1, 0}));
}

TEST_F(WidgetTest, FingersChangeSlidersAndTogglesTheSameWay) {
  auto& music = widget<UiSlider>("Music", "center", {0, 0}, {100, 8});
  music.onChange.add(&settings->gameObject(), "SetVol");
  auto& jump = widget<UiToggle>("Jump", "center", {0, 30}, {10, 10});
  jump.onChange.add(&settings->gameObject(), "SetFlag");
  // No frame has run since the widgets were made, so the layout is asked for directly before their
  // rectangles are read.
  ui.layout();
  const ScreenRect r = music.rect();
  // The value follows from the place along the bar: a quarter of the width in, on a range of 0 to
  // 1, gives 0.25.
  in.fingerDown(1, Vec2(r.x + r.w * 0.25f, r.y + 2));
  frame();
  in.fingerMove(1, Vec2(r.x + r.w * 0.75f, r.y + 200));  // dragging off the bar still slides
  frame();
  in.fingerUp(1);
  frame();
  // The press and the drag each report once and the release adds nothing. The size is asserted
  // because both entries are indexed next.
  ASSERT_EQ(settings->volumes.size(), 2u);
  EXPECT_NEAR(settings->volumes[0], 0.25f, 1e-5f);
  EXPECT_NEAR(settings->volumes[1], 0.75f, 1e-5f);

  const Vec2 c = centreOf(jump);
  // Down and up both come before the next frame: a tap this short must still be seen, and must
  // flip the toggle once, not twice.
  in.fingerDown(2, c);
  in.fingerUp(2);
  frame();
  EXPECT_EQ(settings->flags, std::vector<int>{1});
  EXPECT_TRUE(jump.isOn());
}

TEST_F(WidgetTest, WidgetsFromDataCallOperationsByName) {
  // Covers the accepted forms of an event: a single call or a list of calls, with or without a
  // component name, and with an optional fixed argument.
  const Json node = Json::parse(R"({
    "name": "Hud",
    "components": [ { "type": "UiCanvas", "referenceSize": [320, 180] } ],
    "children": [
      { "name": "Jump", "components": [ { "type": "OnScreenButton", "anchor": "bottomRight", "offset": [-8, -8],
          "size": [24, 24], "onPress": { "target": "/GameManager", "op": "JumpButton" } } ] },
      { "name": "Music", "components": [ { "type": "UiSlider", "anchor": "top", "size": [60, 6], "value": 0.2,
          "onChange": [ { "target": "/GameManager", "component": "Settings", "op": "SetVol" },
                        { "target": "/GameManager", "op": "SetFlag", "arg": 7 } ] } ] },
      { "name": "Title", "components": [ { "type": "UiText", "anchor": "topLeft", "text": "Quillbarrow", "align": "center" } ] }
    ] })");
  GameObject* root = world.createFromNode(node, "hud.json");
  ASSERT_NE(root, nullptr);
  // Lays the new widgets out, so that centreOf() below has a real rectangle to work from.
  frame();

  auto* jump = world.find("Hud/Jump")->getComponent<OnScreenButton>();
  ASSERT_NE(jump, nullptr);
  in.fingerDown(1, centreOf(*jump));
  frame();
  EXPECT_EQ(settings->jumps, 1);

  auto* music = world.find("Hud/Music")->getComponent<UiSlider>();
  EXPECT_FLOAT_EQ(music->value(), 0.2f);
  music->setValue(0.9f);
  // The list holds 0.9 alone, so loading the value 0.2 from data was not reported as a change.
  EXPECT_EQ(settings->volumes, std::vector<float>{0.9f});
  EXPECT_EQ(settings->flags, std::vector<int>{7});  // a fixed argument from data

  auto* title = world.find("Hud/Title")->getComponent<UiText>();
  // The data gives no size. "Quillbarrow" has 11 characters at 6 units each, so the width is 66
  // units times the scale.
  EXPECT_EQ(title->rect().w, 6.0f * 11 * static_cast<float>(title->scale()));  // natural size from the text
}

TEST_F(WidgetTest, BadWidgetDataNamesTheFieldAndAMissingOperationIsLogged) {
  struct Case {
    const char* json;
    const char* says;
  };
  // One case each for an unknown name, a missing required field and a value outside the permitted
  // set.
  const Case cases[] = {
      {R"({ "name": "A", "components": [ { "type": "UiImage", "anchor": "middle" } ] })", "unknown anchor \"middle\""},
      {R"({ "name": "B", "components": [ { "type": "UiButton", "onClick": { "target": "/GameManager" } } ] })",
       "needs \"op\""},
      {R"({ "name": "C", "components": [ { "type": "OnScreenJoystick", "mode": "wobbly" } ] })",
       "\"fixed\" or \"floating\""},
  };
  for (const Case& c : cases) {
    try {
      world.createFromNode(Json::parse(c.json), "bad.json", hud);
      // Reached only when the bad data was accepted without an exception.
      ADD_FAILURE() << c.json;
    } catch (const DataError& e) {
      const std::string m = e.what();
      // The message must name the source as well as the fault, so that whoever edits the data can
      // find it.
      EXPECT_NE(m.find("bad.json"), std::string::npos) << m;
      EXPECT_NE(m.find(c.says), std::string::npos) << m;
    }
  }

  auto& b = widget<OnScreenButton>("Odd", "center", {0, 0}, {10, 10});
  // An unknown operation is accepted when it is added; the name only matters once the button is
  // pressed.
  b.onPress.add(&settings->gameObject(), "NoSuchOperation");
  log::setCapture(true);
  // Empties the capture first, so the text taken after the press can only come from the press.
  log::takeCaptured();
  // The press itself still counts as done, even though its operation does not exist.
  EXPECT_TRUE(b.press());
  const std::string logged = log::takeCaptured();
  log::setCapture(false);
  EXPECT_NE(logged.find("NoSuchOperation"), std::string::npos) << logged;
  EXPECT_EQ(settings->jumps, 0);
}

// Counts taps, as a tappable pop-up does.
class Tappable : public Component {
 public:
  int taps = 0;
  void onTapped() override { ++taps; }
};

TEST_F(UiFixture, TapsReachTheWorldObjectUnlessTheUiTakesThem) {
  AtlasImage img;
  // 16 pixels at 16 pixels per unit make a sprite one unit wide, and the pivot (8, 8) puts its
  // centre on the object's position.
  img.width = img.height = 16;
  img.pixels.assign(256, 0xFFFFFFFFu);
  AtlasLibrary::global().add(Atlas::fromJson(
      "uitest",
      Json::parse(
          R"({ "pixelsPerUnit": 16, "sprites": { "popup": { "frames": [ {"x":0,"y":0,"w":16,"h":16} ], "pivot": [8, 8] } } })"),
      img, "uitest.json"));
  GameObject& popup = world.createObject("PopUp");
  popup.transform().setPosition(Vec3(2.0f, 1.0f, 0.0f));  // a 1 x 1 unit square around (2, 1)
  // The sprite is named by atlas and entry, so the atlas has to be in the library before this
  // line.
  popup.addComponent<SpriteRenderer>().setSprite("uitest/popup");
  auto& tap = popup.addComponent<Tappable>();

  // The screen centre (960, 540) is the world origin, one unit is 100 pixels, and y points up in
  // the world but down on the screen. The square reaches from 1.5 to 2.5 in x, so 2.3 hits it and
  // 3 misses.
  const Vec2 onIt(960 + 230, 540 - 120), beside(960 + 300, 540 - 100);  // (2.3, 1.2) and (3, 1)
  in.fingerDown(1, beside);
  in.fingerUp(1);
  frame();
  EXPECT_EQ(tap.taps, 0);
  in.fingerDown(2, onIt);
  frame();
  // The finger is still down here: the tap is delivered on the press, and the release below must
  // not add another.
  EXPECT_EQ(tap.taps, 1);
  in.fingerUp(2);
  frame();
  EXPECT_EQ(tap.taps, 1);

  // An open panel over it keeps the tap.
  auto& panel = widget<UiPanel>("Shop", "stretch", {0, 0}, {0, 0});
  in.fingerDown(3, onIt);
  frame();
  EXPECT_EQ(tap.taps, 1);
  in.fingerUp(3);
  // The finger that pressed the panel is lifted before the panel hides, and a new finger then
  // makes the tap that gets through.
  panel.Hide();
  frame();
  in.fingerDown(4, onIt);
  frame();
  EXPECT_EQ(tap.taps, 2);
}

TEST_F(UiFixture, WithPhysicsATapFindsTheObjectByItsCollider) {
  PhysicsWorld physics(world);
  world.addSubsystem(&physics);
  GameObject& popup = world.createObject("PopUp");
  popup.transform().setPosition(Vec3(-2.0f, 0.0f, 0.0f));
  // The object has no sprite, so only its collider can be found, and a trigger has to count as
  // well.
  popup.addComponent<BoxCollider>().setTrigger(true);
  auto& tap = popup.addComponent<Tappable>();
  GameObject& veil = world.createObject("Veil");  // on the layer pointer rays pass through
  veil.setLayer(PhysicsWorld::kIgnoreRaycastLayer);
  veil.transform().setPosition(Vec3(-2.0f, 0.0f, 0.0f));
  // Covers x from -3.5 to -0.5 around the same centre, so both taps below land on the veil.
  veil.addComponent<BoxCollider>().setSize(Vec2(3.0f, 3.0f));
  auto& veilTap = veil.addComponent<Tappable>();
  frame();

  in.fingerDown(1, Vec2(960 - 180, 540 + 20));  // (-1.8, -0.2): inside the 1 x 1 box
  in.fingerUp(1);
  frame();
  // The box ends at x = -1.5, so this tap meets the veil alone and must reach nobody.
  in.fingerDown(2, Vec2(960 - 120, 540));  // (-1.2, 0): only the veil is there
  in.fingerUp(2);
  frame();
  EXPECT_EQ(tap.taps, 1);
  EXPECT_EQ(veilTap.taps, 0);
  // physics is a local, while the world belongs to the fixture and outlives it, so it is taken out
  // before the test returns.
  world.removeSubsystem(&physics);
  world.clear();
}

class FpsCounter : public Component {
 public:
  // Lets the test stop the label without removing the component.
  bool show = true;
  void onGui() override {
    if (show) gui::label(ScreenRect{100, 100, 400, 100}, "FPS: 60");
  }
};

TEST_F(UiFixture, ImmediateLabelDrawsForOneFrame) {
  auto& fps = world.createObject("GameManager").addComponent<FpsCounter>();
  frame();
  frame();
  // Two frames have run but one label is listed: the list covers the latest frame and does not
  // grow.
  ASSERT_EQ(ui.labelsDrawn().size(), 1u);
  EXPECT_EQ(ui.labelsDrawn()[0].text, "FPS: 60");
  bool drawn = false;
  // Looks for a matching text draw at the rectangle's corner among whatever else the fake backend
  // recorded.
  for (auto& d : fake->draws)
    if (d.kind == "text" && d.text == "FPS: 60" && d.pos == Vec2(100, 100)) drawn = true;
  EXPECT_TRUE(drawn);
  fps.show = false;
  // Nothing removes the label explicitly; one frame without the call is enough to empty the list.
  frame();
  EXPECT_TRUE(ui.labelsDrawn().empty());
}

}  // namespace
}  // namespace qb
