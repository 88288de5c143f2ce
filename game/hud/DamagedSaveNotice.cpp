#include "game/hud/DamagedSaveNotice.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UiText.h"
#include "game/runs/RunTracker.h"
#include "game/settings/SaveData.h"

namespace game {

void DamagedSaveNotice::start() { refresh(); }

// Every frame: a save found damaged while the scene plays is told at once too.
void DamagedSaveNotice::update() { refresh(); }

void DamagedSaveNotice::refresh() {
  const SaveNotice notice = SaveData::pendingNotice();
  std::string message;
  if (notice != SaveNotice::None) {
    // "Your save could not be read;" on a line of its own, then what became of it.
    const std::string sentence = SaveData::noticeText(notice);
    const auto head = sentence.find("; ");
    message = head == std::string::npos
                  ? wrap(sentence, lineLength)
                  : sentence.substr(0, head + 1) + "\n" + wrap(sentence.substr(head + 2), lineLength);
  } else if (const RunTracker* runs = RunTracker::instance.get(); runs && !runs->notice().empty()) {
    // The run history is told the same way, once the save has nothing to say.
    message = wrap(runs->notice(), lineLength);
  }
  if (message != shownText_) {
    shownText_ = message;
    if (qb::UiText* t = text.get()) t->setText(message);
  }
  if (qb::GameObject* p = panel.get(); p && p->activeSelf() != !message.empty()) p->setActive(!message.empty());
}

void DamagedSaveNotice::Acknowledge() {
  if (SaveData::pendingNotice() != SaveNotice::None) SaveData::acknowledgeNotice();
  else if (RunTracker* runs = RunTracker::instance.get()) runs->acknowledgeNotice();
  refresh();
}

bool DamagedSaveNotice::showing() const {
  const qb::GameObject* p = panel.get();
  return p && p->activeSelf();
}

std::string DamagedSaveNotice::wrap(const std::string& text, int width) {
  std::string out, line, word;
  auto flushWord = [&] {
    if (word.empty()) return;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      out += (out.empty() ? "" : "\n") + line;
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (char c : text) {
    if (c == ' ') flushWord();
    else word += c;
  }
  flushWord();
  if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
  return out;
}

void DamagedSaveNotice::registerClass(qb::ComponentRegistry& registry) {
  registry.add<DamagedSaveNotice>("DamagedSaveNotice")
      .field("panel", &DamagedSaveNotice::panel)
      .field("text", &DamagedSaveNotice::text)
      .field("lineLength", &DamagedSaveNotice::lineLength)
      .op("Acknowledge", &DamagedSaveNotice::Acknowledge);
}

}  // namespace game
