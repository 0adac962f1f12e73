// ClientLink's quotes, bars, orders, fills, positions, funds, exchange states
// and calculation parameters turned into StrategyHost's condensed records,
// filtered down to the strategy's accounts and contracts.
//
// Two rules cut the lists into frames. The batch rule (funds, exchange
// states, bars) gives one frame per batch of the caller's records, holding
// those that pass; the collect rule (orders, fills, positions) gathers the
// passing records and sends a frame whenever one is full. Either way only
// the frame that ends the caller's last call has Chain 0.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DebugPrint.h"
#include "FrameBuild.h"
#include "Lifecycle.h"
#include "TimeText.h"
#include "engine/QuantEngine.h"
#include "unit/Fields.h"

namespace korvane::quantlink {
namespace {

using namespace fields;

// For orders, fills and positions these limits count the records that passed the filter; for
// exchange states, funds and bars they count the caller's records, so a filtered frame may hold
// fewer.
constexpr std::size_t kOrdersPerFrame = 50;
constexpr std::size_t kRecordsPerFrame = 100;
constexpr std::size_t kBarsPerFrame = 300;
constexpr std::size_t kExchangeStateSize = 96;
constexpr std::size_t kQuoteHeadSize = sizeof(SnapshotBodyHead);

// Takes the object's memory as it lies, so T must be a plain record. The callers start from a
// zeroed record, which keeps unset fields at zero in the frame.
template <typename T>
std::vector<std::uint8_t> Bytes(const T& record) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
  return std::vector<std::uint8_t>(p, p + sizeof record);
}

}  // namespace

// ---- Filters ----

bool CStrategyUnit::IsStrategyContract(const std::string& text) {
  // dataLock_ is not recursive: a caller that already holds it must not call this or the two
  // filters below.
  std::lock_guard<std::mutex> lock(dataLock_);
  return contracts_.count(text) != 0;
}

bool CStrategyUnit::IsStrategyAccount(const std::string& user) {
  if (user.empty()) return false;
  std::lock_guard<std::mutex> lock(dataLock_);
  // The configured accounts end at the first empty slot, so an account behind a gap is not found;
  // ten slots at most are read.
  for (int i = 0; i < 10 && config_.UserNo[i][0] != 0; ++i)
    if (Field(config_.UserNo[i], sizeof config_.UserNo[i]) == user) return true;
  return false;
}

bool CStrategyUnit::IsStrategyExchange(const std::uint8_t* record96) {
  // The exchange is 11 bytes at offset 21 and the commodity 21 bytes at offset 32 of the 96-byte
  // record.
  const std::string exchange = Field(reinterpret_cast<const char*>(record96) + 21, 11);
  const std::string commodity = Field(reinterpret_cast<const char*>(record96) + 32, 21);
  std::lock_guard<std::mutex> lock(dataLock_);
  // A record without a commodity speaks for the whole exchange and passes on the exchange alone.
  // With one, both texts must occur in the same commodity key; matching them in two different keys
  // is not enough.
  if (commodity.empty()) return exchanges_.count(exchange) != 0;
  for (const std::string& key : commodities_)
    if (key.find(commodity) != std::string::npos && key.find(exchange) != std::string::npos) return true;
  return false;
}

// ---- The collect rule ----

void CStrategyUnit::SendCollected(std::uint16_t id, std::uint32_t requestId,
                                  const std::vector<std::vector<std::uint8_t>>& passed, std::uint16_t recordSize,
                                  std::size_t perFrame, bool hadRecords, bool lastPasses, std::uint32_t request,
                                  bool last) {
  // One builder serves all frames of the call: Begin starts the next frame once the previous one
  // has been sent.
  auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
  std::size_t pending = 0;
  bool closed = false;
  auto send = [&](std::uint8_t chain) {
    // The number of records is known only when the frame is full or the list ends, so Begin is
    // given 0 and the head is filled in here, before Finish.
    b->Head().FieldCount = static_cast<std::uint16_t>(pending);
    b->Head().Chain = chain;
    SendFrame(b->Finish(), b->Length());
    pending = 0;
  };
  // With 120 passing orders in a last call, frames of 50, 50 and 20 go out with Chain 1, 1 and 0.
  for (std::size_t i = 0; i < passed.size(); ++i) {
    if (pending == 0) b->Begin(id, requestId, recordSize, 0);
    b->Append(passed[i].data(), passed[i].size());
    if (++pending == perFrame) {
      // Filled by the call's last record in a last call: the list ends here.
      closed = last && lastPasses && i + 1 == passed.size();
      send(closed ? 0 : 1);
    }
  }
  // Nothing is left over: a push that had records needs no empty frame, a call that is not the
  // last leaves the ending to a later one, and a closed list has already sent its Chain 0.
  if (pending == 0 && ((hadRecords && request == 0) || !last || closed)) return;
  // What remains is a list that still needs its end, such as a query's last call in which no
  // record passed: an empty frame with Chain 0 tells StrategyHost that the answer is complete.
  if (pending == 0) b->Begin(id, requestId, recordSize, 0);
  send(last ? 0 : 1);
}

// ---- Orders ----

void CStrategyUnit::OnOrder(const TOrderData* records, std::uint16_t count, std::uint32_t request, bool last) {
  if (closing_.load()) return;
  // An insert of this unit still on its way to its number's entry: the
  // record waits for it, so that it goes out under the order's session.
  std::lock_guard<std::recursive_mutex> mapping(insertLock_);
  quant::DebugPrint("CStrategyUnit::OnOrder: uSid: %d, nCount: %d\n", static_cast<int>(request),
                    static_cast<int>(count));
  // A push is judged by its first record.
  if (request == 0 && count != 0 &&
      !IsStrategyContract(Field(records[0].Insert.ContractNo, sizeof records[0].Insert.ContractNo)))
    return;
  // A request number of 0 marks a push; any other number marks the answer to a query, which goes
  // out under StrategyHost's own number for it.
  const std::uint16_t id = request != 0 ? StrategyMsg::OrderAnswer : StrategyMsg::OrderPush;
  const std::uint32_t requestId = FindRequest(request);
  std::vector<std::vector<std::uint8_t>> passed;
  // Tells SendCollected whether the call's last record is in passed, which it needs to know when a
  // full frame also ends the list.
  bool lastPasses = false;
  for (std::uint16_t i = 0; i < count; ++i) {
    const TOrderData& o = records[i];
    const std::string contract = Field(o.Insert.ContractNo, sizeof o.Insert.ContractNo);
    // Besides the account and contract filters, orders whose StrategyType is 'D' are left out, in
    // answers as well as in pushes.
    const bool passes = o.Insert.StrategyType != 'D' &&
                        IsStrategyAccount(Field(o.Insert.UserNo, sizeof o.Insert.UserNo)) && IsStrategyContract(contract);
    if (i + 1 == count) lastPasses = passes;
    if (!passes) continue;
    const std::uint32_t orderId = static_cast<std::uint32_t>(o.OrderId);
    // Two steps lead to the session: order id to the ClientLink number of its insert, then that
    // number to StrategyHost's. The result is 0 when either is unknown, as for an order this unit
    // did not insert.
    auto session = [&] {
      std::uint32_t insert = 0;
      {
        // The lock covers the table look-up alone and is released before FindRequest is called.
        std::lock_guard<std::mutex> lock(dataLock_);
        auto found = orderTable_.find(orderId);
        if (found != orderTable_.end()) insert = found->second;
      }
      return insert != 0 ? FindRequest(insert) : 0;
    };
    std::uint32_t sessionId = session();
    // An insert answer that came before this unit entered its request
    // number waits in the engine: claimed here, once, and only by the unit
    // that holds the number.
    if (sessionId == 0) {
      if (std::uint32_t pending = engine_.TakePendingAnswer(orderId, *this); pending != 0) {
        // This enters the order in orderTable_ and sends the insert answer at once, so
        // StrategyHost gets the answer before the order record, and the second look-up can find
        // the session.
        OnOrderInsert(orderId, pending, 0);
        sessionId = session();
      }
    }
    LiveOrderRecord r{};
    r.SessionId = sessionId;
    SetField(r.UserNo, sizeof r.UserNo, Field(o.Insert.UserNo, sizeof o.Insert.UserNo));
    SetField(r.Sign, sizeof r.Sign, Field(o.Insert.Sign, sizeof o.Insert.Sign));
    // The filter compared ClientLink's spelling of the contract; StrategyHost gets its own
    // spelling of a spread, so the translation must come after the filter.
    SetField(r.Cont, sizeof r.Cont, TranslateSpread(contract, false));
    r.OrderType = o.Insert.OrderType;
    r.OrderWay = o.Insert.OrderWay;
    r.ValidType = o.Insert.ValidType;
    SetField(r.ValidTime, sizeof r.ValidTime, Field(o.Insert.ValidTime, sizeof o.Insert.ValidTime));
    r.Direct = o.Insert.Direct;
    r.Offset = o.Insert.Offset;
    r.Hedge = o.Insert.Hedge;
    r.OrderPrice = o.Insert.OrderPrice;
    r.TriggerPrice = o.Insert.TriggerPrice;
    r.TriggerMode = o.Insert.TriggerMode;
    r.TriggerCondition = o.Insert.TriggerCondition;
    r.OrderQty = static_cast<std::uint32_t>(o.Insert.OrderQty);
    r.StrategyType = o.Insert.StrategyType;
    SetField(r.Remark, sizeof r.Remark, Field(o.Insert.Remark, sizeof o.Insert.Remark));
    r.AddOneIsValid = o.Insert.AddOneIsValid;
    r.OrderState = o.OrderState;
    r.OrderId = orderId;
    SetField(r.OrderNo, sizeof r.OrderNo, Field(o.OrderNo, sizeof o.OrderNo));
    r.MatchPrice = o.MatchPrice;
    r.MatchQty = static_cast<std::uint32_t>(o.MatchQty);
    r.ErrorCode = o.ErrorCode;
    SetField(r.ErrorText, sizeof r.ErrorText, Field(o.ErrorText, sizeof o.ErrorText));
    SetField(r.InsertTime, sizeof r.InsertTime, Field(o.InsertTime, sizeof o.InsertTime));
    SetField(r.UpdateTime, sizeof r.UpdateTime, Field(o.UpdateTime, sizeof o.UpdateTime));
    quant::DebugPrint("Order: OrderID: %d, OrderState: %c\n", static_cast<int>(orderId), o.OrderState);
    passed.push_back(Bytes(r));
  }
  SendCollected(id, requestId, passed, sizeof(LiveOrderRecord), kOrdersPerFrame, count != 0, lastPasses, request,
                last);
}

// Links an order to the insert that made it and reports the order id to StrategyHost. The error
// argument is not used. OnOrder also calls this for an answer that had been waiting in the engine.
void CStrategyUnit::OnOrderInsert(std::uint32_t orderId, std::uint32_t request, std::uint32_t) {
  if (closing_.load()) return;
  quant::DebugPrint("CStrategyUnit::OnOrderInsert: uOrderId: %d, uSid: %d\n", static_cast<int>(orderId),
                    static_cast<int>(request));
  // Order id 0 is not entered, since it names no order, but the answer below still goes out with
  // it.
  if (orderId != 0) {
    std::lock_guard<std::mutex> lock(dataLock_);
    // emplace keeps an existing entry, so a repeated answer for the same order id does not move
    // the order to another session.
    orderTable_.emplace(orderId, request);
  }
  OrderInsertAnswerRecord r{FindRequest(request), orderId};
  // StrategyHost's number travels twice, in the record and as the frame's RequestId; it is 0 when
  // the request is not in the table.
  SendOne(StrategyMsg::OrderInsertAnswer, &r, sizeof r, r.SessionId);
}

// ---- Fills and positions ----

void CStrategyUnit::OnMatch(const TMatchData* records, std::uint16_t count, std::uint32_t request, bool last) {
  if (closing_.load()) return;
  // A push is dropped whole when its first record is of a contract the strategy does not use.
  // Query answers skip this test and are filtered record by record.
  if (request == 0 && count != 0 &&
      !IsStrategyContract(Field(records[0].ContractNo, sizeof records[0].ContractNo)))
    return;
  std::vector<std::vector<std::uint8_t>> passed;
  bool lastPasses = false;
  for (std::uint16_t i = 0; i < count; ++i) {
    const TMatchData& m = records[i];
    const std::string contract = Field(m.ContractNo, sizeof m.ContractNo);
    const bool passes = IsStrategyAccount(Field(m.UserNo, sizeof m.UserNo)) && IsStrategyContract(contract);
    if (i + 1 == count) lastPasses = passes;
    if (!passes) continue;
    StrategyFillRecord r{};
    SetField(r.UserNo, sizeof r.UserNo, Field(m.UserNo, sizeof m.UserNo));
    SetField(r.Sign, sizeof r.Sign, Field(m.Sign, sizeof m.Sign));
    SetField(r.Cont, sizeof r.Cont, TranslateSpread(contract, false));
    r.Direct = m.Direct;
    r.Offset = m.Offset;
    r.Hedge = m.Hedge;
    SetField(r.OrderNo, sizeof r.OrderNo, Field(m.OrderNo, sizeof m.OrderNo));
    r.MatchPrice = m.MatchPrice;
    r.MatchQty = static_cast<std::uint32_t>(m.MatchQty);
    SetField(r.FeeCurrency, sizeof r.FeeCurrency, Field(m.CurrencyNo, sizeof m.CurrencyNo));
    r.MatchFee = m.MatchFee;
    // Read by byte offset with memcpy, which needs no alignment and no named field in TMatchData.
    // A change to that struct's layout must be carried over to the 336.
    std::memcpy(&r.CoverProfit, reinterpret_cast<const std::uint8_t*>(&m) + 336, sizeof r.CoverProfit);
    SetField(r.MatchDateTime, sizeof r.MatchDateTime, Field(m.MatchDateTime, sizeof m.MatchDateTime));
    r.AddOne = m.MatchFlag4;
    r.Deleted = m.Deleted;
    SetField(r.MatchNo, sizeof r.MatchNo, Field(m.MatchNo, sizeof m.MatchNo));
    passed.push_back(Bytes(r));
  }
  SendCollected(request != 0 ? StrategyMsg::FillAnswer : StrategyMsg::FillPush, FindRequest(request), passed,
                sizeof(StrategyFillRecord), kRecordsPerFrame, count != 0, lastPasses, request, last);
}

// Relays positions by the collect rule and also keeps the long and short figures of StrategyInfo
// up to date; the result tells the caller whether a quantity there changed.
bool CStrategyUnit::OnPosition(const TPositionData* records, std::uint16_t count, std::uint32_t request, bool last) {
  if (closing_.load()) return false;
  if (request == 0 && count != 0 &&
      !IsStrategyContract(Field(records[0].ContractNo, sizeof records[0].ContractNo)))
    return false;
  // Both texts are copied under their own locks, one after the other, so the loop compares without
  // holding either and the two locks are never nested here.
  std::string main, first;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    main = mainContract_;
  }
  {
    std::lock_guard<std::mutex> lock(dataLock_);
    first = Field(config_.UserNo[0], sizeof config_.UserNo[0]);
  }
  bool changed = false;
  std::vector<std::vector<std::uint8_t>> passed;
  bool lastPasses = false;
  for (std::uint16_t i = 0; i < count; ++i) {
    const TPositionData& p = records[i];
    const std::string contract = Field(p.ContractNo, sizeof p.ContractNo);
    const std::string user = Field(p.UserNo, sizeof p.UserNo);
    const bool passes = IsStrategyAccount(user) && IsStrategyContract(contract);
    if (i + 1 == count) lastPasses = passes;
    if (!passes) continue;
    StrategyPositionRecord r{};
    SetField(r.PositionNo, sizeof r.PositionNo, Field(p.PositionNo, sizeof p.PositionNo));
    SetField(r.UserNo, sizeof r.UserNo, user);
    SetField(r.Sign, sizeof r.Sign, Field(p.Sign, sizeof p.Sign));
    SetField(r.Cont, sizeof r.Cont, TranslateSpread(contract, false));
    r.Direct = p.Direct;
    r.Hedge = p.Hedge;
    r.Deposit = p.Deposit;
    r.PositionQty = p.PositionQty;
    r.PrePositionQty = p.PrePositionQty;
    r.PositionPrice = p.OpenPrice;
    r.ProfitCalcPrice = p.ProfitCalcPrice;
    r.FloatProfit = p.FloatProfit;
    r.FloatProfitTBT = p.FloatProfitTrade;
    passed.push_back(Bytes(r));
    // StrategyInfo shows one contract of one account: the main contract of the first configured
    // user. Other passing positions go to StrategyHost but leave these figures alone.
    if (contract == main && user == first) {
      std::lock_guard<std::mutex> lock(stateLock_);
      // StrategyInfo is packed: its fields are set by value.
      const std::int32_t qty = p.PositionQty;
      const double price = p.OpenPrice;
      if (p.Direct == 'B') {
        // Or-ing in the earlier value keeps a change seen once: if LongQty goes from 3 to 5 and a
        // later record repeats 5, the result stays true. A new price alone does not count as a
        // change.
        changed = info_.LongQty != qty || changed;
        info_.LongQty = qty;
        info_.LongPrice = price;
      } else {
        // Every direction other than 'B' is taken as the short side.
        changed = info_.ShortQty != qty || changed;
        info_.ShortQty = qty;
        info_.ShortPrice = price;
      }
    }
  }
  SendCollected(request != 0 ? StrategyMsg::PositionAnswer : StrategyMsg::PositionPush, FindRequest(request),
                passed, sizeof(StrategyPositionRecord), kRecordsPerFrame, count != 0, lastPasses, request, last);
  // The last part of a position answer may end an account query of the start sequence. Only a
  // request found in accountQueries_ names a user here; for others user stays empty and no state
  // is sent.
  if (request != 0 && last) {
    std::string user;
    {
      std::lock_guard<std::mutex> lock(dataLock_);
      auto found = accountQueries_.find(request);
      if (found != accountQueries_.end()) {
        user = found->second;
        logins_[user] = true;
      }
    }
    // Sent after the positions, so StrategyHost has them when the account is reported as ready,
    // and outside dataLock_, because a send can wait for room in the pipe.
    if (!user.empty()) SendServerState('T', 1, user);
  }
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    // Set even when no record passed, so an empty answer also counts as seen; a push dropped at
    // the top does not get here.
    info_.PositionsSeen = 1;
  }
  return changed;
}

// ---- Exchange states, funds and calculation parameters ----

void CStrategyUnit::OnExchangeState(const std::uint8_t* records96, std::uint16_t count, std::uint32_t request,
                                    bool last) {
  if (closing_.load()) return;
  const std::uint16_t id = request != 0 ? StrategyMsg::ExchangeStateAnswer : StrategyMsg::ExchangeStatePush;
  const std::uint32_t requestId = FindRequest(request);
  auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
  std::size_t from = 0;
  // The body runs once even for a count of 0, so an empty last answer still gives a frame with
  // Chain 0. With 250 records the batches are 0 to 99, 100 to 199 and 200 to 249.
  do {
    const std::size_t to = std::min<std::size_t>(from + kRecordsPerFrame, count);
    // Chain is settled before filtering, because it depends on the batch's place in the call and
    // not on what passes; a batch in which nothing passes still goes out, with a FieldCount of 0.
    b->Begin(id, requestId, sizeof(ExchangeStateRecord), 0, last && to == count ? 0 : 1);
    std::uint16_t n = 0;
    for (std::size_t i = from; i < to; ++i) {
      const std::uint8_t* s = records96 + i * kExchangeStateSize;
      if (!IsStrategyExchange(s)) continue;
      const char* c = reinterpret_cast<const char*>(s);
      ExchangeStateRecord r{};
      // The source fields lie end to end: 21 bytes at 0, 11 at 21, 21 each at 32, 53 and 74, and
      // the state letter in the last byte, 95. The target record puts the commodity last.
      SetField(r.Sign, sizeof r.Sign, Field(c, 21));
      SetField(r.ExchangeNo, sizeof r.ExchangeNo, Field(c + 21, 11));
      SetField(r.ExchangeDateTime, sizeof r.ExchangeDateTime, Field(c + 53, 21));
      SetField(r.LocalDateTime, sizeof r.LocalDateTime, Field(c + 74, 21));
      r.TradeState = c[95];
      SetField(r.CommodityNo, sizeof r.CommodityNo, Field(c + 32, 21));
      b->Append(&r, sizeof r);
      ++n;
    }
    b->Head().FieldCount = n;
    SendFrame(b->Finish(), b->Length());
    from = to;
  } while (from < count);
}

void CStrategyUnit::OnMoney(const TMoneyData* records, std::uint16_t count, std::uint32_t request, bool last) {
  if (closing_.load() || count == 0 || !IsStrategyAccount(Field(records[0].UserNo, sizeof records[0].UserNo)))
    return;
  // A funds record carries no contract: it passes on its account alone, so
  // no strategy gets another account's funds, and a call in which nothing
  // passes sends nothing.
  std::vector<std::size_t> passing;
  for (std::uint16_t i = 0; i < count; ++i)
    if (IsStrategyAccount(Field(records[i].UserNo, sizeof records[i].UserNo))) passing.push_back(i);
  if (passing.empty()) return;
  const std::uint32_t requestId = FindRequest(request);
  auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
  std::size_t from = 0;
  do {
    // Batches run over the caller's indexes, not over the passing ones: of 150 records with only 0
    // and 120 passing, two frames of one record each are sent.
    const std::size_t to = std::min<std::size_t>(from + kRecordsPerFrame, count);
    b->Begin(StrategyMsg::FundData, requestId, sizeof(StrategyMoneyRecord), 0, last && to == count ? 0 : 1);
    std::uint16_t n = 0;
    for (std::size_t i : passing) {
      if (i < from || i >= to) continue;
      // The record is read by byte offset; memcpy is used for the numbers because doubles at
      // offsets such as 63 are not aligned.
      const auto* m = reinterpret_cast<const std::uint8_t*>(&records[i]);
      StrategyMoneyRecord r{};
      SetField(r.UserNo, sizeof r.UserNo, Field(reinterpret_cast<const char*>(m), 21));
      SetField(r.SecondText, sizeof r.SecondText, Field(reinterpret_cast<const char*>(m) + 21, 21));
      SetField(r.CurrencyNo, sizeof r.CurrencyNo, Field(reinterpret_cast<const char*>(m) + 42, 21));
      // The eleven values at 63..143 lie as in the source; then 159, 167, 175.
      std::memcpy(&r.Value63, m + 63, 9 * sizeof(double));
      // The source offsets jump here: the nine doubles copied above end before byte 135, and the
      // next three values are picked from 159, 167 and 175.
      std::memcpy(&r.Value135, m + 159, sizeof r.Value135);
      std::memcpy(&r.Equity, m + 167, sizeof r.Equity);
      std::memcpy(&r.Available, m + 175, sizeof r.Available);
      SetField(r.Text159, sizeof r.Text159, Field(reinterpret_cast<const char*>(m) + 303, 21));
      b->Append(&r, sizeof r);
      ++n;
    }
    b->Head().FieldCount = n;
    SendFrame(b->Finish(), b->Length());
    from = to;
  } while (from < count);
}

void CStrategyUnit::OnCalcParam(const std::uint8_t* record276, bool present, std::uint32_t request) {
  // With no parameter present nothing is sent at all, not even an empty answer to a query.
  if (closing_.load() || !present || record276 == nullptr) return;
  // Judged by the account alone; the contract text below is passed on as it came, without the
  // spread translation.
  if (!IsStrategyAccount(Field(reinterpret_cast<const char*>(record276), 21))) return;
  StrategyCalcParamRecord r{};
  const char* c = reinterpret_cast<const char*>(record276);
  SetField(r.UserNo, sizeof r.UserNo, Field(c, 21));
  SetField(r.SecondText, sizeof r.SecondText, Field(c + 21, 21));
  SetField(r.ContractNo, sizeof r.ContractNo, Field(c + 42, 101));
  SetField(r.FourthText, sizeof r.FourthText, Field(c + 143, 21));
  // The numbers start right after the four texts (21 + 21 + 101 + 21 = 164 bytes) and are copied
  // as one block, in the source's order.
  std::memcpy(r.Numbers, record276 + 164, sizeof r.Numbers);
  SendOne(request != 0 ? StrategyMsg::AccountRate : StrategyMsg::AccountRatePush, &r, sizeof r,
          FindRequest(request));
}

// ---- Quotes and bars ----

void CStrategyUnit::OnQuote(const std::uint8_t* quote, std::uint32_t request) {
  if (closing_.load() || quote == nullptr) return;
  const std::string contract = Field(reinterpret_cast<const char*>(quote), 101);
  // Only pushes are filtered by contract; an answer goes back to the strategy that asked, whatever
  // the contract.
  if (request == 0 && !IsStrategyContract(contract)) return;
  // A query's answer is ClientLink's snapshot row: the quote without a
  // change count (its byte in the count's place is the row's snapshot flag,
  // and the row may end there). Only a push carries the count and the ids
  // of its changed fields.
  constexpr std::size_t kRowQuoteSize = kQuoteHeadSize - 4;
  std::uint32_t changes = 0;
  // Read for a push only, as a snapshot row may end before these four bytes; for an answer the
  // count stays 0. memcpy avoids an unaligned read.
  if (request == 0) std::memcpy(&changes, quote + kRowQuoteSize, sizeof changes);
  const std::size_t room = kMaxStrategyFrameLength - sizeof(FrameHead) - kQuoteHeadSize;
  // Each change takes one byte after the head, so the count is cut to what the longest permitted
  // frame leaves free; ids beyond that are dropped.
  if (changes > room) changes = static_cast<std::uint32_t>(room);
  auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
  b->Begin(request != 0 ? StrategyMsg::SnapshotAnswer : StrategyMsg::SnapshotPush, FindRequest(request), 1, 1);
  std::uint8_t* body = b->Extend(kQuoteHeadSize + changes);
  std::memcpy(body, quote, kRowQuoteSize);
  // The count written is the cut one, so it matches the number of id bytes that follow in this
  // frame.
  std::memcpy(body + kRowQuoteSize, &changes, sizeof changes);
  if (changes != 0) std::memcpy(body + kQuoteHeadSize, quote + kQuoteHeadSize, changes);
  // Must come after the copy of the quote, which would otherwise put ClientLink's spelling of the
  // contract back into the first 101 bytes.
  SetField(reinterpret_cast<char*>(body), 101, TranslateSpread(contract, false));
  SendFrame(b->Finish(), b->Length());
}

void CStrategyUnit::OnHisQuote(const char* code, const std::uint8_t* bars, std::uint16_t count,
                               std::uint32_t request, bool last) {
  if (closing_.load() || code == nullptr) return;
  // ClientLink names the contract alone (its 101 bytes): the period comes
  // from the request that asked for the bars, or for a push from the
  // strategy's one series of that contract.
  SeriesDesc key{};
  // Translated first, because both the frame's key and the search in barSeries_ below use
  // StrategyHost's spelling of the contract.
  SetField(key.ContractNo, sizeof key.ContractNo, TranslateSpread(Field(code, sizeof key.ContractNo), false));
  const std::string contract = Field(key.ContractNo, sizeof key.ContractNo);
  char kind = 0;
  std::int32_t period = 0;
  // When the engine does not know the request's series, an answer falls back to the same search as
  // a push.
  if (request != 0 && engine_.BarRequestSeries(request, &kind, &period)) {
    key.KLineType = kind;
    key.KLineSlice = period;
  } else {
    std::lock_guard<std::mutex> lock(dataLock_);
    // The closing '^' keeps the search to this exact contract: without it, a contract AB would
    // also find the series of ABC.
    const std::string prefix = contract + "^";
    std::size_t found = 0;
    // The set is ordered, so the keys with this prefix lie side by side from lower_bound on. The
    // walk stops at the second one, since two are enough to make the period unclear.
    for (auto it = barSeries_.lower_bound(prefix); it != barSeries_.end() && it->rfind(prefix, 0) == 0; ++it) {
      if (++found > 1) break;
      const std::string rest = it->substr(prefix.size());
      key.KLineType = rest.empty() ? 0 : rest[0];
      // After the prefix comes the type letter, one separator and the period: a rest of M^5 gives
      // the letter M and, from its third character on, 5. A missing period gives 0.
      key.KLineSlice = rest.size() > 2 ? std::atoi(rest.c_str() + 2) : 0;
    }
    // Bars go out only when exactly one series fits, as a guessed period would put them in the
    // wrong series. The message for several series is printed once per unit, because exchange
    // returns true from the second time on.
    if (found != 1) {
      if (found > 1 && !ambiguousBarsLogged_.exchange(true))
        quant::DebugPrint("QuantLink: bars of %s without their period, and the strategy has several series of it\n",
                          contract.c_str());
      return;
    }
  }
  const std::uint16_t id = request != 0 ? StrategyMsg::BarHistory : StrategyMsg::BarPush;
  auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
  std::size_t from = 0;
  do {
    const std::size_t to = std::min<std::size_t>(from + kBarsPerFrame, count);
    // The count is known here because bars are not filtered, and it leaves out the key that
    // precedes them. 700 bars give frames of 300, 300 and 100. The RequestId is 0 even for an
    // answer, so the key is what identifies the bars.
    b->Begin(id, 0, sizeof(CltHisQuoteData), static_cast<std::uint16_t>(to - from), last && to == count ? 0 : 1);
    b->Append(&key, sizeof key);
    // With a count of 0 the frame holds the key alone, and bars is not read.
    if (to > from) b->Append(bars + from * sizeof(CltHisQuoteData), (to - from) * sizeof(CltHisQuoteData));
    SendFrame(b->Finish(), b->Length());
    from = to;
  } while (from < count);
}

}  // namespace korvane::quantlink
