#pragma once
// A small world with a physics module, and helpers to put bodies and colliders in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace qb::test {

/// Writes every trigger report it gets as "enter Other", "stay Other", "exit Other".
class TriggerLog : public Component {
 public:
  std::vector<std::string> lines;
  int count(const std::string& kind) const {
    int n = 0;
    for (const auto& l : lines) n += l.rfind(kind + " ", 0) == 0 ? 1 : 0;
    return n;
  }
  void onTriggerEnter(Collider& o) override { lines.push_back("enter " + o.gameObject().name()); }
  void onTriggerStay(Collider& o) override { lines.push_back("stay " + o.gameObject().name()); }
  void onTriggerExit(Collider& o) override { lines.push_back("exit " + o.gameObject().name()); }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() { world.addSubsystem(&physics); }

  /// One physics step per tick.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.tick(Time::kFixedStep);
  }
  /// An object with a box collider, and a body unless `body` is null.
  GameObject& box(const std::string& name, Vec2 pos, Vec2 size, const BodyType* body, int layer = 0) {
    GameObject& g = world.createObject(name);
    g.transform().setPosition(Vec3(pos, 0.0f));
    g.setLayer(layer);
    if (body) g.addComponent<Rigidbody>().setBodyType(*body);
    g.addComponent<BoxCollider>().setSize(size);
    return g;
  }
  GameObject& dynamicBox(const std::string& name, Vec2 pos, Vec2 size, int layer = 0) {
    return box(name, pos, size, &kDynamic, layer);
  }
  GameObject& staticBox(const std::string& name, Vec2 pos, Vec2 size, int layer = 0) {
    return box(name, pos, size, nullptr, layer);
  }
  static Rigidbody& rb(GameObject& g) { return *g.getComponent<Rigidbody>(); }
  static Vec2 pos(GameObject& g) { return Vec2(g.transform().position()); }

  static constexpr BodyType kDynamic = BodyType::Dynamic;
  static constexpr BodyType kKinematic = BodyType::Kinematic;
  static constexpr BodyType kStatic = BodyType::Static;

  World world;
  PhysicsWorld physics{world};
};

}  // namespace qb::test
