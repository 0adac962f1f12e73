// The click-trading parameter pages ClickTrader embeds in its settings
// pages: over-price lots (list 2), stop-loss ticks (list 4), price seeking
// (list 3) and the deferred volume (list 6), one row per commodity. A click
// on one of the first three hands the row to ClickTrader ("TradeParam");
// the deferred-volume page changes its value in place and saves it. UI
// thread.
#pragma once
#include <cstdint>
#include <memory>

#include "ParamPages.h"
#include "korvane/SettingsStoreApi.h"

namespace korvane::kit {
class TNumberEdit;
}

namespace tradeviews {

// CreateView type 16.
class TOverpriceParam : public TParamInfo {
 public:
  explicit TOverpriceParam(std::uint8_t keepLight);
  void ApplyFilter() override;
  void FillRows(int topRow) override;
  void ApplyColumnWidths() override;
  // "TradeParam" "OverpriceParam": commodityno, buylots, selllots.
  void OnCellClick(std::int64_t packedCell) override;
};

// CreateView type 17: its grid keeps the selection colour it was made with.
class TStoplossParam : public TParamInfo {
 public:
  explicit TStoplossParam(std::uint8_t keepLight);
  void ApplySkin() override;
  void ApplyFilter() override;
  void FillRows(int topRow) override;
  void ApplyColumnWidths() override;
  // "TradeParam" "StoplossParam": commodityno, loss, profit, float, keep.
  void OnCellClick(std::int64_t packedCell) override;

 private:
  D3DCOLORVALUE made_{};
};

// CreateView type 18.
class TPriceSeekParam : public TParamInfo {
 public:
  explicit TPriceSeekParam(std::uint8_t keepLight);
  void ApplyFilter() override;
  void FillRows(int topRow) override;
  void ApplyColumnWidths() override;
  // "TradeParam" "PriceSeekParam": commodityno, dlmode, outtick, deeptick
  // and ctrl, the id the hosting page handed over (0 before it did).
  void OnCellClick(std::int64_t packedCell) override;
  // 1248 (0, id): the hosting page's id.
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;
  std::int64_t PageId() const { return pageId_; }

 private:
  std::int64_t pageId_ = 0;
};

// CreateView type 20: a click on a value opens a number box over it; the
// value it holds when it loses the focus is saved when it lies within the
// row's range.
class TDecVolParam : public TParamInfo {
 public:
  explicit TDecVolParam(std::uint8_t keepLight);
  ~TDecVolParam() override;
  void ApplyFilter() override;
  void FillRows(int topRow) override;
  void ApplyColumnWidths() override;
  void OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) override;
  void OnCellClick(std::int64_t packedCell) override;
  // The box's wheel: the shown value plus or minus 1, unbounded.
  void OnValueWheel(int delta);
  // The box lost the focus: the value saved, or refused with the box.
  void CommitValue();

  korvane::kit::TNumberEdit* ValueEdit() const { return edit_; }
  const korvane::TDeclaredVolRow& EditedRecord() const { return edited_; }

 private:
  class Sink;
  korvane::kit::TNumberEdit* edit_ = nullptr;
  std::unique_ptr<Sink> sink_;
  korvane::TDeclaredVolRow edited_{};
};

}  // namespace tradeviews
