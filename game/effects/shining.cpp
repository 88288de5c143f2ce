/*
 * Lowers a fade value each frame and writes it to the sprite's material, once at start too so the
 * first picture is right; the object stays after the fade ends.
 */
#include "game/effects/shining.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

void shining::start() {
  // A sprite assigned beforehand is kept; otherwise the object's own is used.
  if (!material) material = qb::Handle<qb::SpriteRenderer>(gameObject().getComponent<qb::SpriteRenderer>());
  write();
}

void shining::update() {
  fade = std::clamp(fade - (world().time().deltaTime - kSlack), 0.0f, 1.0f);
  write();
}

void shining::write() {
  if (qb::SpriteRenderer* sr = material.get()) sr->material().setFloat("_Fade", fade);
}

void shining::registerClass(qb::ComponentRegistry& registry) { registry.add<shining>("shining"); }

}  // namespace game
