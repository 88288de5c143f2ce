// Fuzzes templates and scenes: the object tree, every engine component's fields, overrides and
// references. What is accepted is also built in a headless engine world and stepped one frame,
// so values that pass the reader meet physics, drawing and sound.
#include <SDL.h>

#include <memory>

#include "engine/app/EngineHost.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

qb::EngineHost& host() {
  static qb::EngineHost* h = [] {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    qb::EngineHost::registerEngineComponents();
    qb::EngineOptions o;
    o.dataDir = "/tmp/qb-fuzz-templates";
    return new qb::EngineHost(o);  // kept for the whole run
  }();
  return *h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto j = qb::fuzz::json(data, size);
  if (!j) return 0;
  qb::World& world = host().world();
  qb::Template::clearCache();
  qb::fuzz::expectAcceptedOrRefused("templates/fuzz.json", [&] {
    // As a scene ({"objects": [...]}) or as a template.
    if (j->is_object() && j->contains("objects") && (*j)["objects"].is_array()) {
      for (const auto& node : (*j)["objects"]) qb::validateNode(node, "templates/fuzz.json", "");
      for (const auto& node : (*j)["objects"]) world.createFromNode(node, "templates/fuzz.json");
    } else {
      auto tpl = qb::Template::fromJson(*j, "templates/fuzz.json");
      world.instantiate(*tpl, qb::Vec3(0.0f));
    }
    world.tick(1.0f / 60.0f);
  });
  world.clear();
  return 0;
}
