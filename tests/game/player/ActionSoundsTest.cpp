// The character's own sounds: each plays once per action that causes it and never without one
// (jumps, landings soft and hard, rolls, boosts, footsteps by the tile underfoot, swings by
// weapon family, blows, hurt, the low-health heartbeat), and none of it changes the run.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/render/TileLayer.h"
#include "game/GameRegistration.h"
#include "game/hud/chest.h"
#include "game/player/PlayerSounds.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SoundIds.h"
#include "tests/game/player/PlayerAttackFixture.h"

namespace game::test {
namespace {

using Plays = std::map<int, int>;

class ActionSounds : public AttackFixture {
 public:
  void SetUp() override {
    AttackFixture::SetUp();
    registerGameComponents(qb::ComponentRegistry::global());
    makeTable();
  }
  void makeTable() {
    table = world().instantiate("templates/audio_manager.json", qb::Vec3(0.0f))->getComponent<AudioManager>();
  }
  /// An empty world with a fresh sound table, for the next case.
  void fresh() {
    world().clear();
    makeTable();
  }
  // The cases' actions drive the character through these.
  using PlayerFixture::input;
  using PlayerFixture::kFeet;
  using PlayerFixture::object;
  using PlayerFixture::steps;

  /// The character standing on a plain floor with the table live.
  void standing() {
    floor();
    character({0.0f, 0.0f});
    settle();
  }
  /// Plays of every identifier from 44 to 67 since `before`, the ones that played only.
  Plays since(const Plays& before) const {
    Plays out;
    for (int id = sound::Jump; id <= sound::Heartbeat; ++id) {
      const int n = table->playCount(id) - (before.count(id) ? before.at(id) : 0);
      if (n) out[id] = n;
    }
    return out;
  }
  Plays now() const { return since({}); }
  /// Holds a key for `n` steps, then lets it go.
  void hold(const char* key, int n) {
    input().pressKey(key);
    steps(n);
    input().releaseKey(key);
    steps();
  }

  AudioManager* table = nullptr;
};

// Footsteps are counted in their own test: any case that runs makes some.
Plays withoutSteps(Plays p) {
  for (int id : {sound::StepStone, sound::StepWood, sound::StepGrass}) p.erase(id);
  return p;
}

struct MoveCase {
  const char* name;
  std::function<void(ActionSounds&)> act;
  Plays want;
};

TEST_F(ActionSounds, EachMoveSoundsOnceAndNothingSoundsWithoutItsMove) {
  using namespace sound;
  const MoveCase cases[] = {
      {"standing still", [](ActionSounds& t) { t.steps(150); }, {}},
      {"power pressed standing: no roll comes of it", [](ActionSounds& t) { t.hold("space", 3), t.steps(100); }, {}},
      {"one jump and its landing", [](ActionSounds& t) { t.hold("W", 2), t.steps(150); }, {{Jump, 1}, {LandSoft, 1}}},
      {"W held through the jump jumps once",
       [](ActionSounds& t) {
         t.input().pressKey("W");
         t.steps(20);  // still in the air: the held key asks again and again
         t.input().releaseKey("W");
         t.steps(150);
       },
       {{Jump, 1}, {LandSoft, 1}}},
      {"a long fall lands hard, without a jump",
       [](ActionSounds& t) {
         t.object().transform().setPosition(qb::Vec3(0.0f, 3.0f + ActionSounds::kFeet, 0.0f));
         t.steps(150);
       },
       {{LandHard, 1}}},
      {"a dodge roll while running",
       [](ActionSounds& t) {
         t.input().pressKey("D");
         t.steps(10);
         t.hold("space", 2);
         t.steps(40);
         t.input().releaseKey("D");
         t.steps(100);
       },
       {{Roll, 1}, {LandSoft, 1}}},
      {"an air boost at the top of a jump",
       [](ActionSounds& t) {
         t.hold("W", 2);
         t.steps(12);
         t.hold("space", 2);
         t.steps(200);
       },
       {{Jump, 1}, {AirBoost, 1}, {LandSoft, 1}}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    standing();
    const Plays before = now();
    c.act(*this);
    EXPECT_EQ(withoutSteps(since(before)), c.want);
  }
}

TEST_F(ActionSounds, FootstepsFollowTheRunAndTheTileUnderfoot) {
  struct Case {
    const char* tile;  // the picture of the floor's cells; "" for a floor drawn by no tile layer
    int step;
  };
  const Case cases[] = {{"", sound::StepStone},
                        {"tiles/tile_dungeon_t", sound::StepStone},
                        {"tiles/tile_ledge_wood_m", sound::StepWood},
                        {"tiles/tile_hub_t", sound::StepGrass}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile);
    fresh();
    // A floor the way a map builds it: its collider and its tile layer side by side under one root.
    qb::GameObject& map = world().createObject("Map");
    floor().transform().setParent(&map.transform());
    if (*c.tile) {
      qb::GameObject& tiles = world().createObject("Tiles", &map);
      tiles.transform().setPosition(qb::Vec3(-20.0f, 0.0f, 0.0f));
      auto& layer = tiles.addComponent<qb::TileLayer>();
      layer.setSize(100, 2);
      for (int x = 0; x < 100; ++x) layer.setTile(x, 0, qb::SpriteRef(c.tile));
    }
    character({0.0f, 0.0f});
    settle();
    Plays before = now();
    steps(50);
    EXPECT_EQ(since(before), Plays{}) << "standing makes no steps";
    input().pressKey("D");
    steps(50);  // a second at 2.4 units/s, a step every half unit
    input().releaseKey("D");
    steps(30);
    const Plays run = since(before);
    ASSERT_EQ(run.size(), 1u) << "one surface, one kind of step";
    EXPECT_EQ(run.begin()->first, c.step);
    EXPECT_GE(run.begin()->second, 4);
    EXPECT_LE(run.begin()->second, 6);
  }
}

TEST_F(ActionSounds, HurtOncePerMomentOfPainNeverForTheFatalBlowAndAHeartbeatWhileLow) {
  standing();
  PlayerInterac& v = vitals();
  auto hurts = [&] { return table->playCount(sound::Hurt); };
  v.Damage(0.0f);
  EXPECT_EQ(hurts(), 0) << "no damage, no pain";
  v.Damage(10.0f);
  EXPECT_EQ(hurts(), 1);
  v.Damage(10.0f);
  steps(5);
  v.Damage(10.0f);
  EXPECT_EQ(hurts(), 1) << "steady damage (lava) cries out once per 0.3 s";
  steps(20);
  v.Damage(10.0f);
  EXPECT_EQ(hurts(), 2);
  EXPECT_EQ(table->playCount(sound::Heartbeat), 0) << "60 of 100 is not low";

  v.heath = 20.0f;
  steps(50);  // a second: a beat at once and one 0.85 s later
  EXPECT_EQ(table->playCount(sound::Heartbeat), 2);
  v.SetHeath(80.0f);
  steps(100);
  EXPECT_EQ(table->playCount(sound::Heartbeat), 2) << "healed: the heart calms";

  v.Damage(500.0f);
  EXPECT_EQ(hurts(), 2) << "the fatal blow plays the death, not the hurt";
  EXPECT_EQ(table->playCount(18), 1);
  EXPECT_EQ(table->playCount(sound::Heartbeat), 2) << "no heartbeat once dead";
}

TEST_F(ActionSounds, EachWeaponFamilySwingsWithItsOwnSoundAndBlowsSoundByWhatTheyHit) {
  struct Case {
    int weapon;
    int swing;
  };
  const Case families[] = {{2, sound::SwingHammer},  {5, sound::SwingHammer},  {7, sound::SwingSword},
                           {26, sound::SwingSword},  {39, sound::SwingSpear},  {41, sound::SwingSpear},
                           {42, sound::SwingAxe},    {44, sound::SwingAxe},    {45, sound::SwingScythe},
                           {46, sound::SwingScythe}, {47, sound::SwingDagger}, {48, sound::SwingDagger}};
  for (const Case& c : families) {
    SCOPED_TRACE(c.weapon);
    fresh();
    armed(c.weapon, 0);
    const Plays before = now();
    attack().MeleAttack();
    attack().MeleAttack();  // no second swing over the first
    steps(60);
    EXPECT_EQ(since(before), (Plays{{c.swing, 1}})) << "a swing at the air hits nothing";
  }

  // A blow that lands sounds by its target; a blow at nothing sounds only its swing.
  fresh();
  armed(7, 0);
  DamageDummy& target = dummy({0.35f, 0.2f});
  steps(2);
  Plays before = now();
  attack().MeleAttack();
  steps(60);
  ASSERT_EQ(target.hits.size(), 1u);
  EXPECT_EQ(since(before), (Plays{{sound::SwingSword, 1}, {sound::HitEnemy, 1}}));

  qb::GameObject& box = world().createObject("Chest");
  box.transform().setPosition(qb::Vec3(-0.35f, 0.2f, 0.0f));
  box.setTag("Enemy");
  box.setLayer(kEnemyLayer);
  box.addComponent<qb::Rigidbody>().setGravityScale(0.0f);
  box.addComponent<qb::BoxCollider>().setSize({0.3f, 0.3f});
  box.addComponent<chest>();
  world().destroy(&target.gameObject());
  object().transform().setEulerAngles(qb::Vec3(0.0f, 180.0f, 0.0f));
  steps(3);
  before = now();
  attack().MeleAttack();
  steps(60);
  EXPECT_EQ(since(before), (Plays{{sound::SwingSword, 1}, {sound::HitChest, 1}}));

  // The boss, its boots on the floor just ahead.
  fresh();
  armed(7, 0);
  registerGameComponents(qb::ComponentRegistry::global());
  world().instantiate(*qb::Template::get("templates/boss.json"), qb::Vec3(0.6f, 1.65f, 0.0f));
  steps(3);
  before = now();
  attack().MeleAttack();
  steps(60);
  EXPECT_EQ(since(before)[sound::HitBoss], 1);
  EXPECT_EQ(since(before)[sound::HitEnemy], 0);
}

}  // namespace
}  // namespace game::test
