/*
 * Edits fields of configuration block 0 on one page and in two pop-ups. The constructor records
 * each bound control with its byte offset in checks, combos or edits, and Load, Save and ApplySkin
 * just walk these tables, so a new field needs only an entry there. On the main page a change
 * merely sets dirty_, and hiding the page sends the block. The pop-ups send at each change
 * instead. Every writer starts from HeldBlock(0) and replaces only its own fields, so the pages
 * can work on the same block without undoing each other.
 */
#include "OptionSet.h"

#include "CoverSet.h"
#include "Globals.h"
#include "HiddenTradeView.h"
#include "MouseConfig.h"
#include "Theme.h"
#include "platform/gfx/Gfx.h"

namespace clicktrader {

using korvane::kit::TCheck;
using korvane::kit::TComBox;
using korvane::kit::TNumberEdit;

namespace {

bool OptionEnglish() { return GetMouseGlobals().languageId == 1033; }

std::wstring OptionText(const char* section, int n) { return TMouseLang::GetText(section, n); }

VCPanel* NewPagePanel(VLCtrl* parent) {
  auto* panel = new VCPanel();
  panel->SetFrameWeight(0);
  parent->AddChild(panel);
  return panel;
}

// The drop-downs of the right panels: label text, items, field.
struct ComboSpec {
  // Label and items are text numbers; the block stores an item's position, not its number. In the
  // first row below, choosing text 144 stores 2 as a 16-bit value at offset 66.
  int label;
  const char* section;
  std::vector<int> items;
  int offset;
  int width;
};
// The constructor walks this table with a fixed count of 6 and takes the heights from kRightY, so
// a new row needs both changed.
const ComboSpec kRightCombos[] = {
    {52, "SelfDefine", {56, 57, 144}, 66, 2},  {227, "SelfDefine", {228, 229, 230}, 79, 2},
    {77, "CancelWhenClose", {0, 1, 2}, 6, 2},  {74, "MarketLimit", {0, 1, 2}, 31, 2},
    {75, "HedgeType", {0, 1}, 4, 2},           {76, "HKEXT1", {0, 1}, 37, 2},
};
// Separate from the table because a number edit, at height 219, stands between the table's rows
// and this one at 254.
const ComboSpec kCffexCombo = {231, "SelfDefine", {232, 233, 234}, 27, 2};

}  // namespace

TOptionSet::TOptionSet() {
  leftPanel = NewPagePanel(this);
  rightPanel = NewPagePanel(this);
  lowerPanel = NewPagePanel(this);
  const bool english = OptionEnglish();

  // Left: check boxes at 28-unit steps, then the four sub-page buttons.
  const std::pair<int, int> kChecks[] = {{208, 45}, {47, 62}, {48, 63}, {73, 30}, {383, 86}, {398, 50}, {417, 60}};
  float y = 15;
  // Each pair is a text number and the byte in block 0. Seven boxes from 15 in steps of 28 put the
  // last at 183, ending at 208, just above the first button at 221.
  for (const auto& [text, offset] : kChecks) {
    TCheck* box = NewCheck(leftPanel, OptionText("SelfDefine", text).c_str());
    box->Owner = this;
    box->SetPos(10, y);
    box->SetSize(text == 48 && english ? 360 : (text == 48 ? 305 : 308), 25);
    checks.push_back({box, offset});
    y += 28;
  }
  // Built, without a place: the window-position switch keeps its byte as read.
  TCheck* savePos = NewCheck(this, OptionText("SelfDefine", 46).c_str());
  savePos->Owner = this;
  savePos->Hide();
  // Being in checks, the hidden box is filled by Load and written by Save, which is how its byte
  // survives. The next box is not in the table and so touches no byte.
  checks.push_back({savePos, block0::kSaveClickTraderPos});
  hidden_.push_back(savePos);
  TCheck* spare = NewCheck(this, OptionText("SelfDefine", 303).c_str());
  spare->Hide();
  hidden_.push_back(spare);

  confirmButton = NewSubPageButton(leftPanel, 239);
  typeButton = NewSubPageButton(leftPanel, 240);
  coverButton = NewSubPageButton(leftPanel, 51);
  listButton = NewSubPageButton(leftPanel, 376);
  float by = 221;
  for (VCButton* b : {confirmButton, typeButton, coverButton, listButton}) {
    b->SetPos(10, by);
    b->SetSize(140, 25);
    by += 28;
  }

  const float labelW = english ? 210 : 160, ctrlX = english ? 220 : 170, ctrlW = english ? 235 : 170;
  auto addPair = [&](VLCtrl* parent, int labelText, float at) {
    korvane::kit::TLabel* label = NewLabel(parent, OptionText("SelfDefine", labelText).c_str(), 13, 400);
    label->SetHAlign(VC_H_ALIGN_RIGHT);
    label->SetVAlign(VC_V_ALIGN_CENTER);
    label->SetPos(0, at);
    label->SetSize(labelW, 25);
    // ApplySkin reaches the labels only through this list.
    labels_.push_back(label);
  };
  auto addCombo = [&](VLCtrl* parent, const ComboSpec& spec, float at) {
    addPair(parent, spec.label, at);
    TComBox* box = NewComBox(parent);
    for (int item : spec.items) box->AddItem(OptionText(spec.section, item).c_str(), 0, L"");
    box->Owner = this;
    box->SetPos(ctrlX, at);
    box->SetSize(ctrlW, 25);
    combos.push_back({box, spec.offset, spec.width});
  };
  auto addEdit = [&](VLCtrl* parent, int labelText, int offset, int min, int max, float at) {
    addPair(parent, labelText, at);
    TNumberEdit* edit = NewSettingNumberEdit(parent);
    // The limits differ by field: 0 to 999 for the edit at offset 23, 1 to 10 at 51 and 1 to 1000
    // at 55. Each takes four bytes, so the last two lie side by side.
    edit->MaxValue = max;
    edit->SetMinValue(min);
    edit->Owner = this;
    edit->OnNotify = &TOptionSet::OnEditChanged;
    edit->SetPos(ctrlX, at);
    edit->SetSize(ctrlW, 25);
    edits.push_back({edit, offset});
  };
  const float kRightY[] = {15, 50, 79, 114, 149, 184};
  for (int i = 0; i < 6; ++i) addCombo(rightPanel, kRightCombos[i], kRightY[i]);
  addEdit(rightPanel, 58, 23, 0, 999, 219);
  addCombo(rightPanel, kCffexCombo, 254);
  addEdit(lowerPanel, 402, 51, 1, 10, 2);
  addEdit(lowerPanel, 408, 55, 1, 1000, 37);
  // Gives every drop-down a valid choice before the first Load, which may meet a stored value that
  // has no item.
  for (auto& c : combos) c.box->SetCurSel(0);
  ApplySkin();
  // Placed now as well: a caller holding the page as a plain control sizes
  // it without the size event.
  MsgSize(0, 0);
}

VCButton* TOptionSet::NewSubPageButton(VLCtrl* parent, int text) {
  VCButton* button = NewButton(parent, OptionText("SelfDefine", text).c_str());
  button->SetBackColor(Theme(FrameColor), VC_STATUS_ALL);
  button->SetBackColor(Theme(WhiteColor), VC_STATUS_NORMAL);
  button->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  button->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TOptionSet::OnSubPageButton));
  return button;
}

void TOptionSet::Load() {
  const Bytes block = HeldBlock(0);
  for (const CheckField& c : checks) c.box->SetChecked(FieldAt<std::uint8_t>(block, c.offset) != 0 ? 1 : 0);
  for (const ComboField& c : combos) {
    // The width must match the one Save uses: a field of width 2 is read as 16 bits, anything else
    // as a single byte.
    const int value = c.width == 2 ? FieldAt<std::uint16_t>(block, c.offset) : FieldAt<std::uint8_t>(block, c.offset);
    c.box->SetCurSel(value);  // a value without an item keeps the earlier choice
  }
  for (const EditField& e : edits) SetIntText(e.edit, FieldAt<std::int32_t>(block, e.offset));
}

bool TOptionSet::Save(bool quiet) {
  if (!dirty_) return true;
  // The block is fetched anew rather than kept from Load, so what the pop-ups sent in the meantime
  // is not written back with old values.
  Bytes block = HeldBlock(0);
  for (const CheckField& c : checks) PutField<std::uint8_t>(block, c.offset, c.box->GetChecked() != 0 ? 1 : 0);
  for (const ComboField& c : combos) {
    // With nothing selected CurSel is negative. Cast to an unsigned field, -1 would become 65535,
    // so 0 is stored instead.
    const int index = c.box->CurSel < 0 ? 0 : c.box->CurSel;
    if (c.width == 2) PutField<std::uint16_t>(block, c.offset, static_cast<std::uint16_t>(index));
    else PutField<std::uint8_t>(block, c.offset, static_cast<std::uint8_t>(index));
  }
  for (const EditField& e : edits) PutField<std::int32_t>(block, e.offset, e.edit->Value());  // empty: 0
  if (SendBlock(0, block, GetOwnerForm(), quiet) != 0) return false;  // kept for another try
  dirty_ = false;
  return true;
}

void TOptionSet::OnMessage(int msg, std::int64_t, std::int64_t) {
  // Only marks the page: 1039 comes from drop-downs and 1329 from check boxes. MsgShow does the
  // sending, so several edits go out as one block.
  if (msg == 1039 || msg == 1329) dirty_ = true;
}

void TOptionSet::OnEditChanged(void* owner, korvane::kit::TEdit*, int) { static_cast<TOptionSet*>(owner)->dirty_ = true; }

void TOptionSet::OnSubPageButton(void* sender, unsigned short, int, int) {
  if (sender == confirmButton) {
    const D3DCOLORVALUE white = Theme(WhiteColor);
    RunPopupPage(new TOrderConfirmSet(), OptionText("SelfDefine", 239), 320, 360, &white);
  } else if (sender == typeButton) {
    RunPopupPage(new TOrderTypeSet(), OptionText("SelfDefine", 240), 400, 260, nullptr);
  } else if (sender == coverButton) {
    OpenCoverSet(GetOwnerForm());
  } else if (sender == listButton) {
    CreateHiddenTradeView(korvane::kViewListStyleDialog, nullptr);  // runs its own dialog
  }
}

void TOptionSet::ApplySkin() {
  SetBgColor(PageTheme(PageBack));
  // The panels lie over the page and hide what MsgDraw fills, so they need the background colour
  // themselves.
  for (VCPanel* p : {leftPanel, rightPanel, lowerPanel}) p->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  for (korvane::kit::TLabel* label : labels_) ApplyPageLabel(label);
  for (const CheckField& c : checks) ApplyPageCheck(c.box);
  for (const ComboField& c : combos) ApplyPageInput(c.box);
  for (const EditField& e : edits) ApplyPageInput(e.edit);
  for (VCButton* b : {confirmButton, typeButton, coverButton, listButton}) ApplyPlainButtonColors(b);
  RedrawLater();
}

void TOptionSet::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  static_cast<platform::gfx::RenderTarget*>(renderTarget)
      ->FillRectangle({0, 0, w, h}, platform::gfx::SolidBrush(PageTheme(PageBack)));
}

void TOptionSet::MsgSize(float, float h) {
  const bool english = OptionEnglish();
  // Two units right of the left panel's edge, which is 360 wide in English and 320 otherwise.
  const float right = english ? 362 : 322;
  leftPanel->SetPos(0, 0);
  leftPanel->SetSize(english ? 360 : 320, h);
  rightPanel->SetPos(right, 0);
  rightPanel->SetSize(500, 286);
  lowerPanel->SetPos(right, 287);
  // The constructor calls this with a height of 0, so the subtraction is guarded against a
  // negative size. A page 400 high gives 400 - 286 = 114.
  lowerPanel->SetSize(500, h > 286 ? h - 286 : 0);
}

void TOptionSet::MsgShow(char shown) {
  if (shown == 0) Save(false);
  else if (!dirty_) Load();  // a change the link did not take stays for the next try
}

// ---- The confirmation page -------------------------------------------------------

const int TOrderConfirmSet::kOffsets[8] = {64, 65, 82, 81, 83, 84, 85, 87};

TOrderConfirmSet::TOrderConfirmSet() {
  // Texts and kOffsets pair up by index, and the offsets are not in rising order: box 2 (text 237)
  // belongs to byte 82 and box 3 (text 238) to byte 81.
  const int kTexts[8] = {49, 50, 237, 238, 241, 242, 243, 407};
  const Bytes block = HeldBlock(0);
  for (int i = 0; i < 8; ++i) {
    boxes[i] = NewCheck(this, OptionText("SelfDefine", kTexts[i]).c_str());
    boxes[i]->Owner = this;
    boxes[i]->SetChecked(FieldAt<std::uint8_t>(block, kOffsets[i]) != 0 ? 1 : 0);
  }
  SetBgColor(Theme(WhiteColor));
}

void TOrderConfirmSet::OnMessage(int msg, std::int64_t w, std::int64_t) {
  if (msg != 1329) return;
  for (int i = 0; i < 8; ++i) {
    // w is the address of the box that was clicked; a message from any other sender runs through
    // the loop without effect.
    if (reinterpret_cast<std::int64_t>(boxes[i]) != w) continue;
    Bytes block = HeldBlock(0);  // only this box's byte changes
    PutField<std::uint8_t>(block, kOffsets[i], boxes[i]->GetChecked() != 0 ? 1 : 0);
    SendBlock(0, block, GetOwnerForm());
    return;
  }
}

void TOrderConfirmSet::MsgSize(float w, float) {
  for (int i = 0; i < 8; ++i) {
    boxes[i]->SetPos(20, 20 + 32.0f * i);
    // Keeps the width from going negative on a very narrow page; at 320 a box is 300 wide.
    boxes[i]->SetSize(w > 20 ? w - 20 : 0, 25);
  }
}

// ---- The order type page -----------------------------------------------------------

namespace {
const int kTypeLabels[5] = {53, 54, 55, 222, 223};
// One 16-bit field per row. The offsets are not evenly spaced (72 is followed by 75), so they
// can't be computed from the row number.
const int kTypeOffsets[5] = {68, 70, 72, 75, 77};
// Items ("PriceType" numbers) and the value each stores; row 2 codes its own way.
const std::vector<int> kFullItems = {0, 1, 2, 3, 4}, kFullValues = {4, 1, 0, 3, 2};
// An item list and its value list must have equal length, since they are matched by position. In
// row 2 the third entry shows text 4 and stores 1, while in the other rows text 4 is the fifth
// entry and stores 2.
const std::vector<int> kClearItems = {1, 3, 4}, kClearValues = {0, 2, 1};
const std::vector<int>& ItemsOf(int row) { return row == 2 ? kClearItems : kFullItems; }
const std::vector<int>& ValuesOf(int row) { return row == 2 ? kClearValues : kFullValues; }
}  // namespace

// Turns a position in the drop-down into the stored code. A position outside the list, such as the
// negative one for no selection, gives the first item's code: 4 in the full rows, 0 in row 2.
int TOrderTypeSet::ValueOfItem(int row, int item) {
  const auto& values = ValuesOf(row);
  return item >= 0 && item < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(item)] : values[0];
}

// The reverse of ValueOfItem, used to preselect a row. In a full row the stored 0 is found at
// position 2; in row 2 it is at position 0. The codes within a list are distinct, so each one
// leads back to a single item.
int TOrderTypeSet::ItemOfValue(int row, int value) {
  const auto& values = ValuesOf(row);
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] == value) return static_cast<int>(i);
  return 0;  // a value outside the row's list shows its first item
}

TOrderTypeSet::TOrderTypeSet() {
  const Bytes block = HeldBlock(0);
  for (int r = 0; r < 5; ++r) {
    labels[r] = NewLabel(this, OptionText("SelfDefine", kTypeLabels[r]).c_str(), 13, 400);
    labels[r]->SetHAlign(VC_H_ALIGN_RIGHT);
    labels[r]->SetVAlign(VC_V_ALIGN_CENTER);
    rows[r] = NewComBox(this);
    for (int item : ItemsOf(r)) rows[r]->AddItem(OptionText("PriceType", item).c_str(), 0, L"");
    rows[r]->Owner = this;
    rows[r]->SetCurSel(ItemOfValue(r, FieldAt<std::uint16_t>(block, kTypeOffsets[r])));
  }
  SetBgColor(Theme(WhiteColor));
}

void TOrderTypeSet::OnMessage(int msg, std::int64_t w, std::int64_t) {
  if (msg != 1039) return;
  for (int r = 0; r < 5; ++r) {
    if (reinterpret_cast<std::int64_t>(rows[r]) != w) continue;
    Bytes block = HeldBlock(0);
    // CurSel is a position and must go through the row's coding. Stored directly, the first item
    // of a full row would be written as 0, which reads back as the third item.
    PutField<std::uint16_t>(block, kTypeOffsets[r], static_cast<std::uint16_t>(ValueOfItem(r, rows[r]->CurSel)));
    SendBlock(0, block, GetOwnerForm());
    return;
  }
}

void TOrderTypeSet::MsgSize(float, float) {
  for (int r = 0; r < 5; ++r) {
    labels[r]->SetPos(0, 10 + 35.0f * r);
    labels[r]->SetSize(160, 25);
    rows[r]->SetPos(170, 10 + 35.0f * r);
    rows[r]->SetSize(170, 25);
  }
}

}  // namespace clicktrader
