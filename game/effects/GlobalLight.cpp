#include "game/effects/GlobalLight.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Light2D.h"
#include "game/settings/GameManager.h"

namespace game {

void GlobalLight::start() {
  instance.set(this);
  if (!light) light = qb::Handle<qb::Light2D>(gameObject().getComponent<qb::Light2D>());
}

void GlobalLight::setLight(int volum) {
  if (!light) light = qb::Handle<qb::Light2D>(gameObject().getComponent<qb::Light2D>());
  if (!light) return;
  // The level it shows now is the one to come back to; during a decay that is already known.
  if (decaying_ == 0) rest = light->intensity;
  // With "fewer flashes" on, the flash is held down to a gentle brightening (and decays sooner).
  light->intensity = GameManager::limitFlash(static_cast<float>(volum));
  startRoutine(reduceLight());
}

qb::Routine GlobalLight::reduceLight() {
  // Counted while it runs, however it ends (at rest, or with its object).
  struct Running {
    int& n;
    explicit Running(int& c) : n(c) { ++n; }
    ~Running() { --n; }
  } running(decaying_);
  for (;;) {
    qb::Light2D* l = light.get();
    if (!l) co_return;
    const float i = l->intensity;
    // Out of range (or not a number): back to rest at once, and this decay is over.
    if (!(i <= kCeiling && i >= rest)) {
      l->intensity = rest;
      co_return;
    }
    l->intensity = std::max(0.0f, i - kDecayStep);  // a light below 0 would darken the scene
    co_await qb::waitAtLeastFrame(kDecayWait);      // never two steps in one frame
  }
}

void GlobalLight::registerClass(qb::ComponentRegistry& registry) {
  registry.add<GlobalLight>("GlobalLight")
      .field("light", &GlobalLight::light)
      .field("rest", &GlobalLight::rest)
      .op("setLight", &GlobalLight::setLight);
}

}  // namespace game
