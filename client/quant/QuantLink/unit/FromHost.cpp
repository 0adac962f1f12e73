// StrategyHost's messages beyond the life cycle and the chart data: its
// orders, changes and cancellations on to ClientLink (with StrategyHost's
// request numbers mapped to ClientLink's), alerts with their sound and the
// client's common-UI notice, the report answers kept for QuantDesk and the
// strategy's positions.
#include <algorithm>
#include <cstring>

#include "DebugPrint.h"
#include "Lifecycle.h"
#include "TimeText.h"
#include "engine/QuantEngine.h"
#include "unit/Fields.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/Codepage.h"
#include "platform/Sound.h"

namespace korvane::quantlink {
namespace {

using namespace fields;

// Bytes kept of each record in a report answer. OnAnswerList refuses narrower records and cuts
// wider ones to this size.
constexpr std::size_t kStageSize = 69;
constexpr std::size_t kEquitySize = 68;
constexpr std::size_t kTradeListSize = 317;
// The equity list stops growing at this many records; what arrives beyond it is dropped.
constexpr std::size_t kEquityMax = 100000;
constexpr std::uint32_t kCommonUiAlert = 0x10000;

// GBK of at most maxBytes, whole characters only.
std::string GbkCut(const std::string& utf8, std::size_t maxBytes) {
  const std::wstring wide = Wide(utf8);
  std::string out;
  for (wchar_t c : wide) {
    // Converting one character at a time puts the cut between characters. With a limit of 5, three
    // characters of two bytes each give the first two, 4 bytes.
    const std::string one = platform::FromWide(std::wstring(1, c), platform::kCodePageGbk);
    if (out.size() + one.size() > maxBytes) break;
    out += one;
  }
  return out;
}

// The order request's fields that StrategyHost's record gives (the same
// offsets in both up to the trigger price).
void CopyOrderFields(const QuantOrderReq& q, TOrderInsertReq& r) {
  // The account and its sign are left to the callers, which take the sign from OrderSign. SetField
  // pads the rest of each text with NULs.
  SetField(r.ContractNo, sizeof r.ContractNo, Field(q.Cont, sizeof q.Cont));
  r.OrderType = q.OrderType;
  r.ValidType = q.ValidType;
  SetField(r.ValidTime, sizeof r.ValidTime, Field(q.ValidTime, sizeof q.ValidTime));
  r.Direct = q.Direct;
  r.Offset = q.Offset;
  r.Hedge = q.Hedge;
  r.OrderPrice = q.OrderPrice;
  r.TriggerPrice = q.TriggerPrice;
  r.TriggerMode = q.TriggerMode;
  r.TriggerCondition = q.TriggerCondition;
  r.OrderQty = static_cast<std::int32_t>(q.OrderQty);
  r.StrategyType = q.StrategyType;
  SetField(r.Remark, sizeof r.Remark, Field(q.Remark, sizeof q.Remark));
  r.AddOneIsValid = q.AddOneIsValid;
}

}  // namespace

// Prefers the sign of the account's current login over the one StrategyHost sent, provided that
// ClientLink knows the account and its login is ready. Otherwise it logs an error and the given
// sign is used, so the order still goes out.
std::string CStrategyUnit::OrderSign(const std::string& user, const std::string& given) {
  if (IClientLink* link = engine_.Link()) {
    const auto* record = static_cast<const TUserRecord*>(link->GetUserRecord(user.c_str()));
    if (record != nullptr && record->Login != nullptr && record->Login->IsReady != 0)
      return Field(record->Login->Sign, sizeof record->Login->Sign);
  }
  Log('E', FormatWide(engine_.Text(6), id_, platform::ToWide(user, platform::kCodePageGbk).c_str()));
  return given;
}

// ---- Orders (818, 819, 820) ----

void CStrategyUnit::InsertOrder(const FrameHead& head, const std::uint8_t* body, std::uint32_t size) {
  quant::DebugPrint("CStrategyUnit::OnOrderInsert(const char *pData)\n");
  engine_.Log(L"OnOrderInsert(const char *pData)");
  IClientLink* link = engine_.Link();
  if (size < sizeof(QuantOrderReq) || link == nullptr) return;
  QuantOrderReq q;
  std::memcpy(&q, body, sizeof q);
  TOrderInsertReq r;
  std::memset(&r, 0, sizeof r);
  auto* raw = reinterpret_cast<char*>(&r);
  raw[143] = raw[144] = 'U';
  // These defaults are written by byte offset, so they depend on the exact layout of
  // TOrderInsertReq. They come before the named fields are set, so that a value from the request
  // wins wherever the two meet.
  for (int at : {145, 167, 168, 169, 182, 195, 225, 226, 227, 280}) raw[at] = 'N';
  raw[279] = 'D';
  const std::string user = Field(q.UserNo, sizeof q.UserNo);
  SetField(r.UserNo, sizeof r.UserNo, user);
  SetField(r.Sign, sizeof r.Sign, OrderSign(user, Field(q.Sign, sizeof q.Sign)));
  CopyOrderFields(q, r);
  r.OrderWay = 'S';
  std::uint32_t request = 0;
  int result;
  {
    // Held from the call until the number is mapped, so a thread that needs this lock to look up
    // an answer cannot see ClientLink's number before its mapping exists. Being recursive, it also
    // lets a callback on this same thread in.
    std::lock_guard<std::recursive_mutex> mapping(insertLock_);
    const std::uint64_t ticket = engine_.BeginInsert();
    result = link->InsertOrder(&r, &request);
    // Stored whatever the result is, before EndInsert closes the ticket.
    MapRequest(request, head.RequestId);
    engine_.EndInsert(ticket);
  }
  const std::wstring remark = Wide(Field(q.Remark, sizeof q.Remark));
  engine_.Log(FormatWide(result == 0 ? L"order insert: essid: %u, cltsid: %u, remark: %ls"
                                     : L"InsertOrder return 0: essid: %u, cltsid: %u, remark: %ls",
                         head.RequestId, request, remark.c_str()));
  if (result == 0)
    quant::DebugPrint("G_ClientLink->InsertOrder: essid: %u, cltsid: %u\n", head.RequestId, request);
  else
    quant::DebugPrint("G_ClientLink->InsertOrder, return 0: essid: %u, cltsid: %u\n", head.RequestId, request);
}

void CStrategyUnit::ModifyOrder(const FrameHead& head, const std::uint8_t* body, std::uint32_t size) {
  IClientLink* link = engine_.Link();
  if (size < sizeof(QuantModifyReq) || link == nullptr) return;
  QuantModifyReq q;
  std::memcpy(&q, body, sizeof q);
  TOrderModifyReq r;
  // Unlike InsertOrder, no letter defaults are filled in: what neither CopyOrderFields nor the
  // lines here set stays zero.
  std::memset(&r, 0, sizeof r);
  const std::string user = Field(q.Order.UserNo, sizeof q.Order.UserNo);
  SetField(r.Insert.UserNo, sizeof r.Insert.UserNo, user);
  SetField(r.Insert.Sign, sizeof r.Insert.Sign, OrderSign(user, Field(q.Order.Sign, sizeof q.Order.Sign)));
  CopyOrderFields(q.Order, r.Insert);
  r.OrderId = q.OrderId;
  std::uint32_t request = 0;
  link->ModifyOrder(&r, &request);
  MapRequest(request, head.RequestId);
}

void CStrategyUnit::CancelOrder(const FrameHead& head, const std::uint8_t* body, std::uint32_t size) {
  IClientLink* link = engine_.Link();
  // The body is just the 4-byte order id.
  if (size < 4 || link == nullptr) return;
  std::uint32_t orderId;
  std::memcpy(&orderId, body, sizeof orderId);
  std::uint32_t request = 0;
  link->CancelOrder(orderId, &request);
  // Ties ClientLink's number for the cancellation to the one StrategyHost used, as for inserts and
  // changes.
  MapRequest(request, head.RequestId);
}

// ---- Alerts (1040) ----

void CStrategyUnit::OnAlert(const StrategyAlertRecord& alert) {
  // The cases fall through on purpose: 'I' prints four trace lines, 'W' two, and all four kinds
  // play the same sound. Another kind plays none, but its notice is still sent.
  switch (alert.Kind) {
    case 'I':
      quant::DebugPrint("ZQU_SOUND_INFO\n");
      [[fallthrough]];
    case 'S':
      quant::DebugPrint("ZQU_SOUND_SIGNAL\n");
      [[fallthrough]];
    case 'W':
      quant::DebugPrint("ZQU_SOUND_WARN\n");
      [[fallthrough]];
    case 'E': {
      quant::DebugPrint("ZQU_SOUND_ERROR\n");
      std::string why;
      // A sound that cannot be played is only traced; the notice below does not depend on it.
      if (!platform::PlaySoundFile(engine_.HostFolder() + "/server/config/SharedServices/Fill.wav", &why))
        quant::DebugPrint("QuantLink: the alert sound cannot be played: %s\n", why.c_str());
      break;
    }
    default:
      break;
  }
  // The client's common-UI notice: GBK, as every text of the client.
  std::uint8_t block[1024] = {};
  std::memcpy(block, &kCommonUiAlert, 4);
  // At most 20 bytes of time go to offsets 4 to 23, so byte 24 stays zero and ends the text.
  std::memcpy(block + 4, alert.Time, std::min<std::size_t>(strnlen(alert.Time, sizeof alert.Time), 20));
  // Kinds 'E' and 'N' get level 2, though 'N' has no sound; the others get 0.
  const std::uint32_t level = alert.Kind == 'E' || alert.Kind == 'N' ? 2 : 0;
  std::memcpy(block + 25, &level, 4);
  const std::string text = GbkCut(Field(alert.Text, sizeof alert.Text), 500);
  // GbkCut allows 500 bytes, so the text ends at offset 532 at the latest and the zeroed rest of
  // the block terminates it.
  std::memcpy(block + 33, text.data(), text.size());
  // The block's address is passed as an integer. The block lives on this stack, so it is valid
  // only until the method returns.
  if (IClientLink* link = engine_.Link()) link->BroadcastCommonUI(reinterpret_cast<std::uint64_t>(block));
}

// ---- Report answers (1073, 1089, 1105) ----

void CStrategyUnit::OnAnswerList(const FrameHead& head, const std::uint8_t* body, std::uint32_t size) {
  AnswerList* list;
  std::int32_t event;
  std::size_t recordSize, max = SIZE_MAX;
  // OnMessage passes only three message ids to this method, so the default case is the trade list.
  switch (head.ProtocolId) {
    case StrategyMsg::StageAnswer:
      list = &stages_, event = kQuantStages, recordSize = kStageSize;
      break;
    case StrategyMsg::EquityAnswer:
      list = &equity_, event = kQuantEquity, recordSize = kEquitySize, max = kEquityMax;
      break;
    default:
      list = &tradeList_, event = kQuantTradeList, recordSize = kTradeListSize;
      break;
  }
  // A narrower record would be read past its end. An answer with no records still goes on, so that
  // listeners learn of an empty result.
  if (head.FieldCount != 0 && head.FieldSize < recordSize) return;
  ReplyBlock block{};
  {
    std::lock_guard<std::mutex> lock(answerLock_);
    // A new request number starts the list afresh; further frames with the same number add to it.
    if (head.RequestId != list->block.RequestId) {
      list->block.RequestId = head.RequestId;
      list->records.clear();
    }
    for (std::uint32_t i = 0; i < head.FieldCount; ++i) {
      // The product is formed in 64 bits, so a large count and size cannot wrap and pass the test.
      // The loop ends at the first record that does not fit whole.
      if (std::uint64_t(i + 1) * head.FieldSize > size) break;
      if (list->records.size() / recordSize >= max) break;
      const std::uint8_t* r = body + std::size_t(i) * head.FieldSize;
      // The step is FieldSize but only recordSize bytes are kept: stage records sent 80 bytes wide
      // are read at 0, 80 and 160, 69 bytes from each.
      list->records.insert(list->records.end(), r, r + recordSize);
    }
    // More frames of this answer follow, so nothing is raised yet.
    if (head.Chain != 0) return;
    list->block.Count = static_cast<std::uint32_t>(list->records.size() / recordSize);
    // Taken only after the last insertion, because a growing vector may move its storage. The next
    // answer rewrites these records, so a listener must copy what it keeps.
    list->block.Records = list->records.empty() ? nullptr : list->records.data();
    block = list->block;
  }
  StrategyInfo info = GetInfo();
  engine_.Raise(event, &info.Status, &block);
}

// ---- The strategy's positions (1120) ----

void CStrategyUnit::OnStrategyPositions(const FrameHead& head, const std::uint8_t* body, std::uint32_t size) {
  if (head.FieldCount != 0 && head.FieldSize < sizeof(StrategyPositionRow)) return;
  std::string first;
  char hedge;
  std::map<std::string, std::string> signs;
  {
    // The accounts are copied once and the lock is left again, because TranslateSpread takes
    // dataLock_ itself and would deadlock in the loop below.
    std::lock_guard<std::mutex> lock(dataLock_);
    first = Field(config_.UserNo[0], sizeof config_.UserNo[0]);
    hedge = config_.Hedge;
    // The account list ends at its first empty entry, or after ten.
    for (int i = 0; i < 10 && config_.UserNo[i][0] != 0; ++i)
      signs.emplace(Field(config_.UserNo[i], sizeof config_.UserNo[i]), Field(config_.Sign[i], sizeof config_.Sign[i]));
  }
  for (std::uint32_t i = 0; i < head.FieldCount; ++i) {
    if (std::uint64_t(i + 1) * head.FieldSize > size) break;
    StrategyPositionRow row;
    std::memcpy(&row, body + std::size_t(i) * head.FieldSize, sizeof row);
    const std::string user = Field(row.UserNo, sizeof row.UserNo);
    const std::string contract = Field(row.Cont, sizeof row.Cont);
    const std::string linkContract = TranslateSpread(contract, true);
    // The row's quantities are cut to their low 32 bits; a further cast to int32 restores the
    // sign, so 0xFFFFFFFF becomes -1.
    const auto low = [](std::uint64_t v) { return static_cast<std::uint32_t>(v & 0xFFFFFFFFu); };
    bool raise = false;
    StrategyInfo info;
    {
      std::lock_guard<std::mutex> lock(stateLock_);
      // Only the row for the main contract and the first account feeds the strategy's own figures.
      // Every row that fits still produces a position summary below.
      if (linkContract == mainContract_ && user == first) {
        info_.LongQty = static_cast<std::int32_t>(low(row.RealLongQty));
        info_.ShortQty = static_cast<std::int32_t>(low(row.RealShortQty));
        info_.LongPrice = row.RealLongPrice;
        info_.ShortPrice = row.RealShortPrice;
        info_.StrategyLong = static_cast<std::int32_t>(low(row.LongQty));
        info_.StrategyShort = static_cast<std::int32_t>(low(row.ShortQty));
        std::memcpy(info_.StrategyValue, reinterpret_cast<const std::uint8_t*>(&row) + 187, 8);
        info_.FeeTotal = row.FeeTotal;
        info_.Equity = row.Equity;
        info_.Available = row.Available;
        // Leaves the news for OnBarsDone to announce. In phase 'C' it is also raised at once,
        // after stateLock_ is released.
        infoPending_ = true;
        raise = info_.RunPhase == 'C';
      }
      info = info_;
    }
    if (raise) engine_.Raise(kQuantInfo, &info.Status, &info);
    PositionSummary s{};
    SetField(s.UserNo, sizeof s.UserNo, user);
    auto sign = signs.find(user);
    if (sign != signs.end()) SetField(s.Sign, sizeof s.Sign, sign->second);
    // The summary carries the contract as StrategyHost wrote it; the translated form serves only
    // the comparison with mainContract_.
    SetField(s.ContractNo, sizeof s.ContractNo, contract);
    s.Hedge = hedge;
    s.AccountLong = low(row.RealLongQty);
    s.AccountShort = low(row.RealShortQty);
    s.AccountQty = s.AccountLong + s.AccountShort;
    s.AccountLongToday = low(row.RealLongTodayQty);
    s.AccountShortToday = low(row.RealShortTodayQty);
    s.StrategyLong = low(row.LongQty);
    s.StrategyShort = low(row.ShortQty);
    s.StrategyQty = s.StrategyLong + s.StrategyShort;
    s.StrategyLongToday = low(row.LongTodayQty);
    s.StrategyShortToday = low(row.ShortTodayQty);
    // The unsigned subtraction wraps and the cast brings the sign back: 3 held by the account
    // against 5 by the strategy gives -2.
    s.Difference = static_cast<std::int32_t>(s.AccountQty - s.StrategyQty);
    engine_.UpdateStrategyPosition(&info, &s);
  }
}

}  // namespace korvane::quantlink
