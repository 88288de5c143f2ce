/*
 * Creates the floating numbers and runs them until they vanish. SetNum picks a template,
 * instantiates it beside the hit, pushes its body and writes the text. From then on the new object
 * looks after itself: start draws a lifetime and books Killme, and update fades the text by the
 * age it adds up. Every random draw comes from the world's cosmetic random source.
 */
#include "game/hud/NumDame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/WorldText.h"
#include "game/items/ItemAsset.h"
#include "game/player/Player.h"

namespace game {

namespace {

const qb::Template* numberTemplate() {
  // The item registry's number comes first; kTemplate is loaded only when there is no registry or
  // it names none.
  if (ItemAsset* reg = ItemAsset::Instance.get())
    if (reg->DameNum) return reg->DameNum.get();
  try {
    return qb::Template::get(NumDame::kTemplate).get();
  } catch (const qb::DataError& e) {
    // The static flag keeps a missing template to one log line instead of one per hit.
    static bool reported = false;
    if (!reported) {
      reported = true;
      qb::log::error("damage numbers: no template: ", e.what());
    }
    return nullptr;
  }
}

}  // namespace

std::string formatDamage(float amount) {
  // -0 would read "-0"; a hit of nothing shows 0.
  if (amount == 0.0f) return "0";
  char buf[32];
  // 12.5 gives "12.5"; from ten million up the format turns to an exponent, so 12345678 gives
  // "1.234568e+07".
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(amount));
  return buf;
}

NumDame* NumDame::SetNum(qb::Vec2 pos, float i) {
  qb::World* w = qb::World::current();
  const qb::Template* tpl = numberTemplate();
  if (!w || !tpl) return nullptr;
  qb::Random& rnd = w->cosmeticRandom();
  const float dx = rnd.range(-0.5f, 0.5f);
  qb::GameObject* go = nullptr;
  try {
    go = w->instantiate(*tpl, qb::Vec3(pos.x + dx, pos.y + 0.5f, 0.0f));
  } catch (const qb::DataError& e) {
    qb::log::error("damage numbers: ", e.what());
  }
  if (!go) return nullptr;
  auto* num = go->getComponent<NumDame>();
  if (!num) {
    qb::log::error("damage numbers: template '", tpl->source(), "' has no NumDame component");
    w->destroy(go);
    return nullptr;
  }
  myText = qb::Handle<qb::WorldText>(go->getComponent<qb::WorldText>());

  // With the player at x 3 and the number at x 5, draws of -10 and 150 give a sideways force of
  // 140.
  qb::Vec2 f(static_cast<float>(rnd.range(-30, 29)), 0.0f);
  f.y = static_cast<float>(rnd.range(0, 199));
  // Away from the player; only the small sideways push when level with it (or with no player).
  const float nx = go->transform().position().x;
  if (Player* player = Player::Instance.get()) {
    const float playerX = player->transform().position().x;
    if (playerX > nx) f.x -= static_cast<float>(rnd.range(100, 199));
    else if (playerX < nx) f.x += static_cast<float>(rnd.range(100, 199));
  }
  if (qb::Rigidbody* body = num->rb.get()) body->addForce(f);

  if (qb::WorldText* text = myText.get()) text->setText(formatDamage(i));
  return num;
}

void NumDame::start() {
  // Until this draw life_ is 0, which makes update return before it divides by it.
  life_ = world().cosmeticRandom().range(1.0f, 3.0f);
  invoke("Killme", life_);
  if (qb::WorldText* text = gameObject().getComponent<qb::WorldText>()) baseAlpha_ = text->color.a;
}

void NumDame::update() {
  // Fully readable for the first half of its life, then fading out by the time it goes.
  age_ += world().time().deltaTime;
  // Looked up on its own object, because the shared myText points at the newest number.
  qb::WorldText* text = gameObject().getComponent<qb::WorldText>();
  if (!text || !(life_ > 0.0f)) return;
  // With a life of 2 seconds, k is 0 up to age 1, 0.5 at age 1.5 and 1 at age 2.
  const float k = std::clamp((age_ / life_ - 0.5f) / 0.5f, 0.0f, 1.0f);
  text->color.a = baseAlpha_ * (1.0f - k);
}

void NumDame::Killme() { world().destroy(&gameObject()); }

// start books Killme by this name, so the two strings must match.
void NumDame::registerClass(qb::ComponentRegistry& registry) {
  registry.add<NumDame>("NumDame").field("rb", &NumDame::rb).op("Killme", &NumDame::Killme);
}

}  // namespace game
