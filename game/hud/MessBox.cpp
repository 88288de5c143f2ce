/*
 * Shows a message by setting its text and the Animator's "show" flag, then clears the flag after a
 * delay. The slide operation turns a shown fraction into a position.
 */
#include "game/hud/MessBox.h"

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/UiText.h"

namespace game {

void MessBox::awake() {
  // The box that woke last is the one Instance refers to.
  Instance.set(this);
  me = qb::Handle<qb::Animator>(gameObject().getComponent<qb::Animator>());
  if (!me) qb::log::warn("MessBox on '", gameObject().name(), "' finds no Animator on its object; it will not slide");
}

void MessBox::ShowTextBox(const std::string& newText, float time) {
  if (qb::UiText* t = text.get()) t->setText(newText);
  if (qb::Animator* a = me.get()) a->setBool("show", true);
  // The call goes by name, so the string must match the operation registered below.
  invoke("turnOffShow", time);
}

void MessBox::turnOffShow() {
  if (qb::Animator* a = me.get()) a->setBool("show", false);
}

void MessBox::slide(float shown) {
  const float s = shown < 0.0f ? 0.0f : (shown > 1.0f ? 1.0f : shown);
  // With hiddenOffset (0, -100), shown 0.25 gives (0, -75) and shown 1 gives the local origin; z
  // is kept.
  const qb::Vec2 off = hiddenOffset * (1.0f - s);
  transform().setLocalPosition(qb::Vec3(off, transform().localPosition().z));
}

void MessBox::registerClass(qb::ComponentRegistry& registry) {
  registry.add<MessBox>("MessBox")
      .field("text", &MessBox::text)
      .field("hiddenOffset", &MessBox::hiddenOffset)
      .op("turnOffShow", &MessBox::turnOffShow)
      .op("slide", &MessBox::slide);
}

}  // namespace game
