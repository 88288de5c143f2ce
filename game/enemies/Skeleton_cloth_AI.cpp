#include "game/enemies/Skeleton_cloth_AI.h"

namespace game {

namespace {
using Walker = SkeletonWalker<Skeleton_cloth_AI>;
}  // namespace

void Skeleton_cloth_AI::Damage(float amount) { Walker::damage(*this, amount); }
void Skeleton_cloth_AI::EnableWalk() { Walker::enableWalk(*this); }
void Skeleton_cloth_AI::Killme() { Walker::killme(*this); }
void Skeleton_cloth_AI::EnAtk() { atkAllow = true; }
void Skeleton_cloth_AI::doATK() { Walker::doATK(*this); }
void Skeleton_cloth_AI::EnAir() { enemy::restorePlayerAirControl(); }
void Skeleton_cloth_AI::flip() { enemy::flip(transform(), movingRight, SkeletonTimings::kHalfTurn); }
void Skeleton_cloth_AI::start() { Walker::start(*this); }
void Skeleton_cloth_AI::fixedUpdate() { Walker::fixedUpdate(*this); }
void Skeleton_cloth_AI::onTriggerStay(qb::Collider& other) { Walker::triggerStay(*this, other); }

void registerSkeleton_cloth_AIClass(qb::ComponentRegistry& registry) { Walker::registerClass(registry, "Skeleton_cloth_AI"); }

}  // namespace game
