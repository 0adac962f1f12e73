// The charts' dialogs: the drawing-tool palette and its tool-bar setting,
// the pen and shape settings, the icon picker and text input of the marks,
// the control-point editor, the shape manager, the interval statistics, the
// date and price dialogs and the indicator parameters. Each is a toolkit
// form in FuncPanels' colours on the caller's owner; callbacks run on the UI
// thread with the owner given. The palette and the shape manager are one
// object each for the process; the others are freed once their run ended.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ChartWidgets.h"
#include "DialogForm.h"
#include "korvane/FuncPanelsApi.h"

namespace funcpanels {

// The tools the palette and the tool-bar setting offer, in tool-bar order
// (every tool but the one never saved).
const std::vector<int>& OfferedTools();
// A tool's name (FuncPanels' text 1500 + tool).
std::wstring ToolName(int tool);

// Width, colour and line style, laid out in rows (labelled when labelWidth
// is not 0); onChange runs after each change the user makes.
class PenRows {
 public:
  // Returns the y below the last row.
  float Place(DialogForm* form, VLCtrl* parent, float x, float y, float width, float labelWidth);
  void Set(int width, std::uint32_t colour, int style);
  int Width() const { return widths_->Picked() + 1; }
  std::uint32_t Colour() const { return colour_->Colour(); }
  int Style() const { return styles_->Picked(); }
  CellGrid* Widths() { return widths_; }
  CellGrid* Styles() { return styles_; }
  ColourWell* Well() { return colour_; }
  std::function<void()> onChange;

 private:
  CellGrid* widths_ = nullptr;
  CellGrid* styles_ = nullptr;
  ColourWell* colour_ = nullptr;
};

// ---- The palette -------------------------------------------------------------

class DrawToolsDlg : public DialogForm, public korvane::IDrawTools {
 public:
  // The one palette, made on first use; a new owner takes it over (the
  // former owner's callback is dropped and the palette hidden first).
  static DrawToolsDlg* Get(VLForm* owner);
  static bool Exists();

  void ToggleShow() override;
  int GetSelectedTool() override { return selected_; }
  void SetSelectedTool(int tool) override;
  void SetPenDefaults(int width, int colour, int lineType) override;
  int GetPenWidth() override { return pen_.Width(); }
  int GetColour() override { return int(pen_.Colour()); }
  int GetIcon() override { return icon_; }
  int GetLineType() override { return pen_.Style(); }
  void SetValues(const int* values, int count) override;
  void SetCallback(void* owner, korvane::DrawToolsCallback callback) override;

  CellGrid* Tools() { return tools_; }
  PenRows& Pen() { return pen_; }
  VCButton* DeleteAllButton() { return deleteAll_; }
  const std::vector<int>& StoredValues() const { return values_; }
  VLForm* CallerOwner() const { return callerOwner_; }

 protected:
  void OnCloseMark() override;
  char OnCloseQuery() override;

 private:
  DrawToolsDlg();
  void Adopt(VLForm* owner);
  void Pick(int index);
  void PenChanged();
  void OnDeleteAll(void* sender, unsigned short keys, int x, int y);
  void ChooseIcon();

  CellGrid* tools_ = nullptr;
  PenRows pen_;
  VCButton* deleteAll_ = nullptr;
  int selected_ = -1;
  int icon_ = 0;
  std::vector<int> values_;
  VLForm* callerOwner_ = nullptr;
  bool placed_ = false;
  void* owner_ = nullptr;
  korvane::DrawToolsCallback callback_ = nullptr;
};

class DrawToolsSettingDlg : public DialogForm, public korvane::IDrawToolsSetting {
 public:
  explicit DrawToolsSettingDlg(VLForm* owner);
  bool Show() override;
  void SetCallback(void* owner, korvane::DrawToolsSettingCallback callback) override;
  void GetTools(void* list) override;
  void SetShownTools(const int* toolTypes, int count) override;

  // The list of the offered tools with their check marks; a click on a
  // cell ticks or clears it.
  CellGrid* List() { return list_; }
  bool Ticked(int tool) const;
  VCButton* OkButton() { return ok_; }

 private:
  void OnOk(void* sender, unsigned short keys, int x, int y);
  void OnCancel(void* sender, unsigned short keys, int x, int y) { EndModal(0); }
  CellGrid* list_ = nullptr;
  std::vector<bool> ticked_;  // in OfferedTools() order
  VCButton* ok_ = nullptr;
  void* owner_ = nullptr;
  korvane::DrawToolsSettingCallback callback_ = nullptr;
};

// ---- Pen and shape settings --------------------------------------------------

class LineTypeDlg : public DialogForm, public korvane::ILineTypeSel {
 public:
  explicit LineTypeDlg(VLForm* owner);
  void Init(int width, int colour, std::uint8_t a, std::uint8_t b, int lineStyle) override;
  bool ShowModal() override;
  void SetCallback(void* owner, korvane::LineTypeSelCallback callback) override;
  int GetWidth() override { return pen_.Width(); }
  int GetColour() override { return int(pen_.Colour()); }
  std::uint8_t GetByte() override { return byte_; }
  int GetLineStyle() override { return pen_.Style(); }

  PenRows& Pen() { return pen_; }
  VCButton* OkButton() { return ok_; }

 private:
  void OnOk(void* sender, unsigned short keys, int x, int y);
  void OnCancel(void* sender, unsigned short keys, int x, int y) { EndModal(0); }
  PenRows pen_;
  std::uint8_t byte_ = 0;
  VCButton* ok_ = nullptr;
  void* owner_ = nullptr;
  korvane::LineTypeSelCallback callback_ = nullptr;
};

class LinePreferenceDlg : public DialogForm, public korvane::ILinePreference {
 public:
  static constexpr int kMaxRatios = 20;
  explicit LinePreferenceDlg(VLForm* owner);
  void Init(const korvane::ShapeSettings* record, const void* ratios) override;
  bool ShowModal() override;
  void SetCallback(void* owner, korvane::LinePreferenceCallback callback) override;
  int GetWidth() override { return pen_.Width(); }
  int GetColour() override { return int(pen_.Colour()); }
  bool GetShowPrice() override { return settings_.ShowPrice != 0; }
  void GetRatios(void* out) override;
  int GetLineStyle() override { return pen_.Style(); }
  bool GetFilled() override { return settings_.Filled != 0; }
  bool GetTextFrame() override { return settings_.TextFrame != 0; }
  bool GetExtend() override { return settings_.Extend != 0; }
  void GetText(wchar_t* out, unsigned int max) override;

  PenRows& Pen() { return pen_; }
  VCCheckBox* ShowPriceBox() { return showPrice_; }
  VCCheckBox* FilledBox() { return filled_; }
  VCCheckBox* ExtendBox() { return extend_; }
  VCCheckBox* FrameBox() { return frame_; }
  VCEdit* TextField() { return text_; }
  VCCheckBox* RatioBox(int i) { return ratioChecks_[size_t(i)]; }
  VCEdit* RatioField(int i) { return ratioFields_[size_t(i)]; }
  int RatioRows() const { return int(ratios_.size()); }
  bool SingleTab() const { return singleTab_; }
  void ShowTab(int tab);
  VCButton* Tab(int tab) { return tabs_[tab]; }
  VCButton* OkButton() { return ok_; }

 private:
  void Build();
  bool ReadFields();
  void OnOk(void* sender, unsigned short keys, int x, int y);
  void OnCancel(void* sender, unsigned short keys, int x, int y) { EndModal(0); }
  void OnTab(void* sender, unsigned short keys, int x, int y);

  korvane::ShapeSettings settings_{};
  std::vector<korvane::RatioLine> ratios_;
  std::wstring textValue_;
  bool singleTab_ = true;
  PenRows pen_;
  Box* pages_[2] = {nullptr, nullptr};
  VCButton* tabs_[2] = {nullptr, nullptr};
  VCCheckBox* showPrice_ = nullptr;
  VCCheckBox* filled_ = nullptr;
  VCCheckBox* extend_ = nullptr;
  VCCheckBox* frame_ = nullptr;
  VCEdit* text_ = nullptr;
  std::vector<VCCheckBox*> ratioChecks_;
  std::vector<VCEdit*> ratioFields_;
  VCButton* ok_ = nullptr;
  bool built_ = false;
  void* owner_ = nullptr;
  korvane::LinePreferenceCallback callback_ = nullptr;
};

// ---- Marks -------------------------------------------------------------------

// The icons of the icon mark: 16 x 16 cells of the drawing tools' strip.
inline constexpr int kIconCount = 16;

class SelectIconDlg : public DialogForm, public korvane::ISelectIcon {
 public:
  explicit SelectIconDlg(VLForm* owner);
  int GetIcon() override { return icon_; }
  void SetCallback(void* owner, korvane::SelectIconCallback callback) override;
  void ShowAt(int x, int y) override;
  CellGrid* Icons() { return icons_; }

 protected:
  void OnCloseMark() override { FreeLater(); }

 private:
  void Pick(int index);
  CellGrid* icons_ = nullptr;
  int icon_ = 0;
  void* owner_ = nullptr;
  korvane::SelectIconCallback callback_ = nullptr;
};

class TextInputDlg : public DialogForm, public korvane::ITextInput {
 public:
  static constexpr unsigned kMaxText = 256;
  explicit TextInputDlg(VLForm* owner);
  bool GetChecked() override { return frame_->GetChecked() != 0; }
  void SetPos(int x, int y) override;
  void GetText(wchar_t* out, unsigned int max) override;
  void SetCallback(void* owner, korvane::TextInputCallback callback) override;
  bool ShowModal() override;
  VCEdit* Field() { return field_; }
  VCCheckBox* FrameBox() { return frame_; }
  VCButton* OkButton() { return ok_; }

 protected:
  bool OnKey(unsigned vkey) override;

 private:
  void OnOk(void* sender, unsigned short keys, int x, int y);
  void OnCancel(void* sender, unsigned short keys, int x, int y) { EndModal(0); }
  VCEdit* field_ = nullptr;
  VCCheckBox* frame_ = nullptr;
  VCButton* ok_ = nullptr;
  std::wstring text_;
  bool hasPoint_ = false;
  POINT point_{};
  void* owner_ = nullptr;
  korvane::TextInputCallback callback_ = nullptr;
};

// ---- Figures of bars ---------------------------------------------------------

class RecordView;

class GriperDlg : public DialogForm, public korvane::IGriperSetting {
 public:
  explicit GriperDlg(VLForm* owner);
  void SetTitle(const wchar_t* title) override;
  void SetCallback(void* owner, korvane::GriperSettingCallback callback) override;
  korvane::ControlPointRecord* GetRecord() override { return &record_; }
  void Show() override;

  VCEdit* BarField() { return bar_; }
  VCEdit* ValueField() { return value_; }
  // One bar back (0) or on (1).
  VCButton* StepButton(int step) { return steps_[step]; }
  VCButton* ApplyButton() { return apply_; }
  // The user's change: the bar index and the value text, then the callback.
  void Apply(int barStep);
  std::wstring Shown(int row) const;

 protected:
  bool OnKey(unsigned vkey) override;

 private:
  void Refresh();
  void OnApply(void* sender, unsigned short keys, int x, int y) { Apply(0); }
  void OnStep(void* sender, unsigned short keys, int x, int y) { Apply(sender == steps_[0] ? -1 : 1); }
  void OnCloseButton(void* sender, unsigned short keys, int x, int y) { OnCloseMark(); }
  korvane::ControlPointRecord record_{};
  RecordView* view_ = nullptr;
  VCEdit* bar_ = nullptr;
  VCEdit* value_ = nullptr;
  VCButton* steps_[2] = {nullptr, nullptr};
  VCButton* apply_ = nullptr;
  void* owner_ = nullptr;
  korvane::GriperSettingCallback callback_ = nullptr;
};

class IntervalStatDlg : public DialogForm, public korvane::IIntervalStatistics {
 public:
  explicit IntervalStatDlg(VLForm* owner);
  void SetTitle(const wchar_t* title) override;
  void SetCallback(void* owner, korvane::IntervalStatCallback callback) override;
  korvane::IntervalStatRecord* GetRecord() override { return &record_; }
  bool ShowModal(const korvane::IntervalStatRecord* record) override;

  // The four steps: first bar back (0) and on (1), last bar back (2) and on (3).
  VCButton* StepButton(int step) { return steps_[step]; }
  void Step(int step);
  std::wstring Shown(int row) const;

 private:
  void Refresh();
  void OnStep(void* sender, unsigned short keys, int x, int y);
  void OnCloseButton(void* sender, unsigned short keys, int x, int y) { OnCloseMark(); }
  korvane::IntervalStatRecord record_{};
  RecordView* view_ = nullptr;
  VCButton* steps_[4] = {nullptr, nullptr, nullptr, nullptr};
  void* owner_ = nullptr;
  korvane::IntervalStatCallback callback_ = nullptr;
};

// ---- Date, price and parameters ----------------------------------------------

class SelectionDateDlg : public DialogForm, public korvane::ISelectionDate {
 public:
  explicit SelectionDateDlg(VLForm* owner);
  void SetTitle(const wchar_t* title) override;
  bool ShowModal(SYSTEMTIME* out) override;

  VCEdit* Field(int part) { return parts_[part]; }  // 0 year, 1 month, 2 day
  VCButton* OkButton() { return ok_; }
  void SetDate(int year, int month, int day);
  void GetDate(int& year, int& month, int& day) const;

 private:
  bool Settle();
  void OnOk(void* sender, unsigned short keys, int x, int y);
  void OnCancel(void* sender, unsigned short keys, int x, int y) { EndModal(0); }
  void OnStep(void* sender, unsigned short keys, int x, int y);
  VCEdit* parts_[3] = {nullptr, nullptr, nullptr};
  VCButton* steps_[6] = {};
  int year_ = 2000, month_ = 1, day_ = 1;

 public:
  // A part (0 year, 1 month, 2 day) one down (step 2 * part) or up (2 * part + 1).
  VCButton* StepButton(int step) { return steps_[step]; }

 private:
  VCButton* ok_ = nullptr;
};

class ModifyPriceDlg : public DialogForm, public korvane::IModifyPrice {
 public:
  explicit ModifyPriceDlg(VLForm* owner);
  void Init(double price, int precision, double tick, std::int64_t quantity) override;
  void SetCallback(void* owner, korvane::ModifyPriceCallback callback) override;
  double GetPrice() override { return price_; }
  std::int64_t GetQuantity() override { return quantity_; }
  bool ShowModal() override;

  VCEdit* PriceField() { return priceField_; }
  VCEdit* QuantityField() { return quantityField_; }
  // Price up (0) and down (1) by a tick, quantity up (2) and down (3).
  VCButton* StepButton(int step) { return steps_[step]; }
  VCButton* OkButton() { return ok_; }
  std::wstring PriceText(double price) const;

 protected:
  bool OnKey(unsigned vkey) override;

 private:
  bool ReadFields();
  void ShowValues();
  void OnStep(void* sender, unsigned short keys, int x, int y);
  void OnOk(void* sender, unsigned short keys, int x, int y);
  void OnCancel(void* sender, unsigned short keys, int x, int y) { EndModal(0); }
  double price_ = 0, tick_ = 0;
  int precision_ = 2;
  std::int64_t quantity_ = 1;
  VCEdit* priceField_ = nullptr;
  VCEdit* quantityField_ = nullptr;
  VCButton* steps_[4] = {nullptr, nullptr, nullptr, nullptr};
  VCButton* ok_ = nullptr;
  void* owner_ = nullptr;
  korvane::ModifyPriceCallback callback_ = nullptr;
};

class ModifyParamDlg : public DialogForm, public korvane::IModifyParam {
 public:
  static constexpr int kMaxParams = 6;
  explicit ModifyParamDlg(VLForm* owner);
  void SetTitle(const wchar_t* title) override;
  void SetParams(const korvane::IndicatorParamSet* params) override;
  void GetParams(korvane::IndicatorParamSet* out) override;
  void SetApplyCallback(void* context, korvane::ModifyParamApplyFn callback) override;
  void SetEditCallback(void* context, korvane::ModifyParamEditFn callback) override;
  bool ShowModal() override;

  VCEdit* ValueField(int i) { return values_[i]; }
  VCLabel* NameLabel(int i) { return names_[i]; }
  VCButton* ApplyButton() { return apply_; }
  VCButton* EditButton() { return edit_; }
  VCButton* OkButton() { return ok_; }

 private:
  void Refresh();
  bool ReadFields();
  void OnApply(void* sender, unsigned short keys, int x, int y);
  void OnEdit(void* sender, unsigned short keys, int x, int y);
  void OnOk(void* sender, unsigned short keys, int x, int y);
  void OnCancel(void* sender, unsigned short keys, int x, int y) { EndModal(0); }
  korvane::IndicatorParamSet params_{};
  VCLabel* names_[kMaxParams] = {};
  VCEdit* values_[kMaxParams] = {};
  VCButton* apply_ = nullptr;
  VCButton* edit_ = nullptr;
  VCButton* ok_ = nullptr;
  void* applyContext_ = nullptr;
  korvane::ModifyParamApplyFn applyFn_ = nullptr;
  void* editContext_ = nullptr;
  korvane::ModifyParamEditFn editFn_ = nullptr;
};

// ---- Shape manager -----------------------------------------------------------

class RowView;

class ShapeManagerDlg : public DialogForm, public korvane::IShapeManager {
 public:
  // The one shape manager, made on first use; a new owner takes it over (the
  // former owner's callback is dropped and the dialog closed first).
  static ShapeManagerDlg* Get(VLForm* owner);

  void SetList(const korvane::ShapeKeyEntry* rows, int count) override;
  void SetCallback(void* owner, korvane::ShapeManagerCallback callback) override;
  const korvane::ShapeKeyEntry* GetCurrentRow() override;
  void Show() override;

  RowView* Rows() { return view_; }
  // '0' delete, '1' delete all, '2' go to, 3 close.
  VCButton* Button(int i) { return buttons_[i]; }
  size_t RowCount() const { return rows_.size(); }
  VLForm* CallerOwner() const { return callerOwner_; }

 protected:
  void OnCloseMark() override;
  char OnCloseQuery() override;

 private:
  ShapeManagerDlg();
  void Adopt(VLForm* owner);
  void Refresh();
  void OnButton(void* sender, unsigned short keys, int x, int y);
  std::vector<korvane::ShapeKeyEntry> rows_;
  RowView* view_ = nullptr;
  VCButton* buttons_[4] = {nullptr, nullptr, nullptr, nullptr};
  VLForm* callerOwner_ = nullptr;
  void* owner_ = nullptr;
  korvane::ShapeManagerCallback callback_ = nullptr;
};

// A UTF-16 field of `units` units as a wide text (up to its first NUL, never
// past the field).
std::wstring FromField(const void* field, size_t units);
// A wide text into a UTF-16 field, cut and NUL-filled.
void ToField(const std::wstring& text, void* field, size_t units);

}  // namespace funcpanels
