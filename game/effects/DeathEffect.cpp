/*
 * Each spawn operation calls create for a coloured, jittered pixel, draws a force and hands both
 * to push. They differ only in how the force is chosen: away from the player, scattered, or by a
 * given facing. Once started, a pixel schedules its own removal, so callers must not keep the
 * returned pointer for long. Randomness comes from the world's cosmetic generator.
 */
#include "game/effects/DeathEffect.h"

#include <memory>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/items/ItemAsset.h"
#include "game/player/Player.h"

namespace game {

// The scene registry's pixel wins; the template file is tried only when there is none, and its
// DataError becomes nullptr here so that a burst without a template spawns nothing instead of
// throwing.
const qb::Template* deathPixelTemplate() {
  if (ItemAsset* reg = ItemAsset::Instance.get())
    if (reg->pixel) return reg->pixel.get();
  try {
    return qb::Template::get(DeathEffect::kPixelTemplate).get();
  } catch (const qb::DataError& e) {
    // Bursts call this dozens of times a frame: say it once.
    static bool reported = false;
    // The flag is static, so after the first failure later ones stay silent until the program
    // ends, even in other scenes.
    if (!reported) {
      reported = true;
      qb::log::error("death pixels: no pixel template: ", e.what());
    }
    return nullptr;
  }
}

DeathEffect* DeathEffect::create(qb::Vec2 pos, float R, float G, float B) {
  qb::World* w = qb::World::current();
  const qb::Template* tpl = deathPixelTemplate();
  if (!w || !tpl) return nullptr;
  qb::Random& rnd = w->cosmeticRandom();
  // Pixels start at or above the point, never below it.
  const float jx = rnd.range(-0.5f, 0.5f);
  // A point at (2, 1) gives x from 1.5 to 2.5 and y from 1 to 1.5.
  const float jy = rnd.range(0.0f, 0.5f);
  qb::GameObject* go = nullptr;
  try {
    go = w->instantiate(*tpl, qb::Vec3(pos.x + jx, pos.y + jy, 0.0f));
  } catch (const qb::DataError& e) {
    // go is still null after a throw, so the check below covers this case too.
    qb::log::error("death pixels: ", e.what());
  }
  if (!go) return nullptr;
  auto* pixel = go->getComponent<DeathEffect>();
  if (!pixel) {
    qb::log::error("death pixels: template '", tpl->source(), "' has no DeathEffect component");
    // Without the component nothing would ever schedule its removal, so the object must go now.
    w->destroy(go);
    return nullptr;
  }
  if (auto* sprite = go->getComponent<qb::SpriteRenderer>()) sprite->color = qb::Color(R, G, B, 1.0f);
  return pixel;
}

DeathEffect* DeathEffect::push(DeathEffect* pixel, qb::Vec2 force) {
  // A pixel without a body is still returned, just not pushed.
  if (qb::Rigidbody* body = pixel->rb.get()) body->addForce(force);
  return pixel;
}

DeathEffect* DeathEffect::SpawnPixel(qb::Vec2 pos, float R, float G, float B) {
  DeathEffect* pixel = create(pos, R, G, B);
  if (!pixel) return nullptr;
  qb::Random& rnd = pixel->world().cosmeticRandom();
  qb::Vec2 f(0.0f, static_cast<float>(rnd.range(0, 24)));
  // Away from the player; straight up or down when level with it (or when there is none).
  const float px = pixel->transform().position().x;
  // Compares with the jittered position, not pos: with the player at x = 2, a burst centred there
  // sends a pixel at 1.7 left and one at 2.3 right.
  if (Player* player = Player::Instance.get()) {
    const float playerX = player->transform().position().x;
    if (playerX > px) f.x = -static_cast<float>(rnd.range(0, 39));
    else if (playerX < px) f.x = static_cast<float>(rnd.range(0, 39));
  }
  return push(pixel, f);
}

DeathEffect* DeathEffect::SpawnPixelCircle(qb::Vec2 pos, float R, float G, float B, int radious) {
  DeathEffect* pixel = create(pos, R, G, B);
  if (!pixel) return nullptr;
  qb::Random& rnd = pixel->world().cosmeticRandom();
  qb::Vec2 f(0.0f);
  // The upper end is left out, so the scatter leans a little to the left and down.
  if (radious > 0) {
    // A radious of 3 draws from -3 to 2, which averages -0.5; at 0 the upper end would fall below
    // the lower, hence the guard.
    f.x = static_cast<float>(rnd.range(-radious, radious - 1));
    f.y = static_cast<float>(rnd.range(-radious, radious - 1));
  }
  return push(pixel, f);
}

DeathEffect* DeathEffect::SpawnPixelOP(qb::Vec2 pos, float R, float G, float B, int facing) {
  DeathEffect* pixel = create(pos, R, G, B);
  if (!pixel) return nullptr;
  qb::Random& rnd = pixel->world().cosmeticRandom();
  qb::Vec2 f(0.0f, static_cast<float>(rnd.range(0, 24)));
  const float side = static_cast<float>(rnd.range(0, 39));
  f.x = facing == -1 ? -side : side;
  return push(pixel, f);
}

// The random delay makes the pixels of one burst vanish one by one rather than together.
void DeathEffect::start() { invoke("killMe", world().cosmeticRandom().range(3.0f, 7.0f)); }

void DeathEffect::killMe() { world().destroy(&gameObject()); }

void DeathEffect::registerClass(qb::ComponentRegistry& registry) {
  registry.add<DeathEffect>("DeathEffect").field("rb", &DeathEffect::rb).op("killMe", &DeathEffect::killMe);
}

}  // namespace game
