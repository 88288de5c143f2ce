#pragma once
// The advertising service: full-screen video ads by placement, with readiness, a show call that
// returns at once and notifications to listeners. AdService is where an ad network's library
// plugs in; HouseAds is the built-in offline backend: a "house video" (a full-screen card of the
// game's own art with a countdown, then a close button) that needs no network.
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Subsystem.h"

namespace qb {

class GameObject;
class World;

/// How a shown video ended.
enum class AdResult { Failed, Skipped, Finished };

/// What the service reports. Every notification arrives on the main thread, between frames'
/// calls or inside show().
class AdListener {
 public:
  virtual ~AdListener() = default;
  /// A placement can be shown now.
  virtual void onAdReady(const std::string& /*placement*/) {}
  /// The service had a problem (free text).
  virtual void onAdError(const std::string& /*message*/) {}
  /// A video of a placement started playing.
  virtual void onAdStarted(const std::string& /*placement*/) {}
  /// A video of a placement ended, played through, skipped or failed.
  virtual void onAdFinished(const std::string& placement, AdResult result) = 0;
};

class AdService {
 public:
  virtual ~AdService() = default;
  /// Adds a listener (kept until removed; a listener must remove itself before it goes).
  void addListener(AdListener* l);
  void removeListener(AdListener* l);
  /// Starts the service with the game's identifier (a string of digits) and the test-mode flag;
  /// placements become ready on their own afterwards. Starting it again changes nothing.
  virtual void initialize(const std::string& gameId, bool testMode) = 0;
  /// Whether a video of the placement can be shown now.
  virtual bool isReady(const std::string& placement) const = 0;
  /// Shows a video of the placement over the game; returns at once. Not ready: nothing happens.
  virtual void show(const std::string& placement) = 0;

 protected:
  void notifyReady(const std::string& placement);
  void notifyStarted(const std::string& placement);
  void notifyError(const std::string& message);
  void notifyFinished(const std::string& placement, AdResult result);

 private:
  std::vector<AdListener*> listeners_;
};

/// How the house backend behaves (the --ads option): videos that play, never a video ready, or
/// every video failing at once.
enum class AdMode { House, Never, Fail };

/// Parses "house", "never" or "fail"; false for anything else.
bool parseAdMode(const std::string& text, AdMode& out);

/// The built-in offline backend. It is an engine module so that it keeps game time and can put
/// its card over whatever scene is running (the card survives scene loads).
class HouseAds : public AdService, public Subsystem {
 public:
  /// Timing and the card, from assets/settings/ads.json (defaults when the file is bad).
  struct Settings {
    float readySeconds = 3.0f;                     ///< game seconds from initialise (or the last show) to ready
    float videoSeconds = 5.0f;                     ///< length of the countdown before the close button shows
    float skipAfterSeconds = 2.0f;                 ///< when the skip button of a skippable placement shows
    std::string skippable = "video";               ///< the placement whose videos can be skipped
    std::string card = "templates/house_ad.json";  ///< the card's template
  };
  /// Reads the settings file; a bad file is logged by name and the defaults are kept.
  static Settings loadSettings(const std::string& path = "settings/ads.json");
  /// Reads the settings file strictly. Throws DataError naming the file and the problem.
  static Settings readSettings(const std::string& path = "settings/ads.json");

  HouseAds(World& world, AdMode mode, Settings settings);
  HouseAds(World& world, AdMode mode) : HouseAds(world, mode, Settings()) {}
  ~HouseAds() override;

  void initialize(const std::string& gameId, bool testMode) override;
  bool isReady(const std::string& placement) const override;
  void show(const std::string& placement) override;

  /// A video is on screen.
  bool showing() const { return !current_.empty(); }
  /// The placement on screen ("" when none).
  const std::string& current() const { return current_; }
  /// Seconds of countdown left (0 once the close button shows).
  float remaining() const;
  /// The skip button of the video on screen shows now.
  bool canSkip() const;
  /// The close button: after the countdown it ends the video as finished (earlier, nothing).
  void close();
  /// The skip button: ends a skippable video as skipped once skipping is allowed.
  void skip();

  AdMode mode() const { return mode_; }
  const Settings& settings() const { return settings_; }
  /// The identifier and test flag given to the last initialise ("" before it).
  const std::string& gameId() const { return gameId_; }
  bool testMode() const { return testMode_; }

  /// What decides when the next video is ready (a replay starts from another run's).
  struct Readiness {
    bool initialized = false;
    double readyAt = 0.0;  ///< game time, seconds
    bool readyReported = false;
  };
  Readiness readiness() const { return {initialized_, readyAt_, readyReported_}; }
  void restoreReadiness(const Readiness& r) {
    initialized_ = r.initialized;
    readyAt_ = r.readyAt;
    readyReported_ = r.readyReported;
  }

  void lateUpdate() override;

 private:
  void end(AdResult result);
  World& world_;
  AdMode mode_;
  Settings settings_;
  std::string gameId_;
  bool testMode_ = false;
  bool initialized_ = false;
  double readyAt_ = 0.0;  // game time when the next video is ready
  bool readyReported_ = false;
  std::string current_;
  double shownAt_ = 0.0;
  Handle<GameObject> card_;
};

}  // namespace qb
