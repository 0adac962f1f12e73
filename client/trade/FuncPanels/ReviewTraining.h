// The review training dialog (IReviewTrainingDlg): one object for the
// process, modeless, drawn on a form made for its current owner. It starts
// and pauses the replay, seeks and previews a position, sets the speed, the
// order quantity and the trade parameters, places the four simulated
// orders, asks for the statistic and lists the session's orders; every user
// action reaches the owner as an event (0..12) on the UI thread.
#pragma once
#include <string>
#include <vector>

#include "DialogForm.h"
#include "TableView.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/QuoteHubApi.h"

namespace funcpanels {

class ReviewForm;

// The replay speeds the dialog offers: the step interval in milliseconds.
inline constexpr int kReviewSpeeds[7] = {10000, 4000, 1000, 333, 200, 100, 8};

class ReviewTraining final : public korvane::IReviewTrainingDlg {
 public:
  static ReviewTraining& Instance();
  // The dialog for `owner`; an open one is first closed for its former
  // owner (event 4) and its callback cleared.
  ReviewTraining* Open(VLForm* owner, std::uint8_t mode);

  void SetProgress(int percent) override;
  void SetDate(std::uint32_t yyyymmdd) override;
  void SetCallback(void* user, korvane::ReviewTrainingCallback callback) override;
  int GetQuantity() override;
  int GetIntervalMs() override;
  double GetTradeValue() override;
  int GetTradeKind() override;
  std::uint32_t GetStartDate() override;
  void OnReplayFinished() override;
  void ShowNoData() override;
  void SetProfit(double profit) override;
  void AddOrder(const void* row54) override;
  void ClearOrders() override;
  void SetContractName(const wchar_t* name) override;
  bool IsPlaying() override;
  int Reserved15() override;
  int GetProgress() override;
  int GetPreviewProgress() override;
  void SetSeekTime(std::uint64_t value) override;
  void GetOrders(void* out) override;
  void Show() override;
  void Close() override;

  ReviewForm* Form() { return form_; }
  std::uint8_t Mode() const { return mode_; }
  const std::vector<korvane::TReviewOrder>& Orders() const { return orders_; }
  // The form's controls report here; each raises its event.
  void Raise(int event);

 private:
  ReviewTraining() = default;
  void CloseForOwner();

  ReviewForm* form_ = nullptr;
  void* user_ = nullptr;
  korvane::ReviewTrainingCallback callback_ = nullptr;
  std::uint8_t mode_ = 0;
  std::vector<korvane::TReviewOrder> orders_;
};

class SeekBar;

class ReviewForm : public DialogForm {
 public:
  ReviewForm(VLForm* owner, ReviewTraining* dialog);

  bool playing = false;
  int speed = 2;      // index into kReviewSpeeds
  int tradeKind = 1;  // 1 amount, 2 ratio
  std::uint32_t startDate = 0;

  void SetPlaying(bool on);
  void SetSpeed(int index);
  void SetTradeKind(int kind);
  void SetStatus(const std::wstring& text);
  // The running profit's text, coloured by the value's sign.
  void SetProfitText(const std::wstring& text, double value);
  void SetContract(const std::wstring& name);
  void SetSeekText(const std::wstring& text);
  void ShowDate();
  void OrdersChanged();

  int Quantity() const;
  double TradeValue() const;  // as the field shows it (a ratio in percent)
  std::uint32_t ReadDate();   // the field's date, or the last good one

  SeekBar* Seek() { return seek_; }
  VCButton* PlayButton() { return play_; }
  VCButton* SpeedButton(int i) { return speeds_[i]; }
  VCButton* KindButton(int kind) { return kinds_[kind == 2 ? 1 : 0]; }
  VCButton* OrderButton(int i) { return orders_[i]; }
  VCButton* StatButton() { return stat_; }
  VCLabel* ProfitLabel() { return profitLabel_; }
  VCButton* DateButton() { return dateSet_; }
  VCButton* ApplyButton() { return apply_; }
  VCEdit* DateField() { return date_; }
  VCEdit* ValueField() { return value_; }
  VCSpinEdit* QuantityField() { return quantity_; }
  TableView* Table() { return table_; }
  const std::wstring& Status() const { return status_; }
  const std::wstring& ProfitText() const { return profit_; }
  const std::wstring& Contract() const { return contract_; }

 protected:
  void OnCloseMark() override { dialog_->Close(); }
  bool OnKey(unsigned vkey) override;

 private:
  void OnPlay(void*, unsigned short, int, int) { dialog_->Raise(playing ? 2 : 1); }
  void OnSpeed(void* sender, unsigned short, int, int);
  void OnKind(void* sender, unsigned short, int, int);
  void OnOrder(void* sender, unsigned short, int, int);
  void OnStat(void*, unsigned short, int, int) { dialog_->Raise(10); }
  void OnDate(void*, unsigned short, int, int);
  void OnApply(void*, unsigned short, int, int) { dialog_->Raise(9); }
  TableView::Cell Cell(size_t row, int column) const;

  ReviewTraining* dialog_;
  VCLabel* contractLabel_ = nullptr;
  VCLabel* statusLabel_ = nullptr;
  VCLabel* profitLabel_ = nullptr;
  VCLabel* seekLabel_ = nullptr;
  VCEdit* date_ = nullptr;
  VCButton* dateSet_ = nullptr;
  VCButton* speeds_[7] = {};
  VCButton* play_ = nullptr;
  SeekBar* seek_ = nullptr;
  VCSpinEdit* quantity_ = nullptr;
  VCButton* kinds_[2] = {};
  VCEdit* value_ = nullptr;
  VCButton* apply_ = nullptr;
  VCButton* orders_[4] = {};
  VCButton* stat_ = nullptr;
  TableView* table_ = nullptr;
  std::wstring status_, profit_, contract_;
};

// The seek slider: a drag moves the preview position (event 12 on every
// change), the release makes it the position (event 11).
class SeekBar : public VLCtrl {
 public:
  explicit SeekBar(ReviewTraining* dialog) : dialog_(dialog) {}
  int progress = 0;
  int preview = 0;
  bool Dragging() const { return dragging_; }

 protected:
  void OnDraw(void* target, char full) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;

 private:
  int At(int x) const;
  ReviewTraining* dialog_;
  bool dragging_ = false;
};

}  // namespace funcpanels
