// The sky backdrop: the grid it lays for each radius (count, order, tile entries, positions),
// the dungeon with no stored sky, the hub's `test` switch, the lights by kind, and the odds of
// the extra ambient layers by kind over one seeded run.
#include <map>

#include "engine/audio/AudioSource.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Light2D.h"
#include "game/dungeon/Skytemp.h"
#include "tests/game/atmosphere/AtmosphereFixture.h"

namespace game::test {
namespace {

// The tests set a sky's fields through makeSky, run a frame so that it acts on them, then look at
// the tiles, lights, sounds or stored key. With `test` set the kind is the one given in `rand`;
// without it the kind comes from the stored key in the dungeon or from a draw in the hub.
class SkytempTest : public AtmosphereFixture {
 protected:
  /// A sky object from the game's template with fields set before its first frame.
  Skytemp& makeSky(bool atDung, bool test, int rand, int R) {
    qb::GameObject* go = spawn("templates/sky.json");
    Skytemp& s = *go->getComponent<Skytemp>();
    s.isAtDung = atDung;
    s.test = test;
    s.rand = rand;
    s.R = R;
    return s;
  }
  /// The tiles laid so far, in creation order (their template root names "Sky<kind>_<entry>").
  std::vector<qb::GameObject*> tiles() const {
    std::vector<qb::GameObject*> out;
    // Only names of the exact form "Sky2_0" count: the prefix, six characters in all and an
    // underscore at index 4. The length is tested before the index is read. The order of the roots
    // is kept, because the grid test compares tiles by position in this list.
    for (qb::GameObject* r : host_->world().roots())
      if (r->name().rfind("Sky", 0) == 0 && r->name().size() == 6 && r->name()[4] == '_') out.push_back(r);
    return out;
  }
};

TEST_F(SkytempTest, GridRadiusLaysTwoRPlusOneSquaredTilesInOrderWithTheRightEntries) {
  struct Case {
    int R;
    size_t count;
  };
  // The count is (2R + 1) squared: R = 1 gives 9 and R = 2 gives 25. R = -1 is the exception,
  // since the formula would give 1 but no tile may be laid.
  for (const Case c : {Case{-1, 0}, Case{0, 1}, Case{1, 9}, Case{2, 25}}) {
    SCOPED_TRACE(c.R);
    // The last round's tiles are removed and a frame is run before the next sky is made, so that
    // the count covers one grid only.
    for (qb::GameObject* t : tiles()) world().destroy(t);
    frames(1);
    makeSky(true, true, 3, c.R);
    frames(1);
    EXPECT_EQ(tiles().size(), c.count);
  }
  // R = 1 (the last built before 2 was cleared, rebuilt here): centre, +1 and -1 of the middle
  // row (odd columns take entry 1), the middle column above then below, then the quadrants.
  for (qb::GameObject* t : tiles()) world().destroy(t);
  frames(1);
  makeSky(true, true, 2, 1);
  frames(1);
  const auto got = tiles();
  // A wrong count must stop the test here, because the loop below indexes nine entries.
  ASSERT_EQ(got.size(), 9u);
  struct Want {
    const char* name;
    float x, y;
  };
  // Neighbouring tiles lie 20 units apart. The row at y = 20 shows entry 3 throughout and the row
  // at y = -20 entry 2. The corners run upper right, upper left, lower left, lower right.
  const Want want[] = {{"Sky2_0", 0, 0},    {"Sky2_1", 20, 0},    {"Sky2_1", -20, 0},
                       {"Sky2_3", 0, 20},   {"Sky2_2", 0, -20},   {"Sky2_3", 20, 20},
                       {"Sky2_3", -20, 20}, {"Sky2_2", -20, -20}, {"Sky2_2", 20, -20}};
  for (size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i]->name(), want[i].name);
    EXPECT_FLOAT_EQ(got[i]->transform().position().x, want[i].x);
    EXPECT_FLOAT_EQ(got[i]->transform().position().y, want[i].y);
  }
}

TEST_F(SkytempTest, DungeonWithNoStoredSkyLaysNothingAndLeavesTheLightsAlone) {
  Skytemp& s = makeSky(true, false, 1, 1);
  // Two unusual intensities are planted before the sky's first frame; finding them intact
  // afterwards shows that neither light was written.
  s.myLight->intensity = 0.33f;
  s.myPlatLight->intensity = 0.44f;
  frames(1);
  EXPECT_TRUE(tiles().empty());
  EXPECT_EQ(s.rand, 0) << "the absent key reads 0 and is kept";
  EXPECT_FLOAT_EQ(s.myLight->intensity, 0.33f);
  EXPECT_FLOAT_EQ(s.myPlatLight->intensity, 0.44f);
  // With a stored sky the dungeon shows that kind.
  prefkeys::set(prefkeys::kSky, 4);
  // Radius 0 lays just the centre tile, and the earlier sky laid none, so the single tile found
  // must come from this one.
  Skytemp& again = makeSky(true, false, 1, 0);
  frames(1);
  EXPECT_EQ(again.rand, 4);
  ASSERT_EQ(tiles().size(), 1u);
  EXPECT_EQ(tiles()[0]->name(), "Sky4_0");
}

TEST_F(SkytempTest, TestInTheHubWritesNoKeyAndLeavesTheSoundsPlaying) {
  AudioManager* table = spawn("templates/audio_manager.json")->getComponent<AudioManager>();
  frames(1);
  table->PlayID(12);
  // Outside the dungeon a sky would normally draw its kind, store it and change the sounds.
  // Setting `test` holds it to kind 5 and leaves both the key and the playing sound alone.
  makeSky(false, true, 5, 0);
  frames(1);
  EXPECT_FALSE(host_->prefs().hasKey(prefkeys::kSky));
  EXPECT_TRUE(table->GetSource(12)->isPlaying()) << "no StopAllSound with test set";
  ASSERT_EQ(tiles().size(), 1u);
  EXPECT_EQ(tiles()[0]->name(), "Sky5_0");
}

TEST_F(SkytempTest, EachKindSetsBothLightsWithinItsRanges) {
  struct Range {
    float lo, hi;
  };
  struct Case {
    int kind;
    Range main, r, g, b, plat;
    qb::Color platColour;
  };
  // A range with equal ends demands one exact value, such as main intensity 1 for kind 3. The
  // platform light's colour is fixed for each kind, and only its intensity may vary.
  const Case cases[] = {
      {1, {0.75f, 0.8f}, {1, 1}, {1, 1}, {1, 1}, {0.85f, 1.2f}, {0.8160377f, 0.9972127f, 1, 1}},
      {2, {0.7f, 1.0f}, {0.8f, 1}, {1, 1}, {0.8f, 1}, {1, 1}, {0.6f, 0.8f, 1, 1}},
      {3, {1, 1}, {1, 1}, {0.7f, 1.1f}, {0.7f, 1.1f}, {1, 1}, {1, 0.77f, 0.37f, 1}},
      {4, {0.6f, 0.9f}, {0.7f, 0.85f}, {0.7f, 0.85f}, {1, 1}, {0.7f, 0.9f}, {0.5f, 0.65f, 1, 1}},
      {5, {1.0f, 1.4f}, {1, 1}, {0.75f, 0.75f}, {1, 1}, {0.7f, 1.1f}, {1, 0.7783019f, 0.9891027f, 1}},
  };
  for (const Case& c : cases)
    for (int run = 0; run < 20; ++run) {
      SCOPED_TRACE(c.kind);
      // Radius -1 lays no tiles, so each run exercises the lights alone. A kind is tried 20 times
      // because its values are drawn at random within the ranges.
      Skytemp& s = makeSky(true, true, c.kind, -1);
      frames(1);
      const qb::Light2D& m = *s.myLight;
      const qb::Light2D& p = *s.myPlatLight;
      EXPECT_GE(m.intensity, c.main.lo);
      EXPECT_LE(m.intensity, c.main.hi);
      EXPECT_GE(m.color.r, c.r.lo);
      EXPECT_LE(m.color.r, c.r.hi);
      EXPECT_GE(m.color.g, c.g.lo);
      EXPECT_LE(m.color.g, c.g.hi);
      EXPECT_GE(m.color.b, c.b.lo);
      EXPECT_LE(m.color.b, c.b.hi);
      // The ranges alone would also accept two separate draws for red and green; equality shows
      // that one draw serves both.
      if (c.kind == 4) {
        EXPECT_FLOAT_EQ(m.color.r, m.color.g) << "night is r, r, 1";
      }
      if (c.kind == 3) {
        EXPECT_FLOAT_EQ(m.color.g, m.color.b) << "sunrise is 1, r, r";
      }
      EXPECT_GE(p.intensity, c.plat.lo);
      EXPECT_LE(p.intensity, c.plat.hi);
      EXPECT_FLOAT_EQ(p.color.r, c.platColour.r);
      EXPECT_FLOAT_EQ(p.color.g, c.platColour.g);
      EXPECT_FLOAT_EQ(p.color.b, c.platColour.b);
      world().destroy(&s.gameObject());
    }
}

TEST_F(SkytempTest, AVisitStoresItsSkyAndPlaysItsAmbienceLayersAndTrack) {
  AudioManager* table = spawn("templates/audio_manager.json")->getComponent<AudioManager>();
  frames(1);
  table->PlayID(3);  // left over from before: the visit stops it unless it draws it again
  // The generator is copied before the sky draws from it, so drawing from the copy foretells the
  // sky's choice without advancing the world's own. Any other cosmetic draw between here and the
  // sky's would break the match.
  qb::Random copy = world().cosmeticRandom();
  const HubSoundDraw want = drawHubSounds(copy);
  Skytemp& s = makeSky(false, false, 1, 1);
  frames(1);
  EXPECT_EQ(s.rand, want.kind);
  EXPECT_EQ(prefkeys::get(prefkeys::kSky), want.kind);
  EXPECT_EQ(tiles().size(), 9u);
  // The ids split into ambience 0 to 6, crickets 7, leaves 8 and music 9 to 17. Sound 3, started
  // above, may still play only if it is the ambience drawn.
  for (int id = 0; id <= 17; ++id) {
    SCOPED_TRACE(id);
    const bool playing =
        id == want.ambient || (id == 7 && want.crickets) || (id == 8 && want.leaves) || id == want.music;
    EXPECT_EQ(table->GetSource(id)->isPlaying(), playing);
  }
}

// The draw needs only a generator, so no world is built, and the fixed seed makes the tallies
// repeatable.
TEST(HubSoundOdds, ExtraLayersByKindOverOneSeededStream) {
  qb::Random rnd(2024);
  struct Tally {
    int runs = 0, crickets = 0, leaves = 0;
  };
  Tally dark, light;  // dark: dark blue (2) and night (4)
  std::map<int, int> kinds, ambience, music;
  // About two fifths of the draws, some 36,000, fall on dark skies. A share of 3/4 then has a
  // standard error near 0.0023, so the tolerance of 0.01 leaves more than four of them.
  constexpr int kRuns = 90000;
  for (int i = 0; i < kRuns; ++i) {
    const HubSoundDraw d = drawHubSounds(rnd);
    ++kinds[d.kind];
    ++ambience[d.ambient];
    ++music[d.music];
    Tally& t = (d.kind == 2 || d.kind == 4) ? dark : light;
    ++t.runs;
    t.crickets += d.crickets;
    t.leaves += d.leaves;
  }
  const auto share = [](int n, int of) { return n / static_cast<double>(of); };
  struct Odds {
    const char* what;
    double got, want;
  };
  for (const Odds o : {Odds{"crickets, dark skies", share(dark.crickets, dark.runs), 3.0 / 4},
                       Odds{"leaves, dark skies", share(dark.leaves, dark.runs), 7.0 / 9},
                       Odds{"crickets, other skies", share(light.crickets, light.runs), 0.0},
                       Odds{"leaves, other skies", share(light.leaves, light.runs), 1.0 / 3}})
    EXPECT_NEAR(o.got, o.want, 0.01) << o.what;
  ASSERT_EQ(kinds.size(), 5u);
  ASSERT_EQ(ambience.size(), 7u);
  ASSERT_EQ(music.size(), 9u);
  for (const auto& [k, n] : kinds) EXPECT_NEAR(share(n, kRuns), 1.0 / 5, 0.01) << "kind " << k;
  for (const auto& [a, n] : ambience) EXPECT_NEAR(share(n, kRuns), 1.0 / 7, 0.01) << "ambience " << a;
  for (const auto& [m, n] : music) EXPECT_NEAR(share(n, kRuns), 1.0 / 9, 0.01) << "music " << m;
  // The map is sorted by key, so five different whole numbers running from 1 to 5 leave no gap.
  // The same reasoning covers the nine tracks from 9 to 17.
  EXPECT_EQ(kinds.begin()->first, 1);
  EXPECT_EQ(kinds.rbegin()->first, 5);
  EXPECT_EQ(ambience.rbegin()->first, 6);
  EXPECT_EQ(music.begin()->first, 9);
  EXPECT_EQ(music.rbegin()->first, 17);
}

}  // namespace
}  // namespace game::test
