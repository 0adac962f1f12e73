/*
 * Keeps two separate sets of data on one page. The upper controls mirror a few fields of held
 * block 4: LoadGlobals fills them, edits reach OnMessage or OnStopLossEdited and set modified_,
 * and SaveGlobals writes them into a copy of the block and sends it. The lower panel edits one
 * list row at a time: ShowRow fills it from a picked row, and its two buttons send or delete a row
 * at once, without touching modified_. MsgShow joins the upper half to the page's life, saving on
 * hide and reloading on show.
 */
#include "StopLoss.h"

#include "Globals.h"
#include "Theme.h"
#include "korvane/MainShellApi.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/vorn/VCDropDown.h"
#include "platform/gfx/Gfx.h"

namespace clicktrader {

namespace {

// Byte positions inside block 4, not all aligned, so fields go through FieldAt and PutField. Load
// and save must use the same width for each: the loss type takes 34 to 37 and the profit type
// starts at 38. Bytes 42 and 47 lie between the fields and are not this page's.
constexpr int kAutoOffset = 32, kLineOffset = 33, kLossTypeOffset = 34, kProfitTypeOffset = 38,
              kLossTicksOffset = 43, kProfitTicksOffset = 48, kLongTimeOffset = 76, kTrigBaseOffset = 77;
// Used both to draw the glyph and to test clicks, so the two cannot drift apart. It starts just
// right of the commodity box, which MsgSize ends at 111 + 205 = 316; move both together.
const D2D_RECT_F kStopPickerRect{321, 55, 338, 80};  // in the row panel

// Right alignment puts the text's end next to its input: a label at 25, 120 wide, ends at 145 and
// its box starts at 150.
korvane::kit::TLabel* NewStopLabel(VLCtrl* parent, int text) {
  korvane::kit::TLabel* label = NewLabel(parent, TMouseLang::GetText("SelfDefine", text).c_str(), 13, 400);
  label->SetHAlign(VC_H_ALIGN_RIGHT);
  label->SetVAlign(VC_V_ALIGN_CENTER);
  return label;
}

korvane::kit::TComBox* NewModeBox(VLCtrl* parent, korvane::kit::baseproc* owner) {
  korvane::kit::TComBox* box = NewComBox(parent);
  for (int n = 0; n <= 3; ++n) box->AddItem(TMouseLang::GetText("DLMode", n).c_str(), 0, L"");
  box->SetCurSel(0);
  box->Owner = owner;
  return box;
}

// Negative ticks may be typed; the wheel goes below the minimum.
korvane::kit::TNumberEdit* NewTicksEdit(VLCtrl* parent) {
  korvane::kit::TNumberEdit* edit = NewNumberEdit(parent);
  edit->AllowMinus = true;
  edit->RangeCheck = 0;
  edit->MinValue = -9999;
  return edit;
}

}  // namespace

TStopLoss::TStopLoss() {
  pickerFlag = 0;
  autoStop = NewCheck(this, TMouseLang::GetText("SelfDefine", 41).c_str());
  lineStop = NewCheck(this, TMouseLang::GetText("SelfDefine", 42).c_str());
  lossLabel = NewStopLabel(this, 40);
  lossPrice = NewModeBox(this, this);
  lossTicks = NewTicksEdit(this);
  profitLabel = NewStopLabel(this, 39);
  profitPrice = NewModeBox(this, this);
  profitTicks = NewTicksEdit(this);
  longTimeLabel = NewStopLabel(this, 224);
  longTime = NewComBox(this);
  // The item's index is what block 4 stores, here as one byte, so reordering these texts would
  // change the meaning of saved settings.
  for (int n : {125, 128}) longTime->AddItem(TMouseLang::GetText("SelfDefine", n).c_str(), 0, L"");
  trigBaseLabel = NewStopLabel(this, 317);
  trigBase = NewComBox(this);
  // Stored by index as well: 0 for text 316, 1 for 270, 2 for 433.
  for (int n : {316, 270, 433}) trigBase->AddItem(TMouseLang::GetText("SelfDefine", n).c_str(), 0, L"");
  for (korvane::kit::TComBox* box : {longTime, trigBase}) {
    box->SetCurSel(0);
    box->Owner = this;
  }
  for (korvane::kit::TCheck* box : {autoStop, lineStop}) box->Owner = this;
  for (korvane::kit::TNumberEdit* edit : {lossTicks, profitTicks}) {
    edit->Owner = this;
    edit->OnNotify = &TStopLoss::OnStopLossEdited;
  }

  rowPanel = new VCPanel();
  rowPanel->SetFrameWeight(0);
  AddChild(rowPanel);
  rowTitle = NewLabel(rowPanel, TMouseLang::GetText("SelfDefine", 38).c_str(), 14, 400);
  rowTitle->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_BOLD);
  rowTitle->SetVAlign(VC_V_ALIGN_CENTER);
  commodityLabel = NewStopLabel(rowPanel, 23);
  CreateCommodityBox(rowPanel);
  // Text numbers in the order of numbers[], which is also the order of Value2 to Value5. The
  // middle pair is out of numeric sequence: numbers[1], saved as Value3, has text 36.
  const int kNumberTexts[4] = {34, 36, 35, 37};
  for (int i = 0; i < 4; ++i) {
    numberLabels[i] = NewStopLabel(rowPanel, kNumberTexts[i]);
    numbers[i] = NewSettingNumberEdit(rowPanel);
  }
  deleteButton = NewButton(rowPanel, TMouseLang::GetText("SelfDefine", 25).c_str());
  saveButton = NewButton(rowPanel, TMouseLang::GetText("SelfDefine", 24).c_str());
  for (VCButton* b : {saveButton, deleteButton})
    b->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TStopLoss::OnButton));
  rowPanel->SetOnDrawAfter(static_cast<VCCallback*>(this), static_cast<VCOnDraw>(&TStopLoss::OnPanelDrawn));
  rowPanel->SetOnMouseUp(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TStopLoss::OnPanelMouseUp));
  // Must come after all controls are created, since both ApplySkin and MsgSize use them without
  // null checks. Height 0 leaves rowPanel 0 high until a size event brings more than 220.
  ApplySkin();
  // Placed now as well: a caller holding the page as a plain control sizes
  // it without the size event.
  MsgSize(0, 0);
}

void TStopLoss::OpenCommodityPicker() { OpenPicker(1, pickerSink, false); }  // cover modes 'C' and 'T' only

// Overwrites whatever the upper controls hold, so MsgShow calls it only while nothing is waiting
// to be saved.
void TStopLoss::LoadGlobals() {
  const Bytes block = HeldBlock(4);
  autoStop->SetChecked(FieldAt<std::uint8_t>(block, kAutoOffset) != 0 ? 1 : 0);
  lineStop->SetChecked(FieldAt<std::uint8_t>(block, kLineOffset) != 0 ? 1 : 0);
  const int lossType = static_cast<int>(FieldAt<std::uint32_t>(block, kLossTypeOffset));
  const int profitType = static_cast<int>(FieldAt<std::uint32_t>(block, kProfitTypeOffset));
  SelectMode(lossPrice, lossType);
  SelectMode(profitPrice, profitType);
  SetIntText(lossTicks, FieldAt<std::int32_t>(block, kLossTicksOffset));
  SetIntText(profitTicks, FieldAt<std::int32_t>(block, kProfitTicksOffset));
  // Price mode 3 takes no tick offset, so its edit is disabled, though the stored number still
  // shows. OnMessage applies the same rule when the mode changes.
  lossTicks->SetEnabled(lossType != 3 ? 1 : 0);
  profitTicks->SetEnabled(profitType != 3 ? 1 : 0);
  longTime->SetCurSel(FieldAt<std::uint8_t>(block, kLongTimeOffset));
  trigBase->SetCurSel(static_cast<int>(FieldAt<std::uint32_t>(block, kTrigBaseOffset)));
  RedrawLater();
}

// Returns true when there was nothing to send or the block went, and false when sending failed.
bool TStopLoss::SaveGlobals(bool quiet) {
  if (!modified_) return true;
  // Starts from the held block rather than an empty one, so bytes this page has no control for go
  // back unchanged.
  Bytes block = HeldBlock(4);
  PutField<std::uint8_t>(block, kAutoOffset, autoStop->GetChecked() != 0 ? 1 : 0);
  PutField<std::uint8_t>(block, kLineOffset, lineStop->GetChecked() != 0 ? 1 : 0);
  PutField<std::uint32_t>(block, kLossTypeOffset, static_cast<std::uint32_t>(ModeOf(lossPrice)));
  PutField<std::uint32_t>(block, kProfitTypeOffset, static_cast<std::uint32_t>(ModeOf(profitPrice)));
  // With nothing selected CurSel is below 0; that is stored as 0, the first item.
  PutField<std::uint8_t>(block, kLongTimeOffset, static_cast<std::uint8_t>(longTime->CurSel < 0 ? 0 : longTime->CurSel));
  PutField<std::uint32_t>(block, kTrigBaseOffset, static_cast<std::uint32_t>(trigBase->CurSel < 0 ? 0 : trigBase->CurSel));
  PutField<std::int32_t>(block, kLossTicksOffset, lossTicks->Value());
  PutField<std::int32_t>(block, kProfitTicksOffset, profitTicks->Value());
  // modified_ is cleared only after SendBlock returned 0. After a failure it stays set, so the
  // next hide tries again and a show in between keeps the user's input.
  if (SendBlock(4, block, GetOwnerForm(), quiet) != 0) return false;
  modified_ = false;
  return true;
}

// w carries the address of the sending control, which is how the branches tell the controls apart.
void TStopLoss::OnMessage(int msg, std::int64_t w, std::int64_t) {
  if (msg != 1039 && msg != 1329) return;
  modified_ = true;
  // Automatic stop-loss can be switched on only if the shell's trade login check passes; otherwise
  // the tick is taken back. The page still counts as modified, so the next save writes the flag as
  // 0.
  if (w == reinterpret_cast<std::int64_t>(autoStop) && autoStop->GetChecked() != 0) {
    korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
    if (shell != nullptr && !shell->CheckTradeLogin()) autoStop->SetChecked(0);
  }
  if (msg == 1039 && w == reinterpret_cast<std::int64_t>(lossPrice)) lossTicks->SetEnabled(ModeOf(lossPrice) != 3 ? 1 : 0);
  if (msg == 1039 && w == reinterpret_cast<std::int64_t>(profitPrice))
    profitTicks->SetEnabled(ModeOf(profitPrice) != 3 ? 1 : 0);
  RedrawLater();
}

// The two tick edits report typing here instead of through OnMessage.
void TStopLoss::OnStopLossEdited(void* owner, korvane::kit::TEdit*, int) { static_cast<TStopLoss*>(owner)->modified_ = true; }

// data must hold a full row; the last value, at offset 117, ends at byte 121. It is copied to a
// local first, so the source needs no alignment and is not changed.
void TStopLoss::ShowRow(const void* data) {
  if (data == nullptr) return;
  korvane::TStopLossRow row;
  std::memcpy(&row, data, sizeof row);
  // Ends the key inside its own array even if the incoming bytes have no terminator, before it is
  // read as a string.
  row.Key[sizeof row.Key - 1] = '\0';
  SetCommodity(row.Key);
  const std::int32_t values[4] = {row.Value2, row.Value3, row.Value4, row.Value5};
  for (int i = 0; i < 4; ++i) SetIntText(numbers[i], values[i]);
}

// The key comes from commodityText, the commodity last set, and the four values from the number
// edits. An empty key stops the save with message 103.
void TStopLoss::SaveRow() {
  korvane::TStopLossRow row{};
  PutRowKey(row.Key, commodityText);
  if (RowKeyEmpty(row.Key)) return ShowPageMessage(GetOwnerForm(), 103);
  row.Value1 = 0;  // not this page's; a save writes 0
  row.Value2 = numbers[0]->Value();
  row.Value3 = numbers[1]->Value();
  row.Value4 = numbers[2]->Value();
  row.Value5 = numbers[3]->Value();
  // The namespace is needed: inside the class a plain SaveRow would find this member, not the free
  // function. A non-zero result leaves the list selection alone.
  if (clicktrader::SaveRow(4, &row, GetOwnerForm()) != 0) return;
  list.SelectRow(&row);
}

// Only the key is filled in; the values stay zero. Afterwards no list row is selected, while the
// panel's inputs keep their contents.
void TStopLoss::DeleteRow() {
  korvane::TStopLossRow row{};
  PutRowKey(row.Key, commodityText);
  clicktrader::DeleteRow(4, &row, GetOwnerForm());
  list.SelectRow(nullptr);
}

void TStopLoss::OnButton(void* sender, unsigned short, int, int) {
  if (sender == saveButton) SaveRow();
  else if (sender == deleteButton) DeleteRow();
}

// The picker is a painted glyph, not a control, so its clicks are found in OnPanelMouseUp.
void TStopLoss::OnPanelDrawn(void*, void* renderTarget) {
  DrawGlyph(renderTarget, kGlyphPicker, kStopPickerRect, PageTheme(PageText));
}

// x and y are compared in the panel's own coordinates, edges included: 321 to 338 across and 55 to
// 80 down.
void TStopLoss::OnPanelMouseUp(void*, unsigned short, int x, int y) {
  if (x >= kStopPickerRect.left && x <= kStopPickerRect.right && y >= kStopPickerRect.top &&
      y <= kStopPickerRect.bottom)
    OpenCommodityPicker();
}

void TStopLoss::ApplySkin() {
  SetBgColor(PageTheme(PageBack));
  rowPanel->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  for (korvane::kit::TLabel* l : {lossLabel, profitLabel, longTimeLabel, trigBaseLabel, rowTitle, commodityLabel})
    ApplyPageLabel(l);
  for (korvane::kit::TLabel* l : numberLabels) ApplyPageLabel(l);
  for (korvane::kit::TCheck* c : {autoStop, lineStop}) ApplyPageCheck(c);
  // The casts give the combo boxes and edits one common type, which a braced loop list requires.
  for (VCPanel* input : {static_cast<VCPanel*>(lossPrice), static_cast<VCPanel*>(lossTicks),
                         static_cast<VCPanel*>(profitPrice), static_cast<VCPanel*>(profitTicks),
                         static_cast<VCPanel*>(longTime), static_cast<VCPanel*>(trigBase),
                         static_cast<VCPanel*>(commodityBox)})
    ApplyPageInput(input);
  for (korvane::kit::TNumberEdit* e : numbers) ApplyPageInput(e);
  ApplyActionButton(saveButton);
  ApplyActionButton(deleteButton);
  list.Send(korvane::kViewMsgApplySkin, 0);
  RedrawLater();
}

void TStopLoss::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  static_cast<platform::gfx::RenderTarget*>(renderTarget)
      ->FillRectangle({0, 0, w, h}, platform::gfx::SolidBrush(PageTheme(PageBack)));
  // The plus sign goes in the gap between mode box and ticks, from 215 to 251. Its colour follows
  // the edit's enabled state, so a mode change has to trigger a redraw.
  DrawPlusBetween(renderTarget, lossPrice, lossTicks, Theme(lossTicks->GetEnabled() ? TextColor : DisabledTextColor));
  DrawPlusBetween(renderTarget, profitPrice, profitTicks,
                  Theme(profitTicks->GetEnabled() ? TextColor : DisabledTextColor));
}

// The layout is fixed; only the height matters, and only for the row panel.
void TStopLoss::MsgSize(float, float h) {
  const bool english = GetMouseGlobals().languageId == 1033;
  autoStop->SetPos(20, 20);
  autoStop->SetSize(170, 25);
  lineStop->SetPos(20, 55);
  lineStop->SetSize(english ? 320 : 200, 25);
  // Array order sets the vertical position, 35 apart: 90, 125, 160, 195. The tick edits below are
  // placed at 125 and 160 by hand, so reordering these rows means changing those too.
  const std::pair<korvane::kit::TLabel*, korvane::kit::TComBox*> kRows[] = {
      {trigBaseLabel, trigBase}, {lossLabel, lossPrice}, {profitLabel, profitPrice}, {longTimeLabel, longTime}};
  float y = 90;
  for (const auto& [label, box] : kRows) {
    label->SetPos(25, y);
    label->SetSize(120, 25);
    box->SetPos(150, y);
    // Price boxes are narrower to leave room for the ticks; the right edges still line up, as 251
    // + 65 = 150 + 166 = 316.
    box->SetSize(box == lossPrice || box == profitPrice ? 65 : 166, 25);
    y += 35;
  }
  lossTicks->SetPos(251, 125);
  lossTicks->SetSize(65, 25);
  profitTicks->SetPos(251, 160);
  profitTicks->SetSize(65, 25);
  rowPanel->SetPos(0, 220);
  // Takes the height left below 220, never negative: a page 500 high gives 280, one 200 high gives
  // 0.
  rowPanel->SetSize(346, h > 220 ? h - 220 : 0);
  rowTitle->SetPos(25, 20);
  rowTitle->SetSize(120, 25);
  commodityLabel->SetPos(english ? 27 : 71, 55);
  commodityLabel->SetSize(english ? 81 : 35, 25);
  commodityBox->SetPos(111, 55);
  commodityBox->SetSize(205, 25);
  const float labelX[4] = {71, 198, 71, 198}, editX[4] = {111, 233, 111, 233}, rowY[4] = {90, 90, 125, 125};
  for (int i = 0; i < 4; ++i) {
    numberLabels[i]->SetPos(labelX[i], rowY[i]);
    numberLabels[i]->SetSize(35, 25);
    numbers[i]->SetPos(editX[i], rowY[i]);
    numbers[i]->SetSize(82, 25);
  }
  saveButton->SetPos(176, 170);
  saveButton->SetSize(67, 25);
  deleteButton->SetPos(248, 170);
  deleteButton->SetSize(67, 25);
  list.Place(380, 20, 355, 244);
}

void TStopLoss::MsgShow(char shown) {
  if (shown == 0) SaveGlobals(false);
  else if (!modified_) LoadGlobals();  // a change the link did not take stays for the next try
}

}  // namespace clicktrader
