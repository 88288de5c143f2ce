/*
 * Picks a sky kind, lights the scene to match and tiles the backdrop, all in one pass from start.
 * The kind comes from a fresh draw in the hub, from the stored preference in the dungeon, or from
 * the preset field in test mode, and it selects both the tile list and the light ranges. The hub
 * has to store its kind before a dungeon scene starts, or the dungeon finds an older one or none.
 * Sounds and lights draw from the same cosmetic random stream, so an added or moved draw changes
 * the values after it.
 */
#include "game/dungeon/Skytemp.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Light2D.h"
#include "game/settings/AudioManager.h"
#include "game/settings/SaveData.h"

namespace game {

namespace {
// These ids go straight to AudioManager::PlayID, and both ends of a range can be drawn.
constexpr int kFirstAmbient = 0, kLastAmbient = 6;
constexpr int kCrickets = 7, kLeaves = 8;  // the extra ambient layers
constexpr int kFirstMusic = 9, kLastMusic = 17;

// A missing light is skipped only here, after the caller has made its draws, so the random stream
// advances the same with or without it.
void setLight(qb::Light2D* light, float intensity, qb::Color colour) {
  if (!light) return;
  light->intensity = intensity;
  light->color = colour;
}
void play(int id) {
  if (AudioManager* a = AudioManager::instance.get()) a->PlayID(id);
}
}  // namespace

const std::vector<qb::TemplateRef>* Skytemp::tilesOf(int k) const {
  switch (k) {
    case 1: return &skyBlue;
    case 2: return &skyBlueDark;
    case 3: return &skyBlueSunRise;
    case 4: return &skyNight;
    case 5: return &skyPurple;
    default: return nullptr;
  }
}

void Skytemp::start() {
  int k = rand;
  if (isAtDung) {
    // In test mode the preference is not read and k keeps the preset value.
    if (!test) {
      k = prefkeys::get(prefkeys::kSky);
      rand = k;
    }
  } else if (!test) {
    playHubSounds();  // draws and stores k first, then the sounds
    k = rand;
  }
  const std::vector<qb::TemplateRef>* tiles = tilesOf(k);
  if (!tiles) return;  // no stored sky yet (0): no sky, the scene's own lights
  // Day and night lay the sky before the light; the others the other way round (the draws
  // come out the same either way, building draws nothing).
  if (k == 1 || k == 4) {
    buildTheSky(*tiles);
    setLights(k);
  } else {
    setLights(k);
    buildTheSky(*tiles);
  }
}

HubSoundDraw drawHubSounds(qb::Random& rnd) {
  HubSoundDraw d;
  d.kind = rnd.range(1, 5);
  d.ambient = rnd.range(kFirstAmbient, kLastAmbient);
  if (d.kind == 2 || d.kind == 4) {
    d.crickets = rnd.range(1, 4) != 2;
    // The second draw happens only when the first gives 2, so the chance is 2/3 + 1/3 * 1/3 = 7/9,
    // and the music draw comes one step later in that case.
    d.leaves = rnd.range(1, 3) != 2 || rnd.range(1, 3) == 1;
  } else {
    d.leaves = rnd.range(1, 3) == 1;
  }
  d.music = rnd.range(kFirstMusic, kLastMusic);
  return d;
}

void Skytemp::playHubSounds() {
  // Stopping comes first, since it would otherwise silence the sounds started below.
  if (AudioManager* a = AudioManager::instance.get()) a->StopAllSound();
  const HubSoundDraw d = drawHubSounds(world().cosmeticRandom());
  rand = d.kind;
  prefkeys::set(prefkeys::kSky, rand);
  randAm = d.ambient;
  play(randAm);
  if (d.crickets) play(kCrickets);
  if (d.leaves) play(kLeaves);
  play(d.music);
}

void Skytemp::setLights(int k) {
  // Random values go into locals before use because C++ does not fix the order in which function
  // arguments are evaluated; two draws inside one call could swap.
  qb::Random& rnd = world().cosmeticRandom();
  qb::Light2D* main = myLight.get();
  qb::Light2D* plat = myPlatLight.get();
  switch (k) {
    case 1: {
      const float mi = rnd.range(0.75f, 0.8f);
      const float pi = rnd.range(0.85f, 1.2f);
      setLight(main, mi, qb::Color(1.0f, 1.0f, 1.0f, 1.0f));
      setLight(plat, pi, qb::Color(0.8160377f, 0.9972127f, 1.0f, 1.0f));
      break;
    }
    case 2: {
      const float mi = rnd.range(0.7f, 1.0f);
      const float p = rnd.range(0.8f, 1.0f);
      const float q = rnd.range(0.8f, 1.0f);
      setLight(main, mi, qb::Color(p, 1.0f, q, 1.0f));
      setLight(plat, 1.0f, qb::Color(0.6f, 0.8f, 1.0f, 1.0f));
      break;
    }
    case 3: {
      const float r = rnd.range(0.7f, 1.1f);
      setLight(main, 1.0f, qb::Color(1.0f, r, r, 1.0f));
      setLight(plat, 1.0f, qb::Color(1.0f, 0.77f, 0.37f, 1.0f));
      break;
    }
    case 4: {
      const float r = rnd.range(0.7f, 0.85f);
      const float mi = rnd.range(0.6f, 0.9f);
      const float pi = rnd.range(0.7f, 0.9f);
      setLight(main, mi, qb::Color(r, r, 1.0f, 1.0f));
      setLight(plat, pi, qb::Color(0.5f, 0.65f, 1.0f, 1.0f));
      break;
    }
    case 5: {
      const float mi = rnd.range(1.0f, 1.4f);
      const float pi = rnd.range(0.7f, 1.1f);
      setLight(main, mi, qb::Color(1.0f, 0.75f, 1.0f, 1.0f));
      setLight(plat, pi, qb::Color(1.0f, 0.7783019f, 0.9891027f, 1.0f));
      break;
    }
    default: break;
  }
}

void Skytemp::buildTheSky(const std::vector<qb::TemplateRef>& sky) {
  // A radius of 0 still lays the centre tile, and 1 lays nine.
  if (R < 0) return;
  const auto cell = [this, &sky](int c, int r) {
    // Rows count downwards while world y grows upwards, hence the minus: cell(-1, -1) becomes
    // column distance 1, row -1, at position (-20, 20).
    placeSky(c < 0 ? -c : c, r, static_cast<int>(kCell) * c, -static_cast<int>(kCell) * r, sky);
  };
  // The middle row, outwards from the centre.
  for (int c = 0; c <= R; ++c) {
    cell(c, 0);
    // Column 0 has no mirror image; without the test the centre would get two tiles.
    if (c != 0) cell(-c, 0);
  }
  // The middle column, above and below.
  for (int r = 1; r <= R; ++r) {
    cell(0, -r);
    cell(0, r);
  }
  // The four quadrants: upper right, upper left, lower left, lower right.
  for (int r = 1; r <= R; ++r)
    for (int c = 1; c <= R; ++c) {
      cell(c, -r);
      cell(-c, -r);
      cell(-c, r);
      cell(c, r);
    }
}

void Skytemp::placeSky(int x, int y, int xx, int yy, const std::vector<qb::TemplateRef>& sky) {
  // The row decides first and column parity matters only in the middle row: x = 3, y = 0 gives
  // entry 1, while x = 3, y = 2 gives entry 2.
  const size_t entry = y < 0 ? 3 : (y > 0 ? 2 : (x % 2 == 0 ? 0 : 1));
  // A missing tile leaves just its own spot empty; the rest of the grid is still laid.
  if (entry >= sky.size() || !sky[entry]) {
    qb::log::error("Skytemp on '", gameObject().name(), "': tile ", entry,
                   " of the sky is missing (each sky needs four)");
    return;
  }
  // Depth and rotation come from this object, but x and y do not, so moving it sideways does not
  // shift the sky.
  world().instantiate(*sky[entry].get(),
                      qb::Vec3(static_cast<float>(xx), static_cast<float>(yy), transform().position().z),
                      transform().eulerAngles());
}

void Skytemp::registerClass(qb::ComponentRegistry& registry) {
  registry.add<Skytemp>("Skytemp")
      .field("skyBlue", &Skytemp::skyBlue)
      .field("skyBlueDark", &Skytemp::skyBlueDark)
      .field("skyBlueSunRise", &Skytemp::skyBlueSunRise)
      .field("skyNight", &Skytemp::skyNight)
      .field("skyPurple", &Skytemp::skyPurple)
      .field("myLight", &Skytemp::myLight)
      .field("isAtDung", &Skytemp::isAtDung)
      .field("test", &Skytemp::test)
      .field("myPlatLight", &Skytemp::myPlatLight)
      .field("rand", &Skytemp::rand)
      .field("R", &Skytemp::R);
}

}  // namespace game
