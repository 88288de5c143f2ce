/*
 * Each update projects the box of the world text to screen pixels, grows it by the margin and
 * tests it against the rectangles of the shown widgets. An overlap sets the text's alpha to zero,
 * otherwise the stored alpha is put back. When the text, the UI or the screen mapping is not
 * available, the last state stays.
 */
#include "engine/ui/KeepClearOfUi.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Font.h"
#include "engine/render/WorldText.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiWidget.h"

namespace qb {

void KeepClearOfUi::update() {
  auto* text = gameObject().getComponent<WorldText>();
  UiSystem* ui = UiSystem::current();
  if (!text || !ui || !ui->backend()) return;
  // Negative means not taken yet. It has to be read before the end of this method first writes
  // zero, or the text could never come back.
  if (alpha_ < 0.0f) alpha_ = text->color.a;
  const Font& font = Font::game();
  const float unit = font.lineHeight() > 0 ? text->size / static_cast<float>(font.lineHeight()) : 0.0f;
  const Vec2 box = font.measure(text->text) * unit;  // world units
  const Vec3 p = transform().position();
  // Offset from the object's position to the box's left edge: for a box 4 units wide it is 0, -2
  // or -4.
  const float left = text->align == TextAlign::Left ? 0.0f : text->align == TextAlign::Center ? -box.x / 2 : -box.x;
  Vec2 a, b;
  if (!ui->backend()->worldToScreen(Vec3(p.x + left, p.y + box.y / 2, p.z), a) ||
      !ui->backend()->worldToScreen(Vec3(p.x + left + box.x, p.y - box.y / 2, p.z), b))
    return;
  // World y runs up and screen y down, so the minimum and the absolute difference give a proper
  // rectangle whichever corner comes out first.
  const ScreenRect mine =
      growRect(ScreenRect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)}, margin);
  const Vec2 screen = ui->screenSize();
  bool under = false;
  for (UiWidget* w : ui->widgets()) {
    // Plain group boxes draw nothing, and full-screen backdrops are panels' business.
    if (typeid(*w) == typeid(UiWidget) || !w->isActiveAndEnabled() || w->hiddenNow(ui->input())) continue;
    const ScreenRect& r = w->rect();
    if (r.w * r.h >= 0.5f * screen.x * screen.y) continue;
    if (mine.x < r.x + r.w && r.x < mine.x + mine.w && mine.y < r.y + r.h && r.y < mine.y + mine.h) {
      under = true;
      break;
    }
  }
  hidden_ = under;
  text->color.a = under ? 0.0f : alpha_;
}

void KeepClearOfUi::registerClass(ComponentRegistry& r) {
  r.add<KeepClearOfUi>("KeepClearOfUi").field("margin", &KeepClearOfUi::margin);
}

}  // namespace qb
