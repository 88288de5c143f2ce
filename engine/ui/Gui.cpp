/*
 * Hands a label to the current UiSystem, copying the text into an owned string.
 */
#include "engine/ui/Gui.h"

#include "engine/ui/UiSystem.h"

namespace qb::gui {

void label(const ScreenRect& rect, std::string_view text, const GuiStyle& style) {
  if (UiSystem* ui = UiSystem::current()) ui->addLabel(GuiLabel{rect, std::string(text), style});
}

}  // namespace qb::gui
