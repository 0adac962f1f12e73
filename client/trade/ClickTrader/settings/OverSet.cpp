/*
 * Combines two independent settings on one page: a base type held as one byte of configuration
 * block 4, and rows of list 2 with a buy and a sell number per commodity. The base type is read
 * when the page is built or shown and sent when it is hidden, while rows are sent only by the
 * buttons. ShowRow goes the other way and copies a row into the inputs, from which SaveRow and
 * DeleteRow build their key. The two parts share no state, so saving a row does not send the base
 * type.
 */
#include "OverSet.h"

#include "Globals.h"
#include "Theme.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/vorn/VCDropDown.h"
#include "platform/gfx/Gfx.h"

namespace clicktrader {

namespace {

// Follows directly on the 4-byte tick count that ConditionSheet.cpp stores at 82 in the same
// block. The field is one signed byte.
constexpr int kOverPriceBaseOffset = 86;
// Covers the glyph at the right of the first input row, whose height of 100 is set in MsgSize; the
// drawing and the hit test both use it.
const D2D_RECT_F kOverPickerRect{320, 100, 337, 125};

korvane::kit::TLabel* NewTitle(VLCtrl* parent, int text) {
  korvane::kit::TLabel* label = NewLabel(parent, TMouseLang::GetText("SelfDefine", text).c_str(), 14, 400);
  label->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_BOLD);
  label->SetVAlign(VC_V_ALIGN_CENTER);
  return label;
}

korvane::kit::TLabel* NewRightLabel(VLCtrl* parent, int text) {
  korvane::kit::TLabel* label = NewLabel(parent, TMouseLang::GetText("SelfDefine", text).c_str(), 13, 400);
  label->SetHAlign(VC_H_ALIGN_RIGHT);
  label->SetVAlign(VC_V_ALIGN_CENTER);
  return label;
}

}  // namespace

TOverSet::TOverSet() {
  title = NewTitle(this, 32);
  baseType = NewComBox(this);
  // The stored byte is the position in this list, not the text number: text 2 is stored as 0, text
  // 0 as 1 and text 1 as 2. Reordering the items would change the meaning of bytes already stored.
  for (int n : {2, 0, 1}) baseType->AddItem(TMouseLang::GetText("SpdType", n).c_str(), 0, L"");
  rowTitle = NewTitle(this, 406);
  commodityLabel = NewRightLabel(this, 23);
  CreateCommodityBox(this);
  buyLabel = NewRightLabel(this, 27);
  buy = NewSettingNumberEdit(this);
  // Both edits get a minimum of 1, and SaveRow has no zero check of its own, unlike the one in
  // DefLot.cpp.
  buy->SetMinValue(1);
  sellLabel = NewRightLabel(this, 28);
  sell = NewSettingNumberEdit(this);
  sell->SetMinValue(1);
  deleteButton = NewButton(this, TMouseLang::GetText("SelfDefine", 25).c_str());
  saveButton = NewButton(this, TMouseLang::GetText("SelfDefine", 24).c_str());
  saveButton->SetFrameWeight(0);
  for (VCButton* b : {saveButton, deleteButton})
    b->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TOverSet::OnButton));
  baseType->SetCurSel(FieldAt<std::int8_t>(HeldBlock(4), kOverPriceBaseOffset));
  ApplySkin();
  // Placed now as well: a caller holding the page as a plain control sizes
  // it without the size event.
  MsgSize(0, 0);
}

void TOverSet::OnButton(void* sender, unsigned short, int, int) {
  if (sender == saveButton) SaveRow();
  else if (sender == deleteButton) DeleteRow();
}

// Fills the inputs from a row given as raw bytes; null leaves them as they are. The row is copied
// first, so closing the key with a terminator changes only the local copy.
void TOverSet::ShowRow(const void* data) {
  if (data == nullptr) return;
  korvane::TOverPriceRow row;
  std::memcpy(&row, data, sizeof row);
  // The key is used as a C string from here on, and a key that fills the whole array would
  // otherwise have no end.
  row.Key[sizeof row.Key - 1] = '\0';
  SetCommodity(row.Key);
  SetIntText(buy, row.Value1);
  SetIntText(sell, row.Value2);
}

void TOverSet::SaveRow() {
  korvane::TOverPriceRow row{};
  PutRowKey(row.Key, commodityText);
  if (RowKeyEmpty(row.Key)) return ShowPageMessage(GetOwnerForm(), 103);
  row.Value1 = buy->Value();
  row.Value2 = sell->Value();
  // A nonzero result leaves both the inputs and the list's selection as they were.
  if (clicktrader::SaveRow(2, &row, GetOwnerForm()) != 0) return;
  list.SelectRow(&row);
}

void TOverSet::DeleteRow() {
  korvane::TOverPriceRow row{};
  PutRowKey(row.Key, commodityText);
  // SettingsStore keeps the "Default" row whatever is asked.
  clicktrader::DeleteRow(2, &row, GetOwnerForm());
  list.SelectRow(nullptr);
}

bool TOverSet::SaveBaseType(bool quiet) {
  Bytes block = HeldBlock(4);
  // No selection is stored as 0, the first item, rather than as a negative byte.
  PutField<std::int8_t>(block, kOverPriceBaseOffset, static_cast<std::int8_t>(baseType->CurSel < 0 ? 0 : baseType->CurSel));
  return SendBlock(4, block, GetOwnerForm(), quiet) == 0;
}

void TOverSet::ApplySkin() {
  SetBgColor(PageTheme(PageBack));
  for (korvane::kit::TLabel* l : {title, rowTitle, commodityLabel, buyLabel, sellLabel}) ApplyPageLabel(l);
  // The casts give the braced list a single element type; the loop could not deduce one from the
  // different control classes.
  for (VCPanel* input : {static_cast<VCPanel*>(baseType), static_cast<VCPanel*>(buy), static_cast<VCPanel*>(sell),
                         static_cast<VCPanel*>(commodityBox)})
    ApplyPageInput(input);
  ApplyActionButton(saveButton);
  ApplyActionButton(deleteButton);
  list.Send(korvane::kViewMsgApplySkin, 0);
  RedrawLater();
}

void TOverSet::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  static_cast<platform::gfx::RenderTarget*>(renderTarget)
      ->FillRectangle({0, 0, w, h}, platform::gfx::SolidBrush(PageTheme(PageBack)));
  // Has to come after the fill above, which would otherwise paint over the glyph.
  DrawGlyph(renderTarget, kGlyphPicker, kOverPickerRect, PageTheme(PageText));
}

void TOverSet::MsgMouseUp(unsigned short, int x, int y) {
  if (x >= kOverPickerRect.left && x <= kOverPickerRect.right && y >= kOverPickerRect.top &&
      y <= kOverPickerRect.bottom)
    OpenCommodityPicker();
}

void TOverSet::MsgSize(float, float) {
  title->SetPos(20, 20);
  title->SetSize(60, 25);
  baseType->SetPos(85, 20);
  baseType->SetSize(100, 25);
  rowTitle->SetPos(20, 65);
  rowTitle->SetSize(120, 25);
  // The controls' own SetSize: an edit lays its text out for its size only
  // when it is told of it.
  const std::pair<VCBaseCtrl*, VCBaseCtrl*> kRows[] = {{commodityLabel, commodityBox}, {buyLabel, buy}, {sellLabel, sell}};
  // The rows land at 100, 135 and 170, the last ending at 195, above the buttons at 225.
  float y = 100;
  for (const auto& [label, input] : kRows) {
    label->SetPos(20, y);
    label->SetSize(120, 25);
    input->SetPos(145, y);
    input->SetSize(170, 25);
    y += 35;
  }
  saveButton->SetPos(174, 225);
  saveButton->SetSize(67, 25);
  deleteButton->SetPos(246, 225);
  deleteButton->SetSize(67, 25);
  list.Place(380, 65, 355, 244);
}

void TOverSet::MsgShow(char shown) {
  // There is no changed flag here: each hide sends the block, even with the same choice, and each
  // show takes the stored byte again.
  if (shown != 0) baseType->SetCurSel(FieldAt<std::int8_t>(HeldBlock(4), kOverPriceBaseOffset));
  else SaveBaseType(false);
}

}  // namespace clicktrader
