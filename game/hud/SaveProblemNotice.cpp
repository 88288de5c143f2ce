#include "game/hud/SaveProblemNotice.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiCanvas.h"
#include "game/settings/SaveData.h"

namespace game {

namespace {
constexpr const char* kHeading = "Your progress cannot be saved:";
}

void SaveProblemNotice::update() {
  // The save writer raises its notice once per run of failures; the preference store keeps a
  // flag. The line goes up once per scene, whichever of them fails first.
  const bool saveFailed = SaveData::takeSaveFailedNotice();
  qb::Prefs* prefs = world().prefs();
  const bool prefsFailed = prefs && prefs->writeFailed();
  if (!told_ && (saveFailed || prefsFailed)) {
    told_ = true;
    const std::string why = saveFailed ? SaveData::saveProblem() : "";
    reason_ = (why.empty() ? std::string("the data folder is not writable") : why) + ".";
    shownUntil_ = world().time().frameTime + showSeconds;
  }
  if (shownUntil_ > 0.0 && world().time().frameTime >= shownUntil_) shownUntil_ = -1.0;
}

void SaveProblemNotice::onGui() {
  if (shownUntil_ <= 0.0) return;
  qb::RenderSystem* render = world().subsystem<qb::RenderSystem>();
  const float w = render ? render->screenSize().x : 1280.0f;
  // The UI's own size, made smaller if the longer line would not fit the screen; the lines sit
  // below the HUD's top row (the health bar and the weapon slots), in the UI's pixels.
  const qb::UiCanvas* canvas = world().findObjectOfType<qb::UiCanvas>();
  int px = canvas ? canvas->scale() : 2;
  const float widest = static_cast<float>(std::max(std::strlen(kHeading), reason_.size())) * kGlyphAdvance;
  while (px > 1 && widest * static_cast<float>(px) > 0.95f * w) --px;
  qb::GuiStyle style;
  style.align = qb::TextAlign::Center;
  style.color = qb::Color(1.0f, 0.85f, 0.55f, 1.0f);
  style.pixelScale = px;
  const float y = top * static_cast<float>(px);
  const float line = kLineHeight * static_cast<float>(px);
  qb::gui::label(qb::ScreenRect{0.0f, y, w, line}, kHeading, style);
  qb::gui::label(qb::ScreenRect{0.0f, y + line, w, line}, reason_, style);
}

void SaveProblemNotice::registerClass(qb::ComponentRegistry& registry) {
  registry.add<SaveProblemNotice>("SaveProblemNotice")
      .field("showSeconds", &SaveProblemNotice::showSeconds)
      .field("top", &SaveProblemNotice::top);
}

}  // namespace game
