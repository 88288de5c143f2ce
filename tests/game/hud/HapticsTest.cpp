// Vibrations: in the training room with a recording backend in place of the device, a blow
// that hurts the character vibrates once, its fall vibrates harder, and with the Vibration
// setting turned off on the settings screen (and kept over a reload) nothing vibrates at all.
#include <gtest/gtest.h>

#include "engine/platform/Haptics.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UiToggle.h"
#include "game/player/PlayerInterac.h"
#include "game/settings/setting.h"
#include "game/settings/setting_button.h"
#include "tests/game/TrainingRoomPlay.h"

namespace game::test {
namespace {

class HapticsTest : public ::testing::Test, protected TrainingRoomPlay {
 protected:
  void SetUp() override {
    rec_ = static_cast<qb::Haptics::Recording*>(
        &qb::Haptics::get().setBackend(std::make_unique<qb::Haptics::Recording>()));
    openRoom(1280, 720, 2, MyPlayerData{}, "haptics");
    play(0.2);
  }
  void TearDown() override {
    closeRoom();
    qb::Haptics::get().setBackend(nullptr);
    qb::Haptics::get().setEnabled(true);
  }
  qb::Haptics::Recording* rec_ = nullptr;
};

TEST_F(HapticsTest, HurtAndDeathVibrateUnlessTheSettingIsOff) {
  struct Case {
    bool setting;
    size_t afterHurt, afterDeath;
  };
  for (const Case c : {Case{true, 1, 2}, Case{false, 0, 0}}) {
    SCOPED_TRACE(c.setting ? "on" : "off");
    // The player's own choice, through the screen: toggled, Back, and the room loaded again.
    world().findObjectOfType<setting_button>()->HitButtonToTransiton();
    play(0.1);
    setting::instance->vibration->setIsOn(c.setting);
    world().findObjectOfType<setting_button>()->BackToTheGame();
    play(1.2);
    world().loadSceneNow(1);
    play(0.2);
    EXPECT_EQ(setting::instance->vibration->isOn(), c.setting) << "stored";
    rec_->pulses.clear();
    PlayerInterac::Instance->Damage(10.0f);
    EXPECT_EQ(rec_->pulses.size(), c.afterHurt);
    PlayerInterac::Instance->Damage(0.0f);  // no blow, no vibration
    EXPECT_EQ(rec_->pulses.size(), c.afterHurt);
    PlayerInterac::Instance->Damage(1000.0f);
    ASSERT_EQ(rec_->pulses.size(), c.afterDeath);
    if (c.afterDeath == 2) {
      EXPECT_GT(rec_->pulses[1].seconds, rec_->pulses[0].seconds) << "the fall is the longer";
    }
  }
}

TEST_F(HapticsTest, OnByDefaultOnlyWhereTheDeviceCanVibrate) {
  host->prefs().deleteKey(prefkeys::kVibration);
  for (const bool can : {true, false}) {
    rec_->canVibrate = can;
    world().loadSceneNow(1);
    play(0.2);
    EXPECT_EQ(setting::instance->vibration->isOn(), can);
  }
}

}  // namespace
}  // namespace game::test
