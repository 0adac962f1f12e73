// TListStyleCfg: the settings page of the lists' look (row height with its
// font size, four back and four text colours) for the light and the dark
// skin, on two tabs over a preview grid. It edits copies of the two list
// styles; confirm puts them into force in every open view (the factory then
// writes the file), cancel leaves views and file as they were. Hosted in a
// modal FuncPanels frame that it finds as the data view's open pop-up while
// it is made. UI thread.
#pragma once
#include <cstdint>
#include <memory>

#include "Factory.h"
#include "Globals.h"
#include "korvane/VornCtrl.h"

class VCButton;
class VCLabel;
namespace korvane::kit {
class TComBox;
class TSpinEdit;
}  // namespace korvane::kit
namespace platform::gfx {
class TextFormat;
}
namespace korvane {
class IChooseColor;
}

namespace tradeviews {

class TGridCtrl;

class TListStyleCfg final : public VCBaseCtrl, public IListStylePage, public VCCallback {
 public:
  TListStyleCfg();
  ~TListStyleCfg() override;

  // IBaseCtrl and IListStylePage.
  void SetSize(float width, float height) override;
  VLCtrl* GetCtrl() override { return this; }
  // 16 (the frame is released): the page leaves it and frees itself.
  void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override;
  bool Confirmed() override { return confirmed_; }
  void GetStyles(ListStyle out[2]) override;

  enum Button : int { kDefaults, kBackColour, kTextColour, kConfirm, kCancel };
  void PressButton(int button);
  // A typed row height: 20 to 50 takes it (font size 12 less), else none.
  void OnRowHeightChanged();
  void SelectTab(int tab);
  // A colour the dialog answered (0x00RRGGBB) for the back or text colours
  // of the drop-down's slot: slot 0 all four, slots 1 and 2 that one.
  void SetChosenColour(bool back, std::uint32_t rgb);

  const ListStyle& Edited() const { return styles_[tab_]; }
  int Tab() const { return tab_; }
  TGridCtrl* Preview() const { return preview_; }
  korvane::kit::TComBox* SlotBox() const { return slot_; }
  korvane::kit::TSpinEdit* RowHeightBox() const { return rowHeight_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;

 private:
  void CreateControls();
  void ResetControls();
  void ApplyToPreview();
  void UpdateTextFormat();
  void FillPreviewHeader();
  void FillPreviewRows();
  void OnButtonClick(void* sender, unsigned short keys, int x, int y);
  void OnRowHeightKillFocus(void* sender);
  static void OnRowHeightStep(void* owner, korvane::kit::TSpinEdit* edit, int zero, int delta);
  static void OnGridNotify(void* user, std::int32_t code, std::int64_t value, std::int32_t x, std::int32_t y);
  static void OnColourChosen(void* owner, korvane::IChooseColor* dialog);
  int Slot() const;

  TGridCtrl* preview_ = nullptr;
  ListStyle styles_[2];
  int tab_ = 0;
  std::unique_ptr<platform::gfx::TextFormat> format_;
  std::unique_ptr<platform::gfx::TextFormat> tabFont_;
  VCButton* defaults_ = nullptr;
  VCLabel* slotLabel_ = nullptr;
  korvane::kit::TComBox* slot_ = nullptr;
  VCButton* backButton_ = nullptr;
  VCButton* textButton_ = nullptr;
  VCLabel* heightLabel_ = nullptr;
  korvane::kit::TSpinEdit* rowHeight_ = nullptr;
  VCButton* confirm_ = nullptr;
  VCButton* cancel_ = nullptr;
  D2D_RECT_F tabs_[2] = {{4, 3, 63, 22}, {72, 3, 131, 22}};
  std::wstring tabTexts_[2];
  bool confirmed_ = false;
  bool colourForBack_ = true;
  korvane::IBaseFrm* frame_ = nullptr;
};

// The factory's maker of the page.
IListStylePage* MakeListStylePage();

}  // namespace tradeviews
