// The character's own sounds and the music below the hub change nothing in the run: the
// training room's fight under scripted input ends in the same state checksum whether every
// new sound plays or none does.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DataFolder.h"
#include "game/GameRegistration.h"
#include "game/player/PlayerInterac.h"
#include "game/player/PlayerSounds.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SaveData.h"
#include "game/settings/SoundIds.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

// Running both ways, jumping, rolling and boosting while the room's spawners raise skeletons.
constexpr const char* kScript =
    "quillbarrow-input 1\n"
    "0 key down D\n40 key down W\n44 key up W\n80 key up D\n90 key down space\n95 key up space\n"
    "120 key down A\n150 key down W\n154 key up W\n170 key down space\n174 key up space\n200 key up A\n"
    "300 key down D\n330 key down space\n334 key up space\n380 key up D\n"
    "420 key down A\n440 key down W\n444 key up W\n520 key up A\n600 key down space\n604 key up space\n";

struct Outcome {
  std::uint64_t checksum = 0;
  float health = 0.0f;
  int newSounds = 0;  // plays of identifiers 44 and up
};

Outcome play(bool withSounds) {
  qb::setPersistentDataPath(qb::test::makeTempDir("sound-state-save"));
  SaveData::SaveState(MyPlayerData{});
  qb::EngineOptions o;
  o.dataDir = qb::test::makeTempDir("sound-state-data");
  qb::EngineHost host(o);
  EXPECT_TRUE(host.ok()) << host.error();
  host.world().seed(4);
  host.world().sceneList().load();
  host.world().loadSceneNow(1);
  AudioManager* table = AudioManager::instance.get();
  EXPECT_NE(table, nullptr);
  if (!withSounds && table) {
    // Without the new entries every hook finds nothing to play, and the listener is off.
    auto& s = table->sounds;
    s.erase(std::remove_if(s.begin(), s.end(), [](const Sound& e) { return e.id >= sound::Jump; }), s.end());
    for (PlayerSounds* p : host.world().findObjectsOfType<PlayerSounds>()) p->setEnabled(false);
  }
  host.input().playScript(qb::InputScript::parse(kScript, "fight script"));
  qb::test::runFrames(host.world(), 900);
  Outcome r;
  r.checksum = host.world().stateChecksum();
  if (auto* p = host.world().findObjectOfType<PlayerInterac>()) r.health = p->heath;
  if (AudioManager* t = AudioManager::instance.get())
    for (int id = sound::Jump; id <= sound::StingBossDeath; ++id) r.newSounds += t->playCount(id);
  host.world().clear();
  SaveData::waitForSaves();
  qb::setPersistentDataPath("");
  return r;
}

TEST(SoundsLeaveState, SameChecksumWithAndWithoutTheNewSoundsOverAFight) {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::EngineHost::registerEngineComponents();
  registerGameComponents(qb::ComponentRegistry::global());
  const Outcome loud = play(true);
  const Outcome silent = play(false);
  EXPECT_GT(loud.newSounds, 10) << "jumps, landings, rolls and footsteps sounded";
  EXPECT_EQ(silent.newSounds, 0);
  EXPECT_LT(loud.health, 100.0f) << "the skeletons reached the character: this was a fight";
  EXPECT_EQ(loud.health, silent.health);
  EXPECT_EQ(loud.checksum, silent.checksum);
}

}  // namespace
}  // namespace game::test
