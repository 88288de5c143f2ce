/*
 * Runs UI tests without a renderer by driving a real world, input system and UI system against a
 * backend that records draw calls. A test places widgets under the HUD canvas, queues input,
 * advances a frame, and then checks widget state or the recorded draws. The record keeps growing
 * until the test clears it. Screen size and safe area are plain fields that a test may change
 * before the next layout.
 */
#pragma once
// A world with the input and UI modules and a stand-in for the renderer that notes what is drawn
// and maps 100 screen pixels to one world unit around the screen's centre.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RegisterUi.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiWidget.h"

namespace qb::test {

class FakeBackend : public UiBackend {
 public:
  // Text entries leave rect at zero and carry pos and pixelScale instead, so drewAt cannot find a
  // text by its widget's rectangle.
  struct Draw {
    std::string kind;  // "sprite", "rect", "text"
    ScreenRect rect;
    std::string text;
    Vec2 pos{0.0f};
    int pixelScale = 0;
  };
  Vec2 size{1920, 1080};
  ScreenRect safe{0, 0, 1920, 1080};
  std::vector<Draw> draws;

  Vec2 screenSize() const override { return size; }
  ScreenRect safeArea() const override { return safe; }
  void drawSprite(const SpriteRef& s, const ScreenRect& r, const Color&, bool, bool) override {
    draws.push_back({"sprite", r, s.text()});
  }
  void fillRect(const ScreenRect& r, const Color&) override { draws.push_back({"rect", r, ""}); }
  void drawText(std::string_view t, Vec2 pos, int px, const Color&, TextAlign) override {
    draws.push_back({"text", {}, std::string(t), pos, px});
  }
  Vec2 measureText(std::string_view t, int px) const override {
    // Every character is 6 by 9 pixels times the scale: "12" at scale 5 measures 60 by 45.
    return Vec2(6.0f * static_cast<float>(t.size() * static_cast<size_t>(px)), 9.0f * static_cast<float>(px));
  }
  void setClip(const ScreenRect*) override {}
  bool screenToWorld(Vec2 px, Vec2& w) const override {
    w = Vec2((px.x - size.x / 2) / 100.0f, (size.y / 2 - px.y) / 100.0f);
    return true;
  }
  bool worldToScreen(const Vec3& w, Vec2& px) const override {
    // World y runs up and screen y down, hence the subtraction: on a 1920 by 1080 screen, world
    // (1, 0) lands on pixel (1060, 540).
    px = Vec2(w.x * 100.0f + size.x / 2, size.y / 2 - w.y * 100.0f);
    return true;
  }
  bool drewAt(const ScreenRect& r) const {
    for (auto& d : draws)
      if (d.rect.x == r.x && d.rect.y == r.y && d.rect.w == r.w && d.rect.h == r.h) return true;
    return false;
  }
};

class UiFixture : public ::testing::Test {
 protected:
  World world;
  InputSystem in{world};
  UiSystem ui{world, in};
  FakeBackend* fake = nullptr;
  GameObject* hud = nullptr;

  void SetUp() override {
    registerUiComponents(ComponentRegistry::global());
    world.addSubsystem(&in);
    world.addSubsystem(&ui);
    auto b = std::make_unique<FakeBackend>();
    // Taken before the move hands ownership to ui; the pointer is good only while ui keeps this
    // backend.
    fake = b.get();
    ui.setBackend(std::move(b));
    hud = &world.createObject("HUD");
    hud->addComponent<UiCanvas>();
  }
  void TearDown() override {
    world.removeSubsystem(&ui);
    world.removeSubsystem(&in);
  }

  template <class W>
  W& widget(const std::string& name, const char* anchor, Vec2 offset, Vec2 size, GameObject* parent = nullptr) {
    GameObject& go = world.createObject(name, parent ? parent : hud);
    W& w = go.addComponent<W>();
    EXPECT_TRUE(UiAnchor::fromName(anchor, w.anchor)) << anchor;
    w.offset = offset;
    w.size = size;
    return w;
  }
  /// Centre of a widget's rectangle after a layout, screen pixels.
  Vec2 centreOf(const UiWidget& w) {
    ui.layout();
    return Vec2(w.rect().x + w.rect().w / 2, w.rect().y + w.rect().h / 2);
  }
  // The default length equals the 0.02 s physics step, so a plain frame also advances the physics.
  void frame(float dt = 0.02f) { world.tick(dt); }
};

}  // namespace qb::test
