#include "game/dungeon/StageLook.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Atlas.h"
#include "engine/render/Light2D.h"
#include "game/effects/GlobalLight.h"
#include "game/settings/SaveData.h"

namespace game {

namespace {
constexpr const char* kTilesAtlas = "tiles";
}

DungeonLook lookForStage(int stage) {
  if (stage <= 2) return DungeonLook::Stone;
  if (stage <= 4) return DungeonLook::Moss;
  if (stage <= 6) return DungeonLook::Crypt;
  return DungeonLook::Ember;
}

const char* lookAtlas(DungeonLook look) {
  switch (look) {
    case DungeonLook::Moss: return "tiles_moss";
    case DungeonLook::Crypt: return "tiles_crypt";
    case DungeonLook::Ember: return "tiles_ember";
    case DungeonLook::Stone:
    default: return "";
  }
}

void StageLook::awake() {
  // At creation, before the rooms' maps build their tile layers.
  look_ = lookForStage(stage > 0 ? stage : prefkeys::get(prefkeys::kStage));
  qb::AtlasLibrary::global().setLook(kTilesAtlas, lookAtlas(look_));
}

void StageLook::update() {
  // The sky sets the global light's colour before the first frame; the mood tints it after.
  if (moodApplied_) return;
  moodApplied_ = true;
  GlobalLight* g = GlobalLight::instance.get();
  qb::Light2D* l = g ? g->light.get() : nullptr;
  if (!l) return;
  const qb::Color m = look_ == DungeonLook::Moss    ? mossMood
                      : look_ == DungeonLook::Crypt ? cryptMood
                      : look_ == DungeonLook::Ember ? emberMood
                                                    : stoneMood;
  l->color = qb::Color(l->color.r * m.r, l->color.g * m.g, l->color.b * m.b, l->color.a);
}

void StageLook::onDestroy() {
  // The scenes after this one (the hub, the title) draw the tiles as they are.
  if (qb::AtlasLibrary::global().lookOf(kTilesAtlas) == lookAtlas(look_))
    qb::AtlasLibrary::global().setLook(kTilesAtlas, "");
}

void StageLook::registerClass(qb::ComponentRegistry& r) {
  r.add<StageLook>("StageLook")
      .field("stage", &StageLook::stage)
      .field("stoneMood", &StageLook::stoneMood)
      .field("mossMood", &StageLook::mossMood)
      .field("cryptMood", &StageLook::cryptMood)
      .field("emberMood", &StageLook::emberMood);
}

}  // namespace game
