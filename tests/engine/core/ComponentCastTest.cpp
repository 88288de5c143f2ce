// componentCast gives dynamic_cast's answers, the pointer adjusted for an interface that is not
// the first base, asked once and again (the second answer comes from what it kept), and the
// answers of one class never leak into another's.
#include <gtest/gtest.h>

#include "engine/core/ComponentCast.h"
#include "engine/core/World.h"

namespace qb {
namespace {

struct Hurtable {
  virtual ~Hurtable() = default;
  int hurt = 0;
};
struct Shaped : Component {
  float shape = 1.0f;
};
struct Plain : Component {};
struct Circle : Shaped {};
// The interface sits after the component's own base: the cast must move the pointer.
struct Target : Shaped, Hurtable {
  int mark = 7;
};

TEST(ComponentCast, GivesDynamicCastsAnswerForEveryClassAskedTwice) {
  World world;
  GameObject& go = world.createObject("o");
  std::vector<Component*> comps = {&go.addComponent<Plain>(), &go.addComponent<Circle>(), &go.addComponent<Target>(),
                                   &go.addComponent<Plain>(), &go.addComponent<Target>()};
  for (int round = 0; round < 2; ++round)
    for (Component* c : comps) {
      SCOPED_TRACE(typeid(*c).name());
      EXPECT_EQ(componentCast<Shaped>(c), dynamic_cast<Shaped*>(c));
      EXPECT_EQ(componentCast<Circle>(c), dynamic_cast<Circle*>(c));
      EXPECT_EQ(componentCast<Target>(c), dynamic_cast<Target*>(c));
      EXPECT_EQ(componentCast<Hurtable>(c), dynamic_cast<Hurtable*>(c));
      const Component* k = c;
      EXPECT_EQ(componentCast<const Hurtable>(k), dynamic_cast<const Hurtable*>(k));
    }
  auto* hurtable = componentCast<Hurtable>(comps[4]);
  ASSERT_NE(hurtable, nullptr);
  EXPECT_NE(static_cast<void*>(hurtable), static_cast<void*>(comps[4])) << "the interface is not the first base";
  hurtable->hurt = 5;
  EXPECT_EQ(dynamic_cast<Target*>(comps[4])->hurt, 5);
  EXPECT_EQ(componentCast<Hurtable>(static_cast<Component*>(nullptr)), nullptr);
  // The typed look-ups go through it.
  EXPECT_EQ(go.getComponent<Hurtable>(), dynamic_cast<Hurtable*>(comps[2]));
  EXPECT_EQ(go.getComponents<Target>().size(), 2u);
  EXPECT_EQ(world.findObjectsOfType<Shaped>().size(), 3u);
}

}  // namespace
}  // namespace qb
