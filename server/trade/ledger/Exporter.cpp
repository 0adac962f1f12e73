/*
 * Turns ledger records into lines of text: a table of the rows in state_, or a fills report built
 * from the hub's positions and fills. For a table, TableLines asks CellText about a zeroed row to
 * learn which column codes the kind has, then builds a header and one line per row from the same
 * codes. CellText picks the cell function by state_.kind, so Section, Columns and CellText must
 * agree on each kind. A cell function returns false for a code it leaves out. ReportLines uses
 * neither state_ nor the cell functions. Both paths fill a vector of lines, which WriteFile puts
 * on disk with CR LF endings.
 */
#include "Exporter.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <map>

#include <platform/Codepage.h>

#include "Texts.h"

namespace tradeledger {

namespace {

// Uses ToWide's default code page; texts in another code page, such as commodity names and error
// texts, call platform::ToWide with the page named.
std::wstring W(const std::string& gbk) { return platform::ToWide(gbk); }
template <size_t N>
std::wstring WF(const char (&field)[N]) {
  // The array is taken by reference, so a plain char pointer does not compile here and the field's
  // size goes along to Field.
  return W(Field(field));
}

// The result holds at most 259 characters. vswprintf returns a negative number when the text does
// not fit, and the caller then gets an empty string, not a shortened one. Text of unknown length
// is therefore appended outside Format.
std::wstring Format(const wchar_t* format, ...) {
  wchar_t buffer[260];
  va_list args;
  va_start(args, format);
  const int n = std::vswprintf(buffer, 260, format, args);
  va_end(args);
  return n < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(n));
}

// Two decimals whatever the currency or commodity; prices that follow a commodity's precision go
// through PriceText instead.
std::wstring Money(double value) { return Format(L"%0.2f", value); }

// One item per leg, joined by `separator`; no legs: an empty cell.
template <class Item>
std::wstring PerLeg(int legs, Item item, const wchar_t* separator = L"/") {
  // The separator is written even when an item is empty, so each leg keeps its place: two legs
  // with only the second filled give "/5".
  std::wstring text;
  for (int i = 0; i < legs; ++i) {
    if (i > 0) text += separator;
    text += item(i);
  }
  return text;
}

// MarketFeed's contract of a code (the contract-name, precision and exchange
// lookups), or none.
const TContract* FindContract(IVornApi* feed, const std::string& code) {
  // An empty code returns before the feed is asked, which is also what happens for the zeroed
  // probe row of TableLines.
  if (feed == nullptr || code.empty()) return nullptr;
  const TContract* found[1] = {};
  if (feed->GetContracts("", code.c_str(), found, 1, false) < 1) return nullptr;
  return found[0];
}

// MarketFeed's display code of a contract code; the code itself when it has
// none.
std::wstring DisplayCode(IVornApi* feed, const std::string& code) {
  // The buffer starts zeroed, so when there is no feed, or it writes nothing, display stays empty
  // and the code itself is shown. The last byte is set to zero afterwards so that the string ends
  // inside the buffer.
  char display[101] = {};
  if (feed != nullptr && !code.empty()) feed->GetContractCode(code.c_str(), display);
  display[100] = '\0';
  return W(display[0] != '\0' ? std::string(display) : code);
}

// The value is a time packed as HHMMSS in decimal: 93005 gives 93005 / 10000 = 9, 930 % 100 = 30
// and 93005 % 100 = 5, so "09:30:05".
std::wstring Time6(std::uint32_t value) {
  return Format(L"%02u:%02u:%02u", value / 10000, value / 100 % 100, value % 100);
}

}  // namespace

// Keeps the first three and last four characters around eight stars, whatever the real length:
// "1234567890123" becomes "123********0123". Up to seven characters the two kept ends would cover
// the whole text, so it is returned as it is.
std::string MaskAccount(const std::string& account) {
  if (account.size() <= 7) return account;
  return account.substr(0, 3) + "********" + account.substr(account.size() - 4);
}

// Each index is one window, with times packed as Time6 reads them. Opening 90000 and closing
// 113000 give "09:00:00 - 11:30:00".
std::wstring TimeWindowsText(const std::uint32_t (&open)[4], const std::uint32_t (&close)[4]) {
  std::wstring text;
  for (int i = 0; i < 4; ++i) {
    // Both ends zero mark an unused slot. A window that opens at 0 and closes later is still
    // shown.
    if (open[i] == 0 && close[i] == 0) continue;
    // Tests the text and not the index, so skipped slots before the first window leave no leading
    // slash.
    if (!text.empty()) text += L"/";
    text += Time6(open[i]) + L" - " + Time6(close[i]);
  }
  return text;
}

// Pads to ten characters and adds a tab; longer text is not cut. For CSV the padding and the tab
// stay inside the quotes and a comma follows: "ab" becomes a quote, ab, eight blanks, a tab, a
// quote and a comma. The last cell of a line gets its tab or comma too.
std::wstring Exporter::Cell(const std::wstring& text, bool csv) {
  std::wstring cell = text;
  if (cell.size() < 10) cell.append(10 - cell.size(), L' ');
  cell += L'\t';
  if (!csv) return cell;
  std::wstring quoted = L"\"";
  for (wchar_t c : cell) {
    quoted += c;
    if (c == L'"') quoted += L'"';  // a quote inside the cell is doubled
  }
  return quoted + L"\",";
}

// The name selects both the column titles and the entry in Columns. Kinds that return the same
// name share titles and code numbers, even where CellText sends them to different functions, as
// with 5 and 19. A null result makes TableLines fail.
const char* Exporter::Section() const {
  switch (state_.kind) {
    case 0: case 1: case 15: case 22: case 23: return "OrderInfo";
    case 2: case 3: case 4: return "TotalInfo";
    case 5: case 6: case 7: return "HoldInfo";
    case 12: return "StoplossInfo";
    case 16: return "SysEvent";
    case 17: return "FundInfo";
    case 25: return "Transfer";
    case 18: return "MsgInfo";
    case 24: return "SpdOrderInfo";
    case 8: return "HoldInfoEx";
    case 10: return "LiquiInfo";
    case 13: return "LocalSpd";
    case 14: return "SelfMatch";
    case 19: return "HoldInfo";
    case 28: return "CloudAlgorithm";
    case 31: case 32: return "SpreadPos";
    default: return nullptr;
  }
}

// Gives the number of codes to try, from 0 up, not the number of columns written: codes that the
// cell function refuses drop out. A case at or above this number is not reached from TableLines,
// so a new column needs its section's count raised.
int Exporter::Columns() const {
  static const std::map<std::string, int> kColumns = {
      {"OrderInfo", 32}, {"TotalInfo", 15}, {"HoldInfo", 20}, {"StoplossInfo", 9},
      {"SysEvent", 7},   {"FundInfo", 27},  {"Transfer", 12}, {"MsgInfo", 7}, {"SpdOrderInfo", 22},
      {"LiquiInfo", 17}, {"LocalSpd", 15},  {"SelfMatch", 8}, {"CloudAlgorithm", 15}, {"SpreadPos", 12},
      {"HoldInfoEx", 12},
  };
  const char* section = Section();
  // at() throws for an unknown name, so each name Section returns needs an entry in the map.
  return section == nullptr ? 0 : kColumns.at(section);
}

// A zero byte or an unknown letter gets text 505, so the probe with a zeroed row still finds the
// column.
std::wstring Exporter::DirectText(char direct) {
  switch (direct) {
    case 'B': return center_.Text(506);
    case 'S': return center_.Text(507);
    case 'A': return center_.Text(508);
    default: return center_.Text(505);
  }
}

// Uses the same fallback text, 505, as DirectText.
std::wstring Exporter::OffsetText(char offset) {
  switch (offset) {
    case 'O': return center_.Text(509);
    case 'C': return center_.Text(510);
    case 'T': return center_.Text(511);
    case '1': return center_.Text(512);
    case '2': return center_.Text(513);
    default: return center_.Text(505);
  }
}

namespace {
// The zero byte is ruled out first because strchr also matches the terminator of its string and
// would report a hit for an order without a strategy type.
bool StrategyTriggerOrder(const TOrder& o) {
  const char t = o.Insert.StrategyType;
  return t != '\0' && std::strchr("BEFGHLRS", t) != nullptr;
}
}  // namespace

// The order price: both legs of a two-leg order; the price itself for plain
// and price-mode-A orders; else the price in ticks from the price mode.
std::wstring Exporter::OrderPriceCell(const TOrder& o) {
  IVornApi* feed = center_.services().feed;
  const TOrderInsert& in = o.Insert;
  // The two-leg test comes first, so such an order shows two prices whatever its strategy type or
  // price mode.
  if (order::TwoLeg(o)) {
    return PriceText(feed, o.Commodity, in.OrderPrice, false, 'D') + L"/" +
           PriceText(feed, o.Commodity, in.OrderPrice2, false, 'D');
  }
  const std::wstring price = PriceText(feed, o.Commodity, in.OrderPrice, false, in.OrderWay == 'C' ? 'C' : 'D');
  const char type = in.StrategyType;
  // A zero type is tested on its own for clarity of meaning: no strategy type counts as a plain
  // order, as do P, A, C and N. What is left below shows the mode's name and a distance in ticks.
  if (type == '\0' || std::strchr("PACN", type) != nullptr || order::PriceMode(o) == 'A') return price;
  const std::wstring mode = center_.Text(CodeTextMId(order::PriceMode(o)));
  // A price of zero means no distance from the mode's price, so the name stands alone without "+
  // 0".
  if (std::fabs(in.OrderPrice) < 1e-12) return mode;
  // Falls back to 1.0 when there is no commodity or its tick is zero, which keeps the divisions
  // below defined; the number shown is then the price itself, rounded.
  const double tick = o.Commodity != nullptr && o.Commodity->Core.TickSize != 0 ? o.Commodity->Core.TickSize : 1.0;
  // Without MarketFeed there is no formatted price: its sign is the price's.
  const bool negative = price.empty() ? in.OrderPrice < 0 : price.find(L'-') != std::wstring::npos;
  // The half moves the value away from zero before the cast cuts it, which rounds to the nearest
  // tick. A price of -0.6 with tick 0.2 gives -3 - 0.5 = -3.5, then 3.5, shown as " - 3".
  if (negative) return mode + Format(L" - %d", static_cast<int>(std::fabs(in.OrderPrice / tick - 0.5)));
  // The same rounding upwards: 0.6 with tick 0.2 gives about 3.5, shown as " + 3". Without the
  // half, a quotient such as 2.9999 would show 2.
  return mode + Format(L" + %d", static_cast<int>(in.OrderPrice / tick + 0.5));
}

// The codes are column numbers of the OrderInfo section, so their order in the switch has no
// effect. When the result is false, out is left as it was.
bool Exporter::OrderCell(int code, const TOrder& o, std::wstring* out) {
  IVornApi* feed = center_.services().feed;
  const TOrderInsert& in = o.Insert;
  const bool twoLeg = order::TwoLeg(o);
  switch (code) {
    case 0: *out = Format(L"%d", o.OrderId); return true;
    case 1: *out = W(order::UpdateTime(o)); return true;
    case 2: *out = WF(in.UserNo); return true;
    case 3: *out = W(OrderContractText(in.Contract)); return true;
    // The state's text depends on the strategy type as well, so the same state letter can read
    // differently on a strategy order.
    case 4: *out = center_.Text(OrderStateTextId(o.OrderState, in.StrategyType)); return true;
    case 5: *out = DirectText(in.Direct); return true;
    case 6: *out = OffsetText(in.Offset); return true;
    case 7: *out = OrderPriceCell(o); return true;
    case 8: *out = twoLeg ? Format(L"%d/%d", in.OrderQty, in.OrderQty2) : Format(L"%d", in.OrderQty); return true;
    case 9: *out = in.StrategyType == 'D' ? std::wstring() : center_.Text(OrderWayTextId(in.OrderWay)); return true;
    case 10: *out = twoLeg ? Format(L"%d/%d", o.MatchQty, o.MatchQty2) : Format(L"%d", o.MatchQty); return true;
    case 11: *out = center_.Text(HedgeTextId(in.Hedge, in.Contract.ExchangeNo)); return true;
    case 13: *out = WF(o.OrderNo); return true;
    case 14:
      *out = twoLeg ? PriceText(feed, o.Commodity, o.MatchPrice, true, 'D') + L"/" +
                          PriceText(feed, o.Commodity, o.MatchPrice2, true, 'D')
                    : PriceText(feed, o.Commodity, o.MatchPrice, false, 'A');
      return true;
    case 15: *out = center_.Text(CodeTextVId(in.OrderType)); return true;
    // For the strategy types that StrategyTriggerOrder names, this column and column 17 stay
    // empty; column 18 shows their strategy type and price instead.
    case 16: *out = StrategyTriggerOrder(o) ? std::wstring() : center_.Text(CodeTextLId(in.TriggerMode)); return true;
    case 17:
      *out = StrategyTriggerOrder(o) ? std::wstring() : center_.Text(CodeTextGId(in.TriggerCondition));
      return true;
    case 12: {
      const char mark = order::Mark(o);
      // Marks other than A, D and N get id 0, which stands for an empty cell and is not looked up.
      const int id = mark == 'A' ? 641 : mark == 'D' ? 639 : mark == 'N' ? 640 : 0;
      *out = id != 0 ? center_.Text(id) : std::wstring();
      return true;
    }
    case 18: {
      // Without a commodity the cell is empty for both forms of order below.
      if (o.Commodity == nullptr) {
        *out = std::wstring();
      } else if (StrategyTriggerOrder(o)) {
        // A strategy order shows the type's name and then its own price. When the price kind is D,
        // text 720 goes between the two; a plain order shows just the trigger price.
        const std::wstring type = center_.Text(CodeTextPId(in.StrategyType));
        const std::wstring price = PriceText(feed, o.Commodity, order::StrategyPrice(o), false, 'D');
        *out = order::StrategyPriceKind(o) == 'D' ? type + L" " + center_.Text(720) + price : type + L" " + price;
      } else {
        *out = PriceText(feed, o.Commodity, in.TriggerPrice, false, 'D');
      }
      return true;
    }
    case 19: *out = WF(o.SystemNo); return true;
    case 20: {
      const char flag = order::AutoFlag(o);
      *out = flag == 'Y' ? center_.Text(590) : flag == 'N' ? center_.Text(591) : std::wstring();
      return true;
    }
    case 23: *out = W(order::UpdateNo(o)); return true;
    case 26: *out = Format(L"%d", order::MinVolume(o)); return true;
    case 27: *out = Format(L"%d", order::OrderParamB(o)); return true;
    case 28: *out = W(order::StrategyCode(o)); return true;
    // Joins the first condition's text, the second's and the price with nothing between them.
    case 29:
      *out = center_.Text(CodeTextLId(order::StrategyCondA(o))) + center_.Text(CodeTextGId(order::StrategyCondB(o))) +
             PriceText(feed, o.Commodity, order::StrategyCondPrice(o), false, 'D');
      return true;
    case 21: *out = W(order::InsertNo(o)); return true;
    case 22: *out = W(order::InsertTime(o)); return true;
    case 24: {
      // The letters do not map to ids in sequence, so a table is used; a type that is not in it
      // gives an empty cell.
      static const std::map<char, int> kValid = {{'0', 666}, {'1', 667}, {'2', 668}, {'3', 664},
                                                 {'4', 663}, {'5', 665}, {'N', 662}};
      auto it = kValid.find(in.ValidType);
      *out = it == kValid.end() ? std::wstring() : center_.Text(it->second);
      return true;
    }
    // The valid time is shown just for type 2; other types leave the cell empty even if the field
    // holds something.
    case 25: *out = in.ValidType == '2' ? WF(in.ValidTime) : std::wstring(); return true;
    case 30: {
      // Error texts are read in code page 950 when the language is 1028, otherwise in 936. The
      // same choice is made for transfers, system events and ErrorCell.
      const unsigned codePage = center_.services().languageId == 1028 ? 950 : 936;
      *out = Format(L"%d : ", o.ErrorCode) + platform::ToWide(Field(o.ErrorText), codePage);
      // Limits the cell to 259 characters, the same length Format can hold. The code number stands
      // first, so a cut loses the end of the message.
      if (out->size() > 259) out->resize(259);
      return true;
    }
    case 31: *out = WF(o.TraderNo); return true;
    default: return false;
  }
}

bool Exporter::FillCell(int code, const TMatch& m, std::wstring* out) {
  IVornApi* feed = center_.services().feed;
  // Kind 2 shows the price in format 'D'; kinds 3 and 4 use 'A', the format that position open
  // prices also use.
  const bool average = state_.kind != 2;
  // Columns 11 and 12 split this text by position: the first ten characters are the date, and
  // eight characters from index 11 are the time, with one separator between them.
  const std::string when = Field(m.MatchDateTime);
  switch (code) {
    case 0: *out = WF(m.UserNo); return true;
    // Commodity names are read as UTF-8 (65001), unlike the texts that go through W. A row without
    // a commodity, such as the probe row, gives an empty cell but still keeps the column.
    case 1: *out = m.Commodity != nullptr ? platform::ToWide(Field(m.Commodity->Core.Name), 65001) : L""; return true;
    case 2: *out = W(PositionContractText(m.Contract)); return true;
    case 3: *out = DirectText(m.Direct); return true;
    case 4: *out = OffsetText(m.Offset); return true;
    case 5:
      *out = m.Commodity != nullptr ? PriceText(feed, m.Commodity, m.MatchPrice, false, average ? 'A' : 'D') : L"";
      return true;
    case 6: *out = Format(L"%d", m.MatchQty); return true;
    case 8: {
      ITradeData* hub = center_.services().tradeData;
      // While the hub reports orders as capped, the order number stays empty even when the fill is
      // linked to an order.
      const bool capped = hub != nullptr && hub->IsOrderShowCapped();
      *out = !capped && m.Order != nullptr ? WF(m.Order->OrderNo) : std::wstring();
      return true;
    }
    case 9: *out = PriceText(feed, nullptr, m.MatchFee, false, 'D'); return true;
    case 10: *out = PriceText(feed, nullptr, fill::FillAmountA(m), true, 'D'); return true;
    case 11: *out = W(when.substr(0, std::min<size_t>(10, when.size()))); return true;
    // The length test keeps substr from throwing on a date without a time, since substr throws
    // when its start lies beyond the end.
    case 12: *out = when.size() > 11 ? W(when.substr(11, 8)) : std::wstring(); return true;
    case 13: *out = PriceText(feed, nullptr, fill::CoverProfit(m), true, 'D'); return true;
    case 14: *out = PriceText(feed, nullptr, fill::CoverProfitByTrade(m), true, 'D'); return true;
    case 7: {
      const char flag = m.MatchFlag4;
      *out = flag == 'Y' ? center_.Text(590) : flag == 'N' ? center_.Text(591) : std::wstring();
      return true;
    }
    default: return false;
  }
}

bool Exporter::PositionCell(int code, const TPosition& p, bool last, std::wstring* out) {
  IVornApi* feed = center_.services().feed;
  // In kinds 5 and 7 the last row is treated as a total row, on which the columns listed below are
  // left blank.
  const bool total = last && (state_.kind == 5 || state_.kind == 7);
  const bool blankOnTotal = total && (code == 3 || code == 5 || code == 7 || code == 12 || (code == 11 && state_.kind == 7));
  // Comes before the blanking, so whether code 5 is a column depends on the kind alone and not on
  // whether the row is the last.
  if (code == 5 && state_.kind != 7) return false;  // kind 7 only: left out elsewhere
  if (blankOnTotal) {
    *out = std::wstring();
    return true;
  }
  switch (code) {
    case 0: *out = WF(p.UserNo); return true;
    case 1: *out = p.Commodity != nullptr ? platform::ToWide(Field(p.Commodity->Core.Name), 65001) : L""; return true;
    case 2: *out = W(PositionContractText(p.Contract)); return true;
    case 3: *out = DirectText(p.Direct); return true;
    case 4: *out = Format(L"%d", p.PositionQty); return true;
    case 5: *out = Format(L"%d", p.PositionNumber1); return true;
    case 6: *out = PriceText(feed, nullptr, position::FloatProfit(p), true, 'D'); return true;
    case 7: {
      // A zero open price has no gain ratio: the cell stays empty.
      if (std::fabs(p.OpenPrice) < 1e-12) {
        *out = std::wstring();
        return true;
      }
      // The ratio is the move from the open price to the mark price in percent, with the sign
      // turned for positions that are not buys. Open 100 and mark 103 give 3.00% for 'B' and
      // -3.00% otherwise.
      const double mark = position::MarkPrice(p);
      const double ratio = p.Direct == 'B' ? (mark - p.OpenPrice) / p.OpenPrice * 100 : (p.OpenPrice - mark) / p.OpenPrice * 100;
      *out = Format(L"%0.2f%%", ratio);
      return true;
    }
    case 8: *out = PriceText(feed, nullptr, p.Deposit, true, 'D'); return true;
    case 9: *out = p.Commodity != nullptr ? PriceText(feed, p.Commodity, p.OpenPrice, false, 'A') : L""; return true;
    case 10: *out = PriceText(feed, nullptr, position::DailyFloatProfit(p), true, 'D'); return true;
    // The part of the position that is not available: quantity 10 with 6 available shows 4.
    case 11: *out = Format(L"%d", p.PositionQty - position::AvailableQty(p)); return true;
    case 13: *out = center_.Text(HedgeTextId(p.Hedge, p.Contract.ExchangeNo)); return true;
    case 14: *out = PriceText(feed, p.Commodity, position::MarkPrice(p), false, 'D'); return true;
    case 15: *out = PriceText(feed, p.Commodity, position::SettlePrice(p), false, 'D'); return true;
    case 16:
      if (p.Contract.CommodityType != 'O') {
        *out = std::wstring();
      } else {
        // Just the sign of the option value is used, to choose among three texts. Contracts that
        // are not of type 'O' get an empty cell.
        const double v = position::OptionValue(p);
        *out = center_.Text(v > 0 ? 643 : v < 0 ? 644 : 645);
      }
      return true;
    case 17: case 18: case 19: {
      // Codes 17, 18 and 19 read entries 1, 2 and 4, so the index does not follow from the code.
      // Amounts under 0.0001 in size are written as plain "0.0000", which avoids results such as
      // "-0.0000".
      const double v = p.PositionValues[code == 17 ? 1 : code == 18 ? 2 : 4];
      *out = std::fabs(v) < 1e-4 ? L"0.0000" : Format(L"%0.4f", v);
      return true;
    }
    default: return false;  // code 12 (stop orders on the position) is not asked of SharedServices
  }
}

// No value is checked here: a zeroed row gives "0.00" cells, so the probe finds every code from 0
// to 26.
bool Exporter::FundCell(int code, const TMoney& m, std::wstring* out) {
  using namespace funds;
  switch (code) {
    case 0: *out = WF(m.UserNo); return true;
    case 1: *out = WF(m.CurrencyNo); return true;
    case 2: *out = Money(PreAmountB(m)); return true;
    case 3: *out = Money(m.PreBalance); return true;
    case 4: *out = Money(PreAmountA(m)); return true;
    case 5: *out = Money(m.Available); return true;
    case 6: *out = Money(m.Deposit); return true;
    case 7: *out = Money(m.Fee); return true;
    case 8: *out = Money(m.Equity); return true;
    case 9: *out = Money(m.StaticEquity); return true;
    case 10: *out = Money(m.FloatProfit); return true;
    case 11: *out = Money(m.CoverProfit); return true;
    // Adds open and closed profit; column 21 is the same sum over the two TBT fields.
    case 12: *out = Money(m.FloatProfit + m.CoverProfit); return true;
    case 13: *out = Money(m.FloatProfitTBT); return true;
    case 14: *out = Money(m.CoverProfitTBT); return true;
    case 15: *out = Money(m.NetProfit); return true;
    case 16: *out = Money(m.CashOut); return true;
    case 17: *out = Money(m.CashIn); return true;
    case 18: *out = Money(m.FrozenDeposit + m.FrozenFee); return true;
    // Rates are stored as fractions: 0.25 is shown as "25.00%".
    case 19: *out = Format(L"%0.2f%%", m.RiskRate * 100); return true;
    case 20: *out = Format(L"%0.2f%%", m.ReturnRate * 100); return true;
    case 21: *out = Money(m.FloatProfitTBT + m.CoverProfitTBT); return true;
    // The change in equity against PreAmountB, the amount that column 2 shows.
    case 22: *out = Money(m.Equity - PreAmountB(m)); return true;
    case 23: *out = Money(m.FrozenDeposit); return true;
    case 24: *out = Money(m.FrozenFee); return true;
    case 25: *out = Money(MoneyAmountA(m)); return true;
    case 26: *out = Money(MoneyAmountB(m)); return true;
    default: return false;
  }
}

// Directions and sources are fixed English words here, not texts from center_, so they do not
// change with the language.
bool Exporter::TransferCell(int code, const TBankTransfer& t, std::wstring* out) {
  switch (code) {
    case 0: *out = Format(L"%d", t.TransferSerialNo); return true;
    case 1: *out = Format(L"%d", t.BankSerialNo); return true;
    case 2:
      *out = t.TransferDirect == 'I' ? L"Bank->Futures" : t.TransferDirect == 'O' ? L"Futures->Bank" : L"Undefine";
      return true;
    case 4: *out = Money(t.TransferAmount); return true;
    case 5: *out = WF(t.UserNo); return true;
    case 6: *out = WF(t.BankNo); return true;
    // The account is masked before it becomes a cell, so the full number does not reach the
    // written file.
    case 7: *out = W(MaskAccount(Field(t.BankAccount))); return true;
    case 8: {
      const unsigned codePage = center_.services().languageId == 1028 ? 950 : 936;
      *out = Format(L"%d : ", t.ErrorCode) + platform::ToWide(Field(t.ErrorText), codePage);
      if (out->size() > 259) out->resize(259);
      return true;
    }
    case 9: case 10: *out = WF(t.TransferTime); return true;
    case 11:
      *out = t.TransferSource == 'F' ? L"Futures" : t.TransferSource == 'B' ? L"Bank" : L"Undefine";
      return true;
    // Returning true with an empty text keeps the column and its title; returning false would drop
    // both.
    case 3: *out = std::wstring(); return true;
    default: return false;
  }
}

bool Exporter::StopLossCell(int code, const TStopLossRule& r, std::wstring* out) {
  switch (code) {
    case 0: *out = WF(r.UserNo); return true;
    case 1: *out = WF(r.ContractNo); return true;
    // These columns exist in the section but have no value here, so they are written empty.
    case 2: case 4: case 5: *out = std::wstring(); return true;
    case 3: *out = DirectText(r.Direct); return true;
    case 6: *out = Format(L"%d", r.Number); return true;
    case 7: {
      // StopLossPricesText takes the middle two prices in the opposite order to the record: stored
      // 1, 2, 3, 4 are passed as 1, 3, 2, 4.
      const double prices[4] = {r.Prices[0], r.Prices[2], r.Prices[1], r.Prices[3]};
      *out = W(StopLossPricesText(prices));
      return true;
    }
    case 8: *out = WF(r.LastText); return true;
    default: return false;
  }
}

bool Exporter::SystemEventCell(int code, const TSystemEvent& r, std::wstring* out) {
  switch (code) {
    case 0: *out = Format(L"%d", r.Number); return true;
    case 1: *out = WF(r.ShortText); return true;
    case 2: {
      const unsigned codePage = center_.services().languageId == 1028 ? 950 : 936;
      *out = platform::ToWide(Field(r.LongText), codePage);
      if (out->size() > 259) out->resize(259);
      return true;
    }
    // A refused code drops out in the probe, so neither its title nor an empty cell is written.
    default: return false;  // codes 3 to 6 are left out
  }
}

bool Exporter::NoticeCell(int code, const TNotice& n, std::wstring* out) {
  switch (code) {
    case 0: *out = Format(L"%d", n.Seq); return true;
    case 1: *out = platform::ToWide(Field(n.Title), platform::kCodePageUtf8); return true;
    case 2: {
      // The text follows the head, as long as the head says; read no further
      // than a cell can show (259 characters of UTF-8 at most).
      const std::int32_t length = std::clamp<std::int32_t>(+n.TextLength, 0, 259 * 4);
      // The text lies directly behind the struct in memory, so a row must point into the buffer
      // that holds both; a TNotice copied by value would lose its text. strnlen ends the text at
      // the first zero byte if that comes before the stated length.
      const char* text = reinterpret_cast<const char*>(&n) + sizeof(TNotice);
      *out = length > 0 ? platform::ToWide(std::string(text, strnlen(text, static_cast<size_t>(length))),
                                           platform::kCodePageUtf8)
                        : std::wstring();
      if (out->size() > 259) out->resize(259);
      return true;
    }
    case 3: *out = n.Kind[0] == 'Q' ? center_.Text(701) : n.Kind[0] == 'T' ? center_.Text(702) : L""; return true;
    case 4: *out = WF(n.BrokerNo); return true;
    case 5: *out = WF(n.SendTime); return true;
    case 6: {
      // The zeroed buffer supplies the terminator if the field is filled to its last byte. The
      // field has to stay shorter than these 22 bytes for that to hold.
      char text[22] = {};
      std::memcpy(text, n.Reserved80, sizeof(n.Reserved80));
      *out = W(text);
      return true;
    }
    default: return false;
  }
}

// A spread order (the hub's TExt1Record): its legs are the leading non-empty
// leg texts; prices are written with the record's own number of decimals.
bool Exporter::SpreadOrderCell(int code, const TExt1Record& r, std::wstring* out) {
  IVornApi* feed = center_.services().feed;
  const TExt1Insert& in = r.Insert;
  // Counting stops at the first empty leg text, so a filled leg behind a gap is not shown. The
  // zeroed probe row has no legs, and its per-leg cells are empty.
  int legs = 0;
  while (legs < 4 && in.LegText[legs][0] != '\0') ++legs;
  // printf takes a negative precision as if none were given and would write six decimals; the
  // clamp turns it into 0. The upper bound keeps the text short enough for Format's buffer at
  // ordinary prices.
  const int decimals = std::clamp(+in.Value423, 0, 10);
  auto price = [&](double value) { return Format(L"%.*f", decimals, value); };
  auto removeBlanks = [](std::wstring text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(c) != 0; }), text.end());
    return text;
  };
  switch (code) {
    case 0: *out = Format(L"%08d", static_cast<std::int32_t>(in.RecordId)); return true;
    case 1: *out = WF(in.Text21); return true;
    case 2: *out = center_.Text(OrderStateTextId(r.State, '\0')); return true;
    case 3: *out = DisplayCode(feed, Field(in.Text42)); return true;
    case 4:
      *out = removeBlanks(PerLeg(legs, [&](int i) {
        const char leg = static_cast<char>(in.LegByte1[i]);
        // With Byte478 'B' the legs are shown as stored. Otherwise a 'B' leg shows text 507 and
        // every other leg 506, so stored B/S reads as S/B.
        if (in.Byte478 == 'B') return center_.Text(leg == 'B' ? 506 : leg == 'S' ? 507 : leg == 'A' ? 508 : 505);
        return center_.Text(leg == 'B' ? 507 : 506);  // the other side's view
      }));
      return true;
    case 5: *out = PerLeg(legs, [&](int i) { return OffsetText(static_cast<char>(in.LegByte2[i])); }); return true;
    case 6: *out = center_.Text(CodeTextLId(static_cast<char>(in.Byte545))); return true;
    case 7: *out = center_.Text(CodeTextGId(static_cast<char>(in.Byte546))); return true;
    // The price belongs to the condition in column 7, so it is left out when no condition is set.
    case 8: *out = in.Byte546 != 0 ? price(in.Value537) : std::wstring(); return true;
    case 9: *out = PerLeg(legs, [&](int i) { return Format(L"%d", r.LegValue5[i]); }); return true;
    case 10:
      *out = PerLeg(legs, [&](int i) {
        const char mode = static_cast<char>(in.LegByte4[i]);
        const std::wstring text = center_.Text(CodeTextMId(mode));
        // Mode 'm' is shown by name alone; the other modes add the leg's value, for example the
        // mode's name followed by "+1.50".
        return mode == 'm' ? text : text + L"+" + price(in.LegValue2[i]);
      });
      return true;
    case 11: *out = Format(L"%d", in.Value529); return true;
    case 12:
      *out = PerLeg(legs, [&](int i) {
        const char flag = static_cast<char>(in.LegByte3[i]);
        // A zero flag gives an empty item, not a zero character inside the cell. The cast through
        // unsigned char keeps bytes of 128 and above from turning into huge wide characters.
        return flag != '\0' ? std::wstring(1, static_cast<wchar_t>(static_cast<unsigned char>(flag))) : std::wstring();
      });
      return true;
    case 13: {
      std::wstring text;
      bool third = false;
      for (int i = 0; i < legs; ++i) {
        if (i > 0) text += L"/";
        // A leg whose LegValue4 is zero is skipped after its slash is written, so the others keep
        // their place. With two decimals and just the second of two legs set, the cell reads "/",
        // the mode's name, "+1.00(2.00)" and then the seconds.
        if (in.LegValue4[i] == 0) continue;
        third = true;
        text += center_.Text(CodeTextMId(static_cast<char>(in.LegByte7[i]))) + L"+" + price(in.LegValue3[i]) + L"(" +
                price(in.LegValue4[i]) + L")";
      }
      *out = third ? text + Format(L"  %ds", in.Value666) : std::wstring();
      return true;
    }
    case 14: {
      static const std::map<char, int> kModes = {{'0', 543}, {'1', 539}, {'2', 540}, {'3', 541}, {'4', 542}};
      auto it = kModes.find(in.Ext1Type);
      *out = it == kModes.end() ? std::wstring() : center_.Text(it->second);
      return true;
    }
    case 15: *out = WF(r.Text733); return true;
    case 16: *out = PerLeg(legs, [&](int i) { return Format(L"%d", in.LegValue1[i]); }); return true;
    case 17: *out = PerLeg(legs, [&](int i) { return Format(L"%d", r.LegValue6[i]); }); return true;
    case 18: *out = ErrorCell(r.Value956, Field(r.Text755)); return true;
    case 19: *out = WF(r.KeyText); return true;
    case 20: {
      std::wstring text;
      // Puts a bar before each piece except the first.
      auto part = [&](const std::wstring& piece) { text += (text.empty() ? L"" : L"|") + piece; };
      // The cast to unsigned makes any value but zero count, negative ones included.
      if (static_cast<std::uint32_t>(in.Value671) > 0) part(center_.Text(715));
      if (in.Byte670 != 0) part(center_.Text(716));
      if (in.Byte524 == 1 || in.Byte524 == '1') part(center_.Text(717));
      // This number is added in every case, so the cell is not empty even when none of the texts
      // apply.
      part(Format(L"%d", in.Value533));
      *out = text;
      return true;
    }
    case 21: {
      std::uint32_t open[4], close[4];
      // Each block is copied byte by byte as four 32-bit numbers in the machine's own byte order;
      // copying avoids reading the block through a pointer of another type.
      std::memcpy(open, in.Block566, sizeof(open));
      std::memcpy(close, in.Block582, sizeof(close));
      *out = TimeWindowsText(open, close);
      return true;
    }
    default: return false;
  }
}

// Serves spread and algorithm orders. Without a text just the code is shown, "5"; with one, the
// code, a comma and the text, cut at 1024 characters in all. The order and transfer cells use " :
// " and a limit of 259 instead.
std::wstring Exporter::ErrorCell(std::int32_t code, const std::string& text) {
  if (text.empty()) return Format(L"%d", code);
  const unsigned codePage = center_.services().languageId == 1028 ? 950 : 936;
  std::wstring cell = Format(L"%d,", code) + platform::ToWide(text, codePage);
  if (cell.size() > 1024) cell.resize(1024);
  return cell;
}

bool Exporter::StrategyCell(int code, const TSpreadOrderRecord& r, std::wstring* out) {
  const int legs = strategy::LegCount(r);
  switch (code) {
    case 0: *out = Format(L"%u", strategy::Id(r)); return true;
    case 1: *out = W(strategy::UserNo(r)); return true;
    case 2: *out = center_.Text(OrderStateTextId(strategy::SubStatus(r), 'N')); return true;
    // Columns 3 and 4 read the first two legs whatever the leg count says, while the per-leg
    // columns below stop at that count.
    case 3: *out = W(PositionContractText(r.Legs[0].Key)); return true;
    case 4: *out = W(PositionContractText(r.Legs[1].Key)); return true;
    case 5: *out = PerLeg(legs, [&](int i) { return DirectText(strategy::LegDirect(r, i)); }); return true;
    case 6: *out = PerLeg(legs, [&](int i) { return OffsetText(strategy::LegOffset(r, i)); }); return true;
    case 7: *out = Money(strategy::Amount(r)); return true;
    case 8: *out = Format(L"%d", strategy::FirstNumber(r)); return true;
    case 9: *out = Format(L"%d", strategy::SecondNumber(r)); return true;
    case 10:
      *out = PerLeg(legs, [&](int i) {
        return center_.Text(HedgeTextId(strategy::LegHedge(r, i), r.Legs[i].Key.ExchangeNo));
      });
      return true;
    // The texts follow one another in the table, so the id is computed: code 1 gives 760. A new
    // code needs its text at the matching id.
    case 11: *out = center_.Text(759 + strategy::Code(r)); return true;
    case 12: *out = W(strategy::FinalText(r)); return true;
    case 13: *out = PerLeg(legs, [&](int i) { return Money(strategy::LegPrice(r, i)); }); return true;
    case 14: *out = PerLeg(legs, [&](int i) { return Format(L"%d", strategy::LegRemainQty(r, i)); }); return true;
    default: return false;
  }
}

bool Exporter::SpreadPositionCell(int code, const TPositionSummary& s, std::wstring* out) {
  using namespace spreadpos;
  IVornApi* feed = center_.services().feed;
  switch (code) {
    case 0: *out = WF(s.UserNo); return true;
    case 1: *out = W(PositionContractText(s.Contract)); return true;
    case 2: *out = Format(L"%d", BuyQty1(s)); return true;
    case 3: *out = Format(L"%d", SellQty1(s)); return true;
    case 4: *out = PriceText(feed, s.Commodity, BuyPrice1(s), true, 'D'); return true;
    case 5: *out = PriceText(feed, s.Commodity, SellPrice1(s), true, 'D'); return true;
    // What is left of the buy side after both frozen amounts: 10 held with 2 and 1 frozen shows 7.
    // The result is widened to fit the %lld format.
    case 6: *out = Format(L"%lld", static_cast<long long>(BuyQty(s) - BuyFrozen1(s) - BuyFrozen2(s))); return true;
    case 7: *out = Format(L"%d", SellQty1(s) - SellFrozen1(s)); return true;
    case 8: case 10: *out = std::wstring(); return true;
    case 9: *out = WF(s.Contract.ExchangeNo); return true;
    case 11: {
      // The commodity's own type wins; the contract's is used when the row has no commodity. A
      // zero byte gives an empty cell.
      const char type = s.Commodity != nullptr ? s.Commodity->Core.CommodityType : s.Contract.CommodityType;
      *out = type != '\0' ? std::wstring(1, static_cast<wchar_t>(type)) : std::wstring();
      return true;
    }
    default: return false;
  }
}

// Codes 11 and 12 lie inside the section's count but have no case, so both columns drop out.
bool Exporter::CloseCell(int code, const TClose& c, std::wstring* out) {
  IVornApi* feed = center_.services().feed;
  switch (code) {
    case 0: *out = WF(c.UserNo); return true;
    case 1: *out = WF(c.Text67); return true;
    case 13: *out = WF(c.Text88); return true;
    case 14: *out = WF(c.Text109); return true;
    case 2: *out = W(PositionContractText(c.Key.Key)); return true;
    case 3: *out = DirectText(closed::Direct(c)); return true;
    case 4: *out = Format(L"%d", closed::Qty(c)); return true;
    case 5: *out = PriceText(feed, nullptr, closed::OpenPrice(c), true, 'D'); return true;
    case 6: *out = PriceText(feed, nullptr, closed::ClosePrice(c), true, 'D'); return true;
    case 7: *out = Money(closed::ProfitByDate(c)); return true;
    case 8: *out = Money(closed::ProfitByTrade(c)); return true;
    // The time comes from the linked fill; a record without one has an empty cell.
    case 9: *out = c.Match != nullptr ? WF(c.Match->MatchDateTime) : std::wstring(); return true;
    case 10: *out = WF(c.Key.Key.ExchangeNo); return true;
    case 15: *out = Format(L"%d", closed::SecondQty(c)); return true;
    case 16: *out = center_.Text(HedgeTextId(closed::Hedge(c), c.Key.Key.ExchangeNo)); return true;
    default: return false;
  }
}

// Kind 19 shares the HoldInfo titles with the position kinds, so these codes keep that section's
// numbers. The gaps are columns that this record does not fill, and they drop out.
bool Exporter::SummaryCell(int code, const TCombPosition& s, std::wstring* out) {
  IVornApi* feed = center_.services().feed;
  switch (code) {
    case 0: *out = WF(s.UserNo); return true;
    case 2: *out = W(OrderContractText(s.Contract)); return true;
    case 3: *out = DirectText(s.Direct); return true;
    case 4: *out = Format(L"%d", summary::Qty(s)); return true;
    case 8: *out = PriceText(feed, nullptr, summary::SecondPrice(s), true, 'D'); return true;
    case 9: *out = PriceText(feed, nullptr, summary::AveragePrice(s), false, 'A'); return true;
    case 13: *out = center_.Text(HedgeTextId(s.Hedge, s.Contract.ExchangeNo)); return true;
    default: return false;
  }
}

bool Exporter::SelfMatchCell(int code, const TSelfMatchRecord& r, std::wstring* out) {
  IVornApi* feed = center_.services().feed;
  switch (code) {
    case 0: *out = WF(r.UserNo); return true;
    case 1: {
      // The record holds just a code, so the exchange is reached through contract, commodity and
      // exchange, and a break at any step leaves the cell empty.
      const TContract* contract = FindContract(feed, Field(r.CodeText));
      const TExchange* exchange =
          contract != nullptr && contract->Commodity != nullptr ? contract->Commodity->Exchange : nullptr;
      *out = exchange != nullptr ? WF(exchange->ExchangeNo) : std::wstring();
      return true;
    }
    case 2: *out = DisplayCode(feed, Field(r.CodeText)); return true;
    case 3: *out = Format(L"%d", r.Qty); return true;
    case 4: *out = Money(r.Price); return true;
    // Maps codes 5, 6 and 7 to entries 0, 1 and 2.
    case 5: case 6: case 7: *out = WF(r.Texts[code - 5]); return true;
    default: return false;
  }
}

bool Exporter::LocalSpreadCell(int code, const TSpreadRow& r, std::wstring* out) {
  IVornApi* feed = center_.services().feed;
  // Bounds all the per-leg columns below; column 9 prints the record's stored LegCount field
  // instead.
  const int legs = localspread::LegCount(r);
  switch (code) {
    case 0: *out = Format(L"%08u", r.Value0); return true;
    case 1:
      if (state_.kind == 31) return false;  // left out of the first kind
      *out = Format(L"%08u", r.Value4);
      return true;
    case 2: *out = DisplayCode(feed, localspread::ContractNo(r)); return true;
    case 3: *out = DirectText(static_cast<char>(r.Flag109)); return true;
    case 4: *out = PerLeg(legs, [&](int i) { return DirectText(static_cast<char>(r.LegFlags1[i])); }); return true;
    case 5: *out = PerLeg(legs, [&](int i) { return W(PositionContractText(r.Legs[i].Key)); }); return true;
    // The leg numbers are joined by a colon and read as a ratio, such as "1:2"; the other per-leg
    // columns use the slash.
    case 6:
      *out = PerLeg(legs, [&](int i) { return Format(L"%lld", static_cast<long long>(localspread::LegNumber(r, i))); },
                    L":");
      return true;
    case 7:
      *out = PerLeg(legs, [&](int i) {
        return center_.Text(HedgeTextId(static_cast<char>(r.LegFlags2[i]), r.Legs[i].Key.ExchangeNo));
      });
      return true;
    case 8: *out = WF(r.Text418); return true;
    case 9: *out = Format(L"%d", static_cast<std::int32_t>(r.LegCount)); return true;
    case 10: *out = Format(L"%d", static_cast<std::int32_t>(r.Value468)); return true;
    case 11: *out = PriceText(feed, nullptr, r.Value472, true, 'D'); return true;
    default: return false;
  }
}

namespace {
// The parameters of an algorithm order: P1 to P5, then the sixth and seventh
// fields, read by the algorithm type.
std::int32_t Param(const TExt2Record& r, int n) {
  // Parameters count from 1 and take four bytes each, so Param(r, 3) reads bytes 8 to 11. memcpy
  // is used because the byte block need not be aligned for an int.
  std::int32_t value;
  std::memcpy(&value, r.Insert.Params + 4 * (n - 1), sizeof(value));
  return value;
}
std::int32_t SixthInt(const TExt2Record& r) { return Param(r, 6); }
// Reads byte 20, the first byte of the place that Param(r, 6) reads as a number. The algorithm
// type decides which reading applies.
char SixthChar(const TExt2Record& r) { return static_cast<char>(r.Insert.Params[20]); }
std::int32_t SeventhInt(const TExt2Record& r) { return Param(r, 7); }
// Takes eight bytes from byte 24, where Param(r, 7) takes four, so the two readings of the seventh
// field exclude each other.
double SeventhDouble(const TExt2Record& r) {
  double value;
  std::memcpy(&value, r.Insert.Params + 24, sizeof(value));
  return value;
}
}  // namespace

std::wstring Exporter::TickPriceText(const TExt2Record& r) {
  IVornApi* feed = center_.services().feed;
  const TContract* contract = FindContract(feed, Field(r.Insert.Text1));
  const TCommodity* commodity = contract != nullptr ? contract->Commodity : nullptr;
  const char kind = r.Insert.Flag7;
  const double price = r.Insert.Value;
  // Flag 'A' is tested before the algorithm type, so such an order shows its plain price even for
  // type H.
  if (kind == 'A') return PriceText(feed, commodity, price, false, 'D');
  // Type H uses the text of mode 'M' whatever its own flag says.
  std::wstring text = center_.Text(CodeTextMId(r.Insert.ParamKind == 'H' ? 'M' : kind));
  if (std::fabs(price) < 1e-12) return text;
  // The price itself is the fallback, used when no commodity is found or it gives no usable tick.
  double x = price / 1.0;
  if (commodity != nullptr) {
    const auto& core = commodity->Core;
    // For commodities quoted in fractions the tick is PriceTickNumerator / Denominator: price 0.5
    // with denominator 32 and numerator 1 gives 16 ticks. Both tests keep the division defined.
    if (core.Denominator > 1 && core.PriceTickNumerator != 0) {
      x = core.Denominator * price / core.PriceTickNumerator;
    } else if (core.TickSize != 0) {
      x = price / core.TickSize;
    }
  }
  // The half makes the sign agree with the rounding on the next line: -0.3 rounds to 0 and shows
  // "+0", while -2 shows "-2".
  text += x + 0.5 > 0 ? L"+" : L"-";
  return text + Format(L"%d", static_cast<int>(std::fabs(x) + 0.5));
}

// Builds text of the form "name:value;name:value" for the algorithm type in ParamKind. The first
// five parameters are read up front as integers, and each type then uses the ones that have a
// meaning for it; unknown types give an empty text.
std::wstring Exporter::ConditionText(const TExt2Record& r) {
  const std::int32_t p1 = Param(r, 1), p2 = Param(r, 2), p3 = Param(r, 3), p4 = Param(r, 4), p5 = Param(r, 5);
  auto t = [&](int id) { return center_.Text(id); };
  // A non-zero third parameter gives the period as a single number. Otherwise the first two are
  // times packed as HHMMSS, and 90000 with 100000 reads "09:00:00 - 10:00:00".
  const std::wstring period = p3 != 0 ? t(755) + Format(L":%d", p3)
                                      : t(783) + L":" + Time6(static_cast<std::uint32_t>(p1)) + L" - " +
                                            Time6(static_cast<std::uint32_t>(p2));
  switch (r.Insert.ParamKind) {
    case 'A':
      return t(746) + Format(L":%d;", p1) + t(748) + Format(L":%d;", p2) + t(97) + L":" + TickPriceText(r);
    case 'B': return t(749) + Format(L":%d", p1);
    case 'C': return t(748) + Format(L":%d", p1);
    case 'D': return t(749) + Format(L":%d;", p2) + t(750) + Format(L":%d", p3);
    case 'E': return t(748) + Format(L":%d;", p1) + t(751) + Format(L":%d%%", p4);
    case 'F':
      // The period already uses the first three parameters, so this type takes its other two
      // numbers from the sixth and seventh fields.
      return t(749) + Format(L":%d;", SixthInt(r)) + t(750) + Format(L":%d;", SeventhInt(r)) + period + L";" +
             t(746) + Format(L":%d", p4);
    case 'G': {
      // The choice follows the same test on p3 as the period, so the two texts match.
      const std::wstring l = t(p3 != 0 ? 754 : 784);
      const std::wstring y = t(SixthChar(r) == 'Y' ? 590 : 591);
      // A non-zero fourth parameter decides the form; when it is zero, the fifth is shown under
      // other texts.
      if (p4 != 0) return period + L";" + t(752) + L" " + t(746) + Format(L":%d;", p4) + l + L":" + y;
      return period + L";" + t(753) + L" " + t(757) + Format(L":%d;", p5) + l + L":" + y;
    }
    case 'H': {
      const TContract* contract = FindContract(center_.services().feed, Field(r.Insert.Text1));
      // The seventh field is a price distance and is shown in ticks: 0.6 with tick 0.2 gives 3. A
      // contract that is not found, or a zero tick, divides by 1.0 and shows the distance itself.
      double tick = contract != nullptr && contract->Commodity != nullptr ? contract->Commodity->Core.TickSize : 0;
      if (tick == 0) tick = 1.0;
      return period + L";" + t(748) + Format(L":%d;", p4) + t(756) + Format(L":%d;", p5) + t(758) +
             Format(L":%0.0f;", SeventhDouble(r) / tick) + t(759) + Format(L":%d", SixthInt(r));
    }
    default: return {};
  }
}

bool Exporter::AlgorithmCell(int code, const TExt2Record& r, std::wstring* out) {
  IVornApi* feed = center_.services().feed;
  const TExt2Insert& in = r.Insert;
  switch (code) {
    case 0: *out = Format(L"%08d", static_cast<std::int32_t>(r.RecordId)); return true;
    case 1: *out = WF(in.UserNo); return true;
    // The names of types A to H lie in sequence from text 729, so C gives 731; other values give
    // an empty cell.
    case 2:
      *out = in.ParamKind >= 'A' && in.ParamKind <= 'H' ? center_.Text(729 + (in.ParamKind - 'A')) : std::wstring();
      return true;
    case 3: {
      static const std::map<char, int> kStates = {{'L', 737}, {'S', 738}, {'R', 739},
                                                  {'F', 740}, {'D', 741}, {'A', 742}};
      // A state that is not in the table shows text 646, not an empty cell.
      auto it = kStates.find(r.State);
      *out = center_.Text(it == kStates.end() ? 646 : it->second);
      return true;
    }
    case 4: *out = DisplayCode(feed, Field(in.Text1)); return true;
    case 5: *out = DirectText(in.Flag4); return true;
    case 6: *out = OffsetText(in.Flag5); return true;
    case 7: *out = TickPriceText(r); return true;
    case 8: *out = Format(L"%d", static_cast<std::int32_t>(in.Count)); return true;
    case 9: {
      // rfind with start 0 matches just at the beginning, so this tests for a prefix. Hedge texts
      // depend on the exchange, and codes with another prefix are looked up with an empty
      // exchange.
      const bool cffex = Field(in.Text1).rfind("CFFEX|", 0) == 0;
      *out = center_.Text(HedgeTextId(in.Flag6, cffex ? "CFFEX" : ""));
      return true;
    }
    case 10: *out = WF(r.Text241); return true;
    case 11: *out = Format(L"%d", r.Value284); return true;
    case 12: *out = Format(L"%d", r.Value288); return true;
    case 13: *out = ErrorCell(r.Value335, Field(r.Text339)); return true;
    case 14: *out = ConditionText(r); return true;
    default: return false;
  }
}

// The row arrives untyped and the kind alone decides the cast, so state_.rows has to hold records
// of the type listed for state_.kind; nothing here can check it. A new kind needs a case both here
// and in Section.
bool Exporter::CellText(int code, const void* row, bool last, std::wstring* out) {
  switch (state_.kind) {
    case 0: case 1: case 15: case 22: case 23: return OrderCell(code, *static_cast<const TOrder*>(row), out);
    case 2: case 3: case 4: return FillCell(code, *static_cast<const TMatch*>(row), out);
    case 5: case 6: case 7: return PositionCell(code, *static_cast<const TPosition*>(row), last, out);
    case 12: return StopLossCell(code, *static_cast<const TStopLossRule*>(row), out);
    case 16: return SystemEventCell(code, *static_cast<const TSystemEvent*>(row), out);
    case 17: return FundCell(code, *static_cast<const TMoney*>(row), out);
    case 25: return TransferCell(code, *static_cast<const TBankTransfer*>(row), out);
    case 18: return NoticeCell(code, *static_cast<const TNotice*>(row), out);
    case 24: return SpreadOrderCell(code, *static_cast<const TExt1Record*>(row), out);
    case 13: return StrategyCell(code, *static_cast<const TSpreadOrderRecord*>(row), out);
    case 8: return SpreadPositionCell(code, *static_cast<const TPositionSummary*>(row), out);
    case 10: return CloseCell(code, *static_cast<const TClose*>(row), out);
    case 19: return SummaryCell(code, *static_cast<const TCombPosition*>(row), out);
    case 14: return SelfMatchCell(code, *static_cast<const TSelfMatchRecord*>(row), out);
    case 28: return AlgorithmCell(code, *static_cast<const TExt2Record*>(row), out);
    case 31: case 32: return LocalSpreadCell(code, *static_cast<const TSpreadRow*>(row), out);
    default: return false;
  }
}

// Appends the table's lines to the vector and writes no file; the path serves just to choose the
// format. The result is false when the kind has no section, and true with no lines, not even a
// header, when there are no rows.
bool Exporter::TableLines(const std::string& path, std::vector<std::string>* lines) {
  const char* section = Section();
  if (section == nullptr) return false;
  // Looks for lower-case ".csv" anywhere in the path, not just at its end.
  const bool csv = path.find(".csv") != std::string::npos;
  const auto& rows = state_.rows.items();
  if (rows.empty()) return true;  // an empty file
  // Which column codes the kind's line knows (a probe with a zeroed row).
  std::vector<std::pair<int, std::wstring>> columns;
  // The zeroed bytes stand in for a record of any kind, so they must be at least as large as the
  // largest row type, and each cell function has to cope with null pointers, empty texts and zero
  // legs. A bigger record type would need a bigger probe.
  static thread_local std::vector<unsigned char> probe;
  probe.assign(2048, 0);
  for (int i = 0; i < Columns(); ++i) {
    std::wstring ignored;
    if (!CellText(i, probe.data(), false, &ignored)) continue;
    std::wstring title = center_.SectionText(section, i);
    if (title.size() > 29) title.resize(29);
    // The code is kept with its title because refused codes leave gaps, and the row loop must ask
    // for the same codes in the same order.
    columns.emplace_back(i, title);
  }
  auto emit = [&](const std::wstring& line) { lines->push_back(platform::FromWide(line)); };
  std::wstring header;
  for (const auto& [code, title] : columns) header += Cell(title, csv);
  emit(header + L"\n");
  for (size_t r = 0; r < rows.size(); ++r) {
    // Null entries are skipped but still count for the position: if the list ends in a null, no
    // row is passed as the last one.
    if (rows[r] == nullptr) continue;
    const bool last = r + 1 == rows.size();
    std::wstring line;
    for (const auto& [code, title] : columns) {
      std::wstring text;
      // The result can be ignored since the probe has accepted this code; were it refused, text
      // would stay empty and the columns would still line up.
      CellText(code, rows[r], last, &text);
      line += Cell(text, csv);
    }
    emit(line + L"\n");
  }
  return true;
}

bool Exporter::WriteFile(const std::string& path, const std::vector<std::string>& lines, bool report) {
  // Binary mode keeps the library from translating line ends, which the loop below does itself;
  // otherwise CR could be written twice on Windows. An existing file is replaced.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  // These three bytes are the UTF-8 byte order mark. Report lines are converted to UTF-8 by
  // ReportLines, while table lines come from FromWide and get no mark.
  if (report) file.write("\xEF\xBB\xBF", 3);
  for (const std::string& line : lines) {
    // Lines are written whole, however long; "\n" becomes CR LF.
    for (char c : line) {
      if (c == '\n') {
        file.write("\r\n", 2);
      } else {
        file.put(c);
      }
    }
  }
  return static_cast<bool>(file);
}

// ---- The fills report ------------------------------------------------------------

namespace {

// The common form into which previous positions and today's fills are copied, so that both can be
// sorted and summed together.
struct ReportRecord {
  std::string participant, exchange, commodity, contract, user, dateTime, matchNo;
  char direct = 0;
  std::int32_t qty = 0;
};

// An option needs its strike and its call or put flag as well to be told apart, as in "2409 3000
// C"; other contracts use the contract number alone.
std::string ReportContract(const TLegKey& key) {
  if (key.CommodityType == 'O') {
    return Field(key.ContractNo1) + " " + Field(key.StrikePrice1) + " " + std::string(1, key.CallOrPutFlag1);
  }
  return Field(key.ContractNo1);
}

// The separator keeps different splits apart: "a" with "bc" gives "a^bc", and "ab" with "c" gives
// "ab^c". Without it the keys could be equal and two groups would merge.
std::string Joined(std::initializer_list<std::string> parts) {
  std::string out;
  bool first = true;
  for (const auto& p : parts) {
    if (!first) out += '^';
    out += p;
    first = false;
  }
  return out;
}

std::string ReportLine(const ReportRecord& r, std::int32_t matched, std::int32_t bought, std::int32_t sold) {
  // A quantity of zero is left blank, and the column's width is filled with spaces.
  auto qty = [](std::int32_t q) { return q > 0 ? std::to_string(q) : std::string(); };
  char line[200];
  std::snprintf(line, sizeof(line), "%-6s %-8s %-8s %-14s %6s %6s %6s\n", r.participant.c_str(), r.exchange.c_str(),
                r.commodity.c_str(), r.contract.c_str(), qty(matched).c_str(), qty(bought).c_str(), qty(sold).c_str());
  // Converted after the padding, because the widths count bytes: a Chinese character takes two
  // bytes in GBK, like the two columns it fills, but three in UTF-8.
  return platform::GbkToUtf8(line);
}

}  // namespace

// Collects positions and fills, sorts them, and walks through them once, writing one sum line each
// time the group changes. With no hub or no records it still returns true and adds no lines.
bool Exporter::ReportLines(std::vector<std::string>* lines) {
  ITradeData* hub = center_.services().tradeData;
  std::vector<ReportRecord> records;
  if (hub != nullptr) {
    TContainer logins;
    hub->GetLogins(&logins, "");
    std::string sign;
    // A single login gives its sign whatever its state. Among several, the first that is logged in
    // is taken, and if none is, the sign stays empty.
    if (logins.Count() == 1) {
      sign = Field(static_cast<const TLogin*>(logins.At(0))->Sign);
    } else {
      for (const void* p : logins.items()) {
        const auto* l = static_cast<const TLogin*>(p);
        if (l != nullptr && l->LoginOk != 0) {
          sign = Field(l->Sign);
          break;
        }
      }
    }
    TContainer history;
    hub->GetPrevPositions(&history, sign.c_str());
    for (size_t i = 0; i < history.items().size(); ++i) {
      const auto* p = static_cast<const TPosition*>(history.items()[i]);
      if (p == nullptr) continue;
      ReportRecord r;
      char number[32];
      // Positions have no match number, so their place in the list serves as one. The padding with
      // blanks to 20 characters makes text order equal number order: without it "10" would sort
      // before "9".
      std::snprintf(number, sizeof(number), "%20zu", i);
      r.matchNo = number;
      r.exchange = Field(p->Contract.ExchangeNo);
      r.commodity = Field(p->Contract.CommodityNo);
      r.contract = ReportContract(p->Contract);
      // For a "3M" contract the hub's three-month date replaces the number, so these positions are
      // grouped under the dated contract. If the hub gives no date, the record stays under "3M".
      if (Field(p->Contract.ContractNo1) == "3M") {
        char key[21] = {};
        const char* three = hub->GetThreeMonthDate(key);
        if (three != nullptr && *three != '\0') {
          // Works on a copy of the key, so the position in the ledger keeps its own contract
          // number.
          TLegKey changed = p->Contract;
          std::snprintf(changed.ContractNo1, sizeof(changed.ContractNo1), "%.10s", three);
          r.contract = ReportContract(changed);
        }
      }
      r.user = Field(p->UserNo);
      r.direct = p->Direct;
      r.qty = p->PositionQty;
      r.dateTime = Field(p->OpenDate);
      r.participant = Field(p->PositionText1);
      records.push_back(r);
    }
    TContainer fills;
    hub->GetMatches(&fills, 1, "");
    for (const void* p : fills.items()) {
      const auto* m = static_cast<const TMatch*>(p);
      // Fills marked 'Y' or 'D' are left out and do not enter the sums.
      if (m == nullptr || m->Deleted == 'Y' || m->Deleted == 'D') continue;
      ReportRecord r;
      r.participant = Field(m->ParticipantNo);
      r.exchange = Field(m->Contract.ExchangeNo);
      r.commodity = Field(m->Contract.CommodityNo);
      r.contract = ReportContract(m->Contract);
      r.user = Field(m->UserNo);
      r.direct = m->Direct;
      r.qty = m->MatchQty;
      r.dateTime = Field(m->MatchDateTime);
      r.matchNo = Field(m->MatchNo);
      records.push_back(r);
    }
  }
  if (records.empty()) return true;
  auto sortKey = [](const ReportRecord& r) {
    // The keys run from participant down to user, which brings together the records that the loop
    // below adds up. Just the part before the blank in dateTime is used; without a blank, find
    // returns npos and substr takes the whole text.
    return Joined({r.participant, r.exchange, r.commodity, r.contract, r.user,
                   r.dateTime.substr(0, r.dateTime.find(' ')), r.matchNo});
  };
  std::stable_sort(records.begin(), records.end(),
                   [&](const ReportRecord& a, const ReportRecord& b) { return sortKey(a) < sortKey(b); });
  // Made of the first four parts of the sort key, so after sorting the records of one group follow
  // each other.
  auto groupKey = [](const ReportRecord& r) { return Joined({r.participant, r.exchange, r.commodity, r.contract}); };
  auto userKey = [](const ReportRecord& r) { return Joined({r.exchange, r.commodity, r.contract, r.user}); };
  auto headerText = [&](int index) {
    std::string text = platform::FromWide(center_.SectionText("SelfDefine", index));
    // The text table holds the line break as the four visible characters backslash r backslash n.
    // They become one "\n" here, which WriteFile later writes as CR LF.
    for (size_t at; (at = text.find("\\r\\n")) != std::string::npos;) text.replace(at, 4, "\n");
    return platform::GbkToUtf8(text);
  };
  std::int32_t bought = 0, sold = 0, matched = 0, userBought = 0, userSold = 0;
  std::string lastGroup, lastParticipant, lastUser;
  const ReportRecord* previous = nullptr;
  for (size_t i = 0; i < records.size(); ++i) {
    const ReportRecord& r = records[i];
    // Matched quantity is counted per user as the smaller of bought and sold. One user with 5 and
    // 3 adds 3, the next with 2 and 4 adds 2, so the line shows 5 matched with 7 bought and 7
    // sold. This has to run before the group test, so that the last user's share is in the line
    // written there.
    if (userKey(r) != lastUser) {
      matched += std::min(userBought, userSold);
      userBought = userSold = 0;
    }
    if (i > 0 && groupKey(r) != lastGroup) {
      // The current record already belongs to the next group, so the line takes its names from the
      // previous one and the sums are cleared before this record is added.
      lines->push_back(ReportLine(*previous, matched, bought, sold));
      bought = sold = matched = 0;
    }
    // Comes after the group's line, which still belongs to the former participant's page. The
    // blank lines are left out before the first page.
    if (r.participant != lastParticipant) {
      if (!lines->empty()) lines->push_back("\n\n");
      lines->push_back(headerText(216));
      lines->push_back(headerText(217));
      lines->push_back("====== ================================ ====== ====== ======\n");
    }
    // Any direction other than 'B' is counted as sold.
    if (r.direct == 'B') {
      bought += r.qty;
      userBought += r.qty;
    } else {
      sold += r.qty;
      userSold += r.qty;
    }
    lastGroup = groupKey(r);
    lastParticipant = r.participant;
    lastUser = userKey(r);
    // The pointer stays valid because records is not changed after the sort.
    previous = &r;
  }
  // No later record closes the last group, so it is written here, with the last user's matched
  // quantity still to be added. The early return for an empty list ensures that previous is set.
  lines->push_back(ReportLine(*previous, matched + std::min(userBought, userSold), bought, sold));
  return true;
}

}  // namespace tradeledger
