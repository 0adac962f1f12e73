// The arbitrage panel's repair tab. A spread order whose legs did not all
// fill reaches it as a row of the trade views ("RepairSpread"): the tab
// shows the order's spread with each leg's missing quantity in its ratio
// box, the order's accounts and hedge flags fixed, and the order's number;
// the send places a repair order (mode 13) for those quantities. A quote
// click or contract change shows a spread freely, as the local arbitrage
// tab does. UI thread; ClientLink's reader thread only stores the rights
// word.
#pragma once
#include <atomic>
#include <cstdint>

#include "CFButton.h"
#include "CFComboBoxCtrl.h"
#include "CFEditCtrl.h"
#include "RepairOrderRequest.h"
#include "SpreadLegRows.h"
#include "SpreadTab.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCButton.h"

namespace autoorder {

class ManualRepairCtrl : public VCBaseCtrl,
                         public ComboBoxSpi,
                         public korvane::ICommonSpi,
                         public IEditCtrlSpi,
                         public ICFButtonSpi,
                         public VCCallback,
                         public SpreadTab {
 public:
  ManualRepairCtrl();
  ~ManualRepairCtrl() override;

  VCBaseCtrl* TabCtrl() override { return this; }
  void SetSpreadContract(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config) override;
  void SetDefinedSpreadContract(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig& config) override {
    SetSpreadContract(spread, &config);
  }
  void SetSpreadQuote(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config, char direct,
                      double price) override;
  void SetDefinedSpreadQuote(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig& config, char direct,
                             double price) override {
    SetSpreadQuote(spread, &config, direct, price);
  }
  bool FillUserList() override;
  void ApplyTheme() override;

  // "RepairSpread": a spread order row of the trade views. A row whose
  // spread ClientLink does not know changes nothing.
  void RepairFromRow(const korvane::TSpreadOrderData& row);

  // The send button's work.
  bool Send();
  // What the send reads of the tab.
  RepairOrderInput Input() const;

  struct Controls {
    SpreadTabLegRow* legs = nullptr;
    VCBaseCtrl* openCloseRow = nullptr;
    CFComboBoxCtrl* openClose = nullptr;
    VCBaseCtrl* quantityRow = nullptr;
    CFEditCtrl* quantity = nullptr;
    VCBaseCtrl* orderNoRow = nullptr;
    CFEditCtrl* orderNo = nullptr;
    VCButton* send = nullptr;
    std::vector<CFStaticCtrl*> labels;
  };
  const Controls& Ui() const { return ui_; }
  const korvane::TSpreadDefEntry& Current() const { return current_; }
  char LegHedge(int leg) const { return rows_.Hedge(leg); }
  const std::string& LegAccount(int leg) const { return rows_.LegAccount(leg); }

  // Callbacks (OnFunctionRights from ClientLink's reader thread).
  void OnFunctionRights(std::uint32_t rights) override { rights_.store(rights); }
  void OnSelChange(int id, int index) override;
  void OnEditChange(void* sender, const wchar_t* text) override;
  void OnButtonKeyDown(VLCtrl*, unsigned char&, unsigned int&) override {}
  void OnButtonClick(VLCtrl* sender, unsigned short keys, int x, int y) override;
  void OnBoxClick(void* sender, unsigned short keys, int x, int y);
  void OnWheel(void* sender, unsigned short keys, short delta);
  void OnSendClick(void* sender, unsigned short keys, int x, int y);

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  void CreateControls();
  void ShowSpread(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config, bool same,
                  bool editable);
  void LoadPriceFormat();
  void PlaceRows(int legs);
  int LegCount() const { return SpreadTabLegs(current_); }

  Controls ui_;
  SpreadLegRows rows_;
  std::atomic<std::uint32_t> rights_{0};
  korvane::TSpreadDefEntry current_{};
  char cover_ = 0;
};

}  // namespace autoorder
