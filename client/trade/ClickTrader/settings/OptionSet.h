// The option settings page: general trading options of configuration
// block 0, loaded from the settings block whenever shown and sent once when
// hidden (or on the window's hot key and at shut-down) if anything changed;
// and its four buttons opening the confirmation, order type and cover
// settings and TradeViews' list-style dialog.
#pragma once
#include <vector>

#include "PageKit.h"

namespace clicktrader {

class TOptionSet : public VCBaseCtrl, public TBaseOrder, public korvane::kit::baseproc, public VCCallback {
 public:
  TOptionSet();

  // Sends block 0 when changed; true when nothing is left to send. `quiet`
  // (shut-down): a failure is a log line, no box.
  bool Save(bool quiet = false);
  void Load();
  void ApplySkin();
  bool Dirty() const { return dirty_; }

  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  VLCtrl* GetCtrl() override { return this; }

  // A check box and its byte; a drop-down and its u16 or u8 field; a number
  // edit and its i32.
  struct CheckField {
    korvane::kit::TCheck* box;
    int offset;
  };
  struct ComboField {
    korvane::kit::TComBox* box;
    int offset;
    int width;
  };
  struct EditField {
    korvane::kit::TNumberEdit* edit;
    int offset;
  };
  std::vector<CheckField> checks;
  std::vector<ComboField> combos;
  std::vector<EditField> edits;
  VCButton* confirmButton = nullptr;  // ("SelfDefine", 239)
  VCButton* typeButton = nullptr;     // 240
  VCButton* coverButton = nullptr;    // 51
  VCButton* listButton = nullptr;     // 376
  VCPanel* leftPanel = nullptr;
  VCPanel* rightPanel = nullptr;
  VCPanel* lowerPanel = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void MsgShow(char shown) override;

 private:
  static void OnEditChanged(void* owner, korvane::kit::TEdit* edit, int code);
  void OnSubPageButton(void* sender, unsigned short keys, int x, int y);
  VCButton* NewSubPageButton(VLCtrl* parent, int text);
  bool dirty_ = false;
  std::vector<VLCtrl*> hidden_;  // built, not placed
  std::vector<korvane::kit::TLabel*> labels_;
};

// The two pop-up pages of the option page's buttons; every change is sent
// at once (only its own field replaced in the held block 0).
class TOrderConfirmSet final : public TPopupPage {
 public:
  TOrderConfirmSet();
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  korvane::kit::TCheck* boxes[8] = {};
  static const int kOffsets[8];

 protected:
  void MsgSize(float w, float h) override;
};

class TOrderTypeSet final : public TPopupPage {
 public:
  TOrderTypeSet();
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  korvane::kit::TComBox* rows[5] = {};
  korvane::kit::TLabel* labels[5] = {};
  // The value a row stores for its item k (the rows' own codings).
  static int ValueOfItem(int row, int item);
  static int ItemOfValue(int row, int value);

 protected:
  void MsgSize(float w, float h) override;
};

}  // namespace clicktrader
