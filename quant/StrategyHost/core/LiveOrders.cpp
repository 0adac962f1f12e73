// The strategy's orders on the real account: the order request, modify and
// cancel messages with their local order numbers, sounds and notices, the
// order-insert answer that links an order to its local number, and the
// contract's display name.
#include <algorithm>
#include <cstring>

#include "FrameBuild.h"
#include "Strategy.h"
#include "TimeText.h"
#include "platform/Codepage.h"
#include "platform/Sound.h"

namespace korvane::strategyhost {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

std::wstring LiveTextWide(const std::string& text) { return platform::ToWide(text, platform::kCodePageGbk); }

// The '|' belongs to the compared prefix, so a longer exchange name that merely begins with the
// same letters does not match. SendLiveOrder keeps the offset 'T' only where this returns true.
bool LiveCloseTodayMarket(const std::string& contract) {
  return contract.compare(0, 5, "SHFE|") == 0 || contract.compare(0, 4, "INE|") == 0;
}

}  // namespace

// ---- Live orders ----

std::string CStrategy::NextLocalOrderNo() {
  // fetch_add returns the value before the addition, and being atomic it gives two threads
  // different numbers. With StrategyId 7 and the counter at 4, the result is "7-5" and the counter
  // stands at 5.
  const std::uint32_t n = localOrderCounter_.fetch_add(1) + 1;
  return quant::FormatString("%d-%d", static_cast<int>(args_.StrategyId), static_cast<int>(n));
}

bool CStrategy::IsStrategyAccount(const std::string& account) {
  // Refused first, because an unused UserNo slot reads as empty text and would match an empty
  // account.
  if (account.empty()) return false;
  Lock lock(dataLock_);
  for (const auto& u : config_.UserNo)
    if (FieldText(u, sizeof u) == account) return true;
  return false;
}

bool CStrategy::PlayOrderSound(const char* fileName) {
  // The installation's SharedServices folder beside the program's.
  const std::string path = programFolder_ + "/../server/config/SharedServices/" + fileName;
  return platform::PlaySoundFile(path);
}

// The request is changed in place: the contract is replaced, and the account and offset may be. In
// phase 'H' the order is matched by the simulation and then still handed to SendLiveOrder, which
// answers -2 outside phase 'C'; a matched order there shows by its local number, not by a result
// of 0. localNo may be null, otherwise it needs room for 21 bytes.
int CStrategy::SendOrder(QuantOrderReq* r, char* localNo) {
  const int sid = static_cast<int>(args_.StrategyId);
  std::int8_t direct;
  {
    Lock lock(dataLock_);
    direct = config_.Direct;
  }
  // Only opening orders are held to the configured direction. With Direct 1 a sell with offset 'O'
  // is refused, while a sell with 'C' passes, since it closes a long position.
  if ((direct == 1 && r->Direct == 'S' && r->Offset == 'O') || (direct == 2 && r->Direct == 'B' && r->Offset == 'O')) {
    WriteLog(quant::WFormat(L"[INFO][%d]: %ls", sid,
                            direct == 1 ? Text(L"空头下单失败，交易方向仅支持多头！", L"空頭下單失敗，交易方向僅支持多頭！",
                                               L"Failed to go short. Only going long is allowed!")
                                        : Text(L"多头下单失败，交易方向仅支持空头！", L"多頭下單失敗，交易方向僅支持空頭",
                                               L"Failed to go long. Only going short is allowed!")),
             'Y');
    return -1;
  }
  // Taken as a copy, because r->Cont is cleared and overwritten with the resolved contract below
  // while the look-up still needs the given text.
  const std::string given = KV_FIELD(*r, Cont);
  const std::string u = GetUnderlyingContract(given);
  if (KV_FIELD(*r, UserNo).empty()) quant::CopyText(r->UserNo, sizeof r->UserNo, FirstUserNo());
  const ContractRecord* c = FindContract(given);
  if (!c) {
    // The unknown contract has been told by the look-up of the real contract.
    return -1;
  }
  std::memset(r->Cont, 0, sizeof r->Cont);
  quant::CopyText(r->Cont, sizeof r->Cont, u);
  // Two offsets are kept for contracts whose CoverMode is neither 'T' nor 'C'. The order itself
  // carries 'N', while the simulation still has to know opening from closing: a given 'N' is
  // matched as 'O', and a given 'C' is matched as 'C' but sent as 'N'. For the other contracts
  // both stay as given.
  char matchOffset = r->Offset;
  if (c->CoverMode != 'T' && c->CoverMode != 'C') {
    if (r->Offset == 'N') {
      matchOffset = 'O';
    } else {
      r->Offset = 'N';
    }
  }
  const std::string account = KV_FIELD(*r, UserNo);
  if (RunPhase() == 'H') {
    // An opening order is tested against the funds for the position, a closing one only for its
    // fee. Either refusal returns before a local number is drawn.
    if (matchOffset == 'O' && !CanOpenWithFunds(u, r->OrderQty, r->OrderPrice)) {
      WriteLog(Text(L"开仓失败，资金不足", L"開倉失敗，資金不足！", L"Failed to Open a Position due to fund shortage!"), 'Y');
      return -1;
    }
    if ((matchOffset == 'C' || matchOffset == 'T') &&
        !HasFundsForFee(u, matchOffset, r->OrderQty, r->OrderPrice, 0)) {
      WriteLog(Text(L"平仓失败，资金不足", L"平倉失敗，資金不足！", L"Failed to Close a Position due to fund shortage!"), 'Y');
      return -1;
    }
    if (MatchSignal(account, u, r->OrderType, r->ValidType, r->Direct, matchOffset, r->Hedge, r->OrderPrice,
                    r->OrderQty)) {
      const std::string no = NextLocalOrderNo();
      if (localNo) quant::CopyText(localNo, 21, no);
      SignalFill newest;
      bool have = false;
      {
        // The newest fill is copied under the trade lock and stored after its release. The flag
        // covers an empty journal, in which case the number is drawn but no order is stored.
        Lock lock(sim_.TradeLock);
        if (!sim_.Journal.empty()) {
          newest = sim_.Journal.back();
          have = true;
        }
      }
      if (have) StoreBacktestOrder(no, newest);
    }
  }
  const int result = SendLiveOrder(account, u, r->OrderType, r->ValidType, r->Direct, r->Offset, r->Hedge,
                                   r->OrderPrice, r->OrderQty, r->StrategyType, r->TriggerMode, r->TriggerCondition,
                                   r->TriggerPrice, KV_FIELD(*r, Remark), localNo);
  // Marked only when SendLiveOrder returned 0, that is when a live request went out, and with the
  // offset the order carried.
  if (result == 0) MarkTrade(u, r->Direct, r->Offset, r->OrderQty, r->OrderPrice);
  return result;
}

// Results: 0 when the request was handed over, -2 outside phase 'C', -5 when trading is stopped,
// -1 when RunMode lacks bit 1, -3 for an account not in the configuration, -6 for an unknown
// contract. A 0 says nothing of how the order is answered. localNo is written only on the way to
// 0.
int CStrategy::SendLiveOrder(const std::string& account, const std::string& contract, char orderType, char validType,
                             char direct, char offset, char hedge, double price, std::uint32_t qty, char strategyType,
                             char triggerMode, char triggerCondition, double triggerPrice, const std::string& remark,
                             char* localNo) {
  if (RunPhase() != 'C') return -2;
  if (TradingStopped()) return -5;
  std::uint8_t runMode;
  {
    Lock lock(dataLock_);
    // Read once under the lock and then used for the whole call. Bit 1 lets orders out, bit 2
    // plays the sound and bit 4, tested in SendOrderNotice, sends the notice: a RunMode of 5 sends
    // the order with a notice but without a sound.
    runMode = config_.RunMode;
  }
  if (!(runMode & 1)) return -1;
  if (!IsStrategyAccount(account)) {
    WriteLog(Text(L"未指定下单账户信息", L"未指定下單賬戶信息", L"No order account is specified!"), 'E');
    return -3;
  }
  const ContractRecord* c = FindContract(contract);
  if (!c) return -6;
  QuantOrderReq r;
  // The struct is sent as raw bytes, so the fields not set below must go out as zeros.
  std::memset(&r, 0, sizeof r);
  quant::CopyText(r.UserNo, sizeof r.UserNo, account);
  quant::CopyText(r.Cont, sizeof r.Cont, contract);
  r.OrderType = orderType;
  r.ValidType = validType;
  r.Direct = direct;
  // An order of type '1' is sent with price 0 whatever the caller passed, and the notice below
  // shows that 0 too.
  r.OrderPrice = orderType == '1' ? 0 : price;
  r.OrderQty = qty;
  r.StrategyType = strategyType;
  r.TriggerMode = triggerMode;
  r.TriggerCondition = triggerCondition;
  r.TriggerPrice = triggerPrice;
  quant::CopyText(r.Remark, sizeof r.Remark, remark);
  const bool offsets = c->CoverMode == 'T' || c->CoverMode == 'C';
  r.Hedge = offsets ? hedge : 'N';
  // 'T' survives only on the exchanges LiveCloseTodayMarket names and becomes 'C' elsewhere. A
  // contract without a cover mode ends with 'N' in any case, so the next line must come after this
  // one.
  char o = offset == 'T' && !LiveCloseTodayMarket(contract) ? 'C' : offset;
  if (!offsets) o = 'N';
  r.Offset = o;
  const std::uint32_t request = NextRequestId();
  // The local number is linked to the request before the request leaves:
  // QuantLink's order push may answer before this thread goes on.
  const std::string no = NextLocalOrderNo();
  SetLocalOrderNo(request, no);
  {
    quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
    b.Begin(StrategyMsg::OrderRequest, request, sizeof r, 1);
    b.Append(&r, sizeof r);
    SendFrame(b.Finish(), b.Length());
  }
  PrintRealOrder(r);
  if (localNo) quant::CopyText(localNo, 21, no);
  // A sound that cannot be played is only logged; the order has already been sent.
  if ((runMode & 2) && !PlayOrderSound("Fill.wav"))
    WriteLog(Text(L"发单预警播放声音失败!", L"發單預警播放聲音失敗！", L"Failed to play alerting sound when sending order!"),
             'E');
  SendOrderNotice(account, contract, direct, o, r.OrderPrice, qty, localNo ? localNo : nullptr);
  return 0;
}

// On success the result is the request id, on failure a negative code: -2 outside phase 'C', -5
// when stopped, -1 without bit 1 of RunMode, -7 for an unknown order, -6 for a state that allows
// no change. The 64-bit type keeps large unsigned ids apart from the codes.
std::int64_t CStrategy::ModifyOrder(std::uint32_t orderId, std::uint32_t qty, double price, char* localNo) {
  if (RunPhase() != 'C') return -2;
  if (TradingStopped()) return -5;
  std::uint8_t runMode;
  {
    Lock lock(dataLock_);
    runMode = config_.RunMode;
  }
  if (!(runMode & 1)) return -1;
  // A copy taken under the data lock: the reader may replace the record.
  LiveOrderRecord o;
  if (!FindOrderById(orderId, &o)) return -7;
  // strchr also finds the closing zero of its text, so a state of 0 would count as listed without
  // the second test. With it, an order whose state is still 0 may be modified.
  if (std::strchr("69ABFI", o.OrderState) && o.OrderState != 0) {
    WriteLog(quant::WFormat(Text(L"[%d]定单修改失败：该状态[%c]不允许修改！", L"[%d]訂單修改失敗：該狀態[%c]不允許修改！",
                                 L"[%d] order modification failed: this status[%c] does not allow modifing!"),
                            static_cast<int>(orderId), static_cast<wchar_t>(o.OrderState)),
             'E');
    return -6;
  }
  QuantModifyReq m;
  std::memset(&m, 0, sizeof m);
  QuantOrderReq& r = m.Order;
  // The request repeats the stored order field by field; only price and quantity come from the
  // caller, and m.OrderId tells which order is meant.
  std::memcpy(r.UserNo, o.UserNo, sizeof r.UserNo);
  std::memcpy(r.Sign, o.Sign, sizeof r.Sign);
  std::memcpy(r.Cont, o.Cont, sizeof r.Cont);
  r.OrderType = o.OrderType;
  r.Reserved144 = o.OrderWay;
  r.ValidType = o.ValidType;
  std::memcpy(r.ValidTime, o.ValidTime, sizeof r.ValidTime);
  r.Direct = o.Direct;
  r.Offset = o.Offset;
  r.Hedge = o.Hedge;
  r.TriggerPrice = o.TriggerPrice;
  r.TriggerMode = o.TriggerMode;
  r.TriggerCondition = o.TriggerCondition;
  r.StrategyType = o.StrategyType;
  std::memcpy(r.Remark, o.Remark, sizeof r.Remark);
  r.AddOneIsValid = o.AddOneIsValid;
  r.OrderPrice = price;
  r.OrderQty = qty;
  m.OrderId = orderId;
  if ((runMode & 2) && !PlayOrderSound("Fill.wav"))
    WriteLog(Text(L"改单预警播放声音失败!", L"改單預警播放聲音失敗！", L"Failed to play alerting sound when modifing order!"),
             'E');
  const std::uint32_t request = NextRequestId();
  // Linked before the request leaves, as for a new order.
  const std::string no = NextLocalOrderNo();
  SetLocalOrderNo(request, no);
  {
    quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
    b.Begin(StrategyMsg::OrderModify, request, sizeof m, 1);
    b.Append(&m, sizeof m);
    SendFrame(b.Finish(), b.Length());
  }
  PrintRealOrder(r);
  if (localNo) quant::CopyText(localNo, 21, no);
  return request;
}

// The body is the bare order id. Nothing is tested here: DeleteAllOrders does its filtering before
// it calls, and the request id is not linked to a local number.
void CStrategy::SendDeleteOrder(std::uint32_t orderId) {
  quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
  b.Begin(StrategyMsg::OrderCancel, NextRequestId(), sizeof orderId, 1);
  b.Append(&orderId, sizeof orderId);
  SendFrame(b.Finish(), b.Length());
}

void CStrategy::DeleteAllOrders(const std::string& accountText, const std::string& contractText) {
  if (TradingStopped()) return;
  const std::string account = AccountOf(accountText);
  // An empty contract text stays empty and means no filter by contract, whereas an empty account
  // means the first configured one.
  const std::string contract = contractText.empty() ? std::string() : GetUnderlyingContract(contractText);
  std::uint8_t runMode;
  std::vector<std::uint32_t> ids;
  {
    // The ids are collected under the lock and cancelled after it: a send
    // that waits for room in the pipe must not hold the lock the reader
    // needs to drain the other pipe.
    Lock lock(dataLock_);
    runMode = config_.RunMode;
    for (const auto& [id, record] : ordersById_) {
      const LiveOrderRecord& o = *record;
      // State '0' and the listed states are passed over. A state of 0, the zero byte, is tested
      // apart because strchr would find it at the end of the text; such an order is cancelled.
      if (o.OrderState == '0' || (o.OrderState != 0 && std::strchr("69ABFI", o.OrderState))) continue;
      if (KV_FIELD(o, UserNo) != account) continue;
      if (!contract.empty() && KV_FIELD(o, Cont) != contract) continue;
      // Copied to a local first, so that push_back does not take a reference into the record.
      const std::uint32_t orderId = o.OrderId;
      ids.push_back(orderId);
    }
  }
  for (std::uint32_t id : ids) {
    if ((runMode & 2) && !PlayOrderSound("Delete.wav"))
      WriteLog(Text(L"撤单预警播放声音失败!", L"撤單預警播放聲音失敗！", L"Failed to play alerting sound when canceling order!"),
               'E');
    SendDeleteOrder(id);
  }
}

void CStrategy::SendOrderNotice(const std::string& account, const std::string& contract, char direct, char offset,
                                double price, std::uint32_t qty, const char* localNo) {
  std::uint8_t runMode;
  {
    Lock lock(dataLock_);
    runMode = config_.RunMode;
  }
  if (!(runMode & 4)) return;
  const ContractRecord* c = FindContract(contract);
  const int precision = c ? c->PricePrec : 0;
  // The format is made in two steps: the doubled percent signs survive the first one and only the
  // number of decimals is filled in. A precision of 2 turns "%%.%dlf" into "%.2lf". A contract
  // that is not found gets 0 decimals.
  const std::wstring format = quant::WFormat(L"%%ls[%%d][%%ls]: %%ls  %%ls%%ls  %%.%dlf  %%d  %%ls", precision);
  const wchar_t* dir = direct == 'B'   ? Text(L"买", L"買", L"Buy ")
                       : direct == 'S' ? Text(L"卖", L"賣", L"Sell ")
                       : direct == 'A' ? Text(L"双边", L"雙邊", L"Bilateral")
                                       : Text(L"无", L"無", L"None");
  // An offset without a text of its own, such as 'N', leaves the place empty.
  const wchar_t* off = offset == 'O'   ? Text(L"开", L"開", L"Open")
                       : offset == 'C' ? Text(L"平", L"平", L"Cover")
                       : offset == 'T' ? Text(L"平今", L"平今", L"Close Today")
                       : offset == '1' ? Text(L"开平", L"開平", L"O/C")
                       : offset == '2' ? Text(L"平开", L"平開", L"Close and Open")
                                       : L"";
  const std::wstring line =
      quant::WFormat(format.c_str(), Text(L"策略发单", L"策略發單", L"StId"), static_cast<int>(args_.StrategyId),
                     LiveTextWide(localNo ? localNo : "-").c_str(), LiveTextWide(contract).c_str(), dir, off, price,
                     static_cast<int>(qty), LiveTextWide(account).c_str());
  // Cut at a character boundary, as every alert text is.
  const std::string utf8 = platform::FromWide(line, platform::kCodePageUtf8);
  SendAlert('N', std::string(CutUtf8(utf8, 500)));
}

std::string CStrategy::GetSymbolName(const std::string& text) {
  std::string t = text.empty() ? DefaultContract() : text;
  t = std::string(CutUtf8(t, 100));
  const std::size_t first = t.find('|');
  if (first == std::string::npos) return {};
  // The '|' after the commodity type letter and the commodity.
  const std::size_t second = t.find('|', first + 3);
  if (second == std::string::npos) return {};
  const ContractRecord* c = FindContract(t);
  if (!c) return {};
  // Cut to 50 bytes to leave room for the suffix within the final 100.
  std::string name(CutUtf8(FieldText(c->CommodityName, sizeof c->CommodityName), 50));
  const std::string rest = t.substr(second + 1);
  auto append = [&](const wchar_t* zh, const wchar_t* tw, const wchar_t* en) {
    name += platform::FromWide(Text(zh, tw, en), platform::kCodePageUtf8);
    return std::string(CutUtf8(name, 100));
  };
  // For type 'Z' the rest is turned into a word. The three SUM texts must be tested before the
  // lone 'S', which gives an empty name for other rests with that letter. A rest that matches
  // nothing here is appended as it is.
  if (c->CommodityType == 'Z' && !rest.empty()) {
    if (rest[0] == 'I') return append(L"指数", L"指数", L"INDEX");
    if (rest[0] == 'M') return append(L"主连", L"主連", L"MAIN");
    if (rest[0] == 'N') return append(L"近月", L"近月", L"NEARBY");
    if (rest == "SUMF") return append(L"期货总量", L"期貨總量", L"FUTURE TOTAL");
    if (rest == "SUMO") return append(L"期权指数", L"期權指数", L"OPTION INDEX");
    if (rest == "SUM") return append(L"总量", L"總量", L"TOTAL");
    if (rest[0] == 'S') return {};
  }
  if (!rest.empty() && name.size() < 95) name += rest;
  return std::string(CutUtf8(name, 100));
}

// ---- OrderInsertAnswer (822) ----

void CStrategy::OnOrderInsertFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength) {
  // Only the first record is read, so the body must hold one even when the head announces none.
  if (bodyLength < sizeof(OrderInsertAnswerRecord) || (head.FieldCount > 0 && head.FieldSize < sizeof(OrderInsertAnswerRecord)))
    return;
  OrderInsertAnswerRecord a;
  std::memcpy(&a, body, sizeof a);
  const std::uint32_t request = a.SessionId, id = a.OrderId;
  if (request == 0) return;
  std::shared_ptr<LiveOrderRecord> record;
  {
    Lock lock(dataLock_);
    auto no = localNoByRequest_.find(request);
    // A request without a local number was not linked by this strategy and is ignored. If the
    // order is not stored yet, nothing is lost: StoreOrder makes the same link when a record with
    // this SessionId arrives.
    if (no == localNoByRequest_.end()) return;
    auto it = ordersById_.find(id);
    if (it == ordersById_.end() || !it->second) return;
    record = it->second;
    record->SessionId = request;
    ordersByLocalNo_[no->second] = record;
  }
  // Posted after the lock is released, so a push into the queue does not hold up other users of
  // the store.
  PostOrderEvent(record);
}

}  // namespace korvane::strategyhost
