// XOneTrade: fills, the adapter's position book and the funds.
#include <cstring>

#include "XOneTrade.h"
#include "korvane/VornApi.h"
#include "xone/Fills.h"

namespace xone {

using korvane::TMatch;
using korvane::TOrder;
using korvane::IRawTradeSpi;
using korvane::TPosition;

namespace {

// The test for 0 is needed because strchr also finds the closing zero of its string: without it, a
// contract with no type would count as a spread.
bool spread_kind(char type) { return type != 0 && std::strchr("cdeglmru", type) != nullptr; }

}  // namespace

// Falls back to 1.0 when there is no hub data, no commodity or a size of 0 or less, so a product
// with this value is not wiped out.
double XOneTrade::multiplier_of(const void* record) {
  korvane::ITradeData* data = trade_data();
  const korvane::TCommodity* commodity = data != nullptr ? data->GetCommodity(record) : nullptr;
  return commodity != nullptr && commodity->Core.ContractSize > 0 ? commodity->Core.ContractSize : 1.0;
}

// What load_position stores in last_prices_ is a row's LastSettlementPrice. 0.0 means unknown, and
// open_lot then queues task 16 for the contract.
double XOneTrade::last_price(const std::string& text) {
  std::lock_guard<std::mutex> guard(price_lock_);
  return MapGet(last_prices_, text, 0.0);
}

// Adds a fill to its hub order and reports the order. It runs before process_fill hands the fill
// to OnMatch, so FindMatch shows whether the hub knew the fill earlier. The spread flag,
// fill.Order and fill.Commodity are set for a repeated fill too.
void XOneTrade::account_fill(TMatch& fill, bool* spreadOrder) {
  *spreadOrder = false;
  korvane::ITradeData* data = trade_data();
  if (data == nullptr) return;
  TOrder report{};
  bool changed = false;
  data->LockData();
  TOrder* order = data->FindOrderByNo(fill.OrderNo, login_.Sign);
  if (order != nullptr) {
    *spreadOrder = order->Insert.Contract.ContractNo2[0] != 0;
    fill.Order = order;
    fill.Commodity = data->GetCommodity(&fill);
  }
  // A fill the hub holds already was counted when it came first.
  if (order != nullptr && data->FindMatch(fill.MatchNo, login_.Sign) == nullptr) {
    const std::int32_t qty = fill.MatchQty;
    const double price = fill.MatchPrice;
    // A type '8' order keeps two sides: fills with Direct 'S' go to the second quantity and price,
    // the others to the first.
    if (order->Insert.OrderType == '8' && fill.Direct == 'S') {
      const double total = static_cast<double>(order->MatchQty2) + qty;
      // A mean weighted by quantity: 2 at 100 followed by 3 at 110 gives (200 + 330) / 5 = 106.
      // The quantity is raised afterwards, because the formula needs the old one.
      if (total > 0) order->MatchPrice2 = (order->MatchQty2 * order->MatchPrice2 + qty * price) / total;
      order->MatchQty2 += qty;
    } else {
      order->WorkingQty = working_qty(*order);
      const double total = static_cast<double>(order->MatchQty) + qty;
      if (total > 0) order->MatchPrice = (order->MatchQty * order->MatchPrice + qty * price) / total;
      const char type = order->Insert.Contract.CommodityType;
      if (spread_kind(type)) {
        // Types 'd' and 'g' find the leg by contract: the order's first code, strike and call/put
        // flag give leg 0, anything else leg 1. The other spread types go by direction: a fill in
        // the order's own direction is leg 0.
        int leg;
        if (type == 'd' || type == 'g')
          leg = field_text(fill.Contract.ContractNo1) == field_text(order->Insert.Contract.ContractNo1) &&
                        field_text(fill.Contract.StrikePrice1) == field_text(order->Insert.Contract.StrikePrice1) &&
                        fill.Contract.CallOrPutFlag1 == order->Insert.Contract.CallOrPutFlag1
                    ? 0
                    : 1;
        else
          leg = fill.Direct == order->Insert.Direct ? 0 : 1;
        gateway::SpreadLegBook<std::string>::Leg legs[2];
        spread_legs_.Add(std::string(field_text(order->OrderNo)), leg, qty, price, legs);
        // Replaces the plain mean worked out above. With leg prices 120 and 100, types 'd' and 'g'
        // report 220 and the others 20. The quantity is the first leg's alone, so 2 lots on both
        // legs count as 2, not 4.
        order->MatchPrice = type == 'd' || type == 'g' ? legs[0].price + legs[1].price : legs[0].price - legs[1].price;
        order->MatchQty = legs[0].qty;
      } else {
        order->MatchQty += qty;
      }
    }
    // Copied while locked, so that OnOrder can run after UnlockData.
    report = *order;
    changed = true;
  }
  data->UnlockData();
  if (changed && spi() != nullptr) spi()->OnOrder(this, &report, 0, 'Y');
}

void XOneTrade::report_holding(const TPosition& holding, bool loaded) {
  IRawTradeSpi* hub = spi();
  if (hub == nullptr) return;
  hub->OnPosition(this, &holding, 0, 'Y');
  // Only positions loaded from the broker's rows go here as well; a lot opened by a fill does not.
  if (loaded) hub->OnHisPosition(this, &holding, 0, 'Y');
  report_position_notice(holding);
}

void XOneTrade::report_position_notice(const TPosition& holding) {
  IRawTradeSpi* hub = spi();
  if (hub == nullptr) return;
  korvane::TPositionNotice notice{};
  notice.Kind = 1;
  copy_field(notice.Sign, field_text(holding.Sign));
  copy_field(notice.PositionNo, field_text(holding.PositionNo));
  hub->OnPositionNotice(this, &notice, 0, 'Y');
}

void XOneTrade::add_loaded_lot(const TPosition& holding) {
  positions_.AddLoaded(holding);
  report_holding(holding, true);
}

void XOneTrade::open_lot(TMatch& fill, bool spreadOrder, double preSettle) {
  TPosition opened{};
  if (!positions_.OpenFromFill(fill, spreadOrder, opened_position_no(fill), preSettle,
                               [this, &fill](const TPosition& p) {
                                 // The lot arrives const, so the commodity is set on a copy before
                                 // the deposit is worked out.
                                 TPosition priced = p;
                                 priced.Commodity = fill.Commodity;
                                 return get_desposit(priced);
                               },
                               &opened))
    return;
  copy_field(opened.OpenDate, field_text(fill.MatchDateTime));
  opened.Commodity = fill.Commodity;
  report_holding(opened, false);
  if (spreadOrder) {
    std::lock_guard<std::mutex> guard(price_lock_);
    // Fills use the prefix "C_" and loaded rows "H_", so the two cannot overwrite each other in
    // comb_prices_.
    comb_prices_[gateway::format_text("C_%s^%c", std::string(field_text(fill.MatchNo)).c_str(), fill.Hedge)] =
        fill.MatchPrice;
  }
  if (preSettle == 0) {
    gateway::SingleLeg leg;
    std::memcpy(&leg, &fill, sizeof leg);
    AddQueryTask(16, std::string(exchange_to_api(field_text(fill.Contract.ExchangeNo))).c_str(), "",
                 contract_head_to_api(*reinterpret_cast<const korvane::TLegSignKey*>(&fill), 'N').c_str());
  }
}

// The book is changed before the hub is looked at, so it stays right without a listener. One fill
// can change several lots; a close detail goes out only for those marked closed.
void XOneTrade::close_lots(TMatch& fill, double preSettle) {
  const auto changes = positions_.CloseByFill(fill, preSettle, multiplier_of(&fill));
  IRawTradeSpi* hub = spi();
  if (hub == nullptr) return;
  for (const auto& change : changes) {
    hub->OnPosition(this, &change.position, 0, 'Y');
    report_position_notice(change.position);
    if (change.closed) hub->OnCloseDetail(this, &change.close, 0, 'Y');
  }
}

void XOneTrade::AddFillMap(TMatch& fill) {
  // The quantity completes the key: a fill reported again after a
  // reconnection carries the same one, so the key is stable.
  const std::string key = gateway::fill_memory_key(fill);
  const bool known = fill_map_.Take(key, fill, [](TMatch& stored, const TMatch& incoming) {
    stored.MatchFee = incoming.MatchFee;
  });
  if (!known)
    LogIf(true, "[Match][%s]Stream ID: %d\n at %s(%d): func %s", key.c_str(), fill.MatchNumber, kSource, __LINE__,
          "XOneTrade::AddFillMap");
}

void XOneTrade::AddPosMap(TPosition& holding, const XOneTradePlatform::CThostFtdcInvestorPositionDetailField& record) {
  // Trade number 17 on DCE, direction 'B', 3 lots ends the key with "17^DCE^B^3" after the open
  // date. The same trade with 2 lots is another entry.
  const std::string key = gateway::format_text(
      "%s^%s^%s^%c^%d", std::string(field_text(record.OpenDate)).c_str(), std::string(field_text(record.TradeID)).c_str(),
      std::string(field_text(holding.Contract.ExchangeNo)).c_str(), holding.Direct, holding.PositionQty);
  const bool known = pos_map_.Take(key, holding, [](TPosition& stored, const TPosition& incoming) {
    stored.Deposit = incoming.Deposit;
    stored.Deposit2 = incoming.Deposit2;
  });
  if (!known)
    LogIf(true, "[HIS POSITION][%s] Position No: %s\n at %s(%d): func %s", key.c_str(),
          std::string(field_text(holding.PositionNo)).c_str(), kSource, __LINE__, "XOneTrade::AddPosMap");
}

// Handles one fill in a set order: fee, memory, order totals, report to the hub, position book.
// Later steps use what earlier ones put into fill, such as the Commodity from account_fill that
// open_lot gives to the new lot.
void XOneTrade::process_fill(const XOneTradePlatform::CThostFtdcTradeField& record) {
  if (Ready()) {
    FollowUp funds;
    funds.kind = 9;
    funds.text1 = std::string(field_text(record.InvestorID));
    queue_followup(funds);
  }
  TMatch fill{};
  fill_to_local(fill, record, field_text(login_.Sign), &exchanges_);
  fill.MatchFee = get_fee(fill);
  AddFillMap(fill);
  bool spreadOrder = false;
  account_fill(fill, &spreadOrder);
  if (spi() != nullptr) {
    // The hub gets a copy, so nothing it writes there reaches the fill that is booked next.
    TMatch copy = fill;
    spi()->OnMatch(this, &copy, 0, 'Y');
  }
  // The day's fills come again after a reconnection: each moves the book once.
  if (positions_.FirstBooking(std::string(field_text(fill.MatchNo)))) {
    gateway::SingleLeg leg;
    std::memcpy(&leg, &fill, sizeof leg);
    const double price = last_price(LegCode(leg));
    // Any Offset other than 'O' is booked as a close.
    if (fill.Offset == 'O')
      open_lot(fill, spreadOrder, price);
    else
      close_lots(fill, price);
  }
  if (record.TradeType == '#' || record.TradeType == '4')
    AddQueryTask(19, "", std::string(field_text(record.InstrumentID)).c_str());
  // Fills with offset 'C' or 'T' are reported a second time once the book has moved, even if an
  // earlier delivery was the one booked.
  if ((fill.Offset == 'C' || fill.Offset == 'T') && spi() != nullptr) spi()->OnMatch(this, &fill, 0, 'Y');
}

void XOneTrade::load_position(const XOneTradePlatform::CThostFtdcInvestorPositionDetailField& record) {
  TPosition holding{};
  gateway::SingleLeg probe{};
  // The contract is converted into probe first, because position_to_local needs the multiplier
  // before holding is filled.
  code_to_local(field_text(record.ExchangeID), field_text(record.InstrumentID),
                *reinterpret_cast<korvane::TLegSignKey*>(&probe));
  // The number is stored only after the conversion succeeds, so a refused row leaves no gap: after
  // 4 loaded rows and a refused one, the next good row is number 5.
  const int number = position_counter_.load() + 1;
  if (position_to_local(holding, record, field_text(login_.Sign), &exchanges_, number, multiplier_of(&probe),
                        NowTime()) != 0)
    return;
  position_counter_.store(number);
  holding.Commodity = trade_data() != nullptr ? trade_data()->GetCommodity(&holding) : nullptr;
  {
    gateway::SingleLeg leg;
    std::memcpy(&leg, &holding, sizeof leg);
    std::lock_guard<std::mutex> guard(price_lock_);
    // Stored before the test for zero quantity, so a row with nothing left still supplies the
    // price for later fills of that contract.
    last_prices_[LegCode(leg)] = record.LastSettlementPrice;
  }
  if (holding.PositionQty == 0) return;
  AddPosMap(holding, record);
  add_loaded_lot(holding);
  if (holding.IsCombDerived == 'Y') {
    const std::string key =
        gateway::format_text("H_%s^%c", std::string(field_text(holding.MatchNo)).c_str(), holding.Hedge);
    bool again;
    {
      std::lock_guard<std::mutex> guard(price_lock_);
      again = comb_prices_.count(key) != 0;
      comb_prices_[key] = holding.OpenPrice;
    }
    if (again) {
      LogText("his position data duplication ");
      LogText(key.c_str());
    }
  }
}

void XOneTrade::report_funds(const XOneTradePlatform::CThostFtdcTradingAccountField* record, int error, bool last) {
  if (record == nullptr || spi() == nullptr) return;
  korvane::TMoney money{};
  funds_to_local(money, *record, field_text(login_.Sign), NowTime());
  korvane::TUserCurrency currency = currency_of(money, field_text(record->CurrencyID));
  spi()->OnCurrency(this, &currency, 0, 'Y');
  spi()->OnMoney(this, &money, error, last ? 'Y' : 'N');
}

// price_lock_ guards only the two price maps, so it is taken after the other Clear calls. Until
// position rows are loaded again, last_price returns 0.
void XOneTrade::ClearBook() {
  // The day's fills come again on the next session and are counted anew.
  positions_.Clear();
  today_open_.Clear();
  spread_legs_.Clear();
  std::lock_guard<std::mutex> guard(price_lock_);
  last_prices_.clear();
  comb_prices_.clear();
}

}  // namespace xone
