// The sound table: its data covers every identifier the game plays with the right clip and loop
// flag, volumes come from the stored settings by group at every play, the setters reach playing
// sounds at once, identifier 19 varies its pitch, and one table per scene.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RegisterAudio.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SaveData.h"
#include "game/settings/SceneMusic.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

// Drives the sound table inside a real world with a loopback audio system and reads the results
// back from the audio sources the table made. The fixture builds world, audio system and table
// anew for each test and points the stored settings at a temporary folder. Tests then write
// volumes through SaveData, start sounds by identifier with PlayID or change whole groups with the
// setters, and look at volume, pitch, time and playing state. Stored values and live sources are
// separate: saving alters no source until the next play, and a setter alters sources without
// saving.
constexpr float kFrame = 1.0f / 60.0f;

class AudioManagerTest : public ::testing::Test {
 protected:
  // The order matters: the asset roots and the component classes must be in place before the
  // template is instantiated, since it names its components by type, and the audio system joins
  // the world before the table makes its sources.
  void SetUp() override {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::registerAudioComponents(qb::ComponentRegistry::global());
    AudioManager::registerClass(qb::ComponentRegistry::global());
    SceneMusic::registerClass(qb::ComponentRegistry::global());
    qb::setPersistentDataPath(qb::test::makeTempDir("audio-manager"));
    qb::AudioConfig cfg;
    cfg.mode = qb::AudioMode::Loopback;
    audio_ = std::make_unique<qb::AudioSystem>(world_, cfg);
    world_.addSubsystem(audio_.get());
    // Fixes the world's random sequence, so whatever is drawn from it repeats from run to run.
    world_.seed(7);
    table_ = world_.instantiate("templates/audio_manager.json", qb::Vec3(0.0f))->getComponent<AudioManager>();
    world_.tick(kFrame);
  }
  // Clears the world while the audio system still exists, because the objects in it own audio
  // sources. The data path is global to the process, so it is put back for whatever test runs
  // next.
  void TearDown() override {
    world_.clear();
    audio_.reset();
    qb::setPersistentDataPath("");
  }
  // Loads the whole record and changes three fields, so the rest of the save survives. It also
  // creates the first save in a test that had none.
  static void saveVolumes(float am, float mus, float eff) {
    MyPlayerData d = SaveData::LoadState();
    d.AmVol = am;
    d.MusVol = mus;
    d.EffVol = eff;
    SaveData::SaveState(d);
  }
  // Callers must pass an identifier the table holds. The check is an EXPECT because ASSERT macros
  // return void and cannot be used in a function that returns a reference.
  qb::AudioSource& source(int id) {
    qb::AudioSource* s = table_->GetSource(id);
    EXPECT_NE(s, nullptr) << "no entry " << id;
    return *s;
  }

  qb::World world_;
  std::unique_ptr<qb::AudioSystem> audio_;
  // Not owned: the world owns the object, so the pointer must be replaced when a test destroys the
  // table.
  AudioManager* table_ = nullptr;
};

TEST_F(AudioManagerTest, TableHoldsTheSynthesizedClipOfEveryIdentifierWithItsLoopFlag) {
  const auto text = qb::assets::readText("sounds/index.json");
  ASSERT_TRUE(text) << "the synthesized sounds are not built";
  const auto index = nlohmann::json::parse(*text);
  // Every identifier the game plays: -1 to 67, and 80 to 87 below the hub.
  std::vector<int> ids;
  for (int id = -1; id <= 67; ++id) ids.push_back(id);
  for (int id = 80; id <= 87; ++id) ids.push_back(id);
  // 69 identifiers from -1 to 67 plus 8 from 80 to 87 make 77. Equal sizes, together with the
  // lookup of each identifier below, mean the index holds exactly this set.
  ASSERT_EQ(index.size(), ids.size());
  std::map<int, int> seen;
  for (const Sound& s : table_->sounds) ++seen[s.id];
  for (int id : ids) {
    SCOPED_TRACE(id);
    const auto& want = index.at(std::to_string(id));
    // A missing identifier reads as 0 here and a duplicate as 2, so both fail.
    EXPECT_EQ(seen[id], 1);
    qb::AudioSource& src = source(id);
    ASSERT_TRUE(src.clip()) << "clip did not load";
    EXPECT_EQ(src.clip()->name(), want.at("file").get<std::string>());
    EXPECT_EQ(src.loop(), want.at("loop").get<bool>());
    EXPECT_GT(src.pitch(), 0.0f);
  }
  // With each expected identifier seen once, an equal count leaves no room for extra entries.
  EXPECT_EQ(table_->sounds.size(), ids.size());
}

TEST_F(AudioManagerTest, EachPlayTakesItsGroupsStoredVolume) {
  struct Case {
    int id;
    float noFile;  // no save file: ambient 0, music and effects 0.5
    float saved;   // after saving ambient 0.2, music 0.4, effects 0.7
  };
  // Read before anything is played, so it is the volume the table itself gave the entry.
  const float death = source(18).volume();  // outside every group: the table's own volume
  // The cases sit on the group borders: 0 and 8 are ambience, 9 and 17 music, 18 stands alone and
  // 19 starts the effects, so a border shifted by one shows up.
  const Case cases[] = {{-1, 0.5f, 0.7f},
                        {0, 0.0f, 0.2f},
                        {8, 0.0f, 0.2f},
                        {9, 0.5f, 0.4f},
                        {17, 0.5f, 0.4f},
                        {18, death, death},
                        {19, 0.5f, 0.7f},
                        {29, 0.5f, 0.7f},
                        {33, 0.5f, 0.7f},
                        // the character's own sounds follow the effects; the music below the hub
                        // and its stings the music
                        {44, 0.5f, 0.7f},
                        {67, 0.5f, 0.7f},
                        {80, 0.5f, 0.4f},
                        {84, 0.5f, 0.4f},
                        {87, 0.5f, 0.4f}};
  // Must run before the first saveVolumes, as it checks the defaults used when no save exists.
  for (const Case& c : cases) {
    table_->PlayID(c.id);
    EXPECT_FLOAT_EQ(source(c.id).volume(), c.noFile) << c.id;
    EXPECT_TRUE(source(c.id).isPlaying()) << c.id;
  }
  saveVolumes(0.2f, 0.4f, 0.7f);
  for (const Case& c : cases) {
    table_->PlayID(c.id);
    EXPECT_FLOAT_EQ(source(c.id).volume(), c.saved) << c.id;
  }
  // Every slider at 0 silences all but the character's death.
  saveVolumes(0.0f, 0.0f, 0.0f);
  table_->PlayID(18);
  table_->PlayID(-1);
  EXPECT_FLOAT_EQ(source(18).volume(), death);
  // Without this, a table volume of 0 would let the comparison above pass for a silenced sound.
  EXPECT_GT(death, 0.0f);
  EXPECT_FLOAT_EQ(source(-1).volume(), 0.0f);
}

TEST_F(AudioManagerTest, SettersChangePlayingSoundsAtOnceButTheNextPlayUsesTheStoredValue) {
  table_->PlayID(12);
  table_->PlayID(3);
  table_->PlayID(20);
  world_.tick(kFrame);
  table_->SetVolMus(0.9f);
  EXPECT_FLOAT_EQ(source(12).volume(), 0.9f);
  EXPECT_FLOAT_EQ(source(9).volume(), 0.9f) << "every music entry, playing or not";
  EXPECT_FLOAT_EQ(source(82).volume(), 0.9f) << "the dungeon's tracks are music";
  EXPECT_FLOAT_EQ(source(86).volume(), 0.9f) << "and so are the stings";
  EXPECT_FLOAT_EQ(source(58).volume(), 0.5f) << "the character's sounds are effects";
  EXPECT_TRUE(source(12).isPlaying()) << "the track goes on at its new volume";
  EXPECT_FLOAT_EQ(source(3).volume(), 0.0f) << "ambience untouched";
  EXPECT_FLOAT_EQ(source(20).volume(), 0.5f) << "effects untouched";
  table_->SetVolAm(0.3f);
  table_->SetVolEff(0.1f);
  EXPECT_FLOAT_EQ(source(3).volume(), 0.3f);
  EXPECT_FLOAT_EQ(source(-1).volume(), 0.1f);
  EXPECT_FLOAT_EQ(source(33).volume(), 0.1f);
  EXPECT_FLOAT_EQ(source(58).volume(), 0.1f);
  EXPECT_FLOAT_EQ(source(82).volume(), 0.9f) << "music untouched by the effects slider";
  const float death = source(18).volume();
  table_->SetVolEff(0.0f);
  EXPECT_FLOAT_EQ(source(18).volume(), death) << "no setter reaches 18";
  // Nothing was saved: the next play of a music track goes back to the stored 0.5.
  table_->PlayID(12);
  EXPECT_FLOAT_EQ(source(12).volume(), 0.5f);
}

TEST_F(AudioManagerTest, EnemyDeathGetsAFreshPitchAndRestartsWhilePlaying) {
  table_->PlayID(19);
  const float first = source(19).pitch();
  qb::test::runFrames(world_, 4);
  const double into = source(19).time();
  ASSERT_TRUE(source(19).isPlaying());
  // The sound must be measurably under way, or the restart check below would have nothing to
  // compare with.
  ASSERT_GT(into, 0.03);
  table_->PlayID(19);
  const float second = source(19).pitch();
  EXPECT_LT(source(19).time(), into) << "played again from the start";
  EXPECT_NE(first, second);
  for (float p : {first, second}) {
    EXPECT_GE(p, 0.8f);
    EXPECT_LE(p, 1.2f);
  }
  // Others keep the pitch a caller set through GetSource.
  source(22).setPitch(0.4f);
  table_->PlayID(22);
  EXPECT_FLOAT_EQ(source(22).pitch(), 0.4f);
}

TEST_F(AudioManagerTest, StopAllSilencesLoopsAndALaterPlayStartsNormally) {
  saveVolumes(0.6f, 0.5f, 0.5f);
  table_->PlayID(2);
  table_->PlayID(14);
  table_->PlayID(27);
  qb::test::runFrames(world_, 3);
  table_->StopAllSound();
  qb::test::runFrames(world_, 2);
  for (const Sound& s : table_->sounds) EXPECT_FALSE(s.source->isPlaying()) << s.id;
  // Asks the audio system as well, since the loop above only sees the sources' own flags.
  EXPECT_EQ(audio_->playingCount(), 0);
  table_->PlayID(2);
  EXPECT_TRUE(source(2).isPlaying());
  // Stopping must not leave a source muted: the new play takes the saved ambience volume of 0.6.
  EXPECT_FLOAT_EQ(source(2).volume(), 0.6f);
}

TEST_F(AudioManagerTest, UnknownIdentifiersPlayNothingAndHaveNoSource) {
  // The values hug the edges of the valid ranges: just below -1, both ends of the gap between 67
  // and 80, and just past 87, with 1000 far outside.
  for (int id : {-2, 68, 79, 88, 1000}) {
    table_->PlayID(id);
    EXPECT_EQ(table_->GetSource(id), nullptr);
  }
  EXPECT_EQ(audio_->playingCount(), 0);
}

TEST_F(AudioManagerTest, OneTablePerSceneAndTheNextSceneTakesOver) {
  const size_t sources = table_->gameObject().getComponents<qb::AudioSource>().size();
  qb::GameObject* second = world_.instantiate("templates/audio_manager.json", qb::Vec3(0.0f));
  EXPECT_EQ(AudioManager::instance.get(), table_);
  EXPECT_TRUE(second->getComponents<qb::AudioSource>().empty()) << "the second table makes no sources";
  world_.tick(kFrame);
  // The surplus table is gone after one tick, so `second` is used only before it.
  EXPECT_EQ(world_.findObjectsOfType<AudioManager>().size(), 1u);
  EXPECT_EQ(table_->gameObject().getComponents<qb::AudioSource>().size(), sources);
  // Once the scene's table is gone, the next one becomes the instance.
  world_.destroy(&table_->gameObject());
  world_.tick(kFrame);
  EXPECT_FALSE(AudioManager::instance);
  qb::GameObject* next = world_.instantiate("templates/audio_manager.json", qb::Vec3(0.0f));
  EXPECT_EQ(AudioManager::instance.get(), next->getComponent<AudioManager>());
  // The old pointer refers to a destroyed table, so the fixture is moved to the new one.
  table_ = next->getComponent<AudioManager>();
}

TEST_F(AudioManagerTest, BadTableEntriesAreRefusedNamingTheEntry) {
  struct Case {
    const char* entry;
    const char* says;
  };
  // One case for each kind of mistake: a missing identifier, a value of the wrong type, an unknown
  // key, and an entry that is not an object. The last has no key to name, so its message must
  // speak of the sound entry.
  const Case cases[] = {{R"({"name": "x"})", "\"id\""},
                        {R"({"id": 3, "volume": "loud"})", "\"volume\""},
                        {R"({"id": 3, "colour": 1})", "\"colour\""},
                        {R"(7)", "sound entry"}};
  for (const Case& c : cases) {
    const std::string tpl =
        std::string(R"({"name": "Sounds", "components": [{"type": "AudioManager", "sounds": [)") + c.entry + "]}]}";
    try {
      // Reading the template is enough to raise the error; nothing is instantiated. The next line
      // is reached only if the bad entry was accepted.
      qb::Template::fromJson(nlohmann::json::parse(tpl), "bad.json");
      ADD_FAILURE() << "accepted " << c.entry;
    } catch (const qb::DataError& e) {
      // The message has to lead to the mistake: the file, the list inside it and the offending
      // key.
      const std::string what = e.what();
      EXPECT_NE(what.find("bad.json"), std::string::npos) << what;
      EXPECT_NE(what.find("sounds"), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace game
