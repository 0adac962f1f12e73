// The three pop-ups of the click panel: the quantity chooser (one row of
// four ready quantities), the price-type chooser (two rows of three price
// types) and the option-type chooser (the order's yes/no options and its
// validity, with a good-till date). Each is a TModal whose content holds one
// panel; the panel reports a choice through the owner's callback.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "Bases.h"
#include "BaseProc.h"
#include "ClickOrderCore.h"
#include "Popup.h"
#include "SmallCtrls.h"
#include "korvane/vorn/VCTextPanel.h"

namespace korvane::kit {
class TCalEdit;
}

namespace clicktrader {

// ---- Quantity chooser ------------------------------------------------------------

class TLotPanel : public VCPanel, public korvane::kit::baseproc {
 public:
  using Picked = void (*)(void* owner, std::int32_t quantity);
  TLotPanel();
  void* Owner = nullptr;
  Picked Callback = nullptr;
  // The quantity of the first cell holding the point (bounds included), 0
  // when none does.
  std::int32_t QuantityAt(int x, int y) const;
  int Hover() const { return hover_; }

  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;

 private:
  std::map<std::int32_t, D2D_RECT_F> cells_;
  int hover_ = -1;
};

class TLotSelectView : public korvane::kit::TModal {
 public:
  void* Owner = nullptr;
  TLotPanel::Picked Callback = nullptr;
  TLotPanel* Panel() const { return panel_; }
  void ShowPopup(bool show);

 protected:
  void CreateContent(VCBaseCtrl* content) override;
  void OnSize(void* content, float width, float height) override;

 private:
  TLotPanel* panel_ = nullptr;
};

// ---- Price-type chooser ----------------------------------------------------------

class TPriceTypePanel : public VCPanel {
 public:
  using Picked = void (*)(void* owner, int code);
  int CellWidth = 60, CellHeight = 25;
  void* Owner = nullptr;
  Picked Callback = nullptr;
  int Hover() const { return hover_; }
  // The code a click at the point picks; 0 when the point's row is outside.
  int CodeAt(int x, int y) const;

  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;

 private:
  int Row(int y) const;
  int hover_ = -1;
};

class TPriceTypeView : public korvane::kit::TModal {
 public:
  void* Owner = nullptr;
  TPriceTypePanel::Picked Callback = nullptr;
  int Current = 2;
  TPriceTypePanel* Panel() const { return panel_; }
  void Show(bool show) override;

 protected:
  void CreateContent(VCBaseCtrl* content) override;
  void OnSize(void* content, float width, float height) override;

 private:
  static void OnPick(void* owner, int code);
  void OnKillFocus(void* sender);
  TPriceTypePanel* panel_ = nullptr;
};

// ---- Option-type chooser ---------------------------------------------------------

class TOptionTypePanel : public VCPanel, public korvane::kit::baseproc {
 public:
  using Changed = void (*)(void* owner);
  explicit TOptionTypePanel(VLForm* calendarOwner);
  void* Owner = nullptr;
  Changed Callback = nullptr;

  void ApplyDescriptor(const TPriceFormat& format, bool dFlag);
  // sender: the clicked box.
  void SelectValidity(const void* sender);
  TOptionChoice GetChoice() const;
  bool FirstRowShown() const;
  // The validity boxes in group order (125, 126, 127, 128, 129, 400) and A-D.
  korvane::kit::TCheck* Validity(int index) const { return validity_[index]; }
  korvane::kit::TCheck* Option(char letter) const;
  korvane::kit::TCalEdit* DateBox() const { return date_; }
  korvane::kit::TCheck* Current() const { return current_; }

  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  static void DatePicked(void* owner, korvane::kit::TCalEdit* edit);
  TPriceFormat format_;
  bool dFlag_ = false;
  korvane::kit::TCheck* a_ = nullptr;
  korvane::kit::TCheck* b_ = nullptr;
  korvane::kit::TCheck* c_ = nullptr;
  korvane::kit::TCheck* d_ = nullptr;
  korvane::kit::TCheck* validity_[6] = {};
  korvane::kit::TCheck* current_ = nullptr;
  korvane::kit::TCalEdit* date_ = nullptr;
};

class TOptionTypeView : public korvane::kit::TModal {
 public:
  void* Owner = nullptr;
  TOptionTypePanel::Changed Callback = nullptr;
  TOptionTypePanel* Panel() const { return panel_; }
  void SetDescriptor(const TPriceFormat& format, bool dFlag);
  void ShowPopup(bool show);

 protected:
  void CreateContent(VCBaseCtrl* content) override;
  void OnSize(void* content, float width, float height) override;

 private:
  void OnKillFocus(void* sender);
  TOptionTypePanel* panel_ = nullptr;
};

// The validity code of a group box (index in group order).
char ValidityCode(int index);

}  // namespace clicktrader
