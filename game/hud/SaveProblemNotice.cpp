#include "game/hud/SaveProblemNotice.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Gui.h"
#include "game/settings/SaveData.h"

namespace game {

namespace {
constexpr const char* kLine = "Your progress cannot be saved: the data folder is not writable.";
}

void SaveProblemNotice::update() {
  // The save writer raises its notice once per run of failures; the preference store keeps a
  // flag. The line goes up once per scene, whichever of them fails first.
  const bool saveFailed = SaveData::takeSaveFailedNotice();
  qb::Prefs* prefs = world().prefs();
  const bool prefsFailed = prefs && prefs->writeFailed();
  if (!told_ && (saveFailed || prefsFailed)) {
    told_ = true;
    shownUntil_ = world().time().frameTime + showSeconds;
  }
  if (shownUntil_ > 0.0 && world().time().frameTime >= shownUntil_) shownUntil_ = -1.0;
}

void SaveProblemNotice::onGui() {
  if (shownUntil_ <= 0.0) return;
  qb::RenderSystem* render = world().subsystem<qb::RenderSystem>();
  const float w = render ? render->screenSize().x : 1280.0f;
  qb::GuiStyle style;
  style.align = qb::TextAlign::Center;
  style.color = qb::Color(1.0f, 0.85f, 0.55f, 1.0f);
  qb::gui::label(qb::ScreenRect{0.0f, top, w, 64.0f}, kLine, style);
}

void registerSaveProblemNotice(qb::ComponentRegistry& registry) {
  registry.add<SaveProblemNotice>("SaveProblemNotice")
      .field("showSeconds", &SaveProblemNotice::showSeconds)
      .field("top", &SaveProblemNotice::top);
}

}  // namespace game
