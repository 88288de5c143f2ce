/*
 * Gathers the render module's class registrations behind one call, so the start-up code needs none
 * of the component headers; a component class added to the module has to be added to this list as
 * well.
 */
#include "engine/render/RenderComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFollowZoom.h"
#include "engine/render/CameraShake.h"
#include "engine/render/Light2D.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TileLayer.h"
#include "engine/render/WorldText.h"

namespace qb {

void registerRenderComponents(ComponentRegistry& r) {
  SpriteRenderer::registerClass(r);
  Camera::registerClass(r);
  CameraFollowZoom::registerClass(r);
  CameraShake::registerClass(r);
  Light2D::registerClass(r);
  ParticleEmitter::registerClass(r);
  WorldText::registerClass(r);
  TileLayer::registerClass(r);
}

}  // namespace qb
