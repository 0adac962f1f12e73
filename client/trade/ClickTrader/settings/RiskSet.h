// The risk page: the cancellation and self-match counts per exchange, timed
// cancellation and the open-order limit of configuration block 2, loaded
// when shown and sent once on hide after a change; its buttons open the
// fund-warning dialog and the order-limit window. TFundWarnSet is that
// dialog: block 2's fund-warning fields, sent by its save button.
#pragma once
#include <vector>

#include "DateTime.h"
#include "PageKit.h"

namespace clicktrader {

class TRiskSet : public VCBaseCtrl,
                 public TBaseOrder,
                 public korvane::kit::baseproc,
                 public korvane::kit::IEditCtrlSpi,
                 public VCCallback {
 public:
  TRiskSet();

  void ApplySkin();
  void Load();
  bool Save(bool quiet = false);
  bool Modified() const { return modified_; }

  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  VLCtrl* GetCtrl() override { return this; }
  void OnTextChange(korvane::kit::CFEditCtrl* edit, const wchar_t* text) override { modified_ = true; }

  struct Row {
    korvane::kit::TLabel* label;
    korvane::kit::TNumberEdit* edit;
    int offset;
  };
  VCPanel* groups[4] = {};
  std::vector<Row> cancelRows, selfMatchRows;  // groups 1 and 2, top to bottom
  korvane::kit::TCheck* cancelOnTime = nullptr;
  korvane::kit::CFTimeEditCtrl* cancelTime = nullptr;
  korvane::kit::TLabel* limitLabel = nullptr;
  korvane::kit::TNumberEdit* limit = nullptr;  // uiOpenOrderLastDiff
  VCButton* fundButton = nullptr;
  VCButton* limitButton = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void MsgShow(char shown) override;

 private:
  static void OnEdited(void* owner, korvane::kit::TEdit* edit, int code);
  void OnButton(void* sender, unsigned short keys, int x, int y);
  void CheckChanged();
  bool modified_ = false;
};

class TFundWarnSet final : public TPopupPage, public VCCallback {
 public:
  TFundWarnSet();
  void EnableControls(bool on);
  // Block 2 from the controls; hides the frame once it went.
  void Save();
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;

  korvane::kit::TCheck* start = nullptr;  // bStartFundAlert
  korvane::kit::TLabel* baseLabel = nullptr;
  korvane::kit::TComBox* baseMode = nullptr;
  korvane::kit::TNumberEdit* baseValue = nullptr;
  korvane::kit::TLabel* difLabel = nullptr;
  korvane::kit::TComBox* difMode = nullptr;
  korvane::kit::TNumberEdit* modeValue = nullptr;
  korvane::kit::TCheck* alertWindow = nullptr;
  korvane::kit::TCheck* alertOrder = nullptr;
  VCButton* saveButton = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  void OnSave(void* sender, unsigned short keys, int x, int y);
};

}  // namespace clicktrader
