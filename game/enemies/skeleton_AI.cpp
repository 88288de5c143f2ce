#include "game/enemies/skeleton_AI.h"

namespace game {

namespace {
using Walker = SkeletonWalker<skeleton_AI>;
}  // namespace

void skeleton_AI::Damage(float amount) { Walker::damage(*this, amount); }
void skeleton_AI::EnableWalk() { Walker::enableWalk(*this); }
void skeleton_AI::Killme() { Walker::killme(*this); }
void skeleton_AI::EnAtk() { atkAllow = true; }
void skeleton_AI::doATK() { Walker::doATK(*this); }
void skeleton_AI::EnAir() { enemy::restorePlayerAirControl(); }
void skeleton_AI::flip() { enemy::flip(transform(), movingRight, SkeletonTimings::kHalfTurn); }
void skeleton_AI::start() { Walker::start(*this); }
void skeleton_AI::fixedUpdate() { Walker::fixedUpdate(*this); }
void skeleton_AI::onTriggerStay(qb::Collider& other) { Walker::triggerStay(*this, other); }

void registerskeleton_AIClass(qb::ComponentRegistry& registry) { Walker::registerClass(registry, "skeleton_AI"); }

}  // namespace game
