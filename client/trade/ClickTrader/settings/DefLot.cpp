/*
 * Edits one row of configuration list 1 at a time: a commodity key and a quantity. The buttons
 * call SaveRow or DeleteRow, which build a zeroed row from commodityText and hand it to the
 * namespace functions of the same name. The list view beside the inputs then has its selection set
 * to the saved row or cleared. Nothing is kept pending: a row is sent on a click or not at all.
 */
#include "DefLot.h"

#include "Globals.h"
#include "Theme.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/vorn/VCDropDown.h"
#include "platform/gfx/Gfx.h"

namespace clicktrader {

namespace {
// The picker glyph is drawn, not a control, so this rectangle serves both MsgDraw and the hit
// test. It starts 5 units right of the commodity box (145 + 170 = 315) and must move with that box
// in MsgSize.
const D2D_RECT_F kLotPickerRect{320, 20, 337, 45};
}

TDefLot::TDefLot() {
  commodityLabel = NewLabel(this, TMouseLang::GetText("SelfDefine", 23).c_str(), 13, 400);
  commodityLabel->SetHAlign(VC_H_ALIGN_RIGHT);
  commodityLabel->SetVAlign(VC_V_ALIGN_CENTER);
  CreateCommodityBox(this);
  quantityLabel = NewLabel(this, TMouseLang::GetText("SelfDefine", 26).c_str(), 13, 400);
  quantityLabel->SetHAlign(VC_H_ALIGN_RIGHT);
  quantityLabel->SetVAlign(VC_V_ALIGN_CENTER);
  quantity = NewSettingNumberEdit(this);
  quantity->SetTextMargin({5, 0, 0, 0});
  saveButton = NewButton(this, TMouseLang::GetText("SelfDefine", 24).c_str());
  deleteButton = NewButton(this, TMouseLang::GetText("SelfDefine", 25).c_str());
  for (VCButton* b : {saveButton, deleteButton})
    b->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TDefLot::OnButton));
  // Both calls below use the controls, commodityBox included, so they have to follow all the
  // creation above. The list member is built before the constructor body starts, so ApplySkin can
  // already send to it.
  ApplySkin();
  // Placed now as well: a caller holding the page as a plain control sizes
  // it without the size event.
  MsgSize(0, 0);
}

void TDefLot::OnButton(void* sender, unsigned short, int, int) {
  if (sender == saveButton) SaveRow();
  else if (sender == deleteButton) DeleteRow();
}

void TDefLot::SaveRow() {
  korvane::TDefaultOrderQtyRow row{};
  PutRowKey(row.Key, commodityText);
  if (RowKeyEmpty(row.Key)) return ShowPageMessage(GetOwnerForm(), 103);
  row.Value1 = quantity->Value();
  if (row.Value1 == 0) return ShowPageMessage(GetOwnerForm(), 102);
  // The clicktrader:: prefix is needed: inside the class the plain name finds this method, not the
  // namespace function.
  if (clicktrader::SaveRow(1, &row, GetOwnerForm()) != 0) return;  // the page keeps its values
  list.SelectRow(&row);
}

void TDefLot::DeleteRow() {
  korvane::TDefaultOrderQtyRow row{};
  PutRowKey(row.Key, commodityText);
  list.SelectRow(nullptr);
  clicktrader::DeleteRow(1, &row, GetOwnerForm());
}

void TDefLot::ApplySkin() {
  SetBgColor(PageTheme(PageBack));
  ApplyActionButton(saveButton);
  ApplyActionButton(deleteButton);
  // All states get the hover colour first, then the normal state is set back. In the other order
  // the normal colour would be overwritten.
  deleteButton->SetBackColor(Theme(ActionButtonHoverColor), VC_STATUS_ALL);
  deleteButton->SetBackColor(Theme(ActionButtonColor), VC_STATUS_NORMAL);
  ApplyPageLabel(commodityLabel);
  ApplyPageLabel(quantityLabel);
  ApplyPageInput(quantity);
  ApplyPageInput(commodityBox);
  list.Send(korvane::kViewMsgApplySkin, 0);
  RedrawLater();
}

void TDefLot::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  static_cast<platform::gfx::RenderTarget*>(renderTarget)
      ->FillRectangle({0, 0, w, h}, platform::gfx::SolidBrush(PageTheme(PageBack)));
  DrawGlyph(renderTarget, kGlyphPicker, kLotPickerRect, PageTheme(PageText));
}

void TDefLot::MsgMouseUp(unsigned short, int x, int y) {
  // The edges count as inside: a release at (337, 45) opens the picker, one at (338, 45) does not.
  if (x >= kLotPickerRect.left && x <= kLotPickerRect.right && y >= kLotPickerRect.top && y <= kLotPickerRect.bottom)
    OpenCommodityPicker();
}

void TDefLot::MsgSize(float, float) {
  commodityLabel->SetPos(20, 20);
  commodityLabel->SetSize(120, 25);
  commodityBox->SetPos(145, 20);
  commodityBox->SetSize(170, 25);
  quantityLabel->SetPos(20, 55);
  quantityLabel->SetSize(120, 25);
  quantity->SetPos(145, 55);
  quantity->SetSize(170, 25);
  saveButton->SetPos(174, 110);
  saveButton->SetSize(67, 25);
  deleteButton->SetPos(246, 110);
  deleteButton->SetSize(67, 25);
  list.Place(380, 20, 355, 244);
}

}  // namespace clicktrader
