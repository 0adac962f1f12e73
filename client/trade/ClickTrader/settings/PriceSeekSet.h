// The price-seek page: how often seeking steps (offsets 0 and 2 of
// configuration block 4, sent on hide when changed) and the per-commodity or
// per-contract rows of configuration list 3, beside TradeViews' list of the
// rows. Every page takes a positive id from the dispatcher and tells its list
// view, so the list's picks come back to this page; other plug-ins get pages
// of their own through CreatePriceSeekPage.
#pragma once
#include <cstdint>

#include "PageKit.h"
#include "ParamSet.h"

namespace clicktrader {

class TPriceSeekSet : public VCBaseCtrl, public TParamSet, public korvane::kit::baseproc {
 public:
  TPriceSeekSet();
  ~TPriceSeekSet() override;

  void ApplySkin();
  // Message 1331: a row picked in the list (113 bytes).
  void ShowParam(const void* row);
  void SaveRow();
  void DeleteRow();
  // The seek time and interval when changed; true when nothing is left.
  bool SaveSeekTime(bool quiet = false);
  bool Modified() const { return modified_; }
  std::int64_t PageId() const { return pageId_; }

  // The double click and the picker glyph open the contract selector.
  void OpenCommodityPicker() override { OpenSecondPicker(); }
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  VLCtrl* GetCtrl() override { return this; }

  korvane::kit::TLabel* title = nullptr;
  korvane::kit::TLabel* rowTitle = nullptr;
  korvane::kit::TLabel* commodityLabel = nullptr;
  korvane::kit::TLabel* modeLabel = nullptr;
  korvane::kit::TComBox* mode = nullptr;
  korvane::kit::TNumberEdit* first = nullptr;
  korvane::kit::TLabel* secondLabel = nullptr;
  korvane::kit::TNumberEdit* second = nullptr;
  VCButton* deleteButton = nullptr;
  VCButton* saveButton = nullptr;
  korvane::kit::TLabel* intervalLabel = nullptr;
  korvane::kit::TNumberEdit* interval = nullptr;
  korvane::kit::TComBox* seekTime = nullptr;
  TPageView list{this, korvane::kViewPriceSeekParam};

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;
  void MsgShow(char shown) override;

 private:
  static void OnSeekTimeEdited(void* owner, korvane::kit::TEdit* edit, int code);
  static void OnSeekContractChosen(void* owner, TContractSelFill* filler, const char* contract);
  static void OnSeekCommodityChosen(void* owner, TContractSelFill* filler, const char* node);
  void OnButton(void* sender, unsigned short keys, int x, int y);
  void EnableInterval();
  bool modified_ = false;
  std::int64_t pageId_ = 0;
};

}  // namespace clicktrader
