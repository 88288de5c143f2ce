#pragma once
// Short vibrations: the phone's motor in a browser page (navigator.vibrate), the rumble of the
// pad in use on a desktop. The game asks for a pulse by strength and length; whether one is
// felt depends on the player's setting and on the device. A backend does the shaking, so tests
// put a recording one in its place.
#include <memory>
#include <vector>

namespace qb {

class Haptics {
 public:
  /// One vibration asked for: strength 0 to 1, length in seconds.
  struct Pulse {
    float strength = 0.0f;
    float seconds = 0.0f;
  };
  /// What shakes the device.
  class Backend {
   public:
    virtual ~Backend() = default;
    /// The device can vibrate at all (the page's browser has navigator.vibrate; a desktop may
    /// rumble a pad).
    virtual bool available() const = 0;
    virtual void vibrate(const Pulse& p) = 0;
  };
  /// Remembers every pulse (tests).
  class Recording : public Backend {
   public:
    bool available() const override { return canVibrate; }
    void vibrate(const Pulse& p) override { pulses.push_back(p); }
    bool canVibrate = true;
    std::vector<Pulse> pulses;
  };

  /// The process's service (the platform's own backend until another is set).
  static Haptics& get();

  /// Replaces the backend (nullptr: the platform's own); returns the one set.
  Backend& setBackend(std::unique_ptr<Backend> backend);
  Backend& backend() const { return *backend_; }
  /// The player's setting: false silences every pulse.
  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  /// The device can vibrate.
  bool available() const { return backend_->available(); }
  /// Vibrates once, when enabled and available: strength 0 to 1 (clamped), seconds (at most 1).
  void pulse(float strength, float seconds);

 private:
  Haptics();
  std::unique_ptr<Backend> backend_;
  bool enabled_ = true;
};

}  // namespace qb
