#pragma once
// The game's side of the advertising service: starts it with the game's identifier, tells whether
// a rewarded video is ready, shows it, and notes when a rewarded video has ended (or any video
// failed) so that the continue can go on. It grants nothing itself: the continue was given
// before the video is shown.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/platform/AdService.h"

namespace qb {
class ComponentRegistry;
}

namespace game {

class Advertise : public qb::Component, public qb::AdListener {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// The live ad component of the scene.
  static inline qb::SingleInstance<Advertise> Instance;
  /// Where the identifiers and placements live.
  static constexpr const char* kSettings = "settings/ads.json";

  /// Start the service in test mode (scene data).
  bool isTestAd = false;
  /// A rewarded video has ended, or a video failed; cleared by its reader.
  bool rewardVideoIsFinish = false;

  Advertise();

  /// Starts the service with the game's identifier and the test-mode flag.
  void IntitializedAdvertisement();
  /// Shows the rewarded video if the service has one ready; otherwise nothing.
  void PlayRewaredVideoAd();
  /// Whether the service has a rewarded video ready.
  bool PlayeReWaredVideoAdIsReady() const;
  /// Shows the interstitial video if it is ready; otherwise nothing.
  void PlayInterstitialAd();

  const std::string& gameID() const { return gameID_; }
  const std::string& interstitialsAd() const { return interstitialsAd_; }
  const std::string& rewardedVideoAd() const { return rewardedVideoAd_; }

  void onAdFinished(const std::string& placement, qb::AdResult result) override;

  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  qb::AdService* service() const;
  std::string gameID_;
  std::string iPhoneId_, otherId_;
  std::string interstitialsAd_, rewardedVideoAd_;
  qb::AdService* registered_ = nullptr;
};

}  // namespace game
