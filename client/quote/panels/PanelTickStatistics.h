// The link between one quote panel and FuncPanels' tick-statistics dialog:
// opens the dialog, starts, fetches and stops the server's interval ticks,
// hands the ticks over as display rows, and dates the interval the user
// picks so that a night session lands on the right day. UI thread, except
// openGeneration(), which any thread may read.
#pragma once
#include <atomic>
#include <cstdint>

#include "korvane/FuncPanelsApi.h"
#include "korvane/QuoteHubApi.h"

class VLForm;

namespace quoteboard {

class PanelControl;

class PanelTickStatistics {
 public:
  explicit PanelTickStatistics(PanelControl* owner) : owner_(owner) {}
  // Clears the dialog's callbacks and, with a dialog open, stops the
  // server's interval ticks: FuncPanels keeps the dialog after the panel.
  ~PanelTickStatistics();

  void Open(VLForm* form);
  void SetTitle(const wchar_t* title);
  void Begin();
  // Rows for the dialog of that opening only (a later or closed dialog
  // gets nothing).
  void PassTicks(std::uint64_t generation, const korvane::TDealTick* ticks, int count, int flag);
  // 0 while no dialog is open; each opening has its own number.
  std::uint64_t openGeneration() const { return generation_.load(); }
  korvane::ITickStatistics* dialog() const { return dialog_; }

  // Puts the trading day's calendar dates on the interval (reads the time
  // of day of both, writes their dates).
  void ClipRangeToSession(SYSTEMTIME* start, SYSTEMTIME* end);

  static void OnClose(void* user, int flag);
  static void OnRange(void* user, SYSTEMTIME* start, SYSTEMTIME* end, std::int64_t value);
  static void OnQuery(void* user, int flag);

 private:
  void Forget();
  PanelControl* owner_;
  korvane::ITickStatistics* dialog_ = nullptr;
  std::atomic<std::uint64_t> generation_{0};
};

// One dialog row from one tick; the price text is given.
korvane::TickStatRow MakeTickStatRow(const korvane::TDealTick& tick, const wchar_t* priceText);

// Dates of an interval from the session templates: first and last session
// start times (HHMMSSmmm) and types; the dates are yyyymmdd. Returns false
// when the combination changes nothing.
bool ClipDates(int tradingDate, std::uint32_t firstStart, char firstType, std::uint32_t lastStart, char lastType,
               std::uint32_t s, std::uint32_t e, int* startDate, int* endDate);

}  // namespace quoteboard
