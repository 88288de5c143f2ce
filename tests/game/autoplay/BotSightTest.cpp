// The bot's sight gives the world's own look-ups' answers while taking up only what is new:
// enemies in creation order whatever order their parts came in, hidden while inactive, gone
// once removed; typed lists as findObjectsOfType gives them; paths that show once activated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/tiled/TiledMap.h"
#include "game/autoplay/BotSight.h"

namespace game::test {
namespace {

struct Part : qb::Component {};

std::vector<std::string> names(BotSight& sight) {
  std::vector<std::string> out;
  for (const BotSight::Enemy* e : sight.enemies()) out.push_back(e->who->name());
  return out;
}

qb::GameObject& enemy(qb::World& w, const std::string& name) {
  qb::GameObject& go = w.createObject(name);
  go.setTag("Enemy");
  return go;
}

TEST(BotSight, EnemiesAsTheWorldListsThemThroughAddsHidesAndRemovals) {
  qb::World w;
  BotSight sight;
  enemy(w, "a").addComponent<Part>();
  w.createObject("not an enemy").addComponent<Part>();
  sight.look(w);
  EXPECT_EQ(names(sight), (std::vector<std::string>{"a"}));
  // Objects made in one order, their parts added in the other.
  qb::GameObject& b = enemy(w, "b");
  qb::GameObject& c = enemy(w, "c");
  c.addComponent<Part>();
  b.addComponent<Part>();
  sight.look(w);
  EXPECT_EQ(names(sight), (std::vector<std::string>{"a", "b", "c"}));
  b.setActive(false);
  sight.look(w);
  EXPECT_EQ(names(sight), (std::vector<std::string>{"a", "c"})) << "hidden while inactive";
  b.setActive(true);
  w.destroy(w.find("a"));
  w.tick(1.0f / 60.0f);
  // One made after a removal (it may take the removed one's place in memory).
  enemy(w, "d").addComponent<Part>();
  sight.look(w);
  EXPECT_EQ(names(sight), (std::vector<std::string>{"b", "c", "d"}));
  std::vector<std::string> world;
  for (qb::GameObject* e : w.findAllWithTag("Enemy")) world.push_back(e->name());
  EXPECT_EQ(names(sight), world);
}

TEST(BotSight, TypedListsAndPathsFollowTheWorld) {
  qb::World w;
  BotSight sight;
  auto typed = [&] {
    sight.look(w);
    return sight.all<qb::TiledMap>() == w.findObjectsOfType<qb::TiledMap>();
  };
  qb::GameObject& m1 = w.createObject("m1");
  auto& first = m1.addComponent<qb::TiledMap>();
  EXPECT_TRUE(typed());
  w.createObject("m2").addComponent<qb::TiledMap>();
  EXPECT_TRUE(typed());
  first.setEnabled(false);
  EXPECT_TRUE(typed()) << "a disabled one is left out";
  EXPECT_EQ(sight.all<qb::TiledMap>().size(), 1u);
  w.destroy(&m1);
  w.tick(1.0f / 60.0f);
  EXPECT_TRUE(typed());
  EXPECT_EQ(sight.first<qb::TiledMap>(), w.findObjectOfType<qb::TiledMap>());

  // A panel made hidden and shown later, with nothing added in between.
  qb::GameObject& hud = w.createObject("HUD");
  qb::GameObject& panel = w.createObject("Panel", &hud);
  panel.setActive(false);
  sight.look(w);
  EXPECT_EQ(sight.find("HUD/Panel"), nullptr);
  panel.setActive(true);
  EXPECT_EQ(sight.find("HUD/Panel"), &panel);
  EXPECT_EQ(sight.find("HUD/Panel"), w.find("HUD/Panel"));
  EXPECT_EQ(sight.find("HUD/Nothing"), nullptr);
  // A missing one made later is found.
  qb::GameObject& late = w.createObject("Nothing", &hud);
  EXPECT_EQ(sight.find("HUD/Nothing"), &late);
}

}  // namespace
}  // namespace game::test
