/*
 * Keeps the ticks of one contract and turns them into what the client's panel shows: classified
 * ticks, a price ladder or running sums, plus a record of ready-formatted depth and price texts.
 * Ticks enter through MergeTicks; the push methods copy them newest first for ClassifyBatch and
 * hand the results to the callback. ListTicks and Summarise do nothing unless the page's mode
 * matches, and their newest-only calls extend the ladder and sums left by earlier calls. BuildStat
 * remembers its last record so that PushStat can skip an unchanged one.
 */
#include "PanelPage.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "CellRules.h"
#include "FixedText.h"

namespace quotehub {

using korvane::text::CopyFixedText;
using korvane::CltHisQuoteData;
using korvane::TDealTick;

// All 42 bytes are written, so a shorter text leaves nothing of the previous one behind and a null
// text empties the field.
void PanelText(void* out42, const char* text) {
  char16_t wide[21] = {};
  for (int i = 0; text != nullptr && i < 20 && text[i] != '\0'; ++i) wide[i] = static_cast<unsigned char>(text[i]);
  std::memcpy(out42, wide, sizeof wide);
}

PanelPage::PanelPage(const char* key, korvane::QuoteHubSPI* spi, std::uint64_t serial) : spi_(spi), serial_(serial) {
  CopyFixedText(key_, sizeof key_, key);
}

void PanelPage::MergeTicks(const CltHisQuoteData* newestFirst, std::int32_t count) {
  if (newestFirst == nullptr || count <= 0) return;
  if (ticks_.empty()) {
    // Walking the array from its end turns the newest-first input into the oldest-first order the
    // rest of the class relies on.
    ticks_.assign(std::make_reverse_iterator(newestFirst + count), std::make_reverse_iterator(newestFirst));
    return;
  }
  // Once the page holds ticks only the first element of the input is looked at; the others are
  // ignored, even when they are missing from the page.
  const CltHisQuoteData& tick = newestFirst[0];
  CltHisQuoteData& last = ticks_.back();
  if (tick.DateTimeStamp < last.DateTimeStamp || (tick.DateTimeStamp == last.DateTimeStamp && tick.Index < last.Index))
    return;
  if (tick.DateTimeStamp == last.DateTimeStamp && tick.Index == last.Index) last = tick;
  else ticks_.push_back(tick);
}

// Day 0 means the day is not known and changes nothing. The ticks stay, because the averages below
// need those of an earlier day.
void PanelPage::NewDay(std::uint32_t day) {
  if (day == 0 || day == tradingDay) return;
  ladder_.clear();
  sums_.Clear();
  tradingDay = day;
}

void PanelPage::Reset() { ladder_.clear(); }

// Emptying lastStat_ makes the next BuildStat that finds the contract report a change, and a
// trading day of 0 lets NewDay accept whichever day comes next.
void PanelPage::ResetContract() {
  ticks_.clear();
  ladder_.clear();
  sums_.Clear();
  tradingDay = 0;
  askMark_ = bidMark_ = '2';
  lastAsk_ = lastBid_ = 0;
  lastStat_.clear();
}

ClassifyContext PanelPage::Context(korvane::IVornApi* feed, const QuoteSettings& settings) const {
  ClassifyContext context;
  korvane::TQuoteSnapshot snapshot;
  if (feed->GetSnapshot(contract.c_str(), &snapshot) >= 1) context.preSettle = FieldValue(snapshot.Fields[1]);
  context.thresholdRate = settings.thresholdRate;
  // The context points into the page's own ticks, so it must not be used after ticks_ changes.
  context.stored = &ticks_;
  if (!ticks_.empty()) {
    const std::uint32_t day = ticks_.back().TradeDate;
    // The first tick from the back with another trade date is the newest one of the day before,
    // and its average stands for that day. With ticks of a single day the context keeps its
    // default.
    for (auto it = ticks_.rbegin(); it != ticks_.rend(); ++it) {
      if (it->TradeDate != day) {
        context.earlierDayAverage = AverageTickVolume(*it);
        break;
      }
    }
  }
  return context;
}

// Unlike the threshold Refresh sends, this one falls back to the newest tick's own average when no
// earlier day is held. With a rate of 5 and an average of 12, the threshold is 60.
double PanelPage::SummaryThreshold(const QuoteSettings& settings) const {
  if (ticks_.empty()) return 0;
  const std::uint32_t day = ticks_.back().TradeDate;
  for (auto it = ticks_.rbegin(); it != ticks_.rend(); ++it)
    if (it->TradeDate != day) return settings.thresholdRate * static_cast<double>(AverageTickVolume(*it));
  return settings.thresholdRate * static_cast<double>(AverageTickVolume(ticks_.back()));
}

double PanelPage::TickSize(korvane::IVornApi* feed) const {
  const korvane::TContract* found = nullptr;
  if (feed->GetContracts("", contract.c_str(), &found, 1, false) < 1 || found == nullptr || found->Commodity == nullptr)
    return 1.0;
  // A size of zero or below is replaced too, so the ladder always gets a positive step.
  return found->Commodity->Core.TickSize > 0 ? found->Commodity->Core.TickSize : 1.0;
}

// Two lists may go out: up to 50 ticks newest first, flagged false, and with ticksRunning the
// whole list oldest first, flagged true. The statistics between them are pushed even when
// unchanged.
void PanelPage::Refresh(korvane::IVornApi* feed, const QuoteSettings& settings) {
  if (spi_ == nullptr) return;
  const ClassifyContext context = Context(feed, settings);
  const auto n = static_cast<std::int32_t>(std::min<std::size_t>(ticks_.size(), kPanelPushTicks));
  std::vector<CltHisQuoteData> newest(ticks_.rbegin(), ticks_.rbegin() + n);
  const std::vector<TDealTick> ticks = ClassifyBatch(newest.data(), n, context, tradingDay);
  const std::int32_t threshold =
      static_cast<std::int32_t>(settings.thresholdRate * static_cast<double>(context.earlierDayAverage));
  spi_->OnDealTicks(key_, ticks.data(), static_cast<std::int32_t>(ticks.size()), false, 0, threshold);
  PushStat(feed, settings, true);
  if (ticksRunning) {
    std::vector<CltHisQuoteData> all(ticks_.rbegin(), ticks_.rend());
    std::vector<TDealTick> full = ClassifyBatch(all.data(), static_cast<std::int32_t>(all.size()), context, tradingDay);
    std::reverse(full.begin(), full.end());  // oldest first
    spi_->OnDealTicks(key_, full.data(), static_cast<std::int32_t>(full.size()), true, 0, threshold);
  }
}

void PanelPage::ListTicks(korvane::IVornApi* feed, const QuoteSettings& settings, bool newestOnly) {
  if (mode != 1 || ticks_.empty()) return;
  const ClassifyContext context = Context(feed, settings);
  const double tick = TickSize(feed);
  std::vector<TDealTick> ticks;
  if (newestOnly) {
    ticks = ClassifyBatch(&ticks_.back(), 1, context);
  } else {
    // A full listing starts from an empty ladder, otherwise the ticks already in it would be added
    // a second time.
    ladder_.clear();
    std::vector<CltHisQuoteData> all(ticks_.rbegin(), ticks_.rend());
    ticks = ClassifyBatch(all.data(), static_cast<std::int32_t>(all.size()), context, tradingDay);
  }
  for (const TDealTick& t : ticks) AddToLadder(ladder_, t, tick);
  if (spi_ != nullptr) spi_->OnDealRows(key_, ladder_.data(), static_cast<std::int32_t>(ladder_.size()));
}

void PanelPage::Summarise(korvane::IVornApi* feed, const QuoteSettings& settings, bool newestOnly) {
  if (mode != 2 || ticks_.empty()) return;
  const ClassifyContext context = Context(feed, settings);
  const double threshold = SummaryThreshold(settings);
  if (newestOnly) {
    // The newest tick's running total is compared with the volume already summed, so a tick seen
    // before is not counted twice.
    if (ticks_.back().TotalQty <= sums_.AllSize()) return;
    for (const TDealTick& t : ClassifyBatch(&ticks_.back(), 1, context)) sums_.Add(t, threshold, bigOnly);
  } else {
    sums_.Clear();
    std::vector<CltHisQuoteData> all(ticks_.rbegin(), ticks_.rend());
    for (const TDealTick& t : ClassifyBatch(all.data(), static_cast<std::int32_t>(all.size()), context, tradingDay))
      sums_.Add(t, threshold, bigOnly);
  }
  if (spi_ != nullptr) spi_->OnDealSummary(key_, sums_.Summary());
}

namespace {

// Falls back to 2 decimals and a denominator of 1 without a commodity, and to plain fixed decimals
// when the feed's formatting fails or gives an empty text.
void PriceText(korvane::IVornApi* feed, const korvane::TContract* contract, double price, void* out) {
  char text[64] = {};
  const int precision = contract != nullptr && contract->Commodity != nullptr ? contract->Commodity->Core.Precision : 2;
  const int denominator =
      contract != nullptr && contract->Commodity != nullptr ? contract->Commodity->Core.Denominator : 1;
  if (feed->FormatPrice(price, precision, denominator, text, sizeof text - 1, 0) <= 0 || text[0] == '\0')
    std::snprintf(text, sizeof text, "%.*f", precision, price);
  PanelText(out, text);
}

void QuantityText(std::uint64_t quantity, void* out) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIu64, quantity);
  PanelText(out, text);
}

// Puts '*' before a text (a level carrying implied orders), the text cut
// to keep its 20 characters.
void MarkImplied(void* out42) {
  char16_t wide[21] = {};
  std::memcpy(wide, out42, sizeof wide);
  // Copying from the end backwards keeps each character from being overwritten before it has
  // moved; the old twentieth character drops out. "3520.5" becomes "*3520.5".
  for (int i = 19; i > 0; --i) wide[i] = wide[i - 1];
  wide[0] = u'*';
  wide[20] = 0;
  std::memcpy(out42, wide, sizeof wide);
}

std::uint64_t FieldQuantity(const korvane::TQuoteField& f) {
  std::uint64_t v = 0;
  if (f.Set) std::memcpy(&v, f.Value, 8);
  return v;
}

}  // namespace

bool PanelPage::BuildStat(korvane::IVornApi* feed, const QuoteSettings& settings, korvane::TDealStat* out) {
  // The record is later compared byte by byte, so every byte, including rows and texts not filled
  // below, needs a known value.
  std::memset(out, 0, sizeof *out);
  out->NetChangeSign = '2';
  out->AskMark = askMark_;
  out->BidMark = bidMark_;
  out->TradingDay = static_cast<std::int32_t>(tradingDay);
  const korvane::TContract* found = nullptr;
  if (contract.empty() || feed->GetContracts("", contract.c_str(), &found, 1, false) < 1 || found == nullptr)
    return false;  // MarketFeed does not know it: nothing to report
  korvane::TDepth bid{}, ask{};
  feed->GetDepth(contract.c_str(), &bid, &ask);
  korvane::TDepth impliedBid{}, impliedAsk{};
  // MarketFeed writes four positions: the bid's price and quantity level,
  // then the ask's (from 1; 0 none).
  std::uint8_t implied[4] = {};
  // When implied depth is available it replaces both sides as a whole; the two sources are not
  // mixed level by level.
  if (feed->GetImpliedDepth(found, &impliedBid, &impliedAsk, implied)) {
    bid = impliedBid;
    ask = impliedAsk;
  }
  std::uint64_t largest = 0;
  // One maximum over both sides keeps the shares comparable: if the largest level holds 200, a
  // level of 50 gets 0.25 on either side.
  for (int i = 0; i < 10; ++i) largest = std::max({largest, bid.Levels[i].Qty, ask.Levels[i].Qty});
  const korvane::TDepth* sides[2] = {&ask, &bid};
  std::uint64_t totals[2] = {};
  for (int side = 0; side < 2; ++side) {
    for (int level = 0; level < 10; ++level) {
      const korvane::TDepthLevel& l = sides[side]->Levels[level];
      // The first level is written even when empty. A later one with neither price nor quantity
      // ends the side, while a zero price with a quantity still counts as a level.
      if (level > 0 && l.Price == 0 && l.Qty == 0) break;
      // Ask levels fill rows 0 to 9 and bid levels rows 10 to 19.
      korvane::TDealStatRow& row = out->Rows[side * 10 + level];
      totals[side] += l.Qty;
      PriceText(feed, found, l.Price, row.Price);
      QuantityText(l.Qty, row.Quantity);
      const std::uint8_t* positions = implied + (side == 0 ? 2 : 0);
      if (positions[0] == level + 1) MarkImplied(row.Price);
      if (positions[1] == level + 1) MarkImplied(row.Quantity);
      // The total already includes this level: quantities 10, 25 and 5 show 10, 35 and 40.
      QuantityText(totals[side], row.Cumulative);
      row.Share = largest == 0 ? 0.0f : static_cast<float>(static_cast<double>(l.Qty) / static_cast<double>(largest));
    }
  }
  out->AskTotal = totals[0];
  out->BidTotal = totals[1];
  korvane::TQuoteSnapshot snapshot{};
  feed->GetSnapshot(contract.c_str(), &snapshot);
  const auto& f = snapshot.Fields;
  struct Slot {
    int text, field;
  };
  static constexpr Slot kSlots[] = {
      {korvane::kStatLast, 4},          {korvane::kStatNetChange, 112},     {korvane::kStatPreSettle, 1},
      {korvane::kStatLastQty, 16},      {korvane::kStatChangeRate, 113},    {korvane::kStatAveragePrice, 13},
      {korvane::kStatTotalQty, 11},     {korvane::kStatOpen, 3},            {korvane::kStatLimitUp, 9},
      {korvane::kStatPositionQty, 12},  {korvane::kStatHigh, 5},            {korvane::kStatLimitDown, 10},
      {korvane::kStatPositionChange, 114}, {korvane::kStatLow, 6},        {korvane::kStatField25, 25},
      {korvane::kStatField26, 26},
  };
  for (const Slot& s : kSlots) {
    if (!f[s.field].Set) continue;
    if (s.field == 113) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f%%", FieldValue(f[s.field]));
      PanelText(out->Texts[s.text], text);
    } else if (korvane::QuoteFieldKind(s.field) == korvane::kKindQuantity) {
      QuantityText(FieldQuantity(f[s.field]), out->Texts[s.text]);
    } else {
      PriceText(feed, found, FieldValue(f[s.field]), out->Texts[s.text]);
    }
  }
  if (f[0].Set) PriceText(feed, found, FieldValue(f[0]), out->PreClose);
  if (!ticks_.empty() && f[11].Set) {
    const TickFigures t = Figures(ticks_.back());
    const std::uint64_t sum = t.askCounter + t.bidCounter;
    std::uint64_t stamp = 0;
    if (f[korvane::kFieldUpdateTime].Set) std::memcpy(&stamp, f[korvane::kFieldUpdateTime].Value, 8);
    // Both stamps lose their last nine digits before the comparison, so a tick slightly behind the
    // snapshot still counts. Counters of an older tick are left blank instead of being shown
    // beside newer figures.
    const bool current = stamp == 0 || ticks_.back().DateTimeStamp / 1000000000ull >= stamp / 1000000000ull;
    if (sum != 0 && current) {
      // The division truncates, so the two percentages need not add up to 100: counters 1 and 2
      // give "1/33%" and "2/66%".
      char text[64];
      std::snprintf(text, sizeof text, "%" PRIu64 "/%d%%", t.askCounter,
                    static_cast<int>(t.askCounter * 100 / sum));
      PanelText(out->Texts[korvane::kStatAskCounter], text);
      std::snprintf(text, sizeof text, "%" PRIu64 "/%d%%", t.bidCounter,
                    static_cast<int>(t.bidCounter * 100 / sum));
      PanelText(out->Texts[korvane::kStatBidCounter], text);
    }
  }
  const double net = FieldValue(f[112]);
  if (f[112].Set) out->NetChangeSign = net > 0 ? '0' : net < 0 ? '1' : '2';
  if (settings.colourRef == 0) {
    // The depth's price is preferred to the snapshot's. A move from 100 to 101 sets '0', and a
    // following 101 keeps it, since an equal price leaves the mark alone. With nothing remembered,
    // the sign of the net change decides. A missing price forgets the remembered value but not the
    // mark.
    auto mark = [&](int field, double& remembered, std::uint8_t& kept) {
      korvane::TQuoteField price = f[field];
      korvane::TQuoteField depth{};
      if (feed->GetDepthField(found, field, &depth)) price = depth;
      if (!price.Set) {
        remembered = 0;
        return;
      }
      const double now = FieldValue(price);
      if (remembered != 0) {
        if (now > remembered) kept = '0';
        else if (now < remembered) kept = '1';
      } else if (net > 0) {
        kept = '0';
      } else if (net < 0) {
        kept = '1';
      }
      remembered = now;
    };
    mark(19, lastAsk_, askMark_);
    mark(17, lastBid_, bidMark_);
    out->AskMark = askMark_;
    out->BidMark = bidMark_;
  } else {
    // Forgetting the prices means that a switch back to the previous-value reference starts from
    // the net change, not from a stale price.
    lastAsk_ = lastBid_ = 0;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(out);
  // The size test covers the first build and the one after ResetContract, when there is no earlier
  // record to compare.
  const bool changed = lastStat_.size() != sizeof *out || std::memcmp(lastStat_.data(), bytes, sizeof *out) != 0;
  lastStat_.assign(bytes, bytes + sizeof *out);
  return changed;
}

// With always set, the record goes out even when BuildStat returned false for an unknown contract;
// it then holds little more than the marks and the trading day.
void PanelPage::PushStat(korvane::IVornApi* feed, const QuoteSettings& settings, bool always) {
  korvane::TDealStat stat;
  const bool changed = BuildStat(feed, settings, &stat);
  if (spi_ != nullptr && (changed || always)) spi_->OnDealStat(key_, stat);
}

}  // namespace quotehub
