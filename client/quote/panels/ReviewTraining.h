// Review training: the glue between a chart, FuncPanels' review dialog and
// the server's replay (QuoteHub with ReplayFeed, through ClientLink). Each
// chart owns one ReviewTrainingCtrl; the server replays one session per
// client, so one control of the process at a time owns the session, and the
// replay's notifications act on that control alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "MsgRelay.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/QuoteHubApi.h"

class VLForm;

namespace quoteboard {

// The chart operations review training uses; the chart control implements
// it (tests use a double).
class IReviewChart {
 public:
  virtual void GetContractId(char* out21) = 0;
  // The 96-byte bar under the cursor; false without bars. Its first 32-bit
  // field is its time, its double at byte 32 its price.
  virtual bool GetCursorBar(void* out96) = 0;
  virtual std::uint32_t GetStartTime() = 0;
  virtual void SetStartBar(int hiddenBars) = 0;
  virtual void ReloadData() = 0;
  virtual void AddTradePoints() = 0;
  virtual void RemoveTradePoints() = 0;
  virtual void ClearSignals() = 0;
  virtual void GetPanelPageKey(char* out21) = 0;
  virtual const korvane::TContractEntry* GetContract() = 0;
  // The form the chart is drawn on (owner of the report and file windows).
  virtual VLForm* GetChartForm() = 0;

 protected:
  ~IReviewChart() = default;
};

class ReviewTrainingCtrl final : public korvane::IQuoteDataCenterSpi, public IMsgCtrl {
 public:
  explicit ReviewTrainingCtrl(IReviewChart* owner);
  // Clears the dialog's callback and, while it holds the session, closes the
  // dialog and stops the server's replay: FuncPanels keeps the dialog.
  ~ReviewTrainingCtrl();

  void StartReview(std::uint8_t mode);
  void ResetReplay();
  void CloseFrame();
  // Asks for a file and writes the report; stat may be null.
  void WriteReport(const korvane::TReviewStat* stat);

  // ClientLink's reader thread: each only posts a copy to itself.
  void OnReviewOrders(const char* key, const void* records, std::uint32_t n) override;
  void OnReviewState(const char* key, std::uint32_t state) override;
  void OnReviewNtf5B23(const char* key, double profit) override;  // running profit
  void OnReviewStat(const char* key, const void* record) override;
  void OnReviewBarCount(const char* key, std::uint32_t count) override;
  void OnReviewOrderRsp(const char* key, std::uint8_t result) override;
  void OnReviewRsp5B13(const char* key, std::uint32_t value, std::uint64_t barTime) override;  // seek answer

  void OnMessage(unsigned int id, const void* block) override;

  bool active() const { return active_; }
  std::uint8_t mode() const { return mode_; }
  bool finished() const { return finished_; }
  std::uint32_t barCount() const { return barCount_; }
  std::uint32_t currentBar() const { return currentBar_; }
  korvane::IReviewTrainingDlg* dialog() const { return dialog_; }

  static void DialogEvent(void* user, korvane::IReviewTrainingDlg* dialog, int event);

 private:
  void OnEvent(int event);
  void SimulatedOrder(char action);
  void MessageBox(int text);
  void Post(unsigned int id, const void* data, std::uint32_t length);
  std::wstring ContractName();

  IReviewChart* owner_;
  korvane::IReviewTrainingDlg* dialog_ = nullptr;
  bool active_ = false;
  std::uint32_t barCount_ = 0;
  bool finished_ = false;
  std::uint32_t currentBar_ = 0;
  std::uint8_t mode_ = 0;
};

// The control holding the session now, or null (UI thread).
ReviewTrainingCtrl* ReviewSessionOwner();

// ---- The report file ----
// A GBK text followed by max(0, width - (3n)/2 + 10) spaces, n its bytes.
std::string PadColumn(const std::string& gbk, int width);
// Item i's first (second) field as text; empty for items without one.
std::wstring ReviewStatText(const korvane::TReviewStat& stat, int item, bool second);
// The report's bytes: the statistic block (values empty without a
// statistic), then, with orders given, the order block.
std::string BuildReport(const korvane::TReviewStat* stat, const std::vector<korvane::TReviewOrder>* orders,
                        const std::wstring& contractName);
// Replaces the file whole (a temporary file beside it, then renamed).
bool WriteFileAtomically(const std::string& path, const std::string& bytes);
// Asks FuncPanels' save chooser over `form` and writes the report; nothing
// without the chooser or when the user cancels.
void SaveReport(VLForm* form, const korvane::TReviewStat* stat, const std::vector<korvane::TReviewOrder>* orders,
                const std::wstring& contractName);

}  // namespace quoteboard
