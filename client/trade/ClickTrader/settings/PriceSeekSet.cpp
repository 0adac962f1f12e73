/*
 * Edits two fields of configuration block 4 and single rows of list 3. A row reaches the controls
 * from the list view through ShowParam, or its code comes from the contract selector through two
 * callbacks; it leaves through SaveRow or DeleteRow on a button click. The seek time takes another
 * path: edits set modified_, and hiding the page sends the block. While modified_ is set, showing
 * the page keeps the edited values instead of loading the held ones.
 */
#include "PriceSeekSet.h"

#include <string>
#include <vector>

#include "Globals.h"
#include "Helpers.h"
#include "KitText.h"
#include "Painter.h"
#include "MouseLogic.h"
#include "Theme.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/vorn/VCDropDown.h"
#include "platform/gfx/Gfx.h"

namespace clicktrader {

namespace {

// A 16-bit way in bytes 0 and 1, then a 32-bit interval in bytes 2 to 5. The second is not
// aligned, so both go through the memcpy in FieldAt and PutField.
constexpr int kSeekWayOffset = 0, kSeekSpaceOffset = 2;
const D2D_RECT_F kSeekPickerRect{320, 100, 337, 125};

korvane::kit::TLabel* NewSeekLabel(VLCtrl* parent, int text, bool title) {
  korvane::kit::TLabel* label = NewLabel(parent, TMouseLang::GetText("SelfDefine", text).c_str(), title ? 14 : 13, 400);
  if (title) label->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_BOLD);
  else label->SetHAlign(VC_H_ALIGN_RIGHT);
  label->SetVAlign(VC_V_ALIGN_CENTER);
  return label;
}

// "0" and empty both mean the shortest interval, 1.
std::int32_t IntervalOf(const std::wstring& text) { return text.empty() || text == L"0" ? 1 : LeadingInt(text); }

}  // namespace

// The list member is already built when this body runs, as its initializer stands in the class, so
// it can take messages here. ApplySkin and MsgSize use the controls made in this body and have to
// follow them.
TPriceSeekSet::TPriceSeekSet() {
  title = NewSeekLabel(this, 32, true);
  rowTitle = NewSeekLabel(this, 33, true);
  commodityLabel = NewSeekLabel(this, 164, false);
  CreateCommodityBox(this);
  modeLabel = NewSeekLabel(this, 30, false);
  mode = NewComBox(this);
  for (int n = 0; n <= 2; ++n) mode->AddItem(TMouseLang::GetText("DLMode", n).c_str(), 0, L"");
  mode->SetCurSel(0);
  first = NewSettingNumberEdit(this);
  first->SetMinValue(1);
  secondLabel = NewSeekLabel(this, 31, false);
  second = NewSettingNumberEdit(this);
  second->SetMinValue(1);
  deleteButton = NewButton(this, TMouseLang::GetText("SelfDefine", 25).c_str());
  saveButton = NewButton(this, TMouseLang::GetText("SelfDefine", 24).c_str());
  saveButton->SetFrameWeight(0);
  intervalLabel = NewSeekLabel(this, 29, false);
  intervalLabel->SetTextColor(Theme(GreyColor), VC_STATUS_DISABLE);
  interval = NewSettingNumberEdit(this);
  interval->SetTextColor(Theme(GreyColor), VC_STATUS_DISABLE);
  interval->SetMinValue(1);
  interval->Owner = this;
  interval->OnNotify = &TPriceSeekSet::OnSeekTimeEdited;
  seekTime = NewComBox(this);
  for (int n = 0; n <= 1; ++n) seekTime->AddItem(TMouseLang::GetText("SeekTimeType", n).c_str(), 0, L"");
  seekTime->SetCurSel(0);
  seekTime->Owner = this;
  for (VCButton* b : {saveButton, deleteButton})
    b->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TPriceSeekSet::OnButton));
  secondSink.onContract = &TPriceSeekSet::OnSeekContractChosen;
  secondSink.onCommodity = &TPriceSeekSet::OnSeekCommodityChosen;
  ApplySkin();
  // The list names this id in its picks ("ctrl="), never an address.
  pageId_ = GetMouseLogic().RegisterPriceSeekPage(this);
  list.Send(korvane::kViewMsgPriceSeekPageId, 0, pageId_);
  // Placed now as well: a caller holding the page as a plain control sizes
  // it without the size event.
  MsgSize(0, 0);
}

// Takes the page out of the dispatcher, so that a later pick from the list is not led to a freed
// page.
TPriceSeekSet::~TPriceSeekSet() { GetMouseLogic().RemovePriceSeekPage(this); }

void TPriceSeekSet::OnButton(void* sender, unsigned short, int, int) {
  if (sender == saveButton) SaveRow();
  else if (sender == deleteButton) DeleteRow();
}

void TPriceSeekSet::ShowParam(const void* data) {
  if (data == nullptr) return;
  korvane::TAssistOrderRow row;
  // The pointer is untyped message data, hence the copy: 101 key bytes and three 4-byte values
  // make the 113 bytes of a row. The last key byte is then forced to zero so that reading the key
  // stops inside the field.
  std::memcpy(&row, data, sizeof row);
  row.Key[sizeof row.Key - 1] = '\0';
  SetCommodity(row.Key);
  SelectMode(mode, row.Value1);  // a mode without an item keeps the selection
  SetIntText(first, row.Value2);
  SetIntText(second, row.Value3);
}

void TPriceSeekSet::SaveRow() {
  korvane::TAssistOrderRow row{};
  PutRowKey(row.Key, commodityText);
  if (RowKeyEmpty(row.Key)) return ShowPageMessage(GetOwnerForm(), 103);
  row.Value1 = ModeOf(mode);
  row.Value2 = first->Value();
  row.Value3 = second->Value();
  // The qualified name is needed because SaveRow alone means the member here. The list is told to
  // select the row only after the send went; on failure the controls keep their values.
  if (clicktrader::SaveRow(3, &row, GetOwnerForm()) != 0) return;
  list.SelectRow(&row);
}

void TPriceSeekSet::DeleteRow() {
  korvane::TAssistOrderRow row{};
  PutRowKey(row.Key, commodityText);  // an empty code goes as it is
  clicktrader::DeleteRow(3, &row, GetOwnerForm());
  // The selection is cleared whether or not the deletion went out.
  list.SelectRow(nullptr);
}

bool TPriceSeekSet::SaveSeekTime(bool quiet) {
  if (!modified_) return true;
  // Starting from the held block keeps its other fields, such as the base price type at offset 86,
  // as they are.
  Bytes block = HeldBlock(4);
  if (seekTime->CurSel == 1) {
    PutField<std::uint16_t>(block, kSeekWayOffset, 1);
    // Way 1 uses no interval, so 0 is stored. MsgShow turns that 0 into "1" in the disabled edit,
    // so a switch back to way 0 starts from 1.
    PutField<std::uint32_t>(block, kSeekSpaceOffset, 0);
  } else {
    PutField<std::uint16_t>(block, kSeekWayOffset, 0);
    PutField<std::uint32_t>(block, kSeekSpaceOffset, static_cast<std::uint32_t>(IntervalOf(CtrlText(interval))));
  }
  if (SendBlock(4, block, GetOwnerForm(), quiet) != 0) return false;
  modified_ = false;
  return true;
}

void TPriceSeekSet::EnableInterval() {
  const char on = seekTime->CurSel == 0 ? 1 : 0;
  interval->SetEnabled(on);
  intervalLabel->SetEnabled(on);
}

void TPriceSeekSet::OnMessage(int msg, std::int64_t w, std::int64_t) {
  // Of the drop-downs only the seek time belongs to block 4. The mode box is part of a list row,
  // which is saved by its button, so it must not set modified_.
  if (msg != 1039 || w != reinterpret_cast<std::int64_t>(seekTime)) return;
  modified_ = true;
  EnableInterval();
}

void TPriceSeekSet::OnSeekTimeEdited(void* owner, korvane::kit::TEdit* edit, int) {
  auto* page = static_cast<TPriceSeekSet*>(owner);
  page->modified_ = true;
  // A lone 0 becomes 1 at once, selected so that the next digit typed replaces it. Should SetText
  // report the change again, the text is "1" by then and the second call stops here.
  if (CtrlText(edit) == L"0") {
    edit->SetText(L"1");
    edit->SelectAll();
  }
}

// The filler's owner is the page as a TParamSet (CreateCommodityBox sets it).
void TPriceSeekSet::OnSeekContractChosen(void* owner, TContractSelFill*, const char* contract) {
  // TParamSet is not the first base of the page, so its address differs from the page's. The void
  // pointer has to become a TParamSet pointer again before the step down; a direct cast would give
  // a wrong address.
  auto* page = static_cast<TPriceSeekSet*>(static_cast<TParamSet*>(owner));
  std::string name;
  if (korvane::IClientLink* link = GetMouseGlobals().clientLink) {
    char text[101] = {};
    if (link->GetContractShortCode(contract, text) != 0) name = Field(text, sizeof text);
  }
  page->ShowCommodity(contract, name.c_str());
}

void TPriceSeekSet::OnSeekCommodityChosen(void* owner, TContractSelFill*, const char* node) {
  auto* page = static_cast<TPriceSeekSet*>(static_cast<TParamSet*>(owner));
  const std::string key = node != nullptr ? node : "";
  std::vector<std::string> parts;
  SplitString(key, '|', parts);
  std::string name;
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  const korvane::TCommodityEntry* commodity = nullptr;
  // For a node "A|B" the first argument is "A" and the second the whole "A|B". Without a link, or
  // with a count other than 1, the name stays empty and the key is shown all the same.
  if (link != nullptr && !parts.empty() &&
      link->GetCommodities(parts[0].c_str(), key.c_str(), &commodity, 1, false) == 1 && commodity != nullptr)
    name = Field(commodity->Core.Name, sizeof commodity->Core.Name);
  page->ShowCommodity(key.c_str(), name.c_str());
}

void TPriceSeekSet::ApplySkin() {
  SetBgColor(PageTheme(PageBack));
  for (korvane::kit::TLabel* l : {title, rowTitle, commodityLabel, modeLabel, secondLabel, intervalLabel})
    ApplyPageLabel(l);
  // Has to follow the loop, because ApplyPageLabel sets a disabled colour of its own; the interval
  // edit is treated the same way below.
  intervalLabel->SetTextColor(Theme(GreyColor), VC_STATUS_DISABLE);
  for (VCPanel* input : {static_cast<VCPanel*>(mode), static_cast<VCPanel*>(first), static_cast<VCPanel*>(second),
                         static_cast<VCPanel*>(interval), static_cast<VCPanel*>(seekTime),
                         static_cast<VCPanel*>(commodityBox)})
    ApplyPageInput(input);
  interval->SetTextColor(Theme(GreyColor), VC_STATUS_DISABLE);
  ApplyActionButton(saveButton);
  ApplyActionButton(deleteButton);
  list.Send(korvane::kViewMsgApplySkin, 0);
  RedrawLater();
}

void TPriceSeekSet::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  static_cast<platform::gfx::RenderTarget*>(renderTarget)
      ->FillRectangle({0, 0, w, h}, platform::gfx::SolidBrush(PageTheme(PageBack)));
  DrawGlyph(renderTarget, kGlyphPicker, kSeekPickerRect, PageTheme(PageText));
  const std::wstring note = L"* " + TMouseLang::GetText("SelfDefine", 163);
  korvane::kit::TPainter painter(renderTarget);
  painter.DrawTextEx(note.c_str(), {20, 250, 320, 300}, Theme(RedColor), korvane::kit::GetMouseIconFont()->Text13, 0, 0);
}

void TPriceSeekSet::MsgMouseUp(unsigned short, int x, int y) {
  // The glyph is painted, not a control, so clicks are tested against the rectangle MsgDraw uses.
  // The edges count: x = 320 and x = 337 both open the selector.
  if (x >= kSeekPickerRect.left && x <= kSeekPickerRect.right && y >= kSeekPickerRect.top &&
      y <= kSeekPickerRect.bottom)
    OpenSecondPicker();
}

// The layout is fixed and ignores the size passed in, which is why the constructor can call it
// with zeros. The interval edit ends at 315 in either language: 275 + 40 in English, 235 + 80
// otherwise.
void TPriceSeekSet::MsgSize(float, float) {
  const bool english = GetMouseGlobals().languageId == 1033;
  title->SetPos(20, 20);
  title->SetSize(60, 25);
  seekTime->SetPos(85, 20);
  seekTime->SetSize(english ? 100 : 80, 25);
  intervalLabel->SetPos(170, 20);
  intervalLabel->SetSize(english ? 100 : 60, 25);
  interval->SetPos(english ? 275 : 235, 20);
  interval->SetSize(english ? 40 : 80, 25);
  list.Place(380, 20, 355, 244);
  rowTitle->SetPos(20, 65);
  rowTitle->SetSize(120, 25);
  // The wider English label starts left of the page so that it still ends before the box at 145:
  // -38 + 180 = 142, against 20 + 120 = 140.
  commodityLabel->SetPos(english ? -38 : 20, 100);
  commodityLabel->SetSize(english ? 180 : 120, 25);
  commodityBox->SetPos(145, 100);
  commodityBox->SetSize(170, 25);
  modeLabel->SetPos(20, 135);
  modeLabel->SetSize(120, 25);
  mode->SetPos(145, 135);
  mode->SetSize(85, 25);
  first->SetPos(250, 135);
  first->SetSize(65, 25);
  secondLabel->SetPos(20, 170);
  secondLabel->SetSize(120, 25);
  second->SetPos(145, 170);
  second->SetSize(170, 25);
  saveButton->SetPos(174, 215);
  saveButton->SetSize(67, 25);
  deleteButton->SetPos(246, 215);
  deleteButton->SetSize(67, 25);
}

void TPriceSeekSet::MsgShow(char shown) {
  if (shown == 0) {
    SaveSeekTime(false);
    return;
  }
  if (modified_) return;  // a change the link did not take stays for the next try
  const Bytes block = HeldBlock(4);
  const std::wstring text = std::to_wstring(FieldAt<std::uint32_t>(block, kSeekSpaceOffset));
  interval->SetText(text == L"0" ? L"1" : text.c_str());
  seekTime->SetCurSel(FieldAt<std::uint16_t>(block, kSeekWayOffset) == 1 ? 1 : 0);
  EnableInterval();
}

}  // namespace clicktrader
