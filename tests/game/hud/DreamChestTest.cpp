// Dreams and chests: a dream counted once however many of the character's colliders enter it,
// the counter and the save following; a chest opened once, its loot table, broken on leaving or
// by damage, and broken before opening dropping nothing.
#include <set>

#include "game/GameRegistration.h"
#include "game/hud/chest.h"
#include "game/hud/dream.h"
#include "tests/game/hud/InventoryFixture.h"

namespace game::test {
namespace {

class DreamChest : public InventoryFixture {
 protected:
  void SetUp() override {
    InventoryFixture::SetUp();
    registerGameComponents(qb::ComponentRegistry::global());
    assets_->dream = qb::TemplateRef{"templates/dream.json", qb::Template::get("templates/dream.json")};
    qb::GameObject& count = world().createObject("Count", &inv_->gameObject());
    inv_->numberOfDream = qb::Handle<qb::UiText>(&count.addComponent<qb::UiText>());
  }
  qb::GameObject* spawn(const char* tpl, qb::Vec3 at) { return world().instantiate(std::string(tpl), at); }
  std::vector<dream*> dreams() {
    std::vector<dream*> out;
    for (dream* d : world().findObjectsOfType<dream>())
      if (!d->gameObject().destroyPending()) out.push_back(d);
    return out;
  }
  int runBalance() { return SaveData::LoadState().tempNumberOfDream(); }
  void away() {
    object().transform().setPosition(qb::Vec3(6.0f, 0.3f, 0.0f));
    steps(3);
  }
};

TEST_F(DreamChest, ADreamEnteredByBothCollidersOfTheCharacterCountsOnce) {
  MyPlayerData d = SaveData::LoadState();
  d.tempNumberOfDream(4);
  d.numberOfdream(9);
  SaveData::SaveState(d);
  // Dropped right on the character: its body and its reach area both overlap it in one step.
  spawn("templates/dream.json", object().transform().position());
  ASSERT_TRUE(stepUntil([&] { return dreams().empty(); }, 20));
  steps(2);
  EXPECT_EQ(runBalance(), 5);
  EXPECT_EQ(SaveData::LoadState().numberOfdream(), 9) << "the bank is never touched by a pickup";
  EXPECT_EQ(inv_->numberOfDream->text, "5");

  // Both reports delivered in one step, before the removal at the frame's end.
  away();
  dream* d2 = spawn("templates/dream.json", qb::Vec3(0.0f, 0.3f, 0.0f))->getComponent<dream>();
  std::vector<qb::Collider*> mine = object().getComponents<qb::Collider>();
  ASSERT_EQ(mine.size(), 2u) << "the body and the reach area";
  for (qb::Collider* c : mine) d2->onTriggerEnter(*c);
  EXPECT_EQ(runBalance(), 6);
}

TEST_F(DreamChest, ADreamIsPushedAwayFromTheCharacterAndWaitsWhereItLands) {
  away();  // the character stands at x = 6
  spawn("templates/dream.json", qb::Vec3(2.0f, 0.5f, 0.0f));
  steps(150);
  std::vector<dream*> left = dreams();
  ASSERT_EQ(left.size(), 1u) << "an uncollected dream stays";
  const qb::Vec3 p = left[0]->transform().position();
  EXPECT_LT(p.x, 2.0f) << "pushed away from the character on its right";
  EXPECT_GT(p.y, -0.05f) << "it rests on the floor";
  EXPECT_EQ(runBalance(), 0);
}

TEST_F(DreamChest, AChestOpensOnceDropsItsLootAndBreaksWhenTheCharacterLeaves) {
  std::set<int> seen;
  for (int round = 0; round < 40 && seen.size() < 5; ++round) {
    for (ItemWorld* w : lying()) world().destroy(&w->gameObject());
    for (dream* d : dreams()) world().destroy(&d->gameObject());
    away();
    qb::GameObject* go = spawn("templates/chest.json", qb::Vec3(0.0f, 0.05f, 0.0f));
    qb::Handle<chest> box(go->getComponent<chest>());
    steps(5);
    object().transform().setPosition(qb::Vec3(0.0f, 0.3f, 0.0f));
    ASSERT_TRUE(stepUntil([&] { return box->opened(); }, 30));
    const int loot = box->loot();
    seen.insert(loot);
    EXPECT_NE(std::find(chest::kLoot.begin(), chest::kLoot.end(), loot), chest::kLoot.end());
    steps(3);
    if (loot == chest::kDreams) {
      const size_t n = dreams().size();
      EXPECT_GE(n + static_cast<size_t>(runBalance()), 1u);
      EXPECT_LE(dreams().size() + static_cast<size_t>(runBalance()), 10u);
    } else {
      ASSERT_EQ(lying().size(), 1u);
      EXPECT_EQ(lying()[0]->item->ItemID, loot);
      EXPECT_EQ(lying()[0]->item->Ammo, 0) << "no ammunition until it is taken";
    }
    // Still standing on it: nothing more comes out, and it stands.
    const size_t weapons = lying().size();
    steps(10);
    EXPECT_EQ(lying().size(), weapons);
    EXPECT_TRUE(box) << "standing on an opened chest keeps it";
    away();
    EXPECT_FALSE(box) << "leaving an opened chest breaks it";
  }
  EXPECT_TRUE(seen.count(chest::kDreams)) << "dreams come out of some chests";
  EXPECT_GE(seen.size(), 4u) << "several entries of the table are drawn";
}

TEST_F(DreamChest, DamageBreaksAChestAndAClosedChestDropsNothing) {
  struct Case {
    std::vector<float> hits;
    bool broken;
  };
  const Case cases[] = {{{29.0f}, false}, {{30.0f}, true}, {{10.0f, 10.0f, 10.0f}, true}, {{100.0f}, true}};
  for (const Case& c : cases) {
    away();
    qb::GameObject* go = spawn("templates/chest.json", qb::Vec3(0.0f, 0.05f, 0.0f));
    qb::Handle<chest> box(go->getComponent<chest>());
    steps(3);
    for (float h : c.hits) box->Damage(h);
    steps(2);
    EXPECT_EQ(!box, c.broken) << c.hits.size() << " hits";
    if (box) {
      world().destroy(go);
      steps(1);
    }
    EXPECT_TRUE(lying().empty()) << "a chest never opened drops no weapon";
    EXPECT_TRUE(dreams().empty()) << "and no dreams";
  }
  // Weakened, then opened: leaving breaks it all the same (one blow of 30 whatever it had).
  away();
  qb::Handle<chest> box(spawn("templates/chest.json", qb::Vec3(0.0f, 0.05f, 0.0f))->getComponent<chest>());
  steps(3);
  box->Damage(25.0f);
  object().transform().setPosition(qb::Vec3(0.0f, 0.3f, 0.0f));
  ASSERT_TRUE(stepUntil([&] { return box->opened(); }, 30));
  away();
  EXPECT_FALSE(box);
}

}  // namespace
}  // namespace game::test
