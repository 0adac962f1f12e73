// The option grid's model: its series, the option page it keeps on the
// server (strikes, fields, rows), the pushes of ClientLink's reader thread,
// the ranking of the top-strike modes, the strike lookups, the three
// drop-down lists and the strike-quote blocks of the strategy graph.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "BoardContext.h"
#include "BoardLog.h"
#include "DataDealTimer.h"
#include "GridSkin.h"
#include "GridUtils.h"
#include "NameDecoder.h"
#include "OptionGridControl.h"
#include "RelayIds.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/LangPackApi.h"
#include "platform/Process.h"

namespace quoteboard {
namespace {

using korvane::TContractEntry;
using korvane::TGridCell;

// Gives an empty string for a null contract, so callers can collect call and put numbers without
// testing each pointer. The read is bounded by the field's size, so a number that fills the field
// without a terminator is still read correctly.
std::string OptNumber(const TContractEntry* c) {
  return c ? std::string(c->ContractNo, strnlen(c->ContractNo, sizeof(c->ContractNo))) : std::string();
}

// A null series gives an empty key, which OnSeriesChanged takes as no series rather than as one
// already shown.
std::string SeriesKey(const korvane::TSeriesEntry* s) {
  return s ? std::string(s->SeriesNo, strnlen(s->SeriesNo, sizeof(s->SeriesNo))) : std::string();
}

// The fixed order of the exchange list; others follow in ClientLink's order.
constexpr const char* kExchangeOrder[] = {"ZCE",  "SHFE", "DCE",  "CFFEX", "INE",   "GFEX", "SSE",
                                          "SZSE", "TERVANIC", "SGE", "CBOT", "CME",  "COMEX", "NYMEX",
                                          "ICUS", "ICEU", "HKEX", "LME",  "EUREX", "SGX",  "TOCOM"};

std::string ExchangeCodeOf(const korvane::TExchangeEntry* e) {
  return e ? std::string(e->Info.ExchangeNo, strnlen(e->Info.ExchangeNo, sizeof(e->Info.ExchangeNo))) : "";
}

std::string CommodityKeyOf(const korvane::TCommodityEntry* c) {
  return c ? std::string(c->Core.CommodityNo, strnlen(c->Core.CommodityNo, sizeof(c->Core.CommodityNo))) : "";
}

// FillCombos treats the products of these two exchanges as pairs whose keys differ only in the
// last letter.
bool IsStockOptionExchange(const std::string& code) { return code == "SSE" || code == "SZSE"; }

// Asks for a single entry, so it also serves as the cheap test of whether a product has any series
// at all. Null means no link, no series or a failed call.
const korvane::TSeriesEntry* FirstSeries(korvane::IClientLink* link, const std::string& commodity) {
  const korvane::TSeriesEntry* s = nullptr;
  return link && link->GetOptionSeries(commodity.c_str(), nullptr, &s, 1, true) > 0 ? s : nullptr;
}


// 145 bytes: contract, kind 'D', u64 1, u32 100, page key, i32 -1 at 140.
std::vector<char> DayKLineRecord(const std::string& contract, const std::string& pageKey) {
  std::vector<char> r(145, 0);
  std::strncpy(r.data(), contract.c_str(), 100);
  r[101] = 'D';
  const std::uint64_t one = 1;
  const std::uint32_t hundred = 100;
  const std::int32_t minusOne = -1;
  // Copied bytewise because offsets 102 and 110 are not aligned for an 8-byte or a 4-byte store.
  // The buffer starts zeroed, so both texts stay terminated and the bytes not written here are 0.
  std::memcpy(r.data() + 102, &one, 8);
  std::memcpy(r.data() + 110, &hundred, 4);
  std::strncpy(r.data() + 114, pageKey.c_str(), 20);
  std::memcpy(r.data() + 140, &minusOne, 4);
  return r;
}

// Must name the same contract and page key as the DayKLineRecord that opened the subscription. The
// page key sits at 101 here but at 114 there, so the two layouts cannot share a buffer.
std::vector<char> KLineKey(const std::string& contract, const std::string& pageKey) {
  std::vector<char> r(122, 0);
  std::strncpy(r.data(), contract.c_str(), 100);
  std::strncpy(r.data() + 101, pageKey.c_str(), 20);
  return r;
}

// Each code its own call, as ClientLink takes a list of 101-byte items.
void SubscribeEach(korvane::IClientLink* link, const std::set<std::string>& codes, bool subscribe) {
  // The codes are packed in the set's sorted order and go out in a single call with their count.
  const std::vector<std::string> list(codes.begin(), codes.end());
  const std::vector<char> fields = CodeFields(list);
  if (subscribe)
    link->HubSubscribeQuote(fields.data(), static_cast<int>(list.size()));
  else
    link->HubUnsubscribeQuote(fields.data(), static_cast<int>(list.size()));
}

}  // namespace

// ---- Construction -----------------------------------------------------------------

OptionGridControl::OptionGridControl(bool strategyMode, GridOwner* owner)
    : GridControl('O', owner),
      strategyMode_(strategyMode),
      putCells_(korvane::kGridCells),
      incomingPutCells_(korvane::kGridCells),
      optionRows_(kOptionRowsMax),
      callStrikeQuotes_(korvane::kStrikeTableRows),
      putStrikeQuotes_(korvane::kStrikeTableRows) {
  // Shared by all grids of the process, so each new grid gets a number one higher than the last,
  // starting at 1.
  static std::uint64_t next = 0;
  generation_ = ++next;
  RelayAddReceiver(this);
  korvane::IClientLink* link = Context().clientLink;
  if (link) {
    const korvane::TCommodityEntry* products[kStrikeListMax] = {};
    // The grid starts on a series of the exchange's first option product. Without a link or a
    // product series_ stays null, and the page contracts, the legs and the lists below are then
    // left empty.
    const int n = link->GetOptionCommodities("ZCE", nullptr, products, kStrikeListMax, true);
    if (n > 0) {
      series_ = FirstSeries(link, CommodityKeyOf(products[0]));
      if (!series_) series_ = FirstSeries(link, "");
    }
  }
  if (link && series_ && series_->Underlying) {
    const std::string underlying = OptNumber(series_->Underlying);
    link->SetOptionPageContracts(pageKey_.c_str(), underlying.c_str(), SeriesKey(series_).c_str());
    link->HubSubscribeQuote(CodeFields({underlying}).data(), 1);
  }
  if (auto* autoOrder = static_cast<korvane::IAutoOrderAPI*>(Context().autoOrder))
    autoOrder->SetOptionListener(this);
  exchangeCombo_ = new ComboBoxCtrl(0, this);
  commodityCombo_ = new ComboBoxCtrl(1, this);
  seriesCombo_ = new ComboBoxCtrl(2, this);
  for (ComboBoxCtrl* c : {exchangeCombo_, commodityCombo_, seriesCombo_}) {
    AddChild(c);
    c->Hide();
  }
  // Needs the three lists created above, since it clears each of them before it looks at the link
  // or the series.
  FillCombos();
  strategies_ = StrategyCatalogue();
  // Takes the first entry unchecked, so the catalogue must never be empty.
  currentStrategy_ = strategies_.front();
  if (series_) legSelector_.Rebuild(LegStrikes());
  incomingUnderlying_ = underlying_ = korvane::TOptionPageInfo{};
  // Written after the reset above, which would wipe it. The incoming and the shown record get the
  // same start value.
  incomingUnderlying_.Figures[1] = underlying_.Figures[1] = 0.2;
  centerAsked_ = true;
  modeRefreshPending_ = true;
  legColumnsShown_ = strategyMode_;
  // The data pushes of the reader thread return early while live_ is false, so none of them writes
  // into the buffers before the constructor is through. Keep this as the last step.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  live_ = true;
}

OptionGridControl::~OptionGridControl() {
  korvane::IClientLink* link = Context().clientLink;
  // AutoOrder's listener and ClientLink's push list first: nothing calls in
  // while the subscriptions are released.
  if (auto* autoOrder = static_cast<korvane::IAutoOrderAPI*>(Context().autoOrder))
    autoOrder->SetOptionListener(nullptr);
  Detach();
  RelayRemoveReceiver(this);
  ForgetDialogLink();
  if (!link) return;
  // A set, so that a contract held both by the page and by the strategy graph's chain is released
  // once.
  std::set<std::string> release;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (const StrikeRow& r : strikeRows_) {
      release.insert(OptNumber(r.call));
      release.insert(OptNumber(r.put));
    }
    strikeRows_.clear();
  }
  if (series_ && series_->Underlying) {
    const std::string underlying = OptNumber(series_->Underlying);
    link->UnsubscribeKLine(KLineKey(underlying, pageKey_).data());
    release.insert(underlying);
  }
  release.insert(chainSubscriptions_.begin(), chainSubscriptions_.end());
  // OptNumber turns a missing contract into an empty string, which must not go out as a code.
  release.erase(std::string());
  for (const std::string& code : release) link->HubUnsubscribeQuote(CodeFields({code}).data(), 1);
}

// ---- Strikes ----------------------------------------------------------------------

double OptionGridControl::StrikeMultiplier() const {
  // Strike texts are multiplied by this number before they are compared with prices. The float is
  // widened to double, so every strike value has to be computed through this method for exact
  // comparisons between them to hold.
  const korvane::TCommodityEntry* c = series_ ? series_->Commodity : nullptr;
  const float m = c ? c->Core.StrikeMultiplier : 0.0f;
  // A commodity without the number scales by 1.
  return m > 0 ? static_cast<double>(m) : 1.0;
}

// Returns the whole series in the asked order, up to kStrikeListMax entries. The list is sized to
// the maximum for the call and then cut to the count returned; a negative count leaves it empty.
// It holds ClientLink's pointers, not copies of the entries.
std::vector<const korvane::TStrikeEntry*> OptionGridControl::AllStrikes(bool ascending) const {
  std::vector<const korvane::TStrikeEntry*> items;
  korvane::IClientLink* link = Context().clientLink;
  if (!link || !series_) return items;
  items.resize(kStrikeListMax);
  const int n = link->GetOptionContractsByIndex(series_->SeriesNo, 0, items.data(), kStrikeListMax, ascending);
  items.resize(static_cast<std::size_t>(std::max(0, n)));
  return items;
}

// The leg boxes follow what the grid lists: in modes 1 to 4 the rows of that mode, read until
// GetStrikeText runs out, and otherwise every strike of the series.
std::vector<LegStrike> OptionGridControl::LegStrikes() const {
  std::vector<LegStrike> strikes;
  const double m = StrikeMultiplier();
  if (viewMode_ >= 1 && viewMode_ <= 4) {
    for (int row = 0; row < kPageRows; ++row) {
      const korvane::TStrikeEntry* item = GetStrikeText(row);
      if (!item) break;
      strikes.push_back({std::atof(item->StrikeText) * m, item->Call, item->Put});
    }
    return strikes;
  }
  for (const korvane::TStrikeEntry* item : AllStrikes(ascending_))
    strikes.push_back({std::atof(item->StrikeText) * m, item->Call, item->Put});
  return strikes;
}

// Returns false and leaves the output untouched while the field has not been set, so callers must
// test the result before using the price.
bool OptionGridControl::LastPrice(double* price) const {
  const korvane::TQuoteField& f = underlying_.Fields[0];
  if (!f.Set) return false;
  std::memcpy(price, f.Value, sizeof(double));
  return true;
}

// Counts the strikes from the top of the list down to the price, the equal one included. With
// strikes 90, 100, 110 and a price of 100 the result is 2 in either order: 90 and 100 ascending,
// 110 and 100 descending. Without a price it is 0.
int OptionGridControl::StrikesAtOrBeyondPrice() const {
  double p = 0;
  if (!LastPrice(&p)) return 0;
  const double m = StrikeMultiplier();
  int n = 0;
  for (const korvane::TStrikeEntry* item : AllStrikes(ascending_)) {
    const double s = std::atof(item->StrikeText) * m;
    if (s == p || (ascending_ ? s < p : s > p)) ++n;
  }
  return n;
}

// Serves modes 1 to 4 only; mode 0 ends at the final null. Modes 1 and 2 read a window of 5 or 11
// strikes from firstStrike_. Modes 3 and 4 walk the series and return the match numbered by the
// row, so the top strikes appear in strike order, not in order of rank.
const korvane::TStrikeEntry* OptionGridControl::GetStrikeText(int row) const {
  korvane::IClientLink* link = Context().clientLink;
  if (!link || !series_ || row < 0) return nullptr;
  if (viewMode_ == 1 || viewMode_ == 2) {
    if (row >= (viewMode_ == 1 ? 5 : 11)) return nullptr;
    const korvane::TStrikeEntry* items[kPageRows] = {};
    const int n = link->GetOptionContractsByIndex(series_->SeriesNo, firstStrike_, items, kPageRows, ascending_);
    return row < n ? items[row] : nullptr;
  }
  if (viewMode_ == 3 || viewMode_ == 4) {
    const std::set<std::string> top = TopStrikes();
    int seen = 0;
    for (const korvane::TStrikeEntry* item : AllStrikes(ascending_)) {
      // topStrikes_ holds texts cut from contract numbers by OnGridRows, so the match is on the
      // text itself and not on the strike's value.
      if (!top.count(std::string(item->StrikeText, strnlen(item->StrikeText, 11)))) continue;
      if (seen == row) return item;
      if (++seen >= 5) break;
    }
  }
  return nullptr;
}

// Relies on optionRows_ being in the same order as AllStrikes: OnOptionRows turns the server's
// rows round for a descending grid, so one index serves both. A strike not found, or one whose row
// has not arrived, gives an empty row.
korvane::TOptionRow OptionGridControl::FindStrikeRow(double strikeValue) const {
  const double m = StrikeMultiplier();
  const std::vector<const korvane::TStrikeEntry*> items = AllStrikes(ascending_);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // An exact comparison of doubles. It works because the page rows and the legs compute their
    // values with the same atof and the same multiplier; a value rounded elsewhere would find
    // nothing.
    if (std::atof(items[i]->StrikeText) * m != strikeValue) continue;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return static_cast<int>(i) < optionRowCount_ ? optionRows_[i] : korvane::TOptionRow{};
  }
  return korvane::TOptionRow{};
}

// In mode 0 the row is an index into the whole series, so one entry is fetched at that position;
// the other modes translate it through GetStrikeText. The check against OptionRowCount means that
// the plate must hold the count of the current series before this is called.
static const korvane::TStrikeEntry* SelectedItem(const OptionGridControl& grid, const PlateInfo* plate, int row,
                                                 int mode, bool ascending) {
  if (row < 0 || !plate || static_cast<std::uint32_t>(row) >= plate->OptionRowCount || !grid.series()) return nullptr;
  if (mode >= 1 && mode <= 4) return grid.GetStrikeText(row);
  korvane::IClientLink* link = Context().clientLink;
  const korvane::TStrikeEntry* item = nullptr;
  return link && link->GetOptionContractsByIndex(grid.series()->SeriesNo, row, &item, 1, ascending) > 0 ? item
                                                                                                        : nullptr;
}

// Writes nothing when no strike is selected, so the caller has to clear its buffer beforehand, as
// BuildOptionRows does.
void OptionGridControl::GetSelectedStrikeText(char* out11) const {
  const korvane::TStrikeEntry* item = SelectedItem(*this, plate_, selectedRow_, viewMode_, ascending_);
  if (!item || !out11) return;
  std::memcpy(out11, item->StrikeText, 11);
  out11[10] = 0;
}

// May be null even with a row selected, as a strike can lack the contract of one side.
const korvane::TContractEntry* OptionGridControl::GetSelectedContract() const {
  const korvane::TStrikeEntry* item = SelectedItem(*this, plate_, selectedRow_, viewMode_, ascending_);
  if (!item) return nullptr;
  return putSideSelected_ ? item->Put : item->Call;
}

bool OptionGridControl::GetSelectedContractText(char* out101) const {
  const TContractEntry* c = GetSelectedContract();
  if (!c || !out101) return false;
  std::memcpy(out101, c->ContractNo, 101);
  out101[100] = 0;
  return true;
}

const korvane::TContractEntry* OptionGridControl::GetOptionSeriesUnderlying() const {
  return series_ ? series_->Underlying : nullptr;
}

// The buffer is cleared first and 50 bytes are copied at most, so the text is terminated in every
// case and empty without a series.
void OptionGridControl::GetTargetText(char* out51) const {
  if (!out51) return;
  std::memset(out51, 0, 51);
  if (series_) std::memcpy(out51, series_->SeriesNo, 50);
}

// Ids 0 and 112 have fields of their own; any other id gets the field that LastPrice reads. The
// field is copied under the lock.
korvane::TQuoteField OptionGridControl::GetFieldQuote(std::uint8_t fieldId) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (fieldId == 0) return underlying_.Fields[12];
  if (fieldId == 112) return underlying_.Fields[1];
  return underlying_.Fields[0];
}

// Sets the last strike in list order that the price has reached. For 90, 100, 110 and a price of
// 104 this is index 1 (100) ascending and index 0 (110) descending. When no strike qualifies
// atmIndex_ keeps its former value, and without a price neither the index nor the strategy
// defaults are touched.
void OptionGridControl::UpdateAtmIndex() {
  double p = 0;
  if (series_ && series_->Underlying && LastPrice(&p)) {
    const double m = StrikeMultiplier();
    const std::vector<const korvane::TStrikeEntry*> items = AllStrikes(ascending_);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const double v = std::atof(items[i]->StrikeText) * m;
      if (ascending_ ? v <= p : v >= p) atmIndex_ = static_cast<int>(i);
    }
    ApplyStrategyDefaults();
  }
}

void OptionGridControl::ClearUnderlying() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  incomingUnderlying_ = korvane::TOptionPageInfo{};
  underlying_ = korvane::TOptionPageInfo{};
}

// A copy, so that callers can walk the rows and call ClientLink without holding the lock that the
// reader thread needs.
std::vector<StrikeRow> OptionGridControl::StrikeRows() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return strikeRows_;
}

int OptionGridControl::optionRowCount() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return optionRowCount_;
}

korvane::TOptionRow OptionGridControl::OptionRowAt(int i) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return i >= 0 && i < optionRowCount_ ? optionRows_[static_cast<std::size_t>(i)] : korvane::TOptionRow{};
}

// The ContractNo field of these rows holds a strike text, as OnGridRows fills it, with the highest
// sum first.
std::vector<std::string> OptionGridControl::RankedStrikes() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::vector<std::string> out;
  for (const korvane::TSortRow& r : sortRows_) out.emplace_back(r.ContractNo, strnlen(r.ContractNo, sizeof(r.ContractNo)));
  return out;
}

// The set is sorted as text, so "1000" comes before "950". Use it for membership only; the rank is
// in RankedStrikes.
std::set<std::string> OptionGridControl::TopStrikes() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return topStrikes_;
}

// ---- The page ---------------------------------------------------------------------

void OptionGridControl::BuildColumns(int width) {
  // The width of one side once the strike column and 8 pixels are taken off: a grid of 1008 with a
  // strike column of 100 leaves 450 for the calls and 450 for the puts.
  const float half = static_cast<float>(width - strikeColumnWidth_ - 8) / 2;
  std::uint8_t ids[kPageColumns] = {};
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    columnCount_ = 0;
    // 0 means that the field has no column on the page, so stale entries must go before the new
    // columns are numbered.
    std::fill(std::begin(fieldColumn_), std::end(fieldColumn_), 0);
    headerDirty_ = true;
    if (plate_) {
      // Counts visible columns only, so hidden ones do not use up a step of horizontal scrolling.
      int skip = firstColumn_;
      float running = 10;
      for (int i = 0; i < plate_->ColumnCount && columnCount_ < kPageColumns; ++i) {
        const korvane::PlateColumn& c = plate_->Columns[i];
        if (!c.Visible) continue;
        if (skip > 0) {
          --skip;
          continue;
        }
        // Tests where the column starts, not where it ends, so the last one may be cut by the
        // edge. With a half of 450 and columns of 80 the starts are 10, 90, 170, 250, 330 and 410;
        // the next would be 490 and ends the loop.
        if (running > half) break;
        columns_[columnCount_++] = c;
        // The count has already been raised, so columns are numbered from 1. The mask keeps the
        // index within 0 to 127.
        fieldColumn_[c.FieldId & 0x7F] = columnCount_;
        running += c.Width;
      }
    }
    // Copied out under the lock so that the link can be called below without holding it.
    for (int i = 0; i < columnCount_; ++i) ids[i] = columns_[i].FieldId;
  }
  if (korvane::IClientLink* link = Context().clientLink)
    link->SetPageFields(pageKey_.c_str(), static_cast<std::uint32_t>(columnCount_), ids);
  // The range covers all visible columns of the plate, not just those that fitted, since the rest
  // are reached by scrolling.
  const float total = plate_ ? static_cast<float>(plate_->VisibleColumnsWidth()) : 0;
  hScroll_.SetRange(total, layout_.putRows.right - layout_.putRows.left);
  callHScroll_.SetRange(total, layout_.callRows.right - layout_.callRows.left);
}

// Works out the new page, stores it and sends it to the server. The quote changes are not made
// here but collected in the two sets, which the caller must hand on to AfterBuild; otherwise the
// new rows would get no quotes and the old ones would stay subscribed.
void OptionGridControl::BuildOptionRows(int height, std::set<std::string>& added, std::set<std::string>& removed,
                                        std::string& oldUnderlying, bool& seriesChanged, bool checkSeries) {
  korvane::IClientLink* link = Context().clientLink;
  // The plate's stored series, adopted by a grid that has one.
  if (checkSeries && (series_ || switchAsked_)) {
    // The request counts for one build only. It lets a grid that has no series yet adopt the
    // plate's.
    switchAsked_ = false;
    const auto* target = plate_ ? static_cast<const korvane::TSeriesEntry*>(strategyMode_ ? plate_->OptionTarget2
                                                                                          : plate_->OptionTarget1)
                                : nullptr;
    // Entries are compared by pointer. The old underlying is noted before series_ is replaced,
    // because AfterBuild needs it to move the day line over.
    if (target && target != series_) {
      if (series_ && series_->Underlying) {
        oldUnderlying = OptNumber(series_->Underlying);
        removed.insert(oldUnderlying);
      }
      series_ = target;
      if (series_->Underlying) added.insert(OptNumber(series_->Underlying));
      seriesChanged = true;
    } else if (series_) {
      // The series stays the same here, yet it counts as changed when there is no stored target,
      // no host, or a host whose strategy is still empty. OnSeriesChanged recognises the repeat by
      // its key.
      korvane::QGridSpi* spi = FrameSpi();
      seriesChanged = !target || !spi || spi->IsStrategyEmpty();
    }
    if (link && series_)
      link->SetOptionPageContracts(pageKey_.c_str(), OptNumber(series_->Underlying).c_str(),
                                   SeriesKey(series_).c_str());
    infoDirty_ = true;
  }
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Every contract of the old page starts out as removed, and the new rows below take back the
    // ones that stay. Going from strikes 1 and 2 to 2 and 3, the contracts of 2 are in neither
    // set: only 1 is released and only 3 is subscribed.
    for (const StrikeRow& r : strikeRows_) {
      removed.insert(OptNumber(r.call));
      removed.insert(OptNumber(r.put));
    }
  }
  const int rowHeight = GridRowHeight();
  const int area = height - kHeaderHeight;
  const double m = StrikeMultiplier();
  std::vector<const korvane::TStrikeEntry*> taken;
  if (series_ && link) {
    const int mode = viewMode_;
    if (mode <= 2) {
      // Without a mode the scroll position is itself the first strike. In modes 1 and 2 topRow_
      // scrolls inside a window that begins at firstStrike_: in mode 2, with firstStrike_ 20 and
      // topRow_ 3, the fetch starts at 23 and the limit below stops it after strike 30, the
      // window's eleventh.
      if (mode == 0) firstStrike_ = topRow_;
      const int start = topRow_ + (mode == 0 ? 0 : firstStrike_);
      const korvane::TStrikeEntry* items[kPageRows] = {};
      const int n = link->GetOptionContractsByIndex(series_->SeriesNo, start, items, kPageRows, ascending_);
      for (int k = 0; k < n; ++k) {
        // Only whole rows are taken: an area of 100 with rows of 30 holds three.
        if ((k + 1) * rowHeight > area) break;
        if (mode == 1 && k + topRow_ > 4) break;
        if (mode == 2 && k + topRow_ > 10) break;
        taken.push_back(items[k]);
      }
    } else {
      const std::set<std::string> top = TopStrikes();
      const int perPage = rowHeight > 0 ? area / rowHeight : 0;
      int skipped = 0;
      for (const korvane::TStrikeEntry* item : AllStrikes(ascending_)) {
        if (!top.count(std::string(item->StrikeText, strnlen(item->StrikeText, 11)))) continue;
        // Scrolls within the top strikes, but stops skipping once those left just fill the page.
        // With five strikes, three to a page and topRow_ 2, two are skipped and the third to the
        // fifth are taken.
        if (skipped < topRow_ && skipped + perPage < static_cast<int>(top.size())) {
          ++skipped;
          continue;
        }
        const int k = static_cast<int>(taken.size());
        if ((k + 1) * rowHeight > area || k + topRow_ >= 5) break;
        taken.push_back(item);
      }
    }
  }
  std::vector<StrikeRow> rows;
  std::map<std::string, int> rowOf;
  for (const korvane::TStrikeEntry* item : taken) {
    // A strike needs both sides to get a row. Row numbers count the kept rows, so a strike left
    // out here leaves no gap.
    if (!item->Call || !item->Put || rows.size() >= static_cast<std::size_t>(kPageRows)) continue;
    StrikeRow r;
    std::memcpy(r.strikeText, item->StrikeText, 10);
    r.strikeValue = std::atof(r.strikeText) * m;
    r.call = item->Call;
    r.put = item->Put;
    r.rowTag = topRow_ + static_cast<std::int64_t>(rows.size());
    const int k = static_cast<int>(rows.size());
    for (const std::string& number : {OptNumber(r.call), OptNumber(r.put)})
      if (removed.erase(number) == 0) added.insert(number);
    // One number tells both row and side: the third row's call maps to 2 and its put to kPageRows
    // + 2. Both maps and rows are rebuilt together, so an index never points into an older page.
    rowOf[OptNumber(r.call)] = k;
    rowOf[OptNumber(r.put)] = k + kPageRows;
    rows.push_back(r);
  }
  // The number of rows to scroll through, not the number on the page. A negative answer is raised
  // to 0 first, as it would become a huge unsigned count.
  std::uint32_t count = 0;
  if (series_ && link) count = viewMode_ == 0 ? static_cast<std::uint32_t>(std::max(0, link->GetOptionStrikeCount(series_->SeriesNo)))
                              : viewMode_ == 2 ? 11u : 5u;
  // Has to be set before GetSelectedContract is called below, which checks the selected row
  // against this count.
  if (plate_) plate_->OptionRowCount = count;
  vScroll_.SetRange(static_cast<float>(count) * rowHeight, static_cast<float>(rows.size()) * rowHeight);
  std::vector<korvane::TOptionPageRow> request(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    korvane::TOptionPageRow& q = request[i];
    std::memset(&q, 0, sizeof(q));
    std::memcpy(q.StrikeText, rows[i].strikeText, 11);
    std::memcpy(q.ClientBytes, &rows[i].strikeValue, 8);
    std::strncpy(q.CallContract, rows[i].call->ContractNo, 100);
    std::strncpy(q.PutContract, rows[i].put->ContractNo, 100);
    q.RowTag = static_cast<std::int32_t>(static_cast<std::uint32_t>(rows[i].rowTag));
  }
  {
    // The rows and their lookup change under one lock, so a reader never meets new rows with the
    // old index. The request above must be complete by now, since the move empties the local list.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    strikeRows_ = std::move(rows);
    rowOfContract_ = std::move(rowOf);
    allCellsDirty_ = true;
  }
  if (korvane::QGridSpi* spi = FrameSpi()) {
    if (const TContractEntry* selected = GetSelectedContract()) {
      char strike[11] = {};
      GetSelectedStrikeText(strike);
      spi->OnOptionSelected(selected, strike);
    }
  }
  // Sent after the rows are stored, so that answers for the new page find them in place.
  if (link) link->SetOptionPage(pageKey_.c_str(), static_cast<std::uint32_t>(request.size()), request.data());
}

// Carries out what BuildOptionRows collected. oldUnderlying is filled only when a series with an
// underlying was replaced, so on an ordinary scroll the day line is left alone and just the two
// quote sets are worked off.
void OptionGridControl::AfterBuild(const std::set<std::string>& added, const std::set<std::string>& removed,
                                   const std::string& oldUnderlying, bool seriesChanged) {
  korvane::IClientLink* link = Context().clientLink;
  if (link) {
    if (!oldUnderlying.empty() && series_ && series_->Underlying) {
      link->UnsubscribeKLine(KLineKey(oldUnderlying, pageKey_).data());
      link->SubscribeKLine(DayKLineRecord(OptNumber(series_->Underlying), pageKey_).data());
    }
    SubscribeEach(link, added, true);
    SubscribeEach(link, removed, false);
  }
  if (seriesChanged) OnSeriesChanged();
}

// The full build, for a changed size or layout: columns first, then rows in the height left above
// the panel, with the plate's stored series checked.
void OptionGridControl::RebuildPage() {
  float w = 0, h = 0;
  GetSize(w, h);
  std::set<std::string> added, removed;
  std::string oldUnderlying;
  bool seriesChanged = false;
  BuildColumns(static_cast<int>(w));
  BuildOptionRows(static_cast<int>(h - layout_.panelHeight), added, removed, oldUnderlying, seriesChanged, true);
  AfterBuild(added, removed, oldUnderlying, seriesChanged);
}

// Leaves the columns as they are. The first parameter has no effect; the second decides whether
// the plate's stored series may replace the current one.
void OptionGridControl::RefreshOptionRows(bool, bool checkSeries) {
  float w = 0, h = 0;
  GetSize(w, h);
  std::set<std::string> added, removed;
  std::string oldUnderlying;
  bool seriesChanged = false;
  BuildOptionRows(static_cast<int>(h - layout_.panelHeight), added, removed, oldUnderlying, seriesChanged,
                  checkSeries);
  AfterBuild(added, removed, oldUnderlying, seriesChanged);
}

void OptionGridControl::InvalidateAll() {
  GridControl::InvalidateAll();
  infoDirty_ = true;
}

void OptionGridControl::OnSeriesChanged() {
  // Without a stored target every page build (a resize, MainShell's
  // relayout, a row chosen) runs this step for the series already shown:
  // it announces the series again but keeps the user's ticked legs and the
  // defaults already applied; only another series starts the legs afresh.
  const std::string key = SeriesKey(series_);
  // An empty key never counts as the same series, so a grid without one starts its legs afresh
  // each time.
  const bool sameSeries = !key.empty() && key == legsSeriesKey_;
  legsSeriesKey_ = key;
  // Must come before UpdateAtmIndex below, which applies the strategy defaults as soon as there is
  // a price.
  if (!sameSeries) defaultsApplied_ = false;
  if (korvane::QGridSpi* spi = FrameSpi()) spi->OnOptionSeries(series_);
  SendCommand("OptionSeries", key);
  if (sameSeries) {
    RebuildLegsKeepingTicks();
    EnableLegBoxes();
  } else {
    legSelector_.Rebuild(LegStrikes());
  }
  UpdateAtmIndex();
  FillCombos();
}

void OptionGridControl::SendCommand(const char* name, const std::string& text) {
  if (owner_) owner_->SendLinkMsg(name, text.c_str(), false);
}

// ---- The strategy graph's blocks ----------------------------------------------------

void OptionGridControl::ReloadOptionSeries() {
  korvane::IClientLink* link = Context().clientLink;
  if (!link || !series_) return;
  // Read ascending whatever the grid's order, so that a series longer than the table is cut at its
  // high end.
  std::vector<const korvane::TStrikeEntry*> items = AllStrikes(true);
  if (items.size() > static_cast<std::size_t>(korvane::kStrikeTableRows)) items.resize(korvane::kStrikeTableRows);
  // Contracts on the page already have their quotes through AfterBuild. Leaving them out keeps the
  // chain's own subscriptions separate from the page's.
  std::set<std::string> onPage;
  for (const StrikeRow& r : StrikeRows()) {
    onPage.insert(OptNumber(r.call));
    onPage.insert(OptNumber(r.put));
  }
  std::set<std::string> wanted;
  for (const korvane::TStrikeEntry* item : items)
    for (const TContractEntry* c : {item->Call, item->Put})
      if (c && !onPage.count(OptNumber(c))) wanted.insert(OptNumber(c));
  // Only the difference goes out: with A and B subscribed and B and C wanted, C is subscribed, A
  // is released and B is not touched.
  std::set<std::string> subscribe, unsubscribe;
  for (const std::string& code : wanted)
    if (!chainSubscriptions_.count(code)) subscribe.insert(code);
  for (const std::string& code : chainSubscriptions_)
    if (!wanted.count(code)) unsubscribe.insert(code);
  if (!subscribe.empty()) SubscribeEach(link, subscribe, true);
  if (!unsubscribe.empty()) SubscribeEach(link, unsubscribe, false);
  // Must match what is really subscribed, since the next reload compares against it and the
  // destructor releases from it.
  chainSubscriptions_ = wanted;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::fill(callStrikeQuotes_.begin(), callStrikeQuotes_.end(), korvane::StrikeInterestRow{});
  std::fill(putStrikeQuotes_.begin(), putStrikeQuotes_.end(), korvane::StrikeVolatilityRow{});
  // optionRows_ is kept in the grid's order, so the strikes are turned the same way before the two
  // are paired by index.
  if (!ascending_) std::reverse(items.begin(), items.end());
  // A field that has not been set counts as 0.
  auto value = [](const korvane::TQuoteField& f) {
    double v = 0;
    if (f.Set) std::memcpy(&v, f.Value, sizeof(v));
    return v;
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    const korvane::TOptionRow& row = optionRows_[i];
    korvane::StrikeInterestRow& call = callStrikeQuotes_[i];
    korvane::StrikeVolatilityRow& put = putStrikeQuotes_[i];
    std::memcpy(call.Strike, items[i]->StrikeText, 10);
    std::memcpy(put.Strike, items[i]->StrikeText, 10);
    // The call side's two values as the server sends them (open interests).
    double a = value(row.Fields[8]), b = value(row.Fields[10]);
    // The eight bytes of the double are copied unchanged, without conversion to the field's own
    // type.
    std::memcpy(&call.CallInterest, &a, 8);
    std::memcpy(&call.PutInterest, &b, 8);
    put.CallVolatility = value(row.Fields[9]);
    put.PutVolatility = value(row.Fields[11]);
  }
}

void OptionGridControl::GetCallStrikeQuotes(void* out, int size) const {
  // The size is in bytes. A buffer too small for the whole table is filled with zeros instead of a
  // partial table; a larger one keeps its bytes beyond the table.
  if (!out || size < 0) return;
  const std::size_t bytes = sizeof(korvane::StrikeInterestRow) * korvane::kStrikeTableRows;
  if (static_cast<std::size_t>(size) < bytes) {
    std::memset(out, 0, static_cast<std::size_t>(size));
    return;
  }
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::memcpy(out, callStrikeQuotes_.data(), bytes);
}

void OptionGridControl::GetPutStrikeQuotes(void* out, int size) const {
  // Follows the same rules as GetCallStrikeQuotes, but measured with its own row type, so the size
  // needed has to be taken from StrikeVolatilityRow.
  if (!out || size < 0) return;
  const std::size_t bytes = sizeof(korvane::StrikeVolatilityRow) * korvane::kStrikeTableRows;
  if (static_cast<std::size_t>(size) < bytes) {
    std::memset(out, 0, static_cast<std::size_t>(size));
    return;
  }
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::memcpy(out, putStrikeQuotes_.data(), bytes);
}

// ---- Drop-down lists ------------------------------------------------------------------

void OptionGridControl::FillCombos() {
  // Cleared before the checks, so a grid that has lost its series or link shows empty lists and
  // not the former ones.
  for (ComboBoxCtrl* c : {exchangeCombo_, commodityCombo_, seriesCombo_}) c->ClearItems();
  korvane::IClientLink* link = Context().clientLink;
  if (!link || !series_ || !series_->Commodity) return;
  const korvane::TExchangeEntry* seriesExchange = series_->Commodity->Exchange;
  const std::string seriesExchangeCode = ExchangeCodeOf(seriesExchange);
  // One product with a series is enough. An exchange that lists products but has no series for
  // them is left out.
  auto hasOptions = [link](const std::string& exchange) {
    const korvane::TCommodityEntry* products[kStrikeListMax] = {};
    const int n = link->GetOptionCommodities(exchange.c_str(), nullptr, products, kStrikeListMax, true);
    for (int i = 0; i < n; ++i)
      if (FirstSeries(link, CommodityKeyOf(products[i]))) return true;
    return false;
  };
  // 0: exchanges, the fixed order first.
  std::vector<const korvane::TExchangeEntry*> exchanges;
  for (const char* code : kExchangeOrder) {
    const korvane::TExchangeEntry* e = nullptr;
    if (link->GetOptionExchanges(code, &e, 1, false) > 0 && e) exchanges.push_back(e);
  }
  {
    const korvane::TExchangeEntry* all[128] = {};
    const int n = link->GetOptionExchanges(nullptr, all, 128, true);
    // The link's own list repeats exchanges already placed by the fixed order; the search by
    // pointer keeps each from appearing twice.
    for (int i = 0; i < n; ++i)
      if (std::find(exchanges.begin(), exchanges.end(), all[i]) == exchanges.end()) exchanges.push_back(all[i]);
  }
  const bool english = Context().langPack && Context().langPack->GetLangId() == 1033;
  for (const korvane::TExchangeEntry* e : exchanges) {
    const std::string code = ExchangeCodeOf(e);
    if (!hasOptions(code)) continue;
    // Record names are GBK.
    std::wstring text = korvane::common::DecodeName(e->Info.ExchangeName, sizeof e->Info.ExchangeName);
    // Under language id 1033 the name stands alone; otherwise the exchange code follows it.
    if (!english) text += L" " + korvane::common::DecodeName(code.c_str());
    const int index = exchangeCombo_->ItemCount();
    exchangeCombo_->AddItem(index, text, const_cast<korvane::TExchangeEntry*>(e), false);
    if (code == seriesExchangeCode) exchangeCombo_->SetSelected(index);
  }
  // 1: the exchange's products with a series.
  const bool stock = IsStockOptionExchange(seriesExchangeCode);
  const std::string seriesProduct = CommodityKeyOf(series_->Commodity);
  std::string productKey = seriesProduct;
  {
    std::vector<const korvane::TCommodityEntry*> products(kStrikeListMax);
    const int n = link->GetOptionCommodities(seriesExchangeCode.c_str(), nullptr, products.data(), kStrikeListMax, true);
    for (int i = 0; i < n; ++i) {
      const std::string key = CommodityKeyOf(products[i]);
      if (!FirstSeries(link, key)) continue;
      // Of each pair only the 'M' product is listed and stands for both, which is why the last
      // letter of its name is dropped below.
      if (stock && (key.empty() || key.back() != 'M')) continue;
      std::wstring name = korvane::common::DecodeName(products[i]->Core.Name, sizeof products[i]->Core.Name);
      if (stock && !name.empty()) name.pop_back();
      const int index = commodityCombo_->ItemCount();
      commodityCombo_->AddItem(index, name, const_cast<korvane::TCommodityEntry*>(products[i]), false);
      // Stock keys are compared without their last letter, so a series of the 'A' product still
      // selects its 'M' item: "XYZA" and "XYZM" both become "XYZ".
      const bool same = stock ? key.substr(0, key.size() - 1) == seriesProduct.substr(0, seriesProduct.size() - 1)
                              : key == seriesProduct;
      if (same) commodityCombo_->SetSelected(index);
    }
  }
  // 2: the product's series; stock options list the 'M' and then the 'A' product.
  std::vector<std::pair<std::string, bool>> passes;
  // Whichever of the two the current series belongs to, both are listed: "XYZA" gives a pass for
  // "XYZM" and then one for "XYZA". The flag marks the second pass, whose entries get an "A"
  // behind the month.
  if (stock && !productKey.empty()) {
    productKey.back() = 'M';
    passes.push_back({productKey, false});
    productKey.back() = 'A';
    passes.push_back({productKey, true});
  } else {
    passes.push_back({productKey, false});
  }
  for (const auto& [key, second] : passes) {
    std::string from;
    // Reads the series in batches. A full batch may not be the last, so the next call starts from
    // its final key; a short, empty or failed one ends the loop.
    for (;;) {
      std::vector<const korvane::TSeriesEntry*> list(kStrikeListMax);
      const int n = link->GetOptionSeries(key.c_str(), from.empty() ? nullptr : from.c_str(), list.data(),
                                          kStrikeListMax, true);
      for (int i = 0; i < n; ++i) {
        const std::string seriesKey = SeriesKey(list[i]);
        wchar_t text[64] = {};
        // A key that cannot be shown as a month appears as it is. The limit of 63 leaves the last
        // character of the zeroed buffer as terminator.
        if (!FormatContractMonthW(seriesKey.c_str(), text, 63)) Utf8ToWideBuf(seriesKey.c_str(), text, 63);
        std::wstring shown = text;
        if (second) shown += L"A";
        // The series is marked when its futures contract is the main one.
        std::string futures = seriesKey;
        const std::size_t bar = futures.find('|');
        // Replaces the letter after the first bar to get the key of the futures contract:
        // "ZCE|O|SR|709" becomes "ZCE|F|SR|709".
        if (bar != std::string::npos && bar + 1 < futures.size()) futures[bar + 1] = 'F';
        char mainKey[101] = {};
        const bool marked = CheckMainContract(link, futures.c_str(), mainKey) == 1;
        const int index = seriesCombo_->ItemCount();
        seriesCombo_->AddItem(index, shown, const_cast<korvane::TSeriesEntry*>(list[i]), marked);
        if (list[i] == series_) seriesCombo_->SetSelected(index);
      }
      if (n < kStrikeListMax) break;
      from = SeriesKey(list[static_cast<std::size_t>(n - 1)]);
    }
  }
  for (ComboBoxCtrl* c : {exchangeCombo_, commodityCombo_, seriesCombo_}) c->Redraw();
}

// ---- Reader thread ------------------------------------------------------------------

void OptionGridControl::OnOptionCells(const char* key, const void* cells, std::uint32_t n, bool redraw) {
  // Pushes for other pages are dropped by key before the lock is taken.
  if (!key || pageKey_ != key) return;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!live_) return;
    // A missing or oversized batch blanks the incoming cells. A valid one overwrites the first n
    // only, and the cells after them keep their former content.
    if (!cells || n > static_cast<std::uint32_t>(korvane::kGridCells))
      std::fill(incomingPutCells_.begin(), incomingPutCells_.end(), TGridCell{});
    else
      std::memcpy(incomingPutCells_.data(), cells, std::size_t(n) * sizeof(TGridCell));
    // Only ever raised here: a later push without the flag must not cancel a redraw already asked
    // for.
    if (redraw) redrawAsked_ = true;
  }
  RedrawLater();
}

void OptionGridControl::OnOptionPageInfo(const char* key, const void* record) {
  // No length comes with the record, so it must be at least as long as TOptionPageInfo.
  if (!key || pageKey_ != key || !record) return;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!live_) return;
    std::memcpy(&incomingUnderlying_, record, sizeof(incomingUnderlying_));
    infoDirty_ = true;
  }
  RelayPost(kMsgOptionGridRefresh, this, nullptr, 0);
}

void OptionGridControl::OnOptionRows(const char* key, const void* rowsIn, std::uint32_t n) {
  if (!key || pageKey_ != key) return;
  // A batch that does not fit is dropped whole, leaving the former rows and their count in place.
  if (n >= static_cast<std::uint32_t>(kOptionRowsMax) || (!rowsIn && n > 0)) return;
  const auto* rows = static_cast<const korvane::TOptionRow*>(rowsIn);
  bool post = false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!live_) return;
    if (ascending_) {
      if (n > 0) std::memcpy(optionRows_.data(), rows, std::size_t(n) * sizeof(korvane::TOptionRow));
    } else {
      // The server's rows come in ascending order, so a descending grid stores them from the end:
      // of three rows, 2 goes to 0, 1 stays and 0 goes to 2. The index then matches AllStrikes.
      std::fill(optionRows_.begin(), optionRows_.end(), korvane::TOptionRow{});
      for (std::uint32_t i = 0; i < n; ++i) optionRows_[i] = rows[n - 1 - i];
    }
    optionRowCount_ = static_cast<int>(n);
    // Only the first push posts while a message is still waiting. Later ones just replace the
    // rows, so a burst costs the UI thread one pass.
    post = !rowsPending_;
    rowsPending_ = true;
  }
  // The host is asked on the UI thread.
  if (post) RelayPost(kMsgOptionChainUnderlying, this, nullptr, 0);
}

void OptionGridControl::OnGridRows(const char* key, const void* rowsIn, std::uint32_t n) {
  if (!key || pageKey_ != key) return;
  const auto* rows = static_cast<const korvane::TSortRow*>(rowsIn);
  // An empty ranking puts the grid back into mode 0, which lists the whole series.
  if (n == 0 || !rows) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    viewMode_ = 0;
    return;
  }
  // Adds up the contracts that share a strike text, so a call with 300 and a put with 200 rank
  // their strike with 500. Contracts without a readable strike are left out.
  std::map<std::string, double> sums;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::string contract(rows[i].ContractNo, strnlen(rows[i].ContractNo, sizeof(rows[i].ContractNo)));
    char strike[11] = {};
    if (!ExtractStrikeText(contract.c_str(), strike) || !strike[0]) continue;
    double v;
    std::memcpy(&v, rows[i].Value, sizeof(v));
    sums[strike] += v;
  }
  std::vector<std::pair<std::string, double>> ranked(sums.begin(), sums.end());
  // A NaN compares false with everything, which would break the strict order std::sort needs, so
  // it is ranked as minus infinity and ends up last. Strikes with equal sums come in no fixed
  // order.
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    const double x = std::isnan(a.second) ? -INFINITY : a.second, y = std::isnan(b.second) ? -INFINITY : b.second;
    return x > y;
  });
  bool post = false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!live_) return;
    sortRows_.clear();
    topStrikes_.clear();
    for (const auto& [strike, sum] : ranked) {
      korvane::TSortRow row{};
      std::strncpy(row.ContractNo, strike.c_str(), 100);
      std::memcpy(row.Value, &sum, sizeof(sum));
      sortRows_.push_back(row);
      // sortRows_ keeps the full ranking, while the page modes use only the first five strikes.
      if (topStrikes_.size() < 5) topStrikes_.insert(strike);
    }
    post = !rankingPending_;
    rankingPending_ = true;
  }
  // The follow-up moves the page: UI thread.
  if (post) RelayPost(kMsgOptionChainQuote, this, nullptr, 0);
}

void OptionGridControl::OnPageNotice(std::uint8_t code, const char* key, const char* text) {
  if (code != '7' || !key || pageKey_ != key) return;
  const std::string contract = text ? std::string(text, strnlen(text, 101)) : std::string();
  char block[101] = {};
  std::strncpy(block, contract.c_str(), 100);
  bool post = false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!live_) return;
    // The insertion succeeds only for a contract that is not already waiting, so repeated notices
    // for it post a single message.
    post = pendingNotices_.insert(contract).second;
  }
  if (post) RelayPost(kMsgOptionChainPage, this, block, sizeof(block));
}

void OptionGridControl::ScrollToStrike(int row) {
  const int count = plate_ ? static_cast<int>(plate_->OptionRowCount) : 0;
  const int shown = static_cast<int>(StrikeRows().size());
  // Keeps the last page full: with 50 rows, 12 shown and row 45 asked for, topRow_ becomes 38. On
  // a track of 200 the thumb then sits 152 below the top. Only the position changes here; the
  // caller has to rebuild the rows.
  if (count >= shown) row = std::min(row, count - shown);
  topRow_ = std::max(0, row);
  const float track = rowsRect_.bottom - rowsRect_.top;
  vScroll_.SetThumbPos(count > 0 ? static_cast<float>(topRow_) / count * track + rowsRect_.top : rowsRect_.top);
}

void OptionGridControl::FollowRanking() {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Cleared before the work starts, so a ranking that arrives during the rebuild posts its own
    // message and is not lost.
    rankingPending_ = false;
  }
  // Goes before the refresh, which reads topRow_ to choose the strikes. A new ranking is shown
  // from its first row.
  ScrollToStrike(0);
  RefreshOptionRows(false, true);
  UpdateAtmIndex();
  RemarkLegs(false);
  Redraw();
}

}  // namespace quoteboard
