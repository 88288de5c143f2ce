/*
 * Shows past runs a page of rows at a time under one of three tabs. Choosing a tab rebuilds a
 * private copy of the matching runs, taken from the live tracker's history or, without a tracker,
 * from the file; turning a page only redraws from that copy. Rows and WATCH buttons know just
 * their place on the page, so drawing and watching both combine it with the page number to find
 * the run.
 */
#include "game/runs/RecordsScreen.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "game/runs/RunTracker.h"
#include "game/settings/AudioManager.h"

namespace game {

namespace {

constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// The selected tab is lit, the others dimmed.
constexpr qb::Color kTabOn{1.0f, 1.0f, 1.0f, 1.0f}, kTabOff{0.6f, 0.58f, 0.68f, 1.0f};

// Turns "2027-01-05" into "05 JAN 2027". Only the first ten characters are read, so a full time
// stamp works as well as a bare day; shorter text comes back unchanged.
std::string dayText(const std::string& isoDay) {
  if (isoDay.size() < 10) return isoDay;
  // The clamp keeps the index inside kMonths: a month that reads as 0 becomes JAN, and 13 becomes
  // DEC.
  const int m = std::clamp(std::atoi(isoDay.substr(5, 2).c_str()), 1, 12);
  return isoDay.substr(8, 2) + " " + kMonths[m - 1] + " " + isoDay.substr(0, 4);
}

std::string endWord(RunEnd e) {
  switch (e) {
    case RunEnd::Boss: return "BOSS BEATEN";
    case RunEnd::Death: return "FELL";
    case RunEnd::Home: return "WENT HOME";
    case RunEnd::Quit: return "LEFT";
  }
  return "LEFT";
}

}  // namespace

// Gives for example "05 JAN 2027 06:03  DAILY  STAGE 5", or "DAILY 05 JAN 2027  STAGE 5" on the
// Dailies tab. The clock is cut from position 11, so `started` must be a full stamp: substr throws
// on text shorter than that. The history's reader guarantees the length.
std::string RecordsScreen::firstLine(const RunEntry& e, Tab tab) {
  std::string s = tab == Tab::Dailies ? "DAILY " + dayText(e.date) : dayText(e.started) + " " + e.started.substr(11, 5);
  if (tab != Tab::Dailies && e.daily) s += e.scored ? "  DAILY" : "  PRACTICE";
  s += "  " + (e.furthestStage >= 8 ? std::string("BOSS") : "STAGE " + std::to_string(e.furthestStage));
  return s;
}

// A fair run of 751 seconds gives "12:31  KILLS 34  FELL  SEED 123"; once a development key was
// used, DEV KEYS takes the seed's place.
std::string RecordsScreen::secondLine(const RunEntry& e) {
  std::string s = clockText(e.seconds) + "  KILLS " + std::to_string(e.totalKills()) + "  " + endWord(e.ended);
  s += e.fair() ? "  SEED " + std::to_string(e.seed) : "  DEV KEYS";
  return s;
}

void RecordsScreen::start() {
  // Each listener keeps the row's index, not a run, so one registration serves all pages and tabs;
  // watchRow looks up the run when the button is pressed.
  for (std::size_t i = 0; i < watchButtons.size(); ++i)
    if (qb::UiButton* b = watchButtons[i].get()) b->addListener([this, i] { watchRow(i); });
  if (qb::GameObject* s = screen.get()) s->setActive(false);
}

bool RecordsScreen::isOpen() const {
  const qb::GameObject* s = screen.get();
  return s && s->activeSelf();
}

void RecordsScreen::Open() {
  AudioManager::play(-1);
  // Must be set before show(), which may read the history from this folder and checks it for
  // replay files.
  dataDir_ = qb::persistentDataPath();
  if (qb::GameObject* s = screen.get()) s->setActive(true);
  show(Tab::Best);
}

void RecordsScreen::Close() {
  AudioManager::play(-1);
  if (qb::GameObject* s = screen.get()) s->setActive(false);
}

// Rounds up: 11 runs on 5 rows give (11 + 4) / 5 = 3 pages. Without rows it divides by 1 instead
// of 0, and an empty list still has one page, shown as "1/1".
int RecordsScreen::pageCount() const {
  const std::size_t per = std::max<std::size_t>(1, rows.size());
  return std::max(1, static_cast<int>((listed_.size() + per - 1) / per));
}

void RecordsScreen::NextPage() {
  if (page_ + 1 >= pageCount()) return;
  ++page_;
  fill();
}

void RecordsScreen::PreviousPage() {
  if (page_ == 0) return;
  --page_;
  fill();
}

void RecordsScreen::show(Tab tab) {
  tab_ = tab;
  page_ = 0;
  // The session's own history when the game keeps one; else the file as it stands.
  RunHistory read;
  // May point at `read`, which is therefore declared outside the branch that fills it.
  const RunHistory* h = nullptr;
  problem_.clear();
  if (const RunTracker* runs = RunTracker::instance.get()) h = &runs->history();
  else if (auto peeked = RunHistory::peek(dataDir_, &problem_)) {
    read = std::move(*peeked);
    h = &read;
  }
  // Entries are copied into the list because `read` is gone when this method returns, while paging
  // and watching need them later.
  listed_.clear();
  if (h) {
    if (tab == Tab::Best) {
      for (const RunEntry& e : h->runs)
        if (e.fair()) listed_.push_back(e);
      // Stable, so runs that tie in every figure stay in history order, the older first.
      std::stable_sort(listed_.begin(), listed_.end(), RunEntry::better);
    } else if (tab == Tab::Dailies) {
      for (const RunEntry* e : h->bestDailies()) listed_.push_back(*e);
    } else {
      for (const RunEntry* e : h->last(h->runs.size())) listed_.push_back(*e);
    }
  }
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (qb::UiButton* b = tabs[i].get()) {
      // The tab buttons must stand in the order of the Tab values, since the index alone decides
      // which is lit.
      const qb::Color c = static_cast<int>(i) == static_cast<int>(tab) ? kTabOn : kTabOff;
      b->color = c;
    }
  fill();
}

void RecordsScreen::fill() {
  const std::size_t per = rows.size();
  const std::size_t first = static_cast<std::size_t>(page_) * per;
  for (std::size_t i = 0; i < per; ++i) {
    const std::size_t k = first + i;
    const bool has = k < listed_.size();
    if (qb::UiText* t = rows[i].get())
      t->setText(has ? firstLine(listed_[k], tab_) + "\n" + secondLine(listed_[k]) : "");
    bool canWatch = false;
    // The disk is asked only when replays can be played. With the error code a failed check counts
    // as no replay instead of throwing.
    if (has && watch) {
      std::error_code ec;
      canWatch = std::filesystem::is_regular_file(std::filesystem::path(dataDir_) / listed_[k].replayFile(), ec);
    }
    if (i < watchButtons.size())
      if (qb::UiButton* b = watchButtons[i].get(); b && b->gameObject().activeSelf() != canWatch)
        b->gameObject().setActive(canWatch);
  }
  if (qb::UiText* p = pageText.get()) p->setText(std::to_string(page_ + 1) + "/" + std::to_string(pageCount()));
  if (qb::UiButton* b = previous.get()) b->interactable = page_ > 0;
  if (qb::UiButton* b = next.get()) b->interactable = page_ + 1 < pageCount();
  if (qb::UiText* c = caption.get()) {
    static const char* const kCaptions[] = {"YOUR BEST RUNS", "THE BEST DAILY OF EACH DAY",
                                            "YOUR LAST RUNS, NEWEST FIRST"};
    std::string s = kCaptions[static_cast<int>(tab_)];
    // A reading problem also leaves the list empty, so it is tested first; otherwise the player
    // would be told there are no runs.
    if (!problem_.empty()) s = "THE RUN HISTORY CANNOT BE READ";
    else if (listed_.empty()) s += tab_ == Tab::Dailies ? ": NO SCORED DAILY YET" : ": NONE YET";
    c->setText(s);
  }
}

void RecordsScreen::watchRow(std::size_t row) {
  const std::size_t k = static_cast<std::size_t>(page_) * rows.size() + row;
  // A row can lie past the end of a short last page, and calling an empty std::function would
  // throw.
  if (k >= listed_.size() || !watch) return;
  AudioManager::play(-1);
  watch(listed_[k]);
}

void RecordsScreen::registerClass(qb::ComponentRegistry& registry) {
  registry.add<RecordsScreen>("RecordsScreen")
      .field("screen", &RecordsScreen::screen)
      .field("rows", &RecordsScreen::rows)
      .field("watchButtons", &RecordsScreen::watchButtons)
      .field("tabs", &RecordsScreen::tabs)
      .field("previous", &RecordsScreen::previous)
      .field("next", &RecordsScreen::next)
      .field("pageText", &RecordsScreen::pageText)
      .field("caption", &RecordsScreen::caption)
      .op("Open", &RecordsScreen::Open)
      .op("Close", &RecordsScreen::Close)
      .op("ShowBest", &RecordsScreen::ShowBest)
      .op("ShowDailies", &RecordsScreen::ShowDailies)
      .op("ShowLast", &RecordsScreen::ShowLast)
      .op("NextPage", &RecordsScreen::NextPage)
      .op("PreviousPage", &RecordsScreen::PreviousPage);
}

}  // namespace game
