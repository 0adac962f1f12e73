// The run settings dialog: one strategy configuration's triggers, order
// settings, funds and fees, and script parameters on four pages under a
// four-tab strip, with a box that also stores the settings as the default
// for new strategies. The pages read the record when the dialog is made;
// only OK (Apply) writes it: Cancel, Escape and the close box leave it as
// it was. UI thread only.
#pragma once
#include <string>
#include <vector>

#include "BaseDlg.h"
#include "DialogCtrls.h"
#include "TimeEdit.h"
#include "korvane/StrategyPipe.h"
#include "korvane/VornCtrl.h"

namespace quantdesk {

class FundViewCtrl;
class MoreSettingDlg;
class ParamViewCtrl;
class StrategyManager;
class TimeSelCtrl;

class SettingTabCtrl : public VLCtrl {
 public:
  explicit SettingTabCtrl(MoreSettingDlg* dialog) : dialog_(dialog) {}
  void Layout();
  int selected = 0;
  D2D_RECT_F Tab(int i) const { return tabs_[i]; }

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;

 private:
  MoreSettingDlg* dialog_;
  D2D_RECT_F tabs_[4] = {};
};

class TimeLabel : public VCPanel {
 public:
  explicit TimeLabel(TimeSelCtrl* owner) : owner_(owner) {}
  SYSTEMTIME time{};
  std::wstring text;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgClick(unsigned short keys, int x, int y) override;
  void MsgDBClick(unsigned short keys, int x, int y) override;

 private:
  TimeSelCtrl* owner_;
};

class TimeSelCtrl : public VLCtrl, public VCCallback {
 public:
  static constexpr int kMaxTimes = 10;
  TimeSelCtrl();
  ~TimeSelCtrl() override;

  // A label for a stored time (shown as its plain decimal number).
  void AddStored(std::uint32_t hhmmss);
  void Layout();
  // The add button: the editor at the next slot with the local time now.
  void Add();
  // The editor's time into every hidden label (the editor lost the focus).
  void Commit();
  void Delete(TimeLabel* label);
  void Edit(TimeLabel* label);
  // The labels' texts as numbers, in list order.
  std::vector<std::uint32_t> Values() const;

  const std::vector<TimeLabel*>& Labels() const { return labels_; }
  VCButton* AddButton() const { return add_; }
  CFTimeEditCtrl* Editor() const { return edit_; }
  // The local time Add puts in the editor (tests set their own).
  SYSTEMTIME (*now)() = nullptr;

 protected:
  void OnDraw(void* renderTarget, char full) override;

 private:
  void OnAddClick(void* sender, unsigned short keys, int x, int y);
  void OnEditorKillFocus(void* sender);
  void ShowEditorAt(int slot, const SYSTEMTIME& time);
  std::vector<TimeLabel*> labels_;
  // Removed labels, detached; freed later, as a label is removed from
  // inside its own click.
  std::vector<TimeLabel*> removed_;
  VCButton* add_;
  CFTimeEditCtrl* edit_;
};

class BasicViewCtrl : public VLCtrl {
 public:
  explicit BasicViewCtrl(korvane::StrategyConfig* record);
  void Layout(float width, float height);
  void Save();
  QCheckBoxCtrl* Box(int i) const { return boxes_[i]; }
  QEditCtrl* Period() const { return period_; }
  TimeSelCtrl* Times() const { return times_; }

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short, int, int) override {}

 private:
  korvane::StrategyConfig* record_;
  QCheckBoxCtrl* boxes_[6] = {};
  QEditCtrl* period_;
  TimeSelCtrl* times_;
};

class OrderViewCtrl : public VCBaseCtrl {
 public:
  explicit OrderViewCtrl(korvane::StrategyConfig* record);
  void Layout();
  void Save();
  QRadioBox* Radio(int i) const { return radios_[i]; }
  QCheckBoxCtrl* Option(int i) const { return options_[i]; }
  QCheckBoxCtrl* Limit(int i) const { return limits_[i]; }
  QEditCtrl* LimitEdit(int i) const { return limitEdits_[i]; }
  QCheckBoxCtrl* Switch(int i) const { return switches_[i]; }

 protected:
  void MsgDraw(void* renderTarget) override;

 private:
  korvane::StrategyConfig* record_;
  QRadioBox* radios_[2] = {};
  QCheckBoxCtrl* options_[3] = {};
  QCheckBoxCtrl* limits_[2] = {};
  QEditCtrl* limitEdits_[2] = {};
  QCheckBoxCtrl* switches_[2] = {};
  D2D_RECT_F labels_[4] = {};  // texts 104 and 107, and the two units 115
};

class MoreSettingDlg final : public BaseDlg, public VCCallback {
 public:
  // The record (the caller's, alive while the dialog runs) is edited in
  // place on OK. The manager holds the default the box saves (the plug-in's
  // when null).
  MoreSettingDlg(VLForm* owner, korvane::StrategyConfig* record, const std::wstring& strategyPath,
                 StrategyManager* manager = nullptr);

  // Every page into the record, in order, and the default when the box is
  // checked; true.
  bool Apply();
  void ShowPage(int index);

  SettingTabCtrl* Tabs() const { return tabs_; }
  BasicViewCtrl* Basic() const { return basic_; }
  OrderViewCtrl* Orders() const { return orders_; }
  FundViewCtrl* Funds() const { return funds_; }
  ParamViewCtrl* Params() const { return params_; }
  QCheckBoxCtrl* SaveDefault() const { return saveDefault_; }
  VCButton* OkButton() const { return ok_; }
  VCButton* CancelButton() const { return cancel_; }

 protected:
  void InitCtrls() override;
  void OnClose() override {}

 private:
  void OnOkClick(void* sender, unsigned short keys, int x, int y);
  void OnCancelClick(void* sender, unsigned short keys, int x, int y);
  void OnButtonKey(void* sender, unsigned char& vkey, unsigned int& flags);

  korvane::StrategyConfig* record_;
  std::wstring path_;
  StrategyManager* manager_;
  VCButton* cancel_ = nullptr;
  VCButton* ok_ = nullptr;
  SettingTabCtrl* tabs_ = nullptr;
  BasicViewCtrl* basic_ = nullptr;
  OrderViewCtrl* orders_ = nullptr;
  FundViewCtrl* funds_ = nullptr;
  ParamViewCtrl* params_ = nullptr;
  QCheckBoxCtrl* saveDefault_ = nullptr;
};

struct StrategyEntry;

// The strategy list's run settings: the dialog titled with text 26 on a
// listed strategy's stored configuration and script; true on OK.
bool RunEntrySettings(VLForm* owner, StrategyEntry* entry, StrategyManager* manager);
// The dialog over the owner for a configuration and its script, titled with
// text 26; true on OK.
bool RunSettingsDialog(VLForm* owner, korvane::StrategyConfig* config, const std::wstring& strategyPath,
                       StrategyManager* manager);

}  // namespace quantdesk
