/*
 * Four parameter pages show one ClientLink configuration list each, as a grid whose row 0 is the
 * header and whose row n shows record n - 1. The lists live in GetParamContainers(); FillRows
 * turns record bytes into cell text, and ApplyFilter asks for the rows to be refreshed from the
 * same list. On the overprice, stop-loss and price-seek pages a click sends the row's values to
 * the main shell as a "TradeParam" text command. The declared-volume page instead opens a number
 * box over the clicked cell and saves the changed record through ClientLink when the box loses
 * focus.
 */
#include "TradeParamPages.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "CellText.h"
#include "DisplayLang.h"
#include "Edits.h"
#include "Format.h"
#include "GridCtrl.h"
#include "KitBuild.h"
#include "ThemeControls.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"
#include "platform/Codepage.h"

namespace tradeviews {

namespace {

// List types of ClientLink's configuration lists.
constexpr std::uint8_t kOverpriceList = 2, kPriceSeekList = 3, kStoplossList = 4, kDecVolList = 6;

// Copies the record out of the list's raw bytes, so alignment does not matter and the caller's
// copy no longer depends on the list. Record must be trivially copyable, and bytes must point to
// at least sizeof(Record) bytes.
template <class Record>
Record ListRecord(const std::uint8_t* bytes) {
  Record record;
  std::memcpy(&record, bytes, sizeof record);
  return record;
}

// Keys are GBK bytes and are widened for display only; the click commands send the key's bytes as
// they are.
std::wstring CommodityText(const char (&key)[101]) { return platform::ToWide(FieldText(key), platform::kCodePageGbk); }

// The clicked row's record of a list, null past the list or on the header.
const std::uint8_t* ClickedRecord(std::int64_t packedCell, std::uint8_t listType) {
  // The low 32 bits of the packed cell are the row and the high 32 bits the column:
  // 0x0000000100000003 is row 3, column 1, which reads record 2. The row is taken as signed, so a
  // negative one fails the test below instead of becoming a huge index.
  const int row = std::int32_t(std::uint32_t(std::uint64_t(packedCell)));
  const ConfigList& list = GetParamContainers().lists[listType];
  if (row < 1 || std::uint32_t(row) > list.Count()) return nullptr;
  return list.Record(std::uint32_t(row - 1));
}

// The receiver reads the values by position: the pairs keep this order.
void SendTradeParam(TView* page, const char* command, const char* text) {
  if (korvane::IMainShellApi* shell = GetDisplayGlobals().mainShell) shell->SendCommand(page, "TradeParam", command, text);
}

// Applies the widths from column 0 on and ignores those beyond the grid's column count. The scroll
// extent and the scroll bars depend on the widths, so they are brought up to date once, after the
// last one.
void SetWidths(TDataInfo& page, TGridCtrl* grid, std::initializer_list<int> widths) {
  if (grid == nullptr) return;
  int c = 0;
  for (int width : widths)
    if (c < grid->ColCount) page.SetColumnWidth(c++, width, 1);
  grid->UpdateHorzExtent();
  grid->LayoutScrollBars();
}

}  // namespace

// ---- TOverpriceParam ----------------------------------------------------------------

TOverpriceParam::TOverpriceParam(std::uint8_t keepLight) : TParamInfo(keepLight) {
  listHeader_ = true;
  InitView(L"OverpriceParam", 3);
  SetViewType(25);
  Listen({19, 38});
}

void TOverpriceParam::ApplyColumnWidths() { SetWidths(*this, grid_, {130, 100, 100}); }

void TOverpriceParam::FillRows(int topRow) {
  FillListRows(GetParamContainers().lists[kOverpriceList], topRow, kAlignRight,
               [](const std::uint8_t* bytes, int column) {
                 const auto r = ListRecord<korvane::TOverPriceRow>(bytes);
                 if (column == 0) return CommodityText(r.Key);
                 return std::to_wstring(column == 1 ? r.Value1 : r.Value2);
               });
}

void TOverpriceParam::ApplyFilter() { RefreshListRows(GetParamContainers().lists[kOverpriceList]); }

void TOverpriceParam::OnCellClick(std::int64_t packedCell) {
  const std::uint8_t* bytes = ClickedRecord(packedCell, kOverpriceList);
  if (bytes == nullptr) return;
  const auto r = ListRecord<korvane::TOverPriceRow>(bytes);
  char text[260];
  // A key "CU" with values 3 and 4 gives "commodityno=CU;buylots=3;selllots=4;". The key field
  // holds at most 101 bytes, so the whole text fits the buffer.
  std::snprintf(text, sizeof text, "commodityno=%s;buylots=%d;selllots=%d;", FieldText(r.Key).c_str(), r.Value1,
                r.Value2);
  SendTradeParam(this, "OverpriceParam", text);
}

// ---- TStoplossParam -----------------------------------------------------------------

TStoplossParam::TStoplossParam(std::uint8_t keepLight) : TParamInfo(keepLight) {
  listHeader_ = true;
  themed_ = false;
  InitView(L"StoplossParam", 5);
  // Keeps the selection style the grid has once InitView is done; ApplySkin needs it later, so
  // this has to follow InitView.
  if (grid_ != nullptr) made_ = grid_->Style.selection;
  SetViewType(26);
  Listen({20});
}

void TStoplossParam::ApplySkin() {
  TParamInfo::ApplySkin();
  // The base class runs first and may restyle the grid; putting the kept style back afterwards
  // makes this page's selection look the same in every skin.
  if (grid_ != nullptr) grid_->Style.selection = made_;
}

void TStoplossParam::ApplyColumnWidths() { SetWidths(*this, grid_, {110, 55, 55, 55, 55}); }

void TStoplossParam::FillRows(int topRow) {
  FillListRows(GetParamContainers().lists[kStoplossList], topRow, kAlignRight,
               [](const std::uint8_t* bytes, int column) {
                 const auto r = ListRecord<korvane::TStopLossRow>(bytes);
                 // Value1 is four reserved bytes; loss, profit, float and keep follow.
                 const std::int32_t values[4] = {r.Value2, r.Value3, r.Value4, r.Value5};
                 // Column 0 is settled before the array is indexed, so the index never becomes -1.
                 // Columns 1 to 4 read entries 0 to 3, and a higher column repeats the last entry.
                 return column == 0 ? CommodityText(r.Key) : std::to_wstring(values[std::min(column, 4) - 1]);
               });
}

void TStoplossParam::ApplyFilter() { RefreshListRows(GetParamContainers().lists[kStoplossList]); }

void TStoplossParam::OnCellClick(std::int64_t packedCell) {
  const std::uint8_t* bytes = ClickedRecord(packedCell, kStoplossList);
  if (bytes == nullptr) return;
  const auto r = ListRecord<korvane::TStopLossRow>(bytes);
  char text[260];
  std::snprintf(text, sizeof text, "commodityno=%s;loss=%d;profit=%d;float=%d;keep=%d;", FieldText(r.Key).c_str(),
                r.Value2, r.Value3, r.Value4, r.Value5);
  SendTradeParam(this, "StoplossParam", text);
}

// ---- TPriceSeekParam ----------------------------------------------------------------

TPriceSeekParam::TPriceSeekParam(std::uint8_t keepLight) : TParamInfo(keepLight) {
  listHeader_ = true;
  InitView(L"PriceSeekParam", 3);
  SetViewType(27);
  Listen({21, 38});
}

void TPriceSeekParam::ApplyColumnWidths() { SetWidths(*this, grid_, {130, 130, 80}); }

void TPriceSeekParam::FillRows(int topRow) {
  FillListRows(GetParamContainers().lists[kPriceSeekList], topRow, kAlignRight,
               [](const std::uint8_t* bytes, int column) {
                 // DlMode, OutTick and DeepTick.
                 const auto r = ListRecord<korvane::TAssistOrderRow>(bytes);
                 if (column == 0) return CommodityText(r.Key);
                 if (column == 2) return std::to_wstring(r.Value3);
                 // Modes 0 to 4 take texts 94 to 98, so mode 2 with Value2 of 5 shows text 96
                 // followed by " + 5". Any other mode leaves the first part empty and the cell
                 // shows just " + 5".
                 const std::wstring mode =
                     r.Value1 >= 0 && r.Value1 <= 4 ? GetDisplayLang().SelfDefineText(94 + r.Value1) : std::wstring();
                 return mode + L" + " + std::to_wstring(r.Value2);
               });
}

void TPriceSeekParam::ApplyFilter() { RefreshListRows(GetParamContainers().lists[kPriceSeekList]); }

void TPriceSeekParam::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  if (msg == korvane::kViewMsgPriceSeekPageId) {
    // A zero or negative id leaves the earlier one in place. The message ends here either way and
    // does not reach the base class.
    if (object > 0) pageId_ = object;
    return;
  }
  TParamInfo::OnMessage(msg, data, object);
}

void TPriceSeekParam::OnCellClick(std::int64_t packedCell) {
  const std::uint8_t* bytes = ClickedRecord(packedCell, kPriceSeekList);
  if (bytes == nullptr) return;
  const auto r = ListRecord<korvane::TAssistOrderRow>(bytes);
  char text[260];
  // ctrl names the hosting page by the id it handed over, never an address.
  std::snprintf(text, sizeof text, "commodityno=%s;dlmode=%d;outtick=%d;deeptick=%d;ctrl=%lld;",
                FieldText(r.Key).c_str(), r.Value1, r.Value2, r.Value3, static_cast<long long>(pageId_));
  SendTradeParam(this, "PriceSeekParam", text);
}

// ---- TDecVolParam -------------------------------------------------------------------

class TDecVolParam::Sink : public VCCallback {
 public:
  // Receives the number box's events for the page. It holds a plain pointer to the page, which
  // owns it through sink_, so the two live equally long.
  explicit Sink(TDecVolParam* page) : page_(page) {}
  void OnKillFocus(void*) { page_->CommitValue(); }
  void OnMouseUp(void*, unsigned short, int, int) {}
  static void Wheel(void* owner, korvane::kit::TNumberEdit*, unsigned short, short delta) {
    if (owner != nullptr) static_cast<Sink*>(owner)->page_->OnValueWheel(delta);
  }

 private:
  TDecVolParam* page_;
};

TDecVolParam::TDecVolParam(std::uint8_t keepLight) : TParamInfo(keepLight), sink_(std::make_unique<Sink>(this)) {
  listHeader_ = true;
  InitView(L"DecVolParam", 3);
  SetViewType(31);
  Listen({23, 38});
  edit_ = CreateThemeNumberEdit(grid_, keepLight != 0);
  edit_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(700));
  edit_->SetHAlign(VC_H_ALIGN(2));
  edit_->SelectAllOnFocus = false;
  edit_->AllowMinus = false;
  edit_->AllowDecimal = false;
  edit_->WheelOwner = sink_.get();
  edit_->OnWheel = &Sink::Wheel;
  edit_->SetOnKillFocus(static_cast<VCCallback*>(sink_.get()), static_cast<VCOnNotify>(&Sink::OnKillFocus));
  edit_->SetOnMouseUp(static_cast<VCCallback*>(sink_.get()), static_cast<VCOnMouse>(&Sink::OnMouseUp));
  edit_->Hide();
}

TDecVolParam::~TDecVolParam() {
  // The box goes with the grid; its events must not reach a page being freed.
  if (edit_ != nullptr) {
    // The handler is removed before the box is hidden, so a focus loss caused by hiding cannot run
    // CommitValue and save a record during destruction.
    edit_->SetOnKillFocus(nullptr, nullptr);
    edit_->Hide();
  }
}

void TDecVolParam::ApplyColumnWidths() { SetWidths(*this, grid_, {70, 102, 113}); }

void TDecVolParam::FillRows(int topRow) {
  korvane::IClientLink* link = TradeLink();
  // Read once per fill and captured by reference, rather than looked up again for each option row.
  const std::wstring optionMark = GetDisplayLang().GetText(L"CoverCommodity", 2);
  FillListRows(GetParamContainers().lists[kDecVolList], topRow, kAlignRight, [&](const std::uint8_t* bytes, int column) {
    const auto r = ListRecord<korvane::TDeclaredVolRow>(bytes);
    if (column == 1) return std::to_wstring(r.Value);
    if (column == 2) return std::to_wstring(r.FileValue) + L"~" + std::to_wstring(r.FileValue2);
    // The commodity's name; an unknown commodity leaves the cell empty.
    const korvane::TCommodityEntry* commodity = nullptr;
    // The lookup counts only when it returns exactly one entry with a non-null pointer. Without a
    // link the name cells stay empty while the other two columns still show their values.
    if (link == nullptr || link->GetCommodities("", FieldText(r.Key).c_str(), &commodity, 1, false) != 1 ||
        commodity == nullptr)
      return std::wstring();
    std::wstring name;
    Utf8ToWstring(FieldText(commodity->Core.Name).c_str(), name);
    if (commodity->Core.CommodityType == 'O') name += optionMark;
    return name;
  });
}

void TDecVolParam::ApplyFilter() { RefreshListRows(GetParamContainers().lists[kDecVolList]); }

void TDecVolParam::OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) {
  // The box is placed at a fixed cell position, so after a scroll it would lie over another row.
  // Once it is hidden CommitValue returns early, so a later focus loss does not save the typed
  // value.
  if (type == kGridScrolled && edit_ != nullptr && edit_->IsShow()) edit_->Hide();
  TParamInfo::OnNotify(type, a, b, c);
}

void TDecVolParam::OnCellClick(std::int64_t packedCell) {
  const int row = std::int32_t(std::uint32_t(std::uint64_t(packedCell)));
  const int column = std::int32_t(std::uint64_t(packedCell) >> 32);
  const std::uint8_t* bytes = ClickedRecord(packedCell, kDecVolList);
  // Only the value column can be edited; clicks on the name or the range do nothing.
  if (column != 1 || bytes == nullptr || grid_ == nullptr) return;
  // The page keeps its own copy, so CommitValue checks against the limits of the clicked record
  // even if the list changes while the trader types.
  edited_ = ListRecord<korvane::TDeclaredVolRow>(bytes);
  edit_->SetText(std::to_wstring(edited_.Value).c_str());
  edit_->MaxValue = edited_.FileValue2;
  // The box itself starts at 0; the record's lower limit, FileValue, is checked in CommitValue.
  edit_->MinValue = 0;
  const D2D_RECT_F cell = grid_->GetCellRect(TCellKey{row, column});
  edit_->SetPos(cell.left, cell.top);
  // One unit wider and one lower than the cell: a cell from 70 to 172 and from 20 to 40 gives a
  // box of 103 by 19.
  edit_->SetSize(cell.right - cell.left + 1, cell.bottom - cell.top - 1);
  edit_->SetFrameColor(ThemeColour(9, keepLight_ != 0), VC_STATUS_ALL);
  // The box must be showing before it can commit, because CommitValue ignores a hidden one.
  edit_->Show();
  edit_->SetFocus();
}

// Moves the value by one per wheel event, whatever the size of delta. The record's limits are not
// applied here; CommitValue checks them.
void TDecVolParam::OnValueWheel(int delta) {
  if (delta == 0) return;
  wchar_t text[32] = {};
  edit_->GetText(text, 32);
  const long value = std::wcstol(text, nullptr, 10) + (delta > 0 ? 1 : -1);
  edit_->SetText(std::to_wstring(value).c_str());
}

void TDecVolParam::CommitValue() {
  // Hiding the box below also marks the edit as finished: a second focus loss, for instance when
  // the message box opens, stops at this test, so one edit is not handled twice.
  if (edit_ == nullptr || !edit_->IsShow()) return;
  wchar_t text[32] = {};
  edit_->GetText(text, 32);
  // Empty text reads as 0. A text of "-1" wraps to 4294967295 and so fails against any smaller
  // upper limit.
  const std::uint32_t value = std::uint32_t(std::wcstoul(text, nullptr, 10));
  // With limits 10 and 50, both 10 and 50 are accepted, while 9 and 51 bring up the message and
  // nothing is saved.
  edit_->Hide();
  // Compared as the server keeps them: unsigned.
  if (value > std::uint32_t(edited_.FileValue2) || value < std::uint32_t(edited_.FileValue)) {
    const TDisplayLang& lang = GetDisplayLang();
    ShowMessageBox(GetOwnerForm(), lang.SelfDefineText(47).c_str(), lang.SelfDefineText(327).c_str(), 0, 0, 0);
    return;
  }
  // Only Value changes; the key and the limits go back as they were read. The list in
  // GetParamContainers() is not touched here, and without a link nothing is sent.
  korvane::TDeclaredVolRow record = edited_;
  record.Value = std::int32_t(value);
  edited_ = record;
  if (korvane::IClientLink* link = TradeLink()) link->SaveConfigList(kDecVolList, &record, 1);
}

}  // namespace tradeviews
