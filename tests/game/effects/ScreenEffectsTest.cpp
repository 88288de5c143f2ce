// Blows that land and hurts that hurt are pictures only: the training room's skeletons fight the
// character (a sword in hand, swinging as they come) once with the effects shown and once with
// them off, and the two runs end in the same state checksum and health. The first run also
// writes a picture of a swing landing and of the character hurt (look-*.png in the test folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/EngineHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/RenderSystem.h"
#include "game/GameRegistration.h"
#include "game/effects/ScreenEffects.h"
#include "game/hud/UI_Inventory.h"
#include "game/player/PlayerInterac.h"
#include "game/settings/SaveData.h"
#include "tests/support/TestSupport.h"

namespace game::test {
namespace {

// Slot 1 in hand, then back and forth among the skeletons, swinging every few tenths of a second.
std::string fightScript() {
  std::vector<std::pair<int, std::string>> ev = {
      {5, "key down 1"}, {8, "key up 1"},     {3, "key down D"}, {80, "key up D"},    {120, "key down A"},
      {200, "key up A"}, {300, "key down D"}, {380, "key up D"}, {420, "key down A"}, {520, "key up A"}};
  for (int f = 10; f < 880; f += 17) ev.emplace_back(f, "action melee");
  std::stable_sort(ev.begin(), ev.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string s = "quillbarrow-input 1\n";
  for (const auto& [f, line] : ev) s += std::to_string(f) + " " + line + "\n";
  return s;
}

struct Outcome {
  std::uint64_t checksum = 0;
  float health = 0.0f;
  int hurts = 0, swings = 0, blows = 0;
};

Outcome play(bool effects, int width, int height, const std::string& shots) {
  qb::setPersistentDataPath(qb::test::makeTempDir("fx-state-save"));
  MyPlayerData data;
  data.MyItemSlot = {12, 0, 0};  // a steel broadsword
  SaveData::SaveState(data);
  qb::EngineOptions o;
  o.dataDir = qb::test::makeTempDir("fx-state-data");
  o.width = width;
  o.height = height;
  qb::EngineHost host(o);
  EXPECT_TRUE(host.ok()) << host.error();
  ScreenEffects::enabled = effects;
  host.world().seed(4);
  host.world().sceneList().load();
  host.world().loadSceneNow(1);
  host.input().playScript(qb::InputScript::parse(fightScript(), "fight script"));
  // Each picture is taken a couple of frames after its first event, when the arc, the sparks
  // and the flash all show; taking it draws nothing more and runs no extra frame.
  int blowShotAt = shots.empty() ? -2 : -1, hurtShotAt = shots.empty() ? -2 : -1;
  for (int f = 0; f < 900; ++f) {
    host.world().tick(1.0f / 60.0f);
    // The training room starts with empty hands: the sword comes from the save.
    if (f == 1)
      if (UI_Inventory* inv = UI_Inventory::instance.get()) inv->RefreshUi();
    // Late in the fight the character is nearly spent (in both runs alike): the edges pulse.
    if (f == 600)
      if (PlayerInterac* p = PlayerInterac::Instance.get()) p->heath = 20.0f;
    const ScreenEffects* fx = ScreenEffects::instance.get();
    if (!fx) continue;
    if (blowShotAt == -1 && fx->blowsShown() > 0) blowShotAt = f + 2;
    if (hurtShotAt == -1 && fx->hurtsShown() > 0) hurtShotAt = f + 2;
    if (f == blowShotAt) host.render().saveScreenshot(shots + "-swing-landing.png");
    if (f == hurtShotAt) host.render().saveScreenshot(shots + "-hurt.png");
    if (f == 630 && !shots.empty()) {
      EXPECT_GT(fx->vignette(), 0.0f) << "low health pulses";
      host.render().saveScreenshot(shots + "-low-health.png");
    }
  }
  Outcome r;
  r.checksum = host.world().stateChecksum();
  if (auto* p = host.world().findObjectOfType<PlayerInterac>()) r.health = p->heath;
  if (ScreenEffects* fx = ScreenEffects::instance.get()) {
    r.hurts = fx->hurtsShown();
    r.swings = fx->swingsShown();
    r.blows = fx->blowsShown();
  }
  host.world().clear();
  SaveData::waitForSaves();
  qb::setPersistentDataPath("");
  ScreenEffects::enabled = true;
  return r;
}

class ScreenEffectsFight : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qb::assets::setRoots(qb::assets::defaultRoots(""));
    qb::EngineHost::registerEngineComponents();
    registerGameComponents(qb::ComponentRegistry::global());
  }
};

TEST_F(ScreenEffectsFight, SameChecksumWithTheEffectsOnAndOff) {
  const Outcome shown = play(true, 0, 0, "look");
  const Outcome hidden = play(false, 0, 0, "");
  EXPECT_GT(shown.swings, 0) << "the character swung";
  EXPECT_GT(shown.blows, 0) << "and a blow landed";
  EXPECT_GT(shown.hurts, 0) << "and the skeletons hurt it: the effects had work to do";
  EXPECT_EQ(hidden.swings + hidden.blows + hidden.hurts, 0) << "switched off, nothing is shown";
  EXPECT_EQ(shown.health, hidden.health);
  EXPECT_EQ(shown.checksum, hidden.checksum);
}

// Mean brightness of the frame drawn, 0 to 255.
double brightness(qb::RenderSystem& r) {
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  if (!r.readPixels(px, w, h) || px.empty()) return -1.0;
  double sum = 0.0;
  for (std::uint32_t p : px) sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
  return sum / (3.0 * static_cast<double>(px.size()));
}

// The training room's last picture fades out, the title fades in; the scene itself changes at
// once. Returns the brightness of each frame from the request on, and writes the middle of the
// fade-in to `shot` when given.
std::vector<double> fadeToTitle(int width, int height, const std::string& shot, double* before) {
  qb::setPersistentDataPath(qb::test::makeTempDir("fx-fade-save"));
  qb::EngineOptions o;
  o.dataDir = qb::test::makeTempDir("fx-fade-data");
  o.width = width;
  o.height = height;
  qb::EngineHost host(o);
  EXPECT_TRUE(host.ok()) << host.error();
  host.world().sceneList().load();
  host.world().loadSceneNow(1);
  qb::test::runFrames(host.world(), 30);
  *before = brightness(host.render());
  host.world().loadScene(0);
  std::vector<double> seen;
  for (int f = 0; f < 45; ++f) {
    host.world().tick(1.0f / 60.0f);
    EXPECT_EQ(host.world().currentScene(), 0) << "the scene changes at once, under the fade";
    seen.push_back(brightness(host.render()));
    if (f == 22 && !shot.empty()) host.render().saveScreenshot(shot);
  }
  host.world().clear();
  SaveData::waitForSaves();
  qb::setPersistentDataPath("");
  return seen;
}

TEST_F(ScreenEffectsFight, SceneChangeFadesTheOldPictureOutAndTheNewOneIn) {
  double before = 0.0;
  const std::vector<double> b = fadeToTitle(0, 0, "look-fade.png", &before);
  ASSERT_EQ(b.size(), 45u);
  // 0.25 s out (15 frames at 60 a second), 0.25 s in, then the title as it is.
  EXPECT_LT(b[6], before * 0.8) << "fading out";
  EXPECT_GT(b[6], before * 0.3) << "still the old picture, only darker";
  EXPECT_LT(b[14], 12.0) << "dark between the two scenes";
  EXPECT_GT(b[22], b[16]) << "fading in";
  EXPECT_GT(b[44], b[22]) << "and fully in by half a second";
  EXPECT_NEAR(b[44], b[40], 0.5) << "after which the title shows as it is";
}

// The same pictures at a phone's size, for a person to look at (not part of the suite).
TEST_F(ScreenEffectsFight, DISABLED_PhoneSizePictures) {
  play(true, 844, 390, "look-phone");
  double before = 0.0;
  fadeToTitle(844, 390, "look-phone-fade.png", &before);
}

}  // namespace
}  // namespace game::test
