// The automatic stop points: stop loss and take profit a number of ticks
// from the entry price, and the floating stop that follows the best price
// since the entry, checked on every delivered bar and quote against the
// strategy's own position; a hit writes its notice, closes the side with
// the signal operations and puts a text label on the chart.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "FrameBuild.h"
#include "Strategy.h"
#include "TimeText.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost {

namespace {

bool SpreadKind(char type) { return type == 'M' || type == 'S' || type == 'm' || type == 's'; }

int KindSlot(char kind) { return kind == 'D' ? 0 : kind == 'M' ? 1 : kind == 'T' ? 2 : -1; }

bool QuoteLast(const QuoteRecord& q, double* out) {
  const TQuoteField& f = q.Head.Snapshot.Fields[kFieldLast];
  if (!f.Set) return false;
  std::memcpy(out, f.Value, sizeof *out);
  return !std::isnan(*out);
}

// The prices, tick, position and label bar of one check; false when the
// check ends before it starts.
struct StopCheck {
  std::string Account;
  std::string Real;
  char Hedge = 0;
  double High = 0, Low = 0, Tick = 0;
  std::int32_t LabelBar = 0;
  StrategyPosition Position{};
};

enum Role { kLongProfit, kShortProfit, kLongLoss, kShortLoss, kLongFloat, kShortFloat };

}  // namespace

void CStrategy::SetStopWinKtBlack(bool off, char kind) {
  const int i = KindSlot(kind);
  if (i >= 0) sim_.StopsOff[i].store(off);
}

bool CStrategy::StopChecksOff(char kind) {
  const int i = KindSlot(kind);
  return i >= 0 && sim_.StopsOff[i].load();
}

void CStrategy::CheckStopPoints(const BarEntry* bar, const QuoteRecord* quote) {
  char hedge;
  {
    std::lock_guard<std::recursive_mutex> lock(dataLock_);
    hedge = config_.Hedge;
  }
  std::string contract;
  if (bar && bar->Series) {
    contract = KV_FIELD(*bar->Series, ContractNo);
  } else if (quote) {
    contract = KV_FIELD(quote->Head, ContractNo);
  } else {
    return;
  }
  CheckStopWin("", contract, hedge, bar, quote, bar != nullptr);
  CheckFloatStop("", contract, hedge, bar, quote, bar != nullptr);
}

namespace {

// Common preparation of both checks; `floating` picks the floating stop's
// rule for bars without a period length.
bool Prepare(CStrategy& e, const std::string& accountText, const std::string& contract, char hedge,
             const BarEntry* bar, const QuoteRecord* quote, bool isBar, bool floating, StopCheck* c) {
  c->Account = e.AccountOf(accountText);
  if (c->Account.empty() || contract.empty()) return false;
  c->Real = e.GetUnderlyingContract(contract);
  const ContractRecord* record = e.FindContract(c->Real);
  if (!record || SpreadKind(record->CommodityType)) return false;
  c->Hedge = hedge;
  std::memset(&c->Position, 0, sizeof c->Position);
  c->Position.LastLongEntryBar = c->Position.LastShortEntryBar = -1;
  e.GetStrategyPosition(c->Account, c->Real, hedge, &c->Position);
  if (c->Position.LastLongEntryBar == -1 && c->Position.LastShortEntryBar == -1) return false;
  if (isBar) {
    if (!bar) return false;
    c->High = bar->Bar.High;
    c->Low = bar->Bar.Low;
    const SeriesDesc* s = bar->Series;
    const bool useLast = floating ? (!s || s->KLineSlice == 0) : (s && s->KLineType == 'T' && s->KLineSlice == 0);
    if (useLast) c->High = c->Low = bar->Bar.Close;
    c->LabelBar = static_cast<std::int32_t>(bar->Bar.Index);
  } else {
    if (!quote) return false;
    double last;
    if (!QuoteLast(*quote, &last)) return false;
    c->High = c->Low = last;
  }
  c->Tick = record->PriceTick;
  // The label goes to the chart's bar: the default series' current one (a
  // bar of another series too); a quote check needs it.
  BarEntry current;
  if (e.GetLastBar(e.DefaultBarKey(), &current)) {
    c->LabelBar = static_cast<std::int32_t>(current.Bar.Index);
  } else if (!isBar) {
    return false;
  }
  return true;
}

const wchar_t* const kNotices[6][3] = {
    {L"%ls 买仓触发了止盈，High: %f，Low: %f", L"%ls 買倉觸發了止盈，High：%f, Low：%f",
     L"%ls Stop-profit triggerd by buy position, High: %f, Low: %f"},
    {L"%ls 卖仓触发了止盈，High: %f，Low: %f", L"%ls 賣買倉觸發了止盈，High：%f, Low：%f",
     L"%ls Stop-profit triggerd by sell position, High: %f, Low: %f"},
    {L"%ls 买仓触发了止损，High: %f，Low: %f", L"%ls 買倉觸發了止損，High：%f, Low：%f",
     L"%ls Stop-loss triggerd by buy position, High: %f, Low: %f"},
    {L"%ls 卖仓触发了止损，High: %f，Low: %f", L"%ls 賣倉觸發了止損，High：%f, Low：%f",
     L"%ls Stop-loss triggerd by sell position, High: %f, Low: %f"},
    {L"%ls 买仓触发了浮动止损，High: %f，Low: %f", L"%ls 買倉觸發了浮動止損，High：%f, Low：%f",
     L"%ls Floatint stop-loss triggerd by buy position, High: %f, Low: %f"},
    {L"%ls 卖仓触发了浮动止损，High: %f，Low: %f", L"%ls 賣倉觸發了浮動止損，High：%f, Low：%f",
     L"%ls Floating stop-loss triggerd by sell position, High: %f, Low: %f"},
};

const char* const kLabels[3][3] = {
    {"止盈", "止盈", "Stop Profit"},
    {"止损", "止損", "stop loss"},
    {"跟踪止损", "跟蹤止損", "Tracking stop-loss"},
};

// The closing order of a fired role, then its label.
void Fire(CStrategy& e, const StopCheck& c, Role role, const StopPointEntry& entry, double barPrice,
          const QuoteRecord* quote, bool isBar) {
  const std::uint32_t language = std::min<std::uint32_t>(e.Language(), 2);
  const std::wstring real = platform::ToWide(c.Real, platform::kCodePageUtf8);
  e.WriteLog(quant::WFormat(kNotices[role][language], real.c_str(), c.High, c.Low), 'Y');
  const bool longExit = role == kLongProfit || role == kLongLoss || role == kLongFloat;
  double price;
  if (isBar) {
    price = std::min(barPrice, c.High);
    if (price <= c.Low) price = c.Low;
  } else {
    price = e.CalcStopPrice(longExit ? 'S' : 'B', c.Tick, entry, *quote);
  }
  const char type = entry.PriceType == 3 ? '1' : '2';
  if (longExit) {
    e.Sell(c.Account, c.Real, static_cast<std::uint32_t>(c.Position.LongQty), price, 'A', c.Hedge, type);
  } else {
    e.BuyToCover(c.Account, c.Real, static_cast<std::uint32_t>(c.Position.ShortQty), price, 'A', c.Hedge, type);
  }
  PlotDefinition d;
  std::memset(&d, 0, sizeof d);
  quant::CopyText(d.Name, sizeof d.Name, "Text");
  d.Style = 9;
  d.Color = 3100495;
  d.Width = 1;
  d.Axis = '1';
  quant::CopyText(d.Group, sizeof d.Group, "Text");
  d.Location = '0';
  StrategyPlotPoint p;
  std::memset(&p, 0, sizeof p);
  p.BarIndex = c.LabelBar;
  p.Value = price;
  const int label = role == kLongProfit || role == kShortProfit ? 0 : role == kLongLoss || role == kShortLoss ? 1 : 2;
  const std::string_view text = CutUtf8(kLabels[label][language], sizeof p.Extra - 1);
  std::memcpy(p.Extra, text.data(), text.size());
  e.SendPlotItem(d, p);
}

}  // namespace

void CStrategy::CheckStopWin(const std::string& account, const std::string& contract, char hedge,
                             const BarEntry* bar, const QuoteRecord* quote, bool isBar) {
  StopPointEntry win{}, loss{};
  const bool haveWin = FindStopPointEntry(StopKind::Profit, contract, &win);
  const bool haveLoss = FindStopPointEntry(StopKind::Loss, contract, &loss);
  if (!haveWin && !haveLoss) return;
  StopCheck c;
  if (!Prepare(*this, account, contract, hedge, bar, quote, isBar, false, &c)) return;
  const StrategyPosition& p = c.Position;
  const double t = c.Tick, H = c.High, L = c.Low, pl = p.LongEntryPrice, ps = p.ShortEntryPrice;
  // A side fires only with lots to close: a quantity of 0 would make the
  // closing order take the default quantity.
  const bool longSide = p.LastLongEntryBar != -1 && p.LongQty > 0;
  const bool shortSide = p.LastShortEntryBar != -1 && p.ShortQty > 0;
  if (haveWin && longSide && H - pl - win.Points * t > -1e-6)
    Fire(*this, c, kLongProfit, win, pl + win.Points * t - win.ExtraTicks * t, quote, isBar);
  if (haveWin && shortSide && ps - L - win.Points * t > -1e-6)
    Fire(*this, c, kShortProfit, win, ps - win.Points * t + win.ExtraTicks * t, quote, isBar);
  if (haveLoss && longSide && pl - L - loss.Points * t > -1e-6)
    Fire(*this, c, kLongLoss, loss, pl - loss.Points * t - loss.ExtraTicks * t, quote, isBar);
  if (haveLoss && shortSide && H - ps - loss.Points * t > -1e-6)
    Fire(*this, c, kShortLoss, loss, ps + loss.Points * t + loss.ExtraTicks * t, quote, isBar);
}

void CStrategy::CheckFloatStop(const std::string& account, const std::string& contract, char hedge,
                               const BarEntry* bar, const QuoteRecord* quote, bool isBar) {
  StopPointEntry f{};
  if (!FindStopPointEntry(StopKind::Floating, contract, &f)) return;
  StopCheck c;
  if (!Prepare(*this, account, contract, hedge, bar, quote, isBar, true, &c)) return;
  const StrategyPosition& p = c.Position;
  const double t = c.Tick, H = c.High, L = c.Low;
  const double highest = p.LongHighest, lowest = p.ShortLowest;  // packed: read by value
  const double hh = std::max(highest, H);
  const double ll = std::min(lowest, L);
  const bool watchLong = p.LastLongEntryBar != -1 && p.LastLongEntryBar >= p.LastShortEntryBar;
  const std::uint64_t qty = watchLong ? p.LongQty : p.ShortQty;
  if (qty == 0) return;
  if (!sim_.FloatStopActive.load()) {
    // Active once the price has moved StartPoints ticks in the position's
    // favour since the entry: the highest price above a long entry, the
    // lowest below a short one (at once with 0).
    const double moved = watchLong ? hh - p.LongEntryPrice : p.ShortEntryPrice - ll;
    if (f.StartPoints != 0 && !(moved - f.StartPoints * t > -1e-6)) return;
    sim_.FloatStopActive.store(true);
  }
  if (watchLong) {
    if (hh - L >= f.Points * t)
      Fire(*this, c, kLongFloat, f, p.LongEntryPrice - f.Points * t - f.ExtraTicks * t, quote, isBar);
  } else if (H - ll >= f.Points * t) {
    Fire(*this, c, kShortFloat, f, p.ShortEntryPrice + f.Points * t + f.ExtraTicks * t, quote, isBar);
  }
}

}  // namespace korvane::strategyhost
