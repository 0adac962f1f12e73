// The tick statistics dialog (ITickStatistics): one object for the process,
// modeless, drawn on a form made for its current owner. SetTicks may come
// from any thread (ClientLink's reader thread among them): the rows are
// copied under the dialog's lock and handed to the UI thread through a
// message to a relay form that lives as long as the process, so a closed or
// replaced form is never touched from another thread. The dialog shows the
// rows of its interval (start and end times), their volume against the
// day's total and their counts by kind.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "DialogForm.h"
#include "TableView.h"
#include "korvane/FuncPanelsApi.h"

namespace funcpanels {

class TickStatForm;

class TickStatistics final : public korvane::ITickStatistics {
 public:
  static TickStatistics& Instance();
  // UI thread: the dialog for `owner`; an open one is first closed for its
  // former owner (close callback) and every callback is cleared.
  TickStatistics* Open(VLForm* owner);

  void SetTitle(const wchar_t* title) override;
  void SetCloseCallback(void* user, korvane::TickStatFlagFn callback) override;
  void SetRangeCallback(void* user, korvane::TickStatRangeFn callback) override;
  void SetQueryCallback(void* user, korvane::TickStatFlagFn callback) override;
  void SetFuturesFlag(std::int32_t flag) override;
  void SetTotalQty(std::int64_t quantity) override;
  void SetTicks(const korvane::TickStatRow* rows, int count, int flag) override;
  void Show() override;

  // The form (null when closed); what it shows, for tests and drawing.
  TickStatForm* Form() { return form_; }
  bool Closed();
  const std::vector<korvane::TickStatRow>& Rows() const { return rows_; }
  // Indexes into Rows() of the rows inside the interval.
  const std::vector<size_t>& Shown() const { return shown_; }
  const SYSTEMTIME& Start() const { return start_; }
  const SYSTEMTIME& End() const { return end_; }
  std::int64_t TotalQty() const { return totalQty_; }
  bool Futures() const { return futures_ != 0; }

  // The form's buttons and its close mark.
  void Query(const std::wstring& start, const std::wstring& end);
  void CloseByUser();
  // The relay's message: takes the pending rows on the UI thread.
  void TakePending();

 private:
  TickStatistics();
  void CloseForOwner();
  void Filter();
  void CallRange();

  class Relay;
  Relay* relay_;

  std::mutex lock_;  // guards the four below (any thread)
  std::vector<korvane::TickStatRow> pending_;
  bool pendingReplace_ = false;
  bool posted_ = false;
  bool closed_ = true;

  // UI thread only.
  TickStatForm* form_ = nullptr;
  void* closeUser_ = nullptr;
  korvane::TickStatFlagFn onClose_ = nullptr;
  void* rangeUser_ = nullptr;
  korvane::TickStatRangeFn onRange_ = nullptr;
  void* queryUser_ = nullptr;
  korvane::TickStatFlagFn onQuery_ = nullptr;
  std::int32_t futures_ = 0;
  std::int64_t totalQty_ = 0;
  std::wstring title_;
  std::vector<korvane::TickStatRow> rows_;
  std::vector<size_t> shown_;
  SYSTEMTIME start_{}, end_{};
  bool userRange_ = false;
};

class TickStatForm : public DialogForm {
 public:
  TickStatForm(VLForm* owner, TickStatistics* dialog);
  void Refresh();  // after rows, interval or totals changed
  VCEdit* StartField() { return start_; }
  VCEdit* EndField() { return end_; }
  VCButton* QueryButton() { return query_; }
  VCButton* CloseButton() { return close_; }
  TableView* Table() { return table_; }
  const std::wstring& Summary() const { return summary_; }

 protected:
  void OnCloseMark() override { dialog_->CloseByUser(); }
  bool OnKey(unsigned vkey) override;
  void OnSize(unsigned int width, unsigned int height) override;

 private:
  void OnQuery(void*, unsigned short, int, int);
  void OnClose(void*, unsigned short, int, int) { dialog_->CloseByUser(); }
  TableView::Cell Cell(size_t row, int column) const;

  TickStatistics* dialog_;
  VCEdit* start_ = nullptr;
  VCEdit* end_ = nullptr;
  VCButton* query_ = nullptr;
  VCButton* close_ = nullptr;
  VCLabel* summaryLabel_ = nullptr;
  TableView* table_ = nullptr;
  std::wstring summary_;
};

// "HH:MM:SS" of a SYSTEMTIME, and back (false for anything else).
std::wstring TimeText(const SYSTEMTIME& t);
bool ParseTimeText(const std::wstring& text, SYSTEMTIME* t);
// A yyyymmddHHMMSSmmm stamp as a SYSTEMTIME, and back.
SYSTEMTIME StampTime(std::uint64_t stamp);
std::uint64_t TimeStamp(const SYSTEMTIME& t);

}  // namespace funcpanels
