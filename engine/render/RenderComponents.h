#pragma once
// Registers the render module's component classes with their data fields:
// SpriteRenderer, Camera, CameraFollowZoom, CameraShake, Light2D, ParticleEmitter, WorldText,
// TileLayer.
namespace qb {

class ComponentRegistry;

/// Adds the render components to a registry (the app calls it once at start-up).
void registerRenderComponents(ComponentRegistry& registry);

}  // namespace qb
