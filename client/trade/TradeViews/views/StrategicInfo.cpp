/*
 * Fills a grid with strategy orders from the page of records the base view holds, and sends the
 * user's choices back to the server as actions. UpdateRows and FillRows turn records into cells
 * through GetCellData, and FillRows also notes in shownIds_ which order each grid row displays.
 * The buttons look their order up through that map, while clicks, double clicks and the log read
 * the current page directly. SetFilter must store the filter before ApplyFilter runs, because both
 * the table query and the action requests are built from the stored copy.
 */
#include "StrategicInfo.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "CellText.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "Factory.h"
#include "Format.h"
#include "GridCtrl.h"
#include "Globals.h"
#include "KitBuild.h"
#include "PageFill.h"
#include "Painter.h"
#include "StrategicLog.h"
#include "ThemeControls.h"
#include "UserFilter.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/TradeRequestRecords.h"
#include "korvane/vorn/VCMenu.h"

namespace tradeviews {

namespace {

// The bands are fixed and depend on each other: the grid ends at 245, the 20-high buttons run from
// 250 to 270, and the log takes everything from 275 down. Changing one means moving the others.
constexpr float kGridHeight = 245;
constexpr float kButtonTop = 250;
constexpr float kLogTop = 275;
constexpr int kDetailWidth = 760;
constexpr int kDetailHeight = 450;
constexpr int kDetailTitle = 335;  // "SelfDefine"

// Slots count from 1 and are 4 bytes wide, so n = 3 reads bytes 8 to 11 of Params; n = 0 would
// read before the field. The copy avoids relying on the field's alignment.
std::uint32_t StrategyParam(const korvane::TExt2Data& row, int n) {
  std::uint32_t value = 0;
  std::memcpy(&value, row.Insert.Params + 4 * (n - 1), sizeof value);
  return value;
}

// Reads bytes 24 to 31, which start where integer slot 7 starts. Kind 'F' reads slot 7 as an
// integer and kind 'H' reads this double, so ParamKind has to be known before either is used.
double Param7Double(const korvane::TExt2Data& row) {
  double value = 0;
  std::memcpy(&value, row.Insert.Params + 24, sizeof value);
  return value;
}

// The unsigned value is shown as signed: 0xFFFFFFFF comes out as -1.
std::wstring NumberText(std::uint32_t value) { return std::to_wstring(std::int32_t(value)); }

// Takes the part before the first bar; a contract without a bar is returned whole, because substr
// with npos runs to the end. Characters are widened one by one, which suits ASCII codes only.
std::wstring ExchangeText(const std::string& contract) {
  const std::string exchange = contract.substr(0, contract.find('|'));
  return std::wstring(exchange.begin(), exchange.end());
}

}  // namespace

namespace {

TDataInfo* MakeStrategyOrders(int, std::uint8_t keepLight, korvane::GridClickCallback, std::uint8_t) {
  return new TStrategicInfo(keepLight);
}

}  // namespace

// The factory's number for this view differs from kViewType, which the constructor hands to
// SetViewType; the two are not interchangeable.
void RegisterStrategyViews() { SetViewMaker(korvane::kViewStrategyOrders, &MakeStrategyOrders); }

// Splits the digits in pairs from the right: 93015 gives 9, 30 and 15, shown as 09:30:15. The
// parts are not range-checked, so 250000 shows as 25:00:00.
std::wstring FormatTimeOfDay(std::uint32_t t) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%02d:%02d:%02d", int(t / 10000), int(t / 100 % 100), int(t % 100));
  return text;
}

// Takes the kit's menu and button callbacks and passes them to the view. It keeps a bare pointer
// to the view, which owns it.
class TStrategicInfo::Sink : public VCCallback {
 public:
  explicit Sink(TStrategicInfo* view) : view_(view) {}
  void OnCommand(void*, unsigned int id) { view_->OnMenuCommand(id); }
  // The button is found by comparing the sender with the view's three pointers; its index is the
  // Button value that OnActionButton expects.
  void OnClick(void* sender, unsigned short, int, int) {
    for (int b = 0; b < 3; ++b)
      if (sender == view_->buttons_[b]) view_->OnActionButton(b);
  }

 private:
  TStrategicInfo* view_;
};

TStrategicInfo::TStrategicInfo(std::uint8_t keepLight) : TDataInfo(keepLight) {
  SetViewType(kViewType);
  // Has to exist before InitView, which gives this pointer to the buttons and to the menu.
  sink_ = std::make_unique<Sink>(this);
  InitView(L"TStrategicInfo", kColumns);
  if (grid_ != nullptr) grid_->DrawBorder = true;
  // Made after InitView, so log_ is still null while the columns and buttons are set up.
  log_ = new TStrategicLog(keepLight);
  AddChild(log_);
  // The log is registered here because this view creates it directly; the destructor takes it out
  // again before deleting it.
  GetDataView().AddView(log_);
  key_.SortColumn = 3;
}

TStrategicInfo::~TStrategicInfo() {
  // The panel and its frame go first: nothing of theirs outlives the view.
  detail_.reset();
  // Both views leave the data view before the log is deleted, so no arriving log line can be
  // passed to freed memory. The check skips this when the data view is already gone.
  if (DataViewExists()) {
    GetDataView().RemoveView(this);
    GetDataView().RemoveView(log_);
  }
  if (menu_ != nullptr) menu_->Hide();
  // The child is unlinked before it is deleted, otherwise the parent's list would still hold the
  // freed pointer.
  DelChild(log_);
  delete log_;
}

void TStrategicInfo::InitView(const wchar_t* section, int columnCount) {
  TDataInfo::InitView(section, columnCount);
  if (grid_ != nullptr) {
    grid_->ColumnDrag = true;
    grid_->FixedCols = 0;
  }
  const TDisplayLang& lang = GetDisplayLang();
  // Text numbers in Button order. Position b here, in buttons_ and in kActions of OnActionButton
  // must mean the same action, or a button would do something other than its caption says.
  const int texts[3] = {1, 0, 3};  // resume, suspend, cancel
  for (int b = 0; b < 3; ++b) {
    // A second InitView call keeps the existing buttons and only rebuilds the columns; BuildMenu
    // guards itself in the same way.
    if (buttons_[b] != nullptr) continue;
    buttons_[b] = CreateThemeButton(this, lang.GetText(L"ConditionMenu", texts[b]).c_str(), keepLight_ != 0);
    buttons_[b]->SetOnClick(static_cast<VCCallback*>(sink_.get()), static_cast<VCOnMouse>(&Sink::OnClick));
  }
  LoadColumns();
  RefreshHeader();
  RefreshColumnLists();
  ApplyColumnWidths();
  BuildMenu();
}

void TStrategicInfo::BuildMenu() {
  if (menu_ != nullptr) return;
  const TDisplayLang& lang = GetDisplayLang();
  menu_ = std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0);
  // The last argument is the id OnMenuCommand switches on, so the two lists change together. Id 38
  // belongs to the separator and falls to the default branch there.
  menu_->InsertMenu(-1, lang.GetText(L"ConditionMenu", 5).c_str(), 35);
  menu_->InsertMenu(-1, lang.GetText(L"ConditionMenu", 6).c_str(), 36);
  menu_->InsertMenu(-1, lang.GetText(L"ConditionMenu", 7).c_str(), 37);
  menu_->InsertMenu(-1, L"-", 38);
  menu_->InsertMenu(-1, lang.GetText(L"OrderMenu", 4).c_str(), 4);
  menu_->InsertMenu(-1, lang.SelfDefineText(51).c_str(), 5);
  menu_->InsertMenu(-1, lang.GetText(L"HoldMenu", 5).c_str(), 6);
  menu_->SetOnCommand(sink_.get(), static_cast<VCOnMenuCommand>(&Sink::OnCommand));
  ApplyMenuSkin(menu_.get());
}

// ---- Filter and actions ------------------------------------------------------------

std::vector<korvane::TTableConfigItem> TStrategicInfo::BuildTableFilter() const {
  std::vector<korvane::TTableConfigItem> entries;
  if (!hasFilter_) return entries;
  // A key over 100 characters goes out in several entries, as the other
  // lists send theirs: cutting it would drop accounts.
  AppendKeyItems(entries, 2, MakeFilterKey(filter_));
  // When the key yields no entry, one empty entry still goes out: ApplyFilter sends an empty list
  // as a null pointer, which is what having no filter at all looks like.
  if (entries.empty()) entries.push_back(korvane::TTableConfigItem{2, {}});
  return entries;
}

void TStrategicInfo::ApplyFilter() {
  const std::vector<korvane::TTableConfigItem> entries = BuildTableFilter();
  GetDataView().QueryTable(TableName(), entries.empty() ? nullptr : entries.data(), std::uint32_t(entries.size()));
}

// The record is copied, so the caller's need not outlive the call. hasFilter_ is kept apart
// because a cleared filter_ has Kind 0, the same value a single account's filter has.
void TStrategicInfo::SetFilter(const korvane::TAccountFilterRecord* record) {
  hasFilter_ = record != nullptr;
  filter_ = record != nullptr ? *record : korvane::TAccountFilterRecord{};
  if (log_ != nullptr) log_->SetFilter(record);
  ApplyFilter();
  RefreshHeader();
  RefreshColumnLists();
  ApplyColumnWidths();
}

void TStrategicInfo::SendAction(const korvane::TExt2Data* row, char action, bool all) {
  korvane::TExt2ActionReq request{};
  // Only a single account's filter names whose orders the action is for; a
  // group or no filter sends the fields empty.
  if (hasFilter_ && filter_.Kind == 0) {
    // One byte less than the field is copied, so the last byte keeps the zero from the initialiser
    // and the text stays terminated.
    std::memcpy(request.Sign, filter_.Sign, sizeof request.Sign - 1);
    std::memcpy(request.UserNo, filter_.User, sizeof request.UserNo - 1);
  }
  // Id 0 addresses all orders, and a null row also ends up as 0 even when all is false. A caller
  // that means one order must therefore check its row first, as OnActionButton does.
  request.RecordId = all || row == nullptr ? 0 : std::uint32_t(row->RecordId);
  request.Action = action;
  std::uint32_t requestId = 0;
  // Without a trade link nothing is sent; the request id that comes back is not kept.
  if (korvane::IClientLink* link = TradeLink()) link->ActionExt2(&request, &requestId);
}

// The three action items address all orders of the filter's account, not the row the menu was
// opened on.
void TStrategicInfo::OnMenuCommand(unsigned int id) {
  switch (id) {
    case 35: SendAction(nullptr, 'S', true); break;
    case 36: SendAction(nullptr, 'R', true); break;
    case 37: SendAction(nullptr, 'C', true); break;
    case 4: ShowColumnSetup(); break;
    case 5: AutoSizeColumns(); break;
    case 6: Export(); break;
    default: break;
  }
}

void TStrategicInfo::OnActionButton(int button) {
  // The order is looked up by what the row displayed, not by what the page holds at that position
  // now, so a page that moved under the user cannot redirect a cancel to another order.
  const korvane::TExt2Data* row = ShownRowAt(grid_ != nullptr ? grid_->CurrentRow : 0);
  if (row == nullptr) return;
  // Same order as the Button enum: resume, suspend, cancel.
  static constexpr char kActions[3] = {'R', 'S', 'C'};
  if (button >= 0 && button < 3) SendAction(row, kActions[button], false);
}

void TStrategicInfo::Export() {
  std::wstring path;
  // The table is exported by name rather than from the grid's cells. When the dialog returns
  // false, nothing is written.
  if (ChooseSaveFile(GetOwnerForm(), title_.c_str(), path, L".csv;.txt")) ExportTableTo(TableName(), path, 0, "strategy orders");
}

// ---- Rows and cells ------------------------------------------------------------------

const korvane::TExt2Data* TStrategicInfo::RowAt(int gridRow) const {
  const std::uint8_t* bytes = GetRowData(gridRow);
  if (bytes == nullptr) return nullptr;
  // Grid row 0 is the header, so row 1 shows record 0: with page_.first at 40, grid row 43 is
  // entry 2 of the page. The index is not checked again here, because GetRowData has already
  // returned data for the row.
  const std::int64_t i = std::int64_t(gridRow) - 1 - page_.first;
  // A record shorter than the struct is refused, since reading it as TExt2Data would run past its
  // end.
  if (page_.records[std::size_t(i)].size() < sizeof(korvane::TExt2Data)) return nullptr;
  // Points into the page, so it holds only until the page is replaced; whoever needs the row
  // longer has to copy it.
  return reinterpret_cast<const korvane::TExt2Data*>(bytes);
}

// Tries the same grid row first, then searches the page by id. If row 5 showed order 812 and a new
// order pushed it to row 6, the search still finds 812; if it has left the page, the result is
// null and the button does nothing.
const korvane::TExt2Data* TStrategicInfo::ShownRowAt(int gridRow) const {
  const auto shown = shownIds_.find(gridRow);
  if (shown == shownIds_.end()) return nullptr;
  const korvane::TExt2Data* row = RowAt(gridRow);
  if (row != nullptr && std::uint32_t(row->RecordId) == shown->second) return row;
  // Bounded by both the page's count and the records actually held, as either may be the smaller.
  for (std::uint32_t i = 0; i < page_.count && i < page_.records.size(); ++i) {
    if (page_.records[i].size() < sizeof(korvane::TExt2Data)) continue;
    const auto* other = reinterpret_cast<const korvane::TExt2Data*>(page_.records[i].data());
    if (std::uint32_t(other->RecordId) == shown->second) return other;
  }
  return nullptr;
}

void TStrategicInfo::UpdateRows(const void*) {
  const int top = GetTopRow();
  const korvane::TExt2Data* selected = RowAt(grid_ != nullptr ? grid_->CurrentRow : 0);
  // The log is reloaded only when the selected row holds another order. ShowStrategy clears the
  // log and asks the server again, so without this test every table update would empty it.
  if (selected != nullptr && log_ != nullptr && std::uint32_t(selected->RecordId) != log_->ShownId())
    log_->ShowStrategy(selected);
  FillRows(top);
}

void TStrategicInfo::FillRows(int topRow) {
  FillPageCells(topRow, sizeof(korvane::TExt2Data),
                [&](const std::uint8_t* record, int gridRow, const TColumnEntry& column, TGridCellData& cell) {
                  GetCellData(record, column.id, cell);
                  // Repeated for each cell of the row with the same value, so the noted id comes
                  // from the very record whose text is on screen.
                  shownIds_[gridRow] = std::uint32_t(reinterpret_cast<const korvane::TExt2Data*>(record)->RecordId);
                });
  // Rows past the table's end are gone from the grid.
  shownIds_.erase(shownIds_.lower_bound(std::max(page_.total, 0) + 1), shownIds_.end());
}

std::wstring TStrategicInfo::FormatOrderPrice(const korvane::TExt2Data& row) const {
  const std::string contract = FieldText(row.Insert.ContractNo);
  const char priceType = row.Insert.PriceType;
  wchar_t text[260] = {};
  if (priceType == 'A') {
    FormatPriceText(contract.c_str(), row.Insert.Price, text, 260, 0);
    return text;
  }
  const TDisplayLang& lang = GetDisplayLang();
  // Kind 'H' shows the text of type 'M' whatever its own type is, except 'A', which has already
  // returned.
  std::wstring out = lang.OrderTypeText(row.Insert.ParamKind == 'H' ? 'M' : priceType);
  const double offset = row.Insert.Price;
  if (offset == 0) return out;
  PriceFormat format;
  const korvane::TContractEntry* listed = nullptr;
  korvane::IClientLink* link = TradeLink();
  if (link != nullptr && link->GetContracts("", contract.c_str(), &listed, 1, false) > 0 && listed != nullptr)
    GetPriceFormat(listed->Commodity, &format);
  else
    format = PriceFormat{};
  // A listed commodity with a tick of 0 counts as tick 1: the tick is a
  // divisor.
  const double tick = format.step != 0 ? format.step : 1.0;
  // For fractional formats the offset is first scaled by the denominator: 0.0625 with denominator
  // 32 and tick 1 makes 2 ticks.
  const double ticks =
      format.fraction != 0 ? double(format.precisionOrDenominator) * offset / tick : offset / tick;
  // The sign is written separately and the magnitude rounded to the nearest whole number, so
  // -2.9999 becomes -3 where plain truncation would give -2.
  out += ticks > 0 ? L"+" : L"-";
  out += std::to_wstring(static_cast<long long>(std::floor(std::fabs(ticks) + 0.5)));
  return out;
}

// ParamKind decides what each slot means, so the same slot carries different values from kind to
// kind. A new kind needs its own case here; until then its cell stays empty.
std::wstring TStrategicInfo::FormatParams(const korvane::TExt2Data& row) const {
  const TDisplayLang& lang = GetDisplayLang();
  auto T = [&](int n) { return lang.SelfDefineText(n); };
  const std::uint32_t p1 = StrategyParam(row, 1), p2 = StrategyParam(row, 2), p3 = StrategyParam(row, 3), p4 = StrategyParam(row, 4),
                      p5 = StrategyParam(row, 5), p6 = StrategyParam(row, 6);
  // Shared by kinds 'F', 'G' and 'H': a non-zero slot 3 is shown as a number, otherwise slots 1
  // and 2 form a time span. With slot 3 at 0, 93000 and 150000 read 09:30:00 - 15:00:00.
  const std::wstring w = p3 != 0 ? T(354) + L":" + NumberText(p3)
                                 : T(374) + L":" + FormatTimeOfDay(p1) + L" - " + FormatTimeOfDay(p2);
  switch (row.Insert.ParamKind) {
    case 'A':
      return T(345) + L":" + NumberText(p1) + L";" + T(347) + L":" + NumberText(p2) + L";" + lang.GetText(L"OrderInfo", 6) + L":" +
             FormatOrderPrice(row);
    case 'B': return T(348) + L":" + NumberText(p1);
    case 'C': return T(347) + L":" + NumberText(p1);
    case 'D': return T(348) + L":" + NumberText(p2) + L";" + T(349) + L":" + NumberText(p3);
    case 'E': return T(347) + L":" + NumberText(p1) + L";" + T(350) + L":" + NumberText(p4) + L"%";
    case 'F':
      return T(348) + L":" + NumberText(p6) + L";" + T(349) + L":" + NumberText(StrategyParam(row, 7)) + L";" + w + L";" + T(345) + L":" +
             NumberText(p4);
    case 'G': {
      // Slot 4 and slot 5 are alternatives: slot 5 is shown only when slot 4 is 0.
      const std::wstring middle = p4 != 0 ? T(351) + L" " + T(345) + L":" + NumberText(p4) : T(352) + L" " + T(356) + L":" + NumberText(p5);
      const std::wstring c = p3 != 0 ? T(353) : T(375);
      // Only the lowest byte of slot 6 is the flag; the mask keeps the other three from spoiling
      // the comparison.
      const std::wstring y = (p6 & 0xFF) == 'Y' ? T(89) : T(90);
      return w + L";" + middle + L";" + c + L":" + y;
    }
    case 'H': {
      double tick = GetCommodityRatio(FieldText(row.Insert.ContractNo).c_str());
      // The ratio is a divisor, so 0 is replaced by 1. A stored difference of 1.5 with a ratio of
      // 0.5 shows as 3.
      if (tick == 0) tick = 1;
      wchar_t ticks[64];
      std::swprintf(ticks, 64, L"%0.0f", Param7Double(row) / tick);
      return w + L";" + T(347) + L":" + NumberText(p4) + L";" + T(355) + L":" + NumberText(p5) + L";" + T(357) + L":" + ticks + L";" +
             T(358) + L":" + NumberText(p6);
    }
    default: return {};
  }
}

// Works by column id, not by position, so dragged columns keep their content. A null record or an
// id outside 0 to 16 leaves the cell as it came.
void TStrategicInfo::GetCellData(const std::uint8_t* record, int columnId, TGridCellData& cell) {
  if (record == nullptr) return;
  korvane::TExt2Data row;
  std::memcpy(&row, record, sizeof row);
  const TDisplayLang& lang = GetDisplayLang();
  const std::string contract = FieldText(row.Insert.ContractNo);
  wchar_t text[260] = {};
  auto price = [&](double value) {
    FormatPriceText(contract.c_str(), value, text, 260, 0);
    SetCellText(cell, text);
  };
  switch (columnId) {
    case 0: SetCellText(cell, std::to_wstring(row.RecordId)); break;
    case 1: SetCellText(cell, lang.StrategyText(row.Insert.ParamKind)); break;
    case 2: {
      struct StateText {
        char state;
        int text;
      };
      static constexpr StateText kStates[] = {{'0', 62},  {'L', 329}, {'S', 330}, {'R', 331},
                                              {'F', 332}, {'D', 333}, {'A', 334}, {'N', 161}};
      // The fallback text for a state that is not in the table.
      int number = 145;
      for (const StateText& s : kStates)
        if (s.state == row.State) number = s.text;
      SetCellText(cell, lang.SelfDefineText(number));
      break;
    }
    case 3: SetCellText(cell, ContractNameText(contract.c_str())); break;
    case 4: SetCellText(cell, lang.DirectText(row.Insert.Direct)); break;
    case 5: SetCellText(cell, lang.OffsetText(row.Insert.Offset)); break;
    case 6: SetCellText(cell, FormatOrderPrice(row)); break;
    case 7: SetCellText(cell, NumberText(row.Insert.Qty)); break;
    case 8: {
      // The hedge text is looked up by exchange and flag together, and the flag is a single
      // character that needs its own terminator.
      const char hedge[2] = {row.Insert.Hedge, '\0'};
      const std::wstring exchange = ExchangeText(contract);
      SetCellText(cell, lang.HedgeText(std::string(exchange.begin(), exchange.end()).c_str(), hedge));
      break;
    }
    // This field is GBK while the text in column 15 is UTF-8, so the two need different
    // conversions.
    case 9: SetCellGbk(cell, FieldText(row.Text292)); break;
    case 10: SetCellText(cell, NumberText(std::uint32_t(row.Value335))); break;
    case 11: price(row.Value343); break;
    case 12: price(row.Value351); break;
    case 13: {
      // The value is a fraction: 0.256 shows as 25.60%.
      std::swprintf(text, 260, L"%0.2f%%", row.Value359 * 100);
      SetCellText(cell, text);
      break;
    }
    case 14: SetCellText(cell, NumberText(std::uint32_t(row.Value339))); break;
    case 15: {
      std::wstring utf8;
      Utf8ToWstring(FieldText(row.Text390).c_str(), utf8);
      // The comma and the text appear only when there is a text; otherwise the number stands
      // alone.
      SetCellText(cell, utf8.empty() ? NumberText(std::uint32_t(row.Value386)) : NumberText(std::uint32_t(row.Value386)) + L"," + utf8);
      break;
    }
    case 16: SetCellText(cell, FormatParams(row)); break;
    default: break;
  }
}

// ---- Clicks --------------------------------------------------------------------------

void TStrategicInfo::OnCellClick(std::int64_t packedCell) {
  // The low 32 bits are the row and the high 32 the column: 0x0000000200000005 is row 5, column 2.
  const std::int32_t row = std::int32_t(std::uint32_t(packedCell));
  const std::int32_t column = std::int32_t(std::uint64_t(packedCell) >> 32);
  if (row <= 0 || column < 0) return;
  // Unlike UpdateRows, a click does not compare ids, so clicking the shown order again fetches its
  // log anew.
  if (const korvane::TExt2Data* record = RowAt(row)) log_->ShowStrategy(record);
}

void TStrategicInfo::OnContextMenu(std::int64_t packedCell, int x, int y) {
  // The log follows the right-clicked row before the menu opens, as with a left click.
  OnCellClick(packedCell);
  if (menu_ == nullptr) return;
  // Converts x and y in place to screen coordinates, which the menu is shown at.
  GridScreenPoint(x, y);
  menu_->Show(x, y);
}

void TStrategicInfo::OnCellDblClick(std::int64_t packedCell) {
  if (detail_ == nullptr) {
    // Made hidden once, 760 x 450 and centred on the monitor under the
    // cursor; every opening retargets it.
    detail_ = std::make_unique<TSpdSubDetail<korvane::TExt2Data>>();
    if (korvane::IBaseFrm* frame = detail_->Frame()) {
      RECT area{};
      GetCursorMonitorRect(&area);
      frame->SetSize(kDetailWidth, kDetailHeight);
      // On a monitor area of 1920 by 1080 starting at 0,0 this gives 580,315. Adding area.left and
      // area.top keeps the panel on the right monitor when the area does not start at 0.
      frame->SetPos(area.left + (area.right - area.left - kDetailWidth) / 2,
                    area.top + (area.bottom - area.top - kDetailHeight) / 2);
    }
  }
  const korvane::TExt2Data* row = RowAt(std::int32_t(std::uint32_t(packedCell)));
  // A double click off the rows may still have created the panel, but does not open it.
  if (row == nullptr) return;
  // The panel keeps its own copy: the page may be replaced while it shows.
  const korvane::TExt2Data parent = *row;
  detail_->Open(parent, std::uint32_t(parent.RecordId), kDetailTitle);
}

void TStrategicInfo::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  TDataInfo::OnMessage(msg, data, object);
  // The skin message is the only one this view hands on to its log.
  if (msg == korvane::kViewMsgApplySkin && log_ != nullptr) log_->OnMessage(msg, data, object);
}

// ---- Layout, drawing and skin ----------------------------------------------------------

void TStrategicInfo::MsgSize(float w, float h) {
  if (grid_ != nullptr) {
    grid_->SetPos(0, 0);
    grid_->SetSize(w, kGridHeight);
    // The rows at hand are drawn straight away; the table request that follows may bring newer
    // ones later.
    FillRows(GetTopRow());
  }
  GetDataView().RequestTable(TableName(), false);
  const float xs[3] = {10, 80, 150};
  for (int b = 0; b < 3; ++b) {
    if (buttons_[b] == nullptr) continue;
    buttons_[b]->SetPos(xs[b], kButtonTop);
    buttons_[b]->SetSize(60, 20);
  }
  if (log_ != nullptr) {
    log_->SetPos(0, kLogTop);
    // In a window lower than 275 the log gets height 0 instead of a negative one.
    log_->SetSize(w, std::max(h - kLogTop, 0.0f));
  }
}

void TStrategicInfo::MsgDraw(void* renderTarget) {
  TDataInfo::MsgDraw(renderTarget);
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, ThemeColour(0, keepLight_ != 0));
}

void TStrategicInfo::ApplySkin() {
  TDataInfo::ApplySkin();
  ApplyMenuSkin(menu_.get());
  // A view made with keepLight stays light even under the dark skin.
  const bool dark = CurrentSkin() == 1 && keepLight_ == 0;
  auto rgb = [](int r, int g, int b) { return D3DCOLORVALUE{float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, 1.0f}; };
  const D3DCOLORVALUE all = dark ? rgb(108, 108, 108) : rgb(200, 200, 200);
  const D3DCOLORVALUE normal = dark ? rgb(60, 60, 74) : rgb(218, 218, 218);
  for (VCButton* button : buttons_) {
    if (button == nullptr) continue;
    // The colours for all states are set first and the normal state after them; the other way
    // round the first call would overwrite the normal colour.
    button->SetBackColor(all, VC_STATUS_ALL);
    button->SetFrameColor(all, VC_STATUS_ALL);
    button->SetBackColor(normal, VC_STATUS_NORMAL);
    button->SetTextColor(ThemeColour(30, keepLight_ != 0), VC_STATUS_ALL);
  }
}

}  // namespace tradeviews
