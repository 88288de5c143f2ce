/*
 * Reads the ad identifiers and placement names from data, picks the identifier for the platform
 * and passes show requests to the engine's ad service. The constructor copies the names, awake
 * subscribes to results and start initializes the service, so the listener is in place before the
 * service is started from here. Results return through onAdFinished, which raises
 * rewardVideoIsFinish for its reader to clear. Requests do nothing when the world has no ad
 * service.
 */
#include "game/settings/Advertise.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/platform/AppSettings.h"

namespace game {

namespace {
// The two placement names set here are what remains when the file or one of its keys gives no
// text.
struct AdIds {
  std::string iPhone, other, interstitial = "video", rewarded = "rewardedVideo";
};

// The identifiers and placements from data, read once; a bad file is named once and the
// placements keep their standard names (the identifiers stay empty: the service starts without).
const AdIds& adIds() {
  // A function-local static: the file is read when the first Advertise is constructed, and later
  // ones, in any scene, share the result.
  static const AdIds ids = [] {
    AdIds out;
    try {
      const qb::Json j = qb::loadJsonAsset(Advertise::kSettings, "ad settings");
      auto text = [&](const qb::Json& obj, const char* key, std::string& into) {
        // A missing key or a value that is not a string leaves the target untouched. A file that
        // names only the rewarded placement thus still yields "video" for the interstitial.
        if (obj.is_object() && obj.contains(key) && obj[key].is_string()) into = obj[key].get<std::string>();
      };
      if (j.contains("gameId")) {
        text(j["gameId"], "iPhone", out.iPhone);
        text(j["gameId"], "other", out.other);
      }
      if (j.contains("placements")) {
        text(j["placements"], "interstitial", out.interstitial);
        text(j["placements"], "rewarded", out.rewarded);
      }
    } catch (const qb::DataError& e) {
      qb::log::error(e.what(), "; ads start without a game identifier");
    }
    return out;
  }();
  return ids;
}
}  // namespace

Advertise::Advertise() {
  const AdIds& ids = adIds();
  interstitialsAd_ = ids.interstitial;
  rewardedVideoAd_ = ids.rewarded;
  iPhoneId_ = ids.iPhone;
  otherId_ = ids.other;
}

qb::AdService* Advertise::service() const { return world().subsystem<qb::AdService>(); }

void Advertise::awake() {
  if (qb::AdService* s = service()) {
    s->addListener(this);
    // Remembered so that onDestroy unsubscribes from the very service joined here, and only if
    // there was one.
    registered_ = s;
  }
  Instance.set(this);
}

void Advertise::start() {
  // The choice must come before the call below, which passes gameID_ on. Every platform other than
  // iOS takes otherId_.
  gameID_ = qb::AppSettings::platform() == "iOS" ? iPhoneId_ : otherId_;
  IntitializedAdvertisement();
}

void Advertise::onDestroy() {
  if (registered_) registered_->removeListener(this);
  registered_ = nullptr;
}

void Advertise::IntitializedAdvertisement() {
  if (qb::AdService* s = service()) s->initialize(gameID_, isTestAd);
}

void Advertise::PlayRewaredVideoAd() {
  qb::AdService* s = service();
  if (s && s->isReady(rewardedVideoAd_)) s->show(rewardedVideoAd_);
}

bool Advertise::PlayeReWaredVideoAdIsReady() const {
  const qb::AdService* s = service();
  return s && s->isReady(rewardedVideoAd_);
}

void Advertise::PlayInterstitialAd() {
  qb::AdService* s = service();
  if (s && s->isReady(interstitialsAd_)) s->show(interstitialsAd_);
}

void Advertise::onAdFinished(const std::string& placement, qb::AdResult result) {
  switch (result) {
    case qb::AdResult::Finished:
      // The placement is compared because interstitials report here too; one that finishes must
      // not end the wait for a rewarded video.
      if (placement == rewardedVideoAd_) rewardVideoIsFinish = true;
      break;
    case qb::AdResult::Failed:
      rewardVideoIsFinish = true;  // whatever the placement: the wait for it is over
      break;
    case qb::AdResult::Skipped: break;
  }
}

void Advertise::registerClass(qb::ComponentRegistry& r) {
  r.add<Advertise>("Advertise")
      .field("isTestAd", &Advertise::isTestAd)
      .field("rewardVideoIsFinish", &Advertise::rewardVideoIsFinish)
      .op("IntitializedAdvertisement", &Advertise::IntitializedAdvertisement)
      .op("PlayRewaredVideoAd", &Advertise::PlayRewaredVideoAd)
      .op("PlayInterstitialAd", &Advertise::PlayInterstitialAd);
}

}  // namespace game
