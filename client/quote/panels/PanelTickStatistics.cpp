/*
 * Connects a panel to the shared tick statistics dialog: it opens the dialog, feeds it ticks as
 * text rows and answers its callbacks. Open must succeed before SetTitle, Begin or PassTicks have
 * any effect, because they return at once while dialog_ is null. Begin, a query and a close each
 * send PanelTicks with the owner's page key and a code of '0', '1' or '2'. Ticks come back through
 * PassTicks, which accepts them only for the current opening's generation. When the dialog reports
 * a range, its dates are rewritten in place to fit the contract's sessions.
 */
#include "PanelTickStatistics.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "BoardContext.h"
#include "GridUtils.h"
#include "PanelControl.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteboard {
namespace {

// Shared by all panels, so no two openings get the same number. The first opening gets 1, which
// leaves 0 free to mean that no dialog is open.
std::atomic<std::uint64_t> g_tickDialogOpenings{0};

// The out buffer needs room for 21 characters: the longest long long has 20 including its sign,
// and the terminator is rewritten after each digit.
void PutNumber(char16_t* out, long long value) {
  char text[24];
  std::snprintf(text, sizeof(text), "%lld", value);
  for (int i = 0; i < 20 && text[i]; ++i) out[i] = char16_t(text[i]), out[i + 1] = 0;
}

// Splits a yyyymmdd number, so 20240318 gives 2024, 3 and 18. The time fields and wDayOfWeek keep
// their values.
void SetDate(SYSTEMTIME* t, int date) {
  t->wYear = static_cast<std::uint16_t>(date / 10000);
  t->wMonth = static_cast<std::uint16_t>(date / 100 % 100);
  t->wDay = static_cast<std::uint16_t>(date % 100);
}

// Packs the time as HHMMSS followed by three zeros: 21:05:30 becomes 210530000. wMilliseconds is
// ignored.
std::uint32_t TimeOfDay(const SYSTEMTIME* t) {
  return (std::uint32_t(t->wHour) * 10000 + t->wMinute * 100 + t->wSecond) * 1000;
}

}  // namespace

korvane::TickStatRow MakeTickStatRow(const korvane::TDealTick& tick, const wchar_t* priceText) {
  korvane::TickStatRow row{};
  row.Time = tick.DateTimeStamp;
  // Copies at most 20 characters; the zeroed row supplies the terminator, and a null priceText
  // leaves the price empty.
  for (int i = 0; i < 20 && priceText && priceText[i]; ++i) row.Price[i] = char16_t(priceText[i]);
  PutNumber(row.Volume, tick.Volume);
  PutNumber(row.OpenInterestChange, tick.InterestChange);
  row.Kind = tick.Class;
  row.PriceDirection = tick.PriceMark;
  row.VolumeDirection = tick.Side;
  return row;
}

PanelTickStatistics::~PanelTickStatistics() {
  if (!dialog_) return;
  // FuncPanels keeps its one dialog for the next opener: its callbacks must
  // not reach this link once it is gone.
  dialog_->SetCloseCallback(nullptr, nullptr);
  dialog_->SetRangeCallback(nullptr, nullptr);
  dialog_->SetQueryCallback(nullptr, nullptr);
  korvane::IClientLink* link = Context().clientLink;
  if (link && owner_) link->PanelTicks(owner_->pageKey().c_str(), '2');
  Forget();
}

void PanelTickStatistics::Forget() {
  dialog_ = nullptr;
  // Generation 0 makes PassTicks drop ticks that arrive after the dialog is let go.
  generation_.store(0);
}

void PanelTickStatistics::Open(VLForm* form) {
  korvane::IFuncFactory* panels = Context().funcPanels;
  if (!panels) return;
  korvane::ITickStatistics* dialog = panels->CreateTickStatistics(form);
  if (!dialog) return;
  dialog_ = dialog;
  // A new number per opening means ticks requested for an earlier one no longer match.
  generation_.store(++g_tickDialogOpenings);
  dialog_->SetCloseCallback(this, &PanelTickStatistics::OnClose);
  dialog_->SetRangeCallback(this, &PanelTickStatistics::OnRange);
  dialog_->SetQueryCallback(this, &PanelTickStatistics::OnQuery);
}

void PanelTickStatistics::SetTitle(const wchar_t* title) {
  if (dialog_) dialog_->SetTitle(title);
}

void PanelTickStatistics::Begin() {
  if (!dialog_ || !owner_) return;
  dialog_->SetFuturesFlag(owner_->IsDomesticFutures() ? 1 : 0);
  dialog_->SetTotalQty(owner_->GetTotalQty());
  if (korvane::IClientLink* link = Context().clientLink) link->PanelTicks(owner_->pageKey().c_str(), '0');
  dialog_->Show();
}

void PanelTickStatistics::PassTicks(std::uint64_t generation, const korvane::TDealTick* ticks, int count, int flag) {
  // A zero generation is refused explicitly, since it would otherwise equal the value Forget
  // stores.
  if (!dialog_ || !owner_ || generation == 0 || generation != generation_.load() || count < 0) return;
  std::vector<korvane::TickStatRow> rows;
  rows.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    wchar_t price[21] = {};
    owner_->FormatTickPrice(ticks[i].Price, price);
    rows.push_back(MakeTickStatRow(ticks[i], price));
  }
  dialog_->SetTicks(rows.data(), count, flag);
}

void PanelTickStatistics::OnClose(void* user, int flag) {
  auto* self = static_cast<PanelTickStatistics*>(user);
  if (!self || !flag) return;
  korvane::IClientLink* link = Context().clientLink;
  if (link && self->owner_) link->PanelTicks(self->owner_->pageKey().c_str(), '2');
  // Comes after the '2' message and clears only this object's state; the dialog itself is not
  // destroyed here.
  self->Forget();
}

void PanelTickStatistics::OnQuery(void* user, int flag) {
  auto* self = static_cast<PanelTickStatistics*>(user);
  if (!self || !flag) return;
  korvane::IClientLink* link = Context().clientLink;
  if (link && self->owner_) link->PanelTicks(self->owner_->pageKey().c_str(), '1');
}

void PanelTickStatistics::OnRange(void* user, SYSTEMTIME* start, SYSTEMTIME* end, std::int64_t) {
  auto* self = static_cast<PanelTickStatistics*>(user);
  if (!self) return;
  if (self->dialog_ && self->owner_) self->dialog_->SetTotalQty(self->owner_->GetTotalQty());
  self->ClipRangeToSession(start, end);
}

// Both dates start as tradingDate, so a false return still leaves usable values. Times use the
// TimeOfDay form, whose top value is 235959000. With types '0' and '1', firstStart 210000000 and
// lastStart 150000000, a start of 210000000 moves to the previous weekday while an end of
// 150000000 stays on tradingDate.
bool ClipDates(int tradingDate, std::uint32_t firstStart, char firstType, std::uint32_t lastStart, char lastType,
               std::uint32_t s, std::uint32_t e, int* startDate, int* endDate) {
  *startDate = *endDate = tradingDate;
  if (firstType == '0') {
    if (lastType != '1') return false;
    if (s > lastStart && s <= 235959000) *startDate = PrevWeekday(tradingDate);
    if (firstStart <= e && e <= 235959000) *endDate = PrevWeekday(tradingDate);
    return true;
  }
  // Here the late part falls on the next weekday: with firstStart 91500000, an end of 20000000 is
  // smaller and moves forward.
  if (firstType == '1' && lastType == '2') {
    if (s <= lastStart) *startDate = NextWeekday(tradingDate);
    if (e < firstStart) *endDate = NextWeekday(tradingDate);
    return true;
  }
  return false;
}

void PanelTickStatistics::ClipRangeToSession(SYSTEMTIME* start, SYSTEMTIME* end) {
  korvane::IClientLink* link = Context().clientLink;
  // Each early return up to the SetDate calls leaves the caller's range untouched.
  if (!owner_ || !start || !end || !link) return;
  const korvane::TContractEntry* contract = owner_->GetContract();
  const int date = owner_->TradingDate();
  if (!contract || !contract->Commodity || date == 0) return;
  const char* commodity = contract->Commodity->Core.CommodityNo;
  const int n = link->GetTimeSegmentCount(commodity, std::uint32_t(date));
  int unused = 0;
  const korvane::TTimeSegment* first = link->GetTimeSegment(commodity, 0, std::uint32_t(date), &unused);
  const korvane::TTimeSegment* last =
      n > 0 ? link->GetTimeSegment(commodity, std::int16_t(n - 1), std::uint32_t(date), &unused) : nullptr;
  if (!first || !last) return;
  // The session's type is its byte 11.
  const char firstType = reinterpret_cast<const char*>(first)[11];
  const char lastType = reinterpret_cast<const char*>(last)[11];
  SetDate(start, date);
  SetDate(end, date);
  int startDate = date, endDate = date;
  // The result can be ignored because unmatched session types leave both dates at the trading
  // date.
  ClipDates(date, first->Start, firstType, last->Start, lastType, TimeOfDay(start), TimeOfDay(end), &startDate,
            &endDate);
  SetDate(start, startDate);
  SetDate(end, endDate);
}

}  // namespace quoteboard
