// The scene-flow components: the guide's hint strip and its exit height (both ends excluded), the
// pop-up level with its point, and the play control's choice between the first visit and the hub.
#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "game/scenes/NextScence2.h"
#include "game/scenes/PopUpWhemPlayerCome.h"
#include "tests/game/hud/RunFixture.h"

namespace game::test {
namespace {

class SceneFlow : public RunFixture {
 protected:
  /// Holds the character at a point (no gravity) and runs a few steps.
  void hold(float x, float y) {
    auto* body = player().getComponent<qb::Rigidbody>();
    body->setGravityScale(0.0f);
    body->setVelocity(qb::Vec2(0.0f, 0.0f));
    player().transform().setPosition(qb::Vec3(x, y, 0.0f));
    run(0.05);
  }
};

TEST_F(SceneFlow, TheGuideShowsOnlyInsideItsStripAndTheCourseEndsAboveSeventeen) {
  add(R"({"name": "Hint", "active": true})");
  qb::Handle<qb::GameObject> hint(world().find("Hint"));
  add(R"({"name": "Guide", "components": [{"type": "showGuide", "guide": "/Hint"}]})");
  struct Spot {
    float x, y;
    bool hint;
  } spots[] = {{-2.5f, -1.0f, false},
               {-2.49f, -1.0f, true},
               {-2.0f, -1.0f, false},
               {-2.25f, 0.0f, false},
               {-2.25f, 0.5f, false}};
  for (const Spot& s : spots) {
    hold(s.x, s.y);
    EXPECT_EQ(hint->activeSelf(), s.hint) << s.x << ", " << s.y;
  }
  hold(1.0f, 17.0f);
  EXPECT_EQ(world().currentScene(), -1) << "exactly 17 is not above it";
  hold(1.0f, 17.01f);
  run(0.05);
  EXPECT_EQ(world().currentScene(), 4);
}

TEST_F(SceneFlow, ThePopUpRisesLevelWithItsPointAndATapLeadsToTheGuide) {
  add(R"({"name": "PoCome", "position": [3, 0]})");
  add(R"({"name": "Sign", "layer": 5, "position": [4, 0], "components": [
            {"type": "Animator", "controller": "anim/popup.json"},
            {"type": "PopUpWhemPlayerCome", "PoCome": "/PoCome", "player": "/Player", "animator": "."}]})");
  auto* anim = world().find("Sign")->getComponent<qb::Animator>();
  for (auto [x, up] : {std::pair{2.99f, false}, std::pair{3.0f, true}, std::pair{5.0f, true}}) {
    hold(x, 0.3f);
    EXPECT_EQ(anim->getBool("popUp"), up) << x;
  }
  world().find("Sign")->getComponent<PopUpWhemPlayerCome>()->onTapped();
  run(0.05);
  EXPECT_EQ(world().currentScene(), 3);
}

TEST_F(SceneFlow, PlayGoesToTheFirstVisitUntilTheTutorialIsPassed) {
  add(R"({"name": "Menu", "components": [{"type": "NextScence2"}]})");
  auto* menu = world().find("Menu")->getComponent<NextScence2>();
  menu->ChangeScene2();  // no save file yet: the tutorial reads as not passed
  run(0.05);
  EXPECT_EQ(world().currentScene(), 2);
  MyPlayerData d = save();
  d.passTutorial(true);
  SaveData::SaveState(d);
  add(R"({"name": "Menu2", "components": [{"type": "NextScence2"}]})");
  world().find("Menu2")->getComponent<NextScence2>()->ChangeScene2();
  run(0.05);
  EXPECT_EQ(world().currentScene(), 4);
}

}  // namespace
}  // namespace game::test
