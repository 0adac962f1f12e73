// The strategy position monitor at the right edge of the quant panel: the
// list of QuantLink's position comparisons (an account's real position
// beside the sum its strategies believe they hold, per contract), the
// details of the chosen row, the settings bar whose Sync button has
// QuantLink close (or open) the differences, and the fold control that
// narrows the monitor to an 8-pixel strip. The list keeps no data: every
// cell reads QuantLink afresh, so a row always shows the comparison as it
// is now. UI thread only.
#pragma once
#include <string>
#include <vector>

#include "DialogCtrls.h"
#include "korvane/QuantLinkApi.h"
#include "korvane/VornCtrl.h"

namespace korvane {
class IClientLink;
}

namespace quantdesk {

class PositionMonitor;
class QuantDesk;
class StrategyManager;

class PositionListCtrl : public VCGridCtrl, public VCCallback {
 public:
  static constexpr int kColumns = 4;
  explicit PositionListCtrl(PositionMonitor* monitor);
  void ApplyColours();
  // The text of a cell (records collected afresh; "0" outside them).
  std::wstring CellText(unsigned row, unsigned col);

  int currentRow = -1;

 protected:
  void DrawHead(void* renderTarget) override;
  void DrawGrid(void* renderTarget) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;

 private:
  void OnPositionCellData(void* sender, unsigned row, unsigned col, int colId, VC_GRID_CELL_DATA& data);
  PositionMonitor* monitor_;
  std::wstring cells_[kColumns];
};

class FoldCtrl : public VCBaseCtrl {
 public:
  explicit FoldCtrl(PositionMonitor* monitor) : monitor_(monitor) {}
  bool Folded() const { return folded_; }
  // The flag alone (the layout file's value); the monitor sets its width.
  void SetFolded(bool folded) { folded_ = folded; }
  // What a press does: flips the flag, gives the monitor its width, lays the
  // panel out again and saves its layout.
  void Press();

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;

 private:
  PositionMonitor* monitor_;
  bool folded_ = false;
};

class SyncButton : public VCButton {};

class PosSettingCtrl : public VCBaseCtrl, public VCCallback, public ComboBoxSpi {
 public:
  explicit PosSettingCtrl(PositionMonitor* monitor);
  void Layout();
  void ApplyColours();
  // The request the Sync button hands to QuantLink, as the bar stands.
  korvane::PositionSyncSettings Request() const;
  void Sync();

  void OnSelect(int, int, void*) override {}
  void OnDropDown(int) override {}

  SyncButton* Button() const { return sync_; }
  SpinEdit* HiddenSpin() const { return hidden_; }
  ComboBoxCtrl* PriceKind() const { return priceKind_; }
  SpinEdit* Ticks() const { return ticks_; }
  QCheckBoxCtrl* CloseOnly() const { return closeOnly_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override { Layout(); }

 private:
  void OnSyncClick(void* sender, unsigned short keys, int x, int y);
  PositionMonitor* monitor_;
  SyncButton* sync_;
  SpinEdit* hidden_;
  ComboBoxCtrl* priceKind_;
  SpinEdit* ticks_;
  QCheckBoxCtrl* closeOnly_;
  std::uint8_t flag_ = 0;
};

class PositionMonitor : public VLCtrl {
 public:
  static constexpr int kWidth = 260;
  static constexpr int kFoldedWidth = 8;
  static constexpr int kSettingsHeight = 140;
  static constexpr int kDetailHeight = 136;

  // The panel (may be null in tests) and the manager outlive the monitor;
  // the link gives the contracts' names (may be null: empty cells).
  PositionMonitor(QuantDesk* panel, StrategyManager* manager, korvane::IClientLink* clientLink);
  ~PositionMonitor() override;

  // The records again (QuantLink's position change), then a redraw.
  void Refresh();
  // The five rectangles from the monitor's size; then the panel places the
  // list, the fold control and the settings bar.
  void Layout();
  // Size and place, then lay the parts out in the rectangles.
  void Place(int x, int y, int w, int h);
  void ApplyColours();

  // QuantLink's comparisons whose account or strategy total is not 0.
  std::vector<korvane::PositionSummary> Records() const;
  // A click on the list's row: chosen when within the records.
  void ChooseRow(int row);

  int Width() const { return width_; }
  void SetWidth(int width) { width_ = width; }
  bool DetailsHidden() const { return detailsHidden_; }
  const korvane::PositionSummary& Chosen() const { return chosen_; }
  D2D_RECT_F ListRect() const { return list_; }
  D2D_RECT_F FoldRect() const { return fold_; }
  D2D_RECT_F ToggleRect() const { return toggle_; }
  D2D_RECT_F DetailRect() const { return detail_; }
  D2D_RECT_F SettingsRect() const { return settings_; }
  PositionListCtrl* List() const { return listCtrl_; }
  FoldCtrl* Fold() const { return foldCtrl_; }
  PosSettingCtrl* Settings() const { return settingsCtrl_; }
  QuantDesk* Panel() const { return panel_; }
  StrategyManager* Manager() const { return manager_; }
  korvane::IClientLink* ClientLink() const { return clientLink_; }

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;

 private:
  void PlaceParts();
  QuantDesk* panel_;
  StrategyManager* manager_;
  korvane::IClientLink* clientLink_;
  int width_ = kWidth;
  PositionListCtrl* listCtrl_;
  FoldCtrl* foldCtrl_;
  PosSettingCtrl* settingsCtrl_;
  bool detailsHidden_ = false;
  korvane::PositionSummary chosen_{};
  D2D_RECT_F list_{}, fold_{}, toggle_{}, detail_{}, settings_{};
};

}  // namespace quantdesk
