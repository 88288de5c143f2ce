/*
 * Keeps the list of ad listeners and runs the offline backend's video cycle. initialize() starts a
 * wait, lateUpdate() announces its end once, show() puts up the card, and close() or skip() go
 * through end(), which starts the next wait. A non-empty current_ is what marks a video as
 * playing, and the times compared are world_.now() values.
 */
#include "engine/platform/AdService.h"

#include <algorithm>
#include <cmath>

#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace qb {

void AdService::addListener(AdListener* l) {
  if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void AdService::removeListener(AdListener* l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

// Listeners may add or remove themselves while being told: tell a copy.
void AdService::notifyReady(const std::string& p) {
  // A listener removed during the round is still in the copy and still gets called, so it has to
  // outlive the round.
  for (AdListener* l : std::vector<AdListener*>(listeners_)) l->onAdReady(p);
}
void AdService::notifyStarted(const std::string& p) {
  for (AdListener* l : std::vector<AdListener*>(listeners_)) l->onAdStarted(p);
}
void AdService::notifyError(const std::string& m) {
  for (AdListener* l : std::vector<AdListener*>(listeners_)) l->onAdError(m);
}
void AdService::notifyFinished(const std::string& p, AdResult r) {
  for (AdListener* l : std::vector<AdListener*>(listeners_)) l->onAdFinished(p, r);
}

bool parseAdMode(const std::string& text, AdMode& out) {
  if (text == "house") out = AdMode::House;
  else if (text == "never") out = AdMode::Never;
  else if (text == "fail") out = AdMode::Fail;
  else return false;
  return true;
}

HouseAds::Settings HouseAds::loadSettings(const std::string& path) {
  try {
    return readSettings(path);
  } catch (const DataError& e) {
    log::error(e.what(), "; the house ads keep their default timing");
    // One bad value drops the whole file, including keys that were read before it.
    return Settings{};
  }
}

HouseAds::Settings HouseAds::readSettings(const std::string& path) {
  Settings s;
  const Json j = loadJsonAsset(path, "ad settings");
  auto seconds = [&](const char* key, float& out) {
    if (!j.contains(key)) return;
    if (!j[key].is_number() || !std::isfinite(j[key].get<double>()) || j[key].get<double>() < 0.0)
      throw DataError(path + ": '" + key + "' must be a number of seconds, 0 or more");
    out = j[key].get<float>();
  };
  seconds("readySeconds", s.readySeconds);
  seconds("videoSeconds", s.videoSeconds);
  seconds("skipAfterSeconds", s.skipAfterSeconds);
  // A card or placement of the wrong type is passed over and the default kept, unlike the numbers
  // above, which throw.
  if (j.contains("house") && j["house"].is_object()) {
    const Json& h = j["house"];
    if (h.contains("card") && h["card"].is_string()) s.card = h["card"].get<std::string>();
  }
  if (j.contains("placements") && j["placements"].is_object() && j["placements"].contains("interstitial") &&
      j["placements"]["interstitial"].is_string())
    s.skippable = j["placements"]["interstitial"].get<std::string>();
  return s;
}

HouseAds::HouseAds(World& world, AdMode mode, Settings settings)
    : world_(world), mode_(mode), settings_(std::move(settings)) {}

HouseAds::~HouseAds() = default;

void HouseAds::initialize(const std::string& gameId, bool testMode) {
  // Stored before the early return, so the latest call's values show while the running wait is
  // left alone.
  gameId_ = gameId;
  testMode_ = testMode;
  if (initialized_) return;  // every scene's ad component starts it; the first start counts
  initialized_ = true;
  readyAt_ = world_.now() + settings_.readySeconds;
  readyReported_ = false;
  log::info("house ads started (", gameId.empty() ? "no game id" : gameId, testMode ? ", test mode" : "", ")");
}

bool HouseAds::isReady(const std::string&) const {
  if (mode_ == AdMode::Never || !initialized_ || showing()) return false;
  return world_.now() >= readyAt_;
}

void HouseAds::show(const std::string& placement) {
  if (!isReady(placement)) return;
  if (mode_ == AdMode::Fail) {
    notifyError("house video could not be played");
    // The wait restarts before the result goes out, so a listener asking isReady() in onAdFinished
    // gets the answer for the next video.
    readyAt_ = world_.now() + settings_.readySeconds;
    readyReported_ = false;
    notifyFinished(placement, AdResult::Failed);
    return;
  }
  // Set before the card is built, so showing() is already true for anything that asks during
  // instantiate().
  current_ = placement;
  shownAt_ = world_.now();
  try {
    if (GameObject* go = world_.instantiate(settings_.card, Vec3(0.0f))) {
      go->dontDestroyOnLoad();  // the video plays over the scene that loads meanwhile
      card_ = Handle<GameObject>(go);
    }
  } catch (const DataError& e) {
    log::error("house ads: ", e.what());
  }
  if (!card_) {
    // No card to show: the video cannot play.
    current_.clear();
    notifyFinished(placement, AdResult::Failed);
    return;
  }
  notifyStarted(placement);
}

float HouseAds::remaining() const {
  if (!showing()) return 0.0f;
  return std::max(0.0f, settings_.videoSeconds - static_cast<float>(world_.now() - shownAt_));
}

// With the default times a skip works from 2 s up to, but not including, 5 s; from then on close()
// ends the video.
bool HouseAds::canSkip() const {
  return showing() && current_ == settings_.skippable && remaining() > 0.0f &&
         world_.now() - shownAt_ >= settings_.skipAfterSeconds;
}

void HouseAds::close() {
  // remaining() is also 0 with nothing on screen, hence the showing() test.
  if (showing() && remaining() <= 0.0f) end(AdResult::Finished);
}

void HouseAds::skip() {
  if (canSkip()) end(AdResult::Skipped);
}

void HouseAds::end(AdResult result) {
  // Copied because current_ is cleared first: the state is reset before listeners hear of the end,
  // so their calls back into the service find no video on screen.
  const std::string placement = current_;
  current_.clear();
  if (GameObject* go = card_.get()) world_.destroy(go);
  card_.reset();
  readyAt_ = world_.now() + settings_.readySeconds;  // the next video loads
  readyReported_ = false;
  notifyFinished(placement, result);
}

void HouseAds::lateUpdate() {
  if (mode_ == AdMode::Never || !initialized_ || readyReported_ || showing()) return;
  if (world_.now() >= readyAt_) {
    // Set before the call: in Fail mode a listener that calls show() from onAdReady resets the
    // flag, and setting it afterwards would swallow the next notice.
    readyReported_ = true;
    notifyReady(settings_.skippable);
  }
}

}  // namespace qb
