#include "game/effects/Dissovle.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

void Dissovle::start() {
  if (!material) material = qb::Handle<qb::SpriteRenderer>(gameObject().getComponent<qb::SpriteRenderer>());
}

void Dissovle::fixedUpdate() {
  if (transform().position().y < heghtLimit && one) {
    one = false;
    dissovle = true;
    loop = true;
    startRoutine(fadeRoutine());
  }
}

void Dissovle::EnDis() {
  dissovle = true;
  loop = true;
  startRoutine(fadeRoutine());
}

void Dissovle::DisDis() {
  dissovle = false;
  loop = true;
  startRoutine(fadeRoutine());
}

void Dissovle::write() {
  if (qb::SpriteRenderer* sr = material.get()) sr->material().setFloat("_Fade", fade);
}

qb::Routine Dissovle::fadeRoutine() {
  while (loop) {
    if (dissovle) {
      fade -= kStep;
      if (fade <= 0.0f) {
        // Gone: home again, re-armed, and a second fade brings it back; this one carries on
        // too, so the return runs at twice the speed.
        one = true;
        fade = 0.0f;
        transform().setPosition(qb::Vec3(x, y, 0.0f));
        dissovle = false;
        loop = true;
        startRoutine(fadeRoutine());
      }
    } else {
      fade += kStep;
      if (fade >= 1.0f) {
        fade = 1.0f;
        loop = false;
      }
    }
    write();
    co_await qb::waitAtLeastFrame(kWait);  // never two steps in one frame
  }
}

void Dissovle::registerClass(qb::ComponentRegistry& registry) {
  registry.add<Dissovle>("Dissovle")
      .field("heghtLimit", &Dissovle::heghtLimit)
      .field("x", &Dissovle::x)
      .field("y", &Dissovle::y)
      .op("EnDis", &Dissovle::EnDis)
      .op("DisDis", &Dissovle::DisDis);
}

}  // namespace game
