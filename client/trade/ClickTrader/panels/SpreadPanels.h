// The parts of the cloud spread page below its quotes: the order view with
// one row per leg of the chosen spread (price kind, tick offset, chase,
// quantity, hedge) that writes the spread and leg part of the InsertExt1
// request; the strip of four switch tabs over the page's parameters; and the
// pop-up page that edits all of them. The cloud spread panel drives them
// through these operations.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "BaseProc.h"
#include "MouseConfig.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/VornCtrl.h"

class VCButton;
class VLForm;
namespace korvane::kit {
class CFTimeEditCtrl;
class TCheck;
class TComBox;
class TLabel;
class TNumberEdit;
class TSpinEdit;
class TTipForm;
}  // namespace korvane::kit

namespace clicktrader {

class TSpdOrderView : public VCBaseCtrl, public VCCallback, public korvane::kit::baseproc {
 public:
  static constexpr int kMaxLegs = 4;
  static constexpr float kRowHeight = 46;
  // Trigger type 9 names no leg; 5-8 name legs A-D.
  static constexpr int kNoLegTrigger = 9;

  struct LegRow {
    VCBaseCtrl* row = nullptr;
    korvane::kit::TLabel* caption = nullptr;
    korvane::kit::TComBox* priceType = nullptr;
    korvane::kit::TLabel* plus = nullptr;
    korvane::kit::TSpinEdit* tick = nullptr;
    korvane::kit::TCheck* chase = nullptr;
    korvane::kit::TNumberEdit* chaseTicks = nullptr;
    korvane::kit::TLabel* quantityLabel = nullptr;
    korvane::kit::TNumberEdit* quantity = nullptr;
    VCButton* hedge = nullptr;
  };

  // Two legs, bought and sold, until a spread is loaded.
  TSpdOrderView();
  ~TSpdOrderView() override = default;

  // A 749-byte spread configuration and the spread's side ('B' or 'S'): the
  // rows are filled from its stored settings.
  virtual void SetSpread(const korvane::TSpreadConfig& config, char direction);
  virtual void SetDirection(char direction);
  // The captions and colours again (after a change of side).
  virtual void RefreshLegs();
  virtual void ApplyColours();
  // The trigger type (5-8 name legs A-D, 9 none): the named leg is the one
  // the others follow, so it has no chase.
  virtual void SetOrderType(int typeCode);
  virtual int LegCount() const;
  // The spread and leg part of the request; false when it must not be sent
  // (a leg asks for chase while the price-seek settings do not allow it).
  virtual bool FillRequest(korvane::TExt1InsertReq& request);

  void FillRows(bool withSettings);
  void ApplyLegColours();
  void SetTriggerType(int type);
  bool FillLegRequest(korvane::TExt1InsertReq& request);
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;

  const korvane::TSpreadConfig& Config() const { return config_; }
  char Direction() const { return direction_; }
  int TriggerType() const { return triggerType_; }
  const LegRow& Row(int leg) const { return rows_[leg]; }
  // The colour a leg's row is painted in.
  D3DCOLORVALUE LegColour(int leg) const;
  // The leg's side after the spread's side is applied: 'B' or 'S'.
  char EffectiveDirection(int leg) const;
  void OnHedgeButtonClick(void* sender, unsigned short keys, int x, int y);

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  void BuildRows();
  void OnEditKey(void* sender, unsigned char& vkey, unsigned int& flags);

  korvane::TSpreadConfig config_{};
  char direction_ = 'B';
  LegRow rows_[kMaxLegs];
  int triggerType_ = 0;
};

class TSpdParamTab : public VCBaseCtrl {
 public:
  struct Tab {
    wchar_t label = 0;
    bool on = false;
    bool visible = true;
    D2D_RECT_F rect{};
    std::wstring tip;
  };
  static constexpr float kTabWidth = 24;
  static constexpr float kTabStep = 26;
  static constexpr float kHeight = 24;

  TSpdParamTab();
  ~TSpdParamTab() override;

  // The page's record (not owned): each tab shows its switch and a click
  // flips it there. Null only clears the binding.
  virtual void Bind(TCloudSpdParam* param) { BindParams(param); }
  void BindParams(TCloudSpdParam* param);
  // The cancel-after tab shows only for trigger types other than 9.
  virtual void SetOrderType(int typeCode) { SetOrderKind(typeCode); }
  void SetOrderKind(int kind);
  // The tabs again from the bound record.
  virtual void Refresh() { BindParams(param_); }

  const std::vector<Tab>& Tabs() const { return tabs_; }
  TCloudSpdParam* Params() const { return param_; }
  int VisibleCount() const;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
  void MsgSize(float w, float h) override;

 private:
  void Resize();
  void LayoutTabs();
  bool* SwitchOf(int tab) const;

  std::vector<Tab> tabs_;
  TCloudSpdParam* param_ = nullptr;
  korvane::kit::TTipForm* tip_ = nullptr;
};

// The pop-up page of the cloud spread parameters. It closes itself when the
// focus leaves it for a control outside its form, and then tells its owner
// 1352 so that the owner reads it back (ReadInto) and saves the record.
class TSpdParamConfig : public VCBaseCtrl, public VCCallback {
 public:
  static constexpr int kMsgClosed = 1352;
  static constexpr float kWidth = 420;
  static constexpr float kHeight = 227;

  TSpdParamConfig(VLForm* ownerForm, korvane::kit::baseproc* owner);
  ~TSpdParamConfig() override;

  // The controls from a record, and back (times as HHMMSS).
  void FillFrom(const TCloudSpdParam& param);
  void ReadInto(TCloudSpdParam& param) const;
  // The page's form on top, the page shown and focused.
  void ShowAt(int x, int y);
  void Close();

  VLForm* Form() const { return form_; }
  korvane::kit::TCheck* CancelCheck() const { return cancel_; }
  korvane::kit::TNumberEdit* SecondsEdit() const { return seconds_; }
  korvane::kit::TCheck* SplitCheck() const { return split_; }
  korvane::kit::TCheck* LongValidCheck() const { return longValid_; }
  korvane::kit::TCheck* PeriodCheck() const { return period_; }
  korvane::kit::CFTimeEditCtrl* BeginEdit(int i) const { return begins_[i]; }
  korvane::kit::CFTimeEditCtrl* EndEdit(int i) const { return ends_[i]; }
  korvane::kit::TNumberEdit* TriggerEdit() const { return trigger_; }
  VCBaseCtrl* PeriodBox() const { return periodBox_; }

  // A descendant lost the focus: the page closes unless its form is still
  // the active window.
  void OnParamKillFocus(void* sender);

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  void HookKillFocus(VLCtrl* ctrl);

  VLForm* form_ = nullptr;
  korvane::kit::baseproc* owner_ = nullptr;
  korvane::kit::TCheck* cancel_ = nullptr;
  korvane::kit::TNumberEdit* seconds_ = nullptr;
  korvane::kit::TLabel* secondsLabel_ = nullptr;
  korvane::kit::TCheck* split_ = nullptr;
  korvane::kit::TCheck* longValid_ = nullptr;
  korvane::kit::TCheck* period_ = nullptr;
  VCBaseCtrl* periodBox_ = nullptr;
  korvane::kit::CFTimeEditCtrl* begins_[4] = {};
  korvane::kit::CFTimeEditCtrl* ends_[4] = {};
  korvane::kit::TLabel* triggerLabel_ = nullptr;
  korvane::kit::TNumberEdit* trigger_ = nullptr;
  korvane::kit::TLabel* triggerUnit_ = nullptr;
  bool closing_ = false;
};

}  // namespace clicktrader
