#pragma once
// The RECORDS screen of the title: the best runs, the best daily of each day and the last runs,
// a page of rows at a time (thumb-sized tabs, pages and Back; keys and pads move the focus as in
// the other menus). A row of a run whose replay is kept offers WATCH when a player for replays
// is set (`watch`).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/runs/RunHistory.h"

namespace qb {
class ComponentRegistry;
class UiButton;
class UiText;
}  // namespace qb

namespace game {

class RecordsScreen : public qb::Component {
 public:
  /// Adds the class, its fields and its operations to the registry.
  static void registerClass(qb::ComponentRegistry& registry);
  /// Plays a run's replay; while empty no WATCH button shows. Set by whoever offers replays.
  static inline std::function<void(const RunEntry&)> watch;

  /// What is shown and hidden: the backdrop with the panel (scene data).
  qb::Handle<qb::GameObject> screen;
  /// One text per row, two lines each (scene data).
  std::vector<qb::Handle<qb::UiText>> rows;
  /// Each row's WATCH button, in the same order (scene data).
  std::vector<qb::Handle<qb::UiButton>> watchButtons;
  /// The tabs BEST, DAILIES and LAST (scene data).
  std::vector<qb::Handle<qb::UiButton>> tabs;
  /// Page buttons and the page's number "1/3" (scene data).
  qb::Handle<qb::UiButton> previous, next;
  qb::Handle<qb::UiText> pageText;
  /// The line over the rows: what the tab lists, or that nothing is there yet.
  qb::Handle<qb::UiText> caption;

  /// What the tabs list.
  enum class Tab { Best = 0, Dailies = 1, Last = 2 };

  /// Opens the screen (the title's RECORDS button) on the BEST tab, reading the history afresh.
  void Open();
  /// Closes it (Back, Escape, a pad's B).
  void Close();
  /// Shows a tab from its first page.
  void ShowBest() { show(Tab::Best); }
  void ShowDailies() { show(Tab::Dailies); }
  void ShowLast() { show(Tab::Last); }
  void NextPage();
  void PreviousPage();

  /// The screen shows (tests read it).
  bool isOpen() const;
  /// The runs the current tab lists, in order (tests read it).
  const std::vector<RunEntry>& listed() const { return listed_; }
  int page() const { return page_; }
  int pageCount() const;
  /// The first and second line of a run's row.
  static std::string firstLine(const RunEntry& e, Tab tab);
  static std::string secondLine(const RunEntry& e);

  void start() override;

 private:
  void show(Tab tab);
  void fill();
  void watchRow(std::size_t row);

  Tab tab_ = Tab::Best;
  int page_ = 0;
  std::vector<RunEntry> listed_;
  std::string dataDir_;
  std::string problem_;
};

}  // namespace game
