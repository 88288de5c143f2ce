// Drawing has no effect on the simulation: the training room's skeletons fight the character
// under scripted input, once drawing every frame and once drawing nothing (as headless app runs
// do between screenshots), and the two runs end in the same state checksum.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/RenderSystem.h"
#include "game/GameRegistration.h"
#include "game/hud/UI_Inventory.h"
#include "game/player/PlayerInterac.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

// Running back and forth, jumping and dodge-rolling while the room's spawners raise skeletons.
constexpr const char* kScript =
    "quillbarrow-input 1\n"
    "0 key down D\n80 key up D\n90 key down space\n95 key up space\n"
    "120 key down A\n200 key up A\n210 key down S\n214 key up S\n"
    "300 key down D\n330 key down space\n334 key up space\n380 key up D\n"
    "420 key down A\n520 key up A\n600 key down space\n604 key up space\n";

struct Outcome {
  std::uint64_t checksum = 0;
  float health = 0.0f;
  bool drewLastFrame = false;
};

Outcome play(bool draw) {
  qb::setPersistentDataPath(qb::test::makeTempDir("draw-state-save"));
  SaveData::SaveState(MyPlayerData{});
  qb::EngineOptions o;
  o.dataDir = qb::test::makeTempDir("draw-state-data");
  qb::EngineHost host(o);
  EXPECT_TRUE(host.ok()) << host.error();
  host.render().setDrawOnDemand(!draw);
  host.world().seed(4);
  host.world().sceneList().load();
  host.world().loadSceneNow(1);
  // The room's skeletons rise for a character who carries a weapon.
  if (UI_Inventory* inv = UI_Inventory::instance.get()) inv->item[0]->ItemID = 7;
  host.input().playScript(qb::InputScript::parse(kScript, "fight script"));
  qb::test::runFrames(host.world(), 900);
  Outcome r;
  r.checksum = host.world().stateChecksum();
  r.drewLastFrame = host.render().drawingFrame();
  if (auto* p = host.world().findObjectOfType<PlayerInterac>()) r.health = p->heath;
  host.world().clear();
  SaveData::waitForSaves();
  qb::setPersistentDataPath("");
  return r;
}

TEST(DrawingLeavesState, SameChecksumWithAndWithoutDrawingOverAFight) {
  qb::assets::setRoots(qb::assets::defaultRoots(""));
  qb::EngineHost::registerEngineComponents();
  registerGameComponents(qb::ComponentRegistry::global());
  const Outcome drawn = play(true);
  const Outcome blind = play(false);
  EXPECT_TRUE(drawn.drewLastFrame);
  EXPECT_FALSE(blind.drewLastFrame);
  EXPECT_LT(drawn.health, 100.0f) << "the skeletons reached the character: this was a fight";
  EXPECT_EQ(drawn.health, blind.health);
  EXPECT_EQ(drawn.checksum, blind.checksum);
}

}  // namespace
}  // namespace game::test
