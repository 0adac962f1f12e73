/*
 * Fills the repair tab from a quote click, a contract change or an order row, and turns its
 * controls into one repair order. The three entries store the spread in current_, refresh cover_
 * through LoadPriceFormat and then call ShowSpread, in that order, because the later steps read
 * current_. RepairFromRow afterwards overwrites ratios, hedges and order number with the row's
 * own. Send gathers the controls through Input and passes the result to SendRepairOrder, whether
 * the button or another caller started it.
 */
#include "ManualRepairCtrl.h"

#include <algorithm>
#include <cstring>

#include "ControlThemes.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Palette.h"
#include "PriorityTypeCtrl.h"
#include "SpreadHandOver.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "korvane/PipeRecords.h"

namespace autoorder {

namespace {

constexpr int kRepairOpenCloseId = 8;
constexpr std::size_t kRepairQtyChars = 101, kRepairNoChars = 50;

// The open/close entry a repaired order's first two leg offsets choose
// (the list holds texts 18, 19, 20); -1 keeps the current choice.
int RepairOffsetEntry(char first, char second) {
  // Only an opposite second leg stops the choice: 'C' with 'C' or 'N' gives 1, 'C' with 'O' gives
  // -1, 'O' with 'O' gives 0 and 'O' with 'T' gives -1.
  switch (first) {
    case 'C':
    case 'T': return second == 'O' ? -1 : 1;          // text 272 is not in the list
    case 'O': return second == 'C' || second == 'T' ? -1 : 0;  // nor is text 271
    case 'N': return -1;
    default: return 0;
  }
}

// Block911 is read as packed 32-bit counts, four bytes a leg, so leg 2 sits in bytes 8 to 11.
// memcpy is used because the block need not be aligned for an int32.
std::int32_t RepairFilled(const korvane::TSpreadOrderData& row, int leg) {
  std::int32_t filled = 0;
  std::memcpy(&filled, row.Block911 + 4 * leg, sizeof filled);
  return filled;
}

}  // namespace

ManualRepairCtrl::ManualRepairCtrl() {
  // Ui() exposes the same leg controls that rows_ owns, so reads through either see one state.
  ui_.legs = rows_.legs;
  current_.LegDirect[0] = 'B';
  current_.LegDirect[1] = 'S';
  // The controls must exist before PlaceRows and ApplyTheme, which use their pointers unchecked.
  CreateControls();
  PlaceRows(2);
  ApplyTheme();
  if (korvane::IClientLink* link = GetServices().clientLink) {
    link->RegisterSpi(korvane::kSpiCommon, static_cast<korvane::ICommonSpi*>(this));
    rights_.store(link->GetFunctionRights());
  }
}

ManualRepairCtrl::~ManualRepairCtrl() {
  if (korvane::IClientLink* link = GetServices().clientLink)
    link->UnregisterSpi(korvane::kSpiCommon, static_cast<korvane::ICommonSpi*>(this));
}

void ManualRepairCtrl::CreateControls() {
  auto* self = static_cast<VCCallback*>(this);
  rows_.Create(this, LegHandlersOf(this, &ManualRepairCtrl::OnBoxClick, &ManualRepairCtrl::OnWheel), ui_.labels);
  const float field = SpreadTabField();
  auto row = [&](unsigned text) { return AddSpreadTabRow(this, text, ui_.labels); };
  ui_.openCloseRow = row(17);
  ui_.openClose = AddOpenCloseList(ui_.openCloseRow, kRepairOpenCloseId, this);
  ui_.quantityRow = row(33);
  ui_.quantity = PlaceIn(ui_.quantityRow, new CFEditCtrl(nullptr), field, 0, 145, 25);
  ui_.quantity->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT(400));
  ui_.quantity->SetMaxLength(5);
  ui_.quantity->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&ManualRepairCtrl::OnWheel));
  ui_.orderNoRow = row(40);
  ui_.orderNo = PlaceIn(ui_.orderNoRow, new CFEditCtrl(nullptr), field, 0, 145, 25);
  ui_.orderNo->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT(400));
  ui_.orderNo->SetTipText(GetLangText(41));
  // Ten characters hold the largest number RepairFromRow writes, 4294967295.
  ui_.orderNo->SetMaxLength(10);
  // The trader cannot type here; the number comes from RepairFromRow and is cleared by ShowSpread.
  ui_.orderNo->SetEnabled(false);
  ui_.send = AddSpreadSendButton(this, self, static_cast<VCOnMouse>(&ManualRepairCtrl::OnSendClick));
}

// Stacks the common rows 35 apart below the leg rows, so it has to run again whenever the number
// of legs may have changed.
void ManualRepairCtrl::PlaceRows(int legs) {
  const float y = kSpreadLegRowHeight * float(legs);
  ui_.openCloseRow->SetPos(0, y + 17);
  ui_.quantityRow->SetPos(0, y + 52);
  ui_.orderNoRow->SetPos(0, y + 87);
  ui_.send->SetPos(20, y + 122);
}

void ManualRepairCtrl::ApplyTheme() {
  const D3DCOLORVALUE back = ThemeColors::Color(47);
  SetBgColor(back);
  for (VCBaseCtrl* p : {ui_.openCloseRow, ui_.quantityRow, ui_.orderNoRow}) p->SetBgColor(back);
  // A copy, so that the leg controls collected below do not pile up in ui_.labels with each theme
  // change.
  std::vector<CFStaticCtrl*> statics = ui_.labels;
  std::vector<VCEdit*> edits = {ui_.quantity, ui_.orderNo};
  std::vector<VCSpinEdit*> spins;
  std::vector<CFComboBoxCtrl*> lists = {ui_.openClose};
  std::vector<CFCheckBoxCtrl*> boxes;
  std::vector<VCPanel*> buttons = {ui_.send};
  rows_.CollectThemed(statics, edits, spins, lists, boxes, buttons, back);
  ApplyStaticTheme(statics.data(), int(statics.size()));
  ApplyEditTheme(edits.data(), int(edits.size()));
  ApplySpinEditTheme(spins.data(), int(spins.size()));
  ApplyComboBoxTheme(lists.data(), int(lists.size()));
  ApplyCheckBoxTheme(boxes.data(), int(boxes.size()));
  ApplyButtonColors(buttons.data(), int(buttons.size()));
  rows_.ColourTitles(current_);
}

bool ManualRepairCtrl::FillUserList() { return rows_.FillAccounts(GetParentCtrl()); }

// Sets cover_ alone, which Input hands on as coverMode. Without a link, a code or a definition
// found, cover_ keeps its value.
void ManualRepairCtrl::LoadPriceFormat() {
  korvane::IClientLink* link = GetServices().clientLink;
  korvane::TSpreadDefEntry def{};
  if (link != nullptr && current_.Code[0] != 0 && link->GetSpreadDefs(current_.Code, &def, 1, false, 'N') > 0)
    cover_ = def.TradeMode;
}

void ManualRepairCtrl::ShowSpread(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config,
                                  bool same, bool editable) {
  rows_.ShowSpread(spread, config, same);
  rows_.SetEditable(editable);
  const int legs = SpreadTabLegs(spread);
  PlaceRows(legs);
  // A repeated click on the same spread keeps the typed quantity, while the order number is
  // cleared either way, so a caller that wants one must set it afterwards.
  if (!same) ui_.quantity->SetText(L"1");
  ui_.orderNo->SetText(L"");
}

void ManualRepairCtrl::SetSpreadQuote(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config,
                                      char direct, double) {
  if (spread.LegCount < 2) return rows_.Reset();
  // Compared before current_ is overwritten, and bounded by the field size so that a code without
  // a terminator is not overrun.
  const bool same = std::strncmp(spread.Code, current_.Code, sizeof spread.Code) == 0;
  PriorityTypeCtrl* options = SpreadOptionsPopup();
  const std::optional<char> side = QuoteClickSide(same, direct, options != nullptr && options->Options().SameDirect != 0);
  // No side means the click is ignored and the tab keeps its content.
  if (!side) return;
  current_ = spread;
  // Inverts the fresh copy, so repeated 'B' clicks do not flip the legs back and forth.
  if (*side == 'B') InvertLegs(current_);
  LoadPriceFormat();
  ShowSpread(current_, config, same, true);
  Redraw();
}

void ManualRepairCtrl::SetSpreadContract(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config) {
  if (spread.LegCount < 2) return rows_.Reset();
  // A contract change to the spread already shown returns here, so it does not wipe what the
  // trader entered.
  if (std::strncmp(spread.Code, current_.Code, sizeof spread.Code) == 0) return;
  current_ = spread;
  LoadPriceFormat();
  ShowSpread(current_, config, false, true);
  Redraw();
}

void ManualRepairCtrl::RepairFromRow(const korvane::TSpreadOrderData& row) {
  korvane::IClientLink* link = GetServices().clientLink;
  korvane::TSpreadDefEntry def{};
  // One zeroed byte more than the field, so the code is terminated even when SpreadNo is full.
  char code[sizeof row.Order.SpreadNo + 1] = {};
  std::memcpy(code, row.Order.SpreadNo, sizeof row.Order.SpreadNo);
  if (link == nullptr || link->GetSpreadDefs(code, &def, 1, false, 'N') <= 0) return;
  // The order's leg settings are put into the shape of a configuration, so ShowSpread can show
  // them the way it shows a stored one.
  korvane::TSpreadConfig config{};
  const int legs = SpreadTabLegs(def);
  for (int i = 0; i < legs; ++i) {
    config.LegCode[i] = std::int8_t(row.Order.LegPriceType[i] & 0xFF);
    config.LegNumber[i] = row.Order.LegPriceOffset[i];
    config.LegFlag[i] = row.Order.LegOption[i];
    config.LegNumber2[i] = std::int32_t(row.Order.LegOptionValue[i]);
    config.LegValue[i] = row.Order.LegRatio[i];
  }
  // Any direction other than 'B' is taken as 'S'.
  for (int i = 0; i < legs; ++i) def.LegDirect[i] = row.Order.LegDirect[i] == 'B' ? 'B' : 'S';
  // The legs' accounts as a trader's choice: leg A's first goes to every
  // leg, then each leg takes its own.
  current_ = def;
  for (int i = 0; i < legs; ++i)
    rows_.SelectAccount(i, DecodeName(row.Order.LegUserNo[i], sizeof row.Order.LegUserNo[i]));
  if (const int entry = RepairOffsetEntry(row.Order.LegOffset[0], row.Order.LegOffset[1]); entry >= 0)
    ui_.openClose->SetCurSel(entry);
  LoadPriceFormat();
  ShowSpread(current_, &config, false, false);
  const std::int64_t qty = std::int32_t(row.Order.OrderQty);
  for (int i = 0; i < legs; ++i) {
    const std::int64_t ratio = std::int32_t(std::uint32_t(def.LegQty[i] & 0xFFFFFFFFu));
    // What the leg still lacks: ratio 2, quantity 5 and 7 filled give 3, while an overfilled leg
    // gives 0 and anything above 999 is cut to 999. The sum is done in 64 bits because the product
    // of two 32-bit values may not fit in 32. It runs after ShowSpread, so these values are the
    // last written.
    const std::int64_t missing = ratio * qty - RepairFilled(row, i);
    rows_.legs[i].ratio->SetValue(int(std::clamp<std::int64_t>(missing, 0, 999)));
    const korvane::TContractEntry* contract = def.Legs[i];
    const bool offset = contract != nullptr && contract->Commodity != nullptr &&
                        HasOffset(contract->Commodity->Core.CoverMode);
    const char hedge = row.Order.LegHedge[i];
    // A leg whose contract or commodity is missing, or has no offset, gets 'N'. Otherwise 'B' and
    // 'N' stay and any other hedge becomes 'T'.
    rows_.SetHedge(i, !offset ? 'N' : (hedge == 'B' || hedge == 'N' ? hedge : 'T'));
  }
  // Has to follow ShowSpread, which empties this field. The id is cut to its low 32 bits.
  ui_.orderNo->SetText(std::to_wstring(std::uint32_t(row.Id)).c_str());
  Redraw();
}

void ManualRepairCtrl::OnSelChange(int id, int index) { rows_.OnListChange(id, index, LegCount()); }

void ManualRepairCtrl::OnEditChange(void* sender, const wchar_t* text) {
  rows_.RefreshHint(sender, current_, text != nullptr ? text : L"");
}

void ManualRepairCtrl::OnButtonClick(VLCtrl* sender, unsigned short, int, int) { rows_.ToggleHedge(sender); }

void ManualRepairCtrl::OnBoxClick(void* sender, unsigned short, int, int) { rows_.RefreshHint(sender, current_); }

void ManualRepairCtrl::OnWheel(void* sender, unsigned short, short delta) {
  // The sender arrives as a plain address, so the quantity box is compared through its VCBaseCtrl
  // base. Other senders are left to the leg rows.
  if (sender == static_cast<VCBaseCtrl*>(ui_.quantity)) return WheelSpreadCount(ui_.quantity, delta);
  rows_.Wheel(sender, delta);
}

// A snapshot of the controls with no checks of its own; the two texts are read with a length
// limit.
RepairOrderInput ManualRepairCtrl::Input() const {
  RepairOrderInput in;
  in.rights = rights_.load();
  in.spread = current_;
  in.coverMode = cover_;
  in.quantity = LegEditText(ui_.quantity, kRepairQtyChars);
  in.openClose = ui_.openClose->GetCurSel();
  in.orderNo = LegEditText(ui_.orderNo, kRepairNoChars);
  rows_.Read(in);
  return in;
}

bool ManualRepairCtrl::Send() { return SendRepairOrder(Input()); }

void ManualRepairCtrl::OnSendClick(void* sender, unsigned short, int, int) {
  if (sender == static_cast<VCBaseCtrl*>(ui_.send)) Send();
}

void ManualRepairCtrl::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  D2dPainter painter(renderTarget);
  painter.FillRect(MakeRectF(0, 0, w, h), ThemeColors::Color(47));
}

void ManualRepairCtrl::MsgSize(float w, float h) {
  // The base class handles the size first; the leg rows then follow the width alone.
  VCBaseCtrl::MsgSize(w, h);
  rows_.Size(w);
}

}  // namespace autoorder
