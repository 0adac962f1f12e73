// The quote grid component QuoteBoard hands to the frames (QGridCtrlApi):
// one control holding the plate bar along its bottom edge and one grid of
// the current plate's class above it, replaced whenever the plate changes.
// It forwards the frame's calls to the grid, is the grids' only way to the
// frame (QGridSpi, the user sink and MainShell's command bus), and brings
// the grids' and ClientLink's notices onto the UI thread. UI thread only,
// except OnNotify (ClientLink's reader thread), which only posts.
#pragma once
#include <cstdint>

#include "GridControl.h"
#include "MsgRelay.h"
#include "PlateControl.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/QuoteBoardApi.h"

namespace quoteboard {

class OptionGridControl;

class QuotationControl final : public korvane::QGridCtrlApi,
                               public QBaseCtrl,
                               public IMsgCtrl,
                               public korvane::IClientEventSpi,
                               public GridOwner,
                               public IPlateHost {
 public:
  QuotationControl();
  ~QuotationControl() override;

  // ---- QGridCtrlApi ----
  void SetSpi(korvane::QGridSpi* spi) override { spi_ = spi; }
  void SetClient(VLCtrlZone* frame) override { frame_ = frame; }
  void SetUserData(korvane::QGridUserSink* sink) override { userSink_ = sink; }
  VLCtrl* GetCtrl() override { return this; }
  void PlateCommand(int command, const char* plateKey, const char* commodity) override;
  bool FindPlate(int* group, const char* plateKey, const char* commodity) override;
  void SetRect(int x, int y, int width, int height) override;
  const korvane::TContractEntry* GetSelectedContract() override;
  const korvane::TSeriesEntry* GetOptionSeries() override;
  bool GetSelectedContractText(char* out101) override;
  void AddSelfSpreads(const char* text) override;
  void GetPlateKey(char* out21) override;
  bool SelectPrevRow() override;
  bool SelectNextRow() override;
  bool SelectContractText(const char* text) override;
  bool SelectContract(const korvane::TContractEntry* contract, bool keepTop) override;
  void InvalidateAll() override;
  void GetSelectedRowExtras(std::uint64_t* a, std::uint64_t* b) override;
  void GetStrategyLegs(korvane::StrategyRecord* out, std::uint8_t which) override;
  void AddToUserPlate(const korvane::TContractEntry* contract) override;
  void HandleStrategyCommand(const char* text) override;
  void SyncOptionTarget() override;
  void GetFieldQuote(std::int64_t* a, std::int64_t* b, std::uint8_t field) override;
  int GetNextContracts(korvane::QGridContractEntry* out, int count) override;
  int GetPrevContracts(korvane::QGridContractEntry* out, int count) override;
  bool GetOptionLayout() override;
  void SetOptionLayout(std::uint8_t layout) override;
  int GetOptionViewMode() override;
  void SetOptionFilterMode(int mode) override;
  void SetNameBlockWidth(int width) override;
  void GetNameBlockWidth(int* out) override;
  void SortBy(int field) override;
  void RebindPlate() override;
  // size: the caller's buffer in bytes (the whole block of 128 rows).
  void GetCallStrikeQuotes(korvane::StrikeInterestRow* out, int size) override;
  void GetPutStrikeQuotes(korvane::StrikeVolatilityRow* out, int size) override;
  void ReloadOptionSeries() override;
  // target: a series key text.
  void SetOptionTarget(const void* target) override;
  int GetMultiContractCount() override;
  int GetMultiPeriodCount() override;
  int SetMultiContractCount(int count) override;
  int SetMultiPeriodCount(int count) override;

  // ---- GridOwner: what the grids ask of their frame ----
  IMsgCtrl* GridReceiver() override { return this; }
  bool IsQuotePlateFrame() override;
  std::uint32_t GetFrameColour() override;
  korvane::QGridSpi* FrameSpi() override { return spi_; }
  void SendLinkMsg(const char* name, const char* text, bool toGroup) override;
  void SendPriceAlert() override;
  void SendOptionLink(const char* text, bool toFrame) override;
  int GetPlateBarKind() override;
  bool HasUserSink() override { return userSink_ != nullptr; }
  void CallUserSink0(int value) override;
  void CallUserSink3(int x, int y) override;
  void RedrawOwner() override;

  // ---- IPlateHost: the plate bar's calls ----
  void Relayout(bool apply) override { ShowPlate(apply); }
  void ApplyPlate() override;
  void SortByField(int fieldId) override { SortBy(fieldId); }
  void SetGridOption(int mode) override { SetGridSortState(mode); }
  bool QueryFrameState() override { return spi_ && spi_->IsActive(); }
  void SetFrameState(bool active) override {
    if (spi_) spi_->Activate(active ? 1 : 0);
  }

  void ShowPlate(bool apply);
  // The plate's grid over the whole control, without the tab bar (plate
  // command 9 for "SELFSPREAD"; a plate no group lists, such as "HOTSPOT").
  void ShowPlateAlone(PlateInfo* plate);
  void Layout();
  void SetGridSortState(int state);
  void AddSelfSpread(const char* text) override;
  GridControl* grid() const { return grid_; }
  // The grid as the option grid; null for any other plate's grid.
  OptionGridControl* optionGrid() const;
  PlateControl* plateBar() const { return plateBar_; }
  bool frameViewForced() const { return frameViewForced_; }

  void OnMessage(unsigned int id, const void* block) override;
  void OnNotify(std::uint8_t kind, const void* data) override;
  void OnResized() override { Layout(); }

 protected:
  void OnSetFocus() override;

 private:
  void CreateGrid(PlateInfo* plate);
  bool AddOneSpread(PlateInfo* spreads, const std::string& code);
  float BarHeight(const PlateInfo* plate) const;

  korvane::QGridSpi* spi_ = nullptr;
  VLCtrlZone* frame_ = nullptr;
  korvane::QGridUserSink* userSink_ = nullptr;
  GridControl* grid_ = nullptr;
  PlateControl* plateBar_ = nullptr;
  bool selfSpreadOnly_ = false;
  int savedFrameView_ = 0;
  bool frameViewForced_ = false;
};

}  // namespace quoteboard
