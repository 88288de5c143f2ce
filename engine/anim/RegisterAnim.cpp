/*
 * Passes one registry to both component classes, whose registerClass calls do the work.
 */
#include "engine/anim/RegisterAnim.h"

#include "engine/anim/Animator.h"
#include "engine/anim/SequencePlayer.h"

namespace qb {

void registerAnimComponents(ComponentRegistry& registry) {
  Animator::registerClass(registry);
  SequencePlayer::registerClass(registry);
}

}  // namespace qb
