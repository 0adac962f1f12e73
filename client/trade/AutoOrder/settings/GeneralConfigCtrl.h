// The general settings page: one tall page of nine sections (language and
// display options, trade sounds, message tips, quote display, charts,
// moving averages, fonts and panel styles, quick macros, search range) that
// the settings frame scrolls. It reads every value when it is made and
// writes every value when it is destroyed, as the settings window closes:
// the product settings file's [korvane] keys, MainShell's options 3 and 5,
// configuration blocks 3, 5 and 0 through ClientLink. A block ClientLink
// did not answer is shown as zeros but never sent back, so closing the
// window cannot overwrite the server's settings with zeros. UI thread.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CFButton.h"
#include "CFComboBoxCtrl.h"
#include "CFEditCtrl.h"
#include "CFGridCtrl.h"
#include "korvane/MacroKeysApi.h"
#include "korvane/VornCtrl.h"

namespace autoorder {

class CFCheckBoxCtrl;
class CFStaticCtrl;

// [korvane] of the product settings file: the key's integer, 0 when absent.
int ReadProductSetting(const char* key);
// Writes the text under the key (the file replaced whole, other keys kept);
// false when it could not be written (logged).
bool WriteProductSetting(const char* key, const char* value);

class GeneralConfigCtrl : public VCPanel,
                          public ComboBoxSpi,
                          public IEditCtrlSpi,
                          public ICFButtonSpi,
                          public IGridCtrlSpi,
                          public VCCallback {
 public:
  static constexpr int kSectionCount = 9;
  static constexpr int kSoundRows = 7;
  // Where a setting lives.
  enum class Store : std::uint8_t { kProduct, kOption, kTips, kQuote, kTrade };
  // How a stored value shows in its control.
  enum class Shape : std::uint8_t {
    kCheck,        // non-zero checked, saved 1 or 0
    kCheckIsOne,   // checked only for 1
    kZeroOne,      // item 0 for 0, item 1 for anything else
    kIndex,        // the item index
    kItemText,     // the item whose text is the value
    kSearchRange,  // items 0..5 for 4, 2, 6, 5, 3, 7
    kLanguage,     // 2052, 1028, 1033
    kNumber,       // a number edit's decimal text
  };
  // One stored setting and its control.
  struct Field {
    Store store;
    int offset;  // byte of a block, option number; -1 for a product key
    int width;   // bytes in a block: 1 or 4
    Shape shape;
    const char* key;  // product key, else null
    VLCtrl* control;
  };

  GeneralConfigCtrl();
  ~GeneralConfigCtrl() override;

  double GetContentHeight() const { return contentHeight_; }
  double SectionTop(int section) const;
  // The section holding page offset t (the view's top); -1 for none.
  int SectionAt(double t) const;

  // Scrolls the page by 50 per notch within its content and tells the frame
  // which section is at the top (delta 0 only tells).
  void DoMsgMouseWheel(unsigned short keys, short delta) override;

  void OnSelChange(int id, int index) override;
  void OnEditChange(void* sender, const wchar_t* text) override;
  void OnButtonKeyDown(VLCtrl* sender, unsigned char& vkey, unsigned int& flags) override;
  void OnButtonClick(VLCtrl* sender, unsigned short keys, int x, int y) override;
  // The alarm-clock (751), main-commodity (743) or valid-cycle (648) panel
  // in a modal FuncPanels frame centred on the page's form.
  void OpenPanel(unsigned text);
  // The macro grid: a click fills the name and code edits.
  void OnGridClick(VLCtrl* grid, bool inHead, int row, int column, unsigned short keys) override;
  void OnGridDBClick(VLCtrl*, bool, int, int, unsigned short) override {}
  // Draw-after of the sound rows' play (U+E646) and browse (U+E6C0) buttons.
  void DrawIconButton(void* sender, void* renderTarget);
  // The wheel of the three number edits: one up or down.
  void OnEditMouseWheel(void* sender, unsigned short keys, short delta);
  // Every other child's wheel scrolls the page.
  void OnChildMouseWheel(void* sender, unsigned short keys, short delta);

  void LoadSettings();
  bool SaveSettings();
  void ApplyTheme();

  // What the page shows (the cases read the controls as the trader does).
  const std::vector<Field>& Fields() const { return fields_; }
  CFComboBoxCtrl* ComboById(int id) const;
  CFEditCtrl* BandRatioEdit() const { return bandEdit_; }
  CFEditCtrl* AverageCycleEdit() const { return averageEdit_; }
  CFEditCtrl* ThresholdEdit() const { return thresholdEdit_; }
  CFCheckBoxCtrl* AllExchangeBox() const { return allExchange_; }
  bool Marker(int which) const { return markers_[size_t(which)]; }
  const D2D_RECT_F& MarkerRect(int which) const { return markerRects_[size_t(which)]; }
  // The control of the stored setting, null when the page has none.
  VLCtrl* ControlOf(Store store, int offset) const;
  VLCtrl* ProductControl(const char* key) const;
  // The sound, tip and panel buttons' texts: 751, 648, 743.
  CFButton* PanelButton(unsigned text) const;
  // Event i's sound row (0 Ready ... 6 ServerMsg).
  struct SoundRow {
    CFButton* play = nullptr;
    CFEditCtrl* path = nullptr;
    CFButton* browse = nullptr;
  };
  const SoundRow& Sound(int i) const { return soundRows_[size_t(i)]; }
  CFGridCtrl* MacroGrid() const { return macroGrid_; }
  CFEditCtrl* MacroNameEdit() const { return macroName_; }
  CFEditCtrl* MacroCodeEdit() const { return macroCode_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  struct Label {
    unsigned text;
    D2D_RECT_F rect;
  };
  struct ComboItems {
    CFComboBoxCtrl* combo;
    int id;
    std::vector<std::wstring> texts;
  };

  // Layout: a section (or one of section 4's further panels) and its rows.
  void BeginPanel(bool newSection);
  void EndPanel(double extra);
  double NextRow(double step);
  void AddLabel(unsigned text, double rowY);
  CFComboBoxCtrl* AddCombo(double step, unsigned label, int id, std::vector<std::wstring> items, bool notify);
  CFCheckBoxCtrl* AddCheck(double step, unsigned text);
  CFButton* AddButton(double step, unsigned text);
  CFEditCtrl* AddNumberEdit(VCBaseCtrl* panel, float x, float y, unsigned maxLength);
  CFStaticCtrl* AddStatic(const wchar_t* text, float x, float y, float w, float h, bool bold);
  void Bind(Store store, int offset, int width, Shape shape, VLCtrl* control, const char* key = nullptr);
  void WheelScrollsPage(VCBaseCtrl* control);
  void Build();
  void BuildSoundRows();
  void BuildMacroBlock(double buttonY);
  void LoadSoundMacroRows();
  void SaveSoundRows();
  void ApplySoundMacroTheme();
  // A play or browse button of a sound row: handled (true) or not one.
  bool OnSoundButton(VLCtrl* sender);
  void OnCodeButton();

  void LoadField(const Field& field, const std::uint8_t* block);
  void SaveField(const Field& field, std::uint8_t* block) const;
  const std::vector<std::wstring>* ItemsOf(const CFComboBoxCtrl* combo) const;

  double contentHeight_ = 500.0;
  std::array<double, kSectionCount> tops_{};
  double sectionTop_ = 0, panelTop_ = 0, row_ = 0;
  int section_ = -1;
  VCBaseCtrl* panel_ = nullptr;
  bool loaded_ = false;
  std::array<bool, 4> markers_{};
  std::array<D2D_RECT_F, 4> markerRects_{};
  std::array<D2D_RECT_F, 2> noteRects_{};
  D3DCOLORVALUE headingColour_{}, labelColour_{}, lineColour_{}, markerColour_{};
  std::vector<Label> labels_;
  std::vector<Field> fields_;
  std::vector<ComboItems> combos_;
  std::vector<VCBaseCtrl*> panels_;
  std::vector<CFCheckBoxCtrl*> checks_;
  std::vector<CFStaticCtrl*> statics_;
  std::vector<CFButton*> buttons_;
  std::vector<unsigned> buttonTexts_;
  CFEditCtrl* bandEdit_ = nullptr;
  CFEditCtrl* averageEdit_ = nullptr;
  CFEditCtrl* thresholdEdit_ = nullptr;
  CFCheckBoxCtrl* allExchange_ = nullptr;
  bool packageTwo_ = false;
  std::array<SoundRow, kSoundRows> soundRows_{};
  VCBaseCtrl* soundPanel_ = nullptr;
  CFGridCtrl* macroGrid_ = nullptr;
  CFEditCtrl* macroName_ = nullptr;
  CFEditCtrl* macroCode_ = nullptr;
  CFButton* macroButton_ = nullptr;
  CFStaticCtrl* macroHint_ = nullptr;
  // The shown macros by name (the first of a name kept).
  std::map<std::wstring, korvane::TMacroRecord> macroMap_;
};

}  // namespace autoorder
