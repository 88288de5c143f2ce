/*
 * Composes the seed line from the tracker's current run on every update, and touches the UiText on
 * the same object only when the words have changed.
 */
#include "game/runs/RunSeedLabel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiText.h"
#include "game/runs/RunTracker.h"

namespace game {

std::string RunSeedLabel::text() {
  const RunTracker* runs = RunTracker::instance.get();
  if (!runs || !runs->inRun()) return "";
  const RunEntry& e = runs->current();
  std::string s = "SEED " + std::to_string(e.seed);
  if (e.daily) s += "  DAILY " + e.date + (e.scored ? "" : " PRACTICE");
  if (!e.fair()) s += "  DEV KEYS USED";
  return s;
}

void RunSeedLabel::start() { update(); }

void RunSeedLabel::update() {
  const std::string now = text();
  // shown_ starts as "-", which text() never returns, so the first update always sets the text,
  // even to an empty one.
  if (now == shown_) return;
  shown_ = now;
  if (auto* t = gameObject().getComponent<qb::UiText>()) t->setText(now);
}

void RunSeedLabel::registerClass(qb::ComponentRegistry& registry) { registry.add<RunSeedLabel>("RunSeedLabel"); }

}  // namespace game
