/*
 * Keeps the open positions and works out what each closing fill takes from them.
 * position_from_detail and position_from_fill make the records, which then enter the book through
 * AddLoaded or AddOpened. The book is a map of lists, and both levels depend on text keys: the
 * list key lets a closing fill find what it closes, the entry key decides which position goes
 * first. Close walks one list in that order, reduces or removes entries, and returns the reports
 * for the caller to pass on.
 */
#include "EtfPositions.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "GatewayKeys.h"

namespace ctpetf {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;
using korvane::TMatch;
using korvane::TPosition;

namespace {

// Copies the bytes out, so a record with packed members can be read without alignment trouble. The
// record must begin with a SingleLeg.
gateway::SingleLeg leg_of(const void* record) {
  gateway::SingleLeg leg;
  std::memcpy(&leg, record, sizeof leg);
  return leg;
}

bool close_today_exchange(std::string_view exchange) { return exchange == "SHFE" || exchange == "INE"; }

// The eight characters ending three before the end of a number.
std::string eight_before_last_three(std::string_view number) {
  // 1234567890123 gives 34567890, and the short 12345 gives 12. Three characters or fewer give an
  // empty text.
  size_t end = number.size() > 3 ? number.size() - 3 : 0;
  size_t begin = end > 8 ? end - 8 : 0;
  return std::string(number.substr(begin, end - begin));
}

}  // namespace

// Must spell its key just as fill_list_key does for a closing fill, or loaded positions are never
// found. On SHFE and INE a loaded position is filed under 'C', apart from today's.
std::string position_list_key(const TPosition& p) {
  std::string_view exchange = field_text(p.Contract.ExchangeNo);
  std::string key;
  if (close_today_exchange(exchange)) key += 'C';
  if (exchange != "ZCE") key += p.Hedge;
  key += p.Direct;
  return key + gateway::leg_code(leg_of(&p));
}

// An opening fill uses its own direction, a closing fill the opposite: a sell that closes looks
// for 'B'. On SHFE and INE an opening fill files under 'T', so a close with offset 'T' reaches
// today's positions and one with 'C' the loaded ones.
std::string fill_list_key(const TMatch& m) {
  std::string_view exchange = field_text(m.Contract.ExchangeNo);
  std::string key;
  if (close_today_exchange(exchange)) key += m.Offset == 'O' ? 'T' : m.Offset;
  if (exchange != "ZCE") key += m.Hedge;
  key += m.Offset == 'O' ? m.Direct : (m.Direct == 'B' ? 'S' : 'B');
  return key + gateway::leg_code(leg_of(&m));
}

// The leading '0' sorts loaded positions ahead of those opened by fills, which start with '1', so
// Close uses them first. On ZCE, where the list key leaves out the hedge, the second character
// orders the entries by hedge and combination flag instead.
std::string position_entry_key(const TPosition& p) {
  std::string key = "0";
  if (field_text(p.Contract.ExchangeNo) == "ZCE") key += p.Hedge == 'B' ? '2' : p.PositionFlag1 == 'Y' ? '1' : '0';
  return key + std::string(field_text(p.PositionNo));
}

std::string fill_entry_key(const TMatch& m, bool orderHasSecondLeg) {
  std::string key = "1";
  if (field_text(m.Contract.ExchangeNo) == "ZCE") key += m.Hedge == 'B' ? '2' : orderHasSecondLeg ? '1' : '0';
  return key + std::string(field_text(m.MatchNo));
}

std::vector<BookReport> PositionBook::AddLoaded(const TPosition& p) {
  // A position with the same two keys replaces the earlier one, so loading it twice does not
  // double it.
  lists_[position_list_key(p)][position_entry_key(p)] = p;
  std::vector<BookReport> out(3);
  out[0].kind = BookReport::kHisPosition;
  out[1].kind = BookReport::kPosition;
  out[2].kind = BookReport::kNotice;
  for (auto& report : out) report.position = p;
  return out;
}

std::vector<BookReport> PositionBook::AddOpened(const TPosition& p, const TMatch& m, bool orderHasSecondLeg) {
  // Both keys come from the fill, not from p, because position_from_fill may have changed the
  // commodity type in p.
  lists_[fill_list_key(m)][fill_entry_key(m, orderHasSecondLeg)] = p;
  std::vector<BookReport> out(2);
  out[0].kind = BookReport::kPosition;
  out[1].kind = BookReport::kNotice;
  for (auto& report : out) report.position = p;
  return out;
}

// Each pass either empties the first entry or uses up the fill, so the loop ends. Quantity beyond
// what the list holds is dropped without a report. With no matching list the result is empty and m
// is unchanged.
std::vector<BookReport> PositionBook::Close(TMatch& m, double settle, double mult) {
  std::vector<BookReport> out;
  auto found = lists_.find(fill_list_key(m));
  if (found == lists_.end()) return out;
  auto& list = found->second;
  // One detail serves all passes: the fill's members are set here once, the position's members are
  // rewritten in each pass.
  korvane::TCloseDetail detail{};
  gateway::SingleLeg leg = leg_of(&m);
  if (leg.CommodityType == 'B') leg.CommodityType = 'F';
  std::memcpy(&detail.Key, &leg, sizeof leg);
  copy_field(detail.Text109, field_text(m.MatchNo));
  copy_field(detail.UserNo, field_text(m.UserNo));
  detail.Flag151 = static_cast<std::uint8_t>(m.Direct);
  detail.Flag152 = static_cast<std::uint8_t>(m.Hedge);
  const double closePrice = m.MatchPrice;
  detail.Value161 = closePrice;
  copy_field(detail.Text179, "CNY");
  std::int64_t remaining = m.MatchQty > 0 ? m.MatchQty : 0;
  double byDate = 0, byTrade = 0;
  const std::string exchange(field_text(m.Contract.ExchangeNo));
  const std::string closeNo = eight_before_last_three(field_text(m.MatchNo));
  while (remaining > 0 && !list.empty()) {
    auto first = list.begin();
    TPosition& p = first->second;
    const std::int64_t held = p.PositionQty > 0 ? p.PositionQty : 0;
    const std::int64_t n = std::min(held, remaining);
    const double sign = p.Direct == 'B' ? 1.0 : -1.0;
    const double openPrice = p.OpenPrice;
    copy_field(detail.Text67, format_text("%c%c%9s%9s", exchange.size() > 0 ? exchange[0] : ' ',
                                          exchange.size() > 1 ? exchange[1] : ' ', closeNo.c_str(),
                                          eight_before_last_three(field_text(p.MatchNo)).c_str()));
    copy_field(detail.Text88, field_text(p.MatchNo));
    detail.Value153 = openPrice;
    detail.Value169 = static_cast<std::int32_t>(n);
    const double tradeProfit = (closePrice - openPrice) * n * mult * sign;
    // Part of an earlier day's position is measured from the settlement price, today's from its
    // open price. Closing 2 bought at 3, at price 5 with settlement 4 and multiplier 10, gives 40
    // by trade and 20 by date. This must be read before PrePositionQty is reduced below.
    const double dateProfit = p.PrePositionQty > 0 ? (closePrice - settle) * n * mult * sign : tradeProfit;
    double values[5] = {0, dateProfit, settle, tradeProfit, 0};
    if (leg.CommodityType == 'O') values[0] = n * closePrice * mult * sign;
    std::memcpy(detail.Values200, values, sizeof values);
    const double oldDeposit = p.Deposit;
    p.PositionQty = static_cast<std::int32_t>(held - n);
    p.PrePositionQty = std::max<std::int32_t>(0, p.PrePositionQty - static_cast<std::int32_t>(n));
    if (p.PositionQty == 0) p.OpenPrice = 0;
    // The deposit shrinks in proportion: 100 on 4 held becomes 75 after closing 1. It divides by
    // the old quantity, and the test avoids dividing by zero.
    const double kept = held > 0 ? oldDeposit * p.PositionQty / static_cast<double>(held) : 0;
    p.Deposit = kept;
    p.Deposit2 = kept;
    BookReport position{BookReport::kPosition};
    position.position = p;
    BookReport notice{BookReport::kNotice};
    notice.position = p;
    BookReport close{BookReport::kClose};
    close.close = detail;
    out.push_back(position);
    out.push_back(notice);
    out.push_back(close);
    byDate += dateProfit;
    byTrade += tradeProfit;
    // The reports above hold copies, because p is gone once its entry is erased.
    if (p.PositionQty == 0) list.erase(first);
    remaining -= n;
  }
  // Dropping the empty list makes the next close on this key return early.
  if (list.empty()) lists_.erase(found);
  m.MatchValue2 = byDate;
  // MatchValue3 adds to what the fill already carries, while MatchValue2 is replaced.
  m.MatchValue3 = m.MatchValue3 + byTrade;
  return out;
}

size_t PositionBook::PositionCount() const {
  size_t n = 0;
  // Counts entries, not lots.
  for (const auto& [key, list] : lists_) n += list.size();
  return n;
}

bool position_from_detail(const CThostFtdcInvestorPositionDetailField& d, TPosition& p, EtfContracts& contracts,
                          std::string_view sign, int counter, double mult) {
  if (field_text(d.OpenDate) == field_text(d.TradingDay)) return false;
  gateway::SingleLeg leg{};
  contracts.leg_to_local(sign, field_text(d.ExchangeID), field_text(d.InstrumentID), leg);
  std::memcpy(&p, &leg, sizeof leg);
  copy_field(p.UserNo, field_text(d.InvestorID));
  p.Hedge = hedge_to_local(d.HedgeFlag);
  p.Direct = d.Direction == '0' ? 'B' : 'S';
  copy_field(p.MatchNo, gateway::fill_no(field_text(d.OpenDate), field_text(d.TradeID),
                                         field_text(p.Contract.ExchangeNo), p.Direct));
  // The counter is padded to eight digits so that text order follows number order in the book;
  // unpadded, 10 would sort before 9.
  copy_field(p.PositionNo, format_text("%c%s%08d", p.Contract.CommodityType,
                                       std::string(field_text(p.UserNo)).c_str(), counter));
  p.PositionFlag1 = d.TradeType == '4' ? 'Y' : 'N';
  p.OpenPrice = d.OpenPrice;
  // Adds today's closed volume back, giving the quantity before today's closes: 3 open and 2
  // closed load as 5. The closing fills then take it down through Close. The floating profits
  // below use the open volume only.
  p.PositionQty = d.Volume + d.CloseVolume;
  p.PrePositionQty = p.PositionQty;
  p.PreSettlePrice = d.LastSettlementPrice;
  p.Deposit = d.Margin;
  p.Deposit2 = d.Margin;
  copy_field(p.OpenDate, field_text(d.OpenDate));
  // Without a settlement price yet, the last one is used, which makes FloatProfit zero for a
  // position with a previous quantity.
  const double price = d.SettlementPrice != 0 ? d.SettlementPrice : d.LastSettlementPrice;
  p.ProfitCalcPrice = price;
  const double direction = p.Direct == 'B' ? 1.0 : -1.0;
  const double base = p.PrePositionQty != 0 ? d.LastSettlementPrice : d.OpenPrice;
  p.FloatProfit = (price - base) * d.Volume * mult * direction;
  p.FloatProfitTrade = (price - d.OpenPrice) * d.Volume * mult * direction;
  copy_field(p.CurrencyNo, "CNY");
  p.PositionType = 'D';
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(p.UpdateTime, sizeof p.UpdateTime, "%H:%M:%S", &local);
  return true;
}

// PrePositionQty is not written, so p should arrive zeroed; Close would otherwise treat the
// position as one from an earlier day.
void position_from_fill(const TMatch& m, TPosition& p, std::string_view brokerInstrument, bool orderHasSecondLeg) {
  gateway::SingleLeg leg = leg_of(&m);
  const char receivedType = leg.CommodityType;
  if (leg.CommodityType == 'B') leg.CommodityType = 'F';
  std::memcpy(&p, &leg, sizeof leg);
  std::string date(field_text(m.MatchDateTime).substr(0, 10));
  // The number is built from the commodity type as received, read from m again, while the stored
  // record has 'B' turned into 'F'.
  copy_field(p.PositionNo, option_position_no(receivedType, date, field_text(m.SystemNo), field_text(m.UserNo),
                                              gateway::leg_code(leg_of(&m)), m.Direct, m.Hedge));
  copy_field(p.UserNo, field_text(m.UserNo));
  p.Direct = m.Direct;
  p.Hedge = m.Hedge;
  p.PositionFlag1 = orderHasSecondLeg ? 'Y' : 'N';
  copy_field(p.MatchNo, field_text(m.MatchNo));
  copy_field(p.OpenDate, date);
  p.OpenPrice = m.MatchPrice;
  p.PositionQty = m.MatchQty;
  copy_field(p.PositionText1, field_text(m.ParticipantNo));
  copy_field(p.CurrencyNo, "CNY");
  p.PositionType = 'D';
  p.PreSettlePrice = m.MatchPrice;
  copy_field(p.PositionText3, brokerInstrument);
}

}  // namespace ctpetf
