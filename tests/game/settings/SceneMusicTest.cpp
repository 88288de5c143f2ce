// The music below the hub: each stage group and the boss hall get their own track, opened by
// the gate's sting; the game over and the boss's fall stop the track for their sting; a
// continue brings it back; scenes that set neither field play none of it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RegisterAudio.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SaveData.h"
#include "game/settings/SceneMusic.h"
#include "game/settings/SoundIds.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTracks[] = {sound::MusicStages12, sound::MusicStages34, sound::MusicStages56, sound::MusicStage7,
                           sound::MusicBoss};

class SceneMusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::registerAudioComponents(qb::ComponentRegistry::global());
    AudioManager::registerClass(qb::ComponentRegistry::global());
    SceneMusic::registerClass(qb::ComponentRegistry::global());
    const std::string dir = qb::test::makeTempDir("scene-music");
    qb::setPersistentDataPath(dir);
    prefs_ = std::make_unique<qb::Prefs>(dir);
    world_.setPrefs(prefs_.get());
    qb::AudioConfig cfg;
    cfg.mode = qb::AudioMode::Loopback;
    audio_ = std::make_unique<qb::AudioSystem>(world_, cfg);
    world_.addSubsystem(audio_.get());
  }
  void TearDown() override {
    world_.clear();
    audio_.reset();
    qb::setPersistentDataPath("");
  }
  /// A scene's sound table as the scene data sets it up, after its first frame.
  AudioManager& scene(bool byStage, int track) {
    world_.clear();
    qb::GameObject* g = world_.instantiate("templates/audio_manager.json", qb::Vec3(0.0f));
    SceneMusic* m = g->getComponent<SceneMusic>();
    m->byStage = byStage;
    m->track = track;
    world_.tick(kFrame);
    return *g->getComponent<AudioManager>();
  }
  /// The deep tracks that are playing.
  static std::vector<int> playing(AudioManager& t) {
    std::vector<int> out;
    for (int id : kTracks)
      if (t.GetSource(id)->isPlaying()) out.push_back(id);
    return out;
  }

  qb::World world_;
  std::unique_ptr<qb::Prefs> prefs_;
  std::unique_ptr<qb::AudioSystem> audio_;
};

TEST_F(SceneMusicTest, EachStageGroupAndTheBossHallOpenOnTheStingThenPlayTheirTrack) {
  struct Case {
    const char* scene;
    bool byStage;
    int track;
    int stage;
    int want;  // 0: this scene has no music of its own
  };
  const Case cases[] = {
      {"dungeon, stage never set", true, 0, 0, sound::MusicStages12},
      {"stage 1", true, 0, 1, sound::MusicStages12},
      {"stage 2", true, 0, 2, sound::MusicStages12},
      {"stage 3", true, 0, 3, sound::MusicStages34},
      {"stage 4", true, 0, 4, sound::MusicStages34},
      {"stage 5", true, 0, 5, sound::MusicStages56},
      {"stage 6", true, 0, 6, sound::MusicStages56},
      {"stage 7", true, 0, 7, sound::MusicStage7},
      {"boss hall", false, sound::MusicBoss, 8, sound::MusicBoss},
      {"hub and the other scenes", false, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ASSERT_TRUE(prefkeys::set(prefkeys::kStage, c.stage));
    AudioManager& t = scene(c.byStage, c.track);
    EXPECT_EQ(t.playCount(sound::StingGate), c.want ? 1 : 0);
    EXPECT_TRUE(playing(t).empty()) << "the sting plays alone first";
    qb::test::runSeconds(world_, 2.4f, kFrame);
    EXPECT_EQ(t.playCount(sound::StingGate), c.want ? 1 : 0) << "one sting per scene";
    EXPECT_EQ(playing(t), c.want ? std::vector<int>{c.want} : std::vector<int>{});
    EXPECT_EQ(SceneMusic::instance->chosenTrack(), c.want);
    for (int id : kTracks) EXPECT_EQ(t.playCount(id), id == c.want ? 1 : 0) << id;
  }
}

TEST_F(SceneMusicTest, GameOverAndTheBossFallStopTheTrackForTheirStingAndAContinueBringsItBack) {
  ASSERT_TRUE(prefkeys::set(prefkeys::kStage, 5));
  AudioManager& t = scene(true, 0);
  // The game over before the track came in: the track must not start over the sting later.
  SceneMusic::sting(sound::StingGameOver);
  qb::test::runSeconds(world_, 3.0f, kFrame);
  EXPECT_TRUE(playing(t).empty());
  EXPECT_EQ(t.playCount(sound::StingGameOver), 1);
  SceneMusic::resume();
  EXPECT_EQ(playing(t), std::vector<int>{sound::MusicStages56});
  SceneMusic::sting(sound::StingGameOver);
  EXPECT_TRUE(playing(t).empty());
  EXPECT_TRUE(t.GetSource(sound::StingGameOver)->isPlaying());

  AudioManager& hall = scene(false, sound::MusicBoss);
  qb::test::runSeconds(world_, 2.4f, kFrame);
  SceneMusic::sting(sound::StingBossDeath);
  EXPECT_TRUE(playing(hall).empty());
  EXPECT_EQ(hall.playCount(sound::StingBossDeath), 1);
  EXPECT_EQ(hall.playCount(sound::MusicBoss), 1);
}

}  // namespace
}  // namespace game
