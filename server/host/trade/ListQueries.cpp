// Trade list queries: the trade hub's current data, filtered by user and
// contract, converted into pipe records and sent as list answers.
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include <korvane/ExtendedPipeRecords.h>
#include <korvane/PipeRecords.h>

#include "ExtendedConvert.h"
#include "RecordText.h"
#include "ServerManager.h"
#include "ServerMember.h"
#include "TradeConvert.h"
#include "TradeFrames.h"
#include "TradeRegistry.h"
#include "TradeRequestRecords.h"

namespace servicehost {

using namespace korvane;

namespace {

// What every list handler reads: the 143-byte query (a 42-byte user-and-sign
// request reads as one with an empty contract).
TTradeQryReq ReadQuery(const uint8_t* frame) {
  auto req = ReadBody<TTradeQryReq>(frame);
  Terminate(req.UserNo);
  Terminate(req.Sign);
  Terminate(req.ContractNo);
  return req;
}

// A hub record kept by the user filter: an empty user keeps everything.
bool UserMatches(const char* recordUser, const char* userNo) {
  return userNo[0] == '\0' || std::strncmp(recordUser, userNo, 21) == 0;
}

bool UserAt(const void* record, size_t offset, const char* userNo) {
  return UserMatches(static_cast<const char*>(record) + offset, userNo);
}

// Walks a hub list: keep decides, fill writes the pipe record into its slot.
void AnswerList(TServerManager& manager, const uint8_t* frame, uint16_t answerId, uint16_t recordSize,
                uint32_t perFrame, const TDataContainer& list, const std::function<bool(const void*)>& keep,
                const std::function<void(const void*, uint8_t*)>& fill) {
  ListAnswer answer(manager, frame, answerId, recordSize, perFrame);
  for (int i = 0; i < list.Count(); ++i) {
    answer.Visit();
    const void* record = list.At(static_cast<uint32_t>(i));
    if (record == nullptr || !keep(record)) continue;
    fill(record, answer.Append());
  }
  answer.Finish();
}

// The records whose user field at `offset` matches, copied unchanged (the
// first `copy` bytes into records of `recordSize`).
void AnswerCopies(TServerManager& manager, const uint8_t* frame, uint16_t answerId, uint16_t recordSize,
                  uint32_t perFrame, const TDataContainer& list, size_t userOffset, const char* userNo,
                  size_t copy) {
  AnswerList(manager, frame, answerId, recordSize, perFrame, list,
             [&](const void* r) { return UserAt(r, userOffset, userNo); },
             [&](const void* r, uint8_t* out) { std::memcpy(out, r, copy); });
}

// The lists this trade hub does not keep: a single empty frame.
void AnswerEmpty(TServerManager& manager, const uint8_t* frame, uint16_t answerId, uint16_t recordSize) {
  ListAnswer answer(manager, frame, answerId, recordSize, 50);
  answer.Finish();
}

// ---- Funds, orders, fills, positions ---------------------------------------------

void OnQryMoneyReq(TServerManager& manager, const uint8_t* frame, TServerMember& member) {
  auto req = ReadBody<TMoneyQryReq>(frame);
  Terminate(req.UserNo);
  Terminate(req.Sign);
  Terminate(req.Currency);
  if (req.Currency[0] != '\0') {
    // A currency without funds still gets a closing frame, empty.
    ListAnswer answer(manager, frame, 0x3021, sizeof(TMoneyData), 200);
    if (const TMoney* money = member.tradeData()->FindMoney(req.UserNo, req.Currency, req.Sign)) {
      MoneyToPipe(*money, *reinterpret_cast<TMoneyData*>(answer.Append()));
    }
    answer.Finish();
    return;
  }
  TDataContainer monies;
  member.tradeData()->GetMoneys(&monies, "");
  ListAnswer answer(manager, frame, 0x3021, sizeof(TMoneyData), 200);
  bool kept = false;
  for (int i = 0; i < monies.Count(); ++i) {
    answer.Visit();
    const auto& money = monies.Get<TMoney>(static_cast<uint32_t>(i));
    if (!UserMatches(money.UserNo, req.UserNo)) continue;
    MoneyToPipe(money, *reinterpret_cast<TMoneyData*>(answer.Append()));
    kept = true;
  }
  if (!kept) member.tradeApi()->QryMoney(req.UserNo, req.Sign);
  answer.Finish();
}

void OnQryOrderReq(TServerManager& manager, const uint8_t* frame, TServerMember& member) {
  const auto req = ReadQuery(frame);
  TDataContainer orders;
  member.tradeData()->GetOrders(&orders, 1, req.Sign);
  const unsigned codePage = manager.clientCodePage();
  AnswerList(
      manager, frame, 0x3031, sizeof(TOrderData), 100, orders,
      [&](const void* r) {
        const auto& order = *static_cast<const TOrder*>(r);
        if (!UserMatches(order.Insert.UserNo, req.UserNo)) return false;
        if (req.ContractNo[0] == '\0') return true;
        TContractSignKey key{};
        std::memcpy(key.Sign, order.Insert.Sign, sizeof(key.Sign));
        key.Key = order.Insert.Contract;
        char text[kContractTextSize];
        ContractKeyToText(key, text);
        return std::strcmp(text, req.ContractNo) == 0;
      },
      [&](const void* r, uint8_t* out) {
        OrderToPipe(*static_cast<const TOrder*>(r), *reinterpret_cast<TOrderData*>(out), codePage);
      });
}

std::string LegText(const char* sign, const TLegKey& contract) {
  TLegSignKey key{};
  std::memcpy(key.Sign, sign, sizeof(key.Sign));
  key.Key = contract;
  char text[kContractTextSize];
  LegKeyToText(key, text);
  return text;
}

void OnQryMatchReq(TServerManager& manager, const uint8_t* frame, TServerMember& member) {
  const auto req = ReadQuery(frame);
  TDataContainer matches;
  member.tradeData()->GetMatches(&matches, 1, req.Sign);
  const bool capped = member.tradeData()->IsOrderShowCapped();
  AnswerList(
      manager, frame, 0x3051, sizeof(TMatchData), 200, matches,
      [&](const void* r) {
        const auto& match = *static_cast<const TMatch*>(r);
        return UserMatches(match.UserNo, req.UserNo) &&
               (req.ContractNo[0] == '\0' || LegText(match.Sign, match.Contract) == req.ContractNo);
      },
      [&](const void* r, uint8_t* out) {
        MatchToPipe(*static_cast<const TMatch*>(r), *reinterpret_cast<TMatchData*>(out), capped);
      });
}

void OnQryPositionReq(TServerManager& manager, const uint8_t* frame, TServerMember& member) {
  auto req = ReadBody<TPositionQryReq>(frame);
  Terminate(req.Query.UserNo);
  Terminate(req.Query.Sign);
  Terminate(req.Query.ContractNo);
  const TTradeQryReq& q = req.Query;
  TDataContainer positions;
  switch (req.PositionKind) {
    case 'D': member.tradeData()->GetPositions(&positions, q.Sign); break;
    case 'S': member.tradeData()->GetSubPositions(&positions, q.Sign); break;
    case 'T': member.tradeData()->GetPositionTotals(&positions, q.Sign); break;
    default: break;
  }
  // Totals asked for a whole option series (an option text without a
  // call-or-put letter) keep every contract of the series.
  bool seriesPrefix = false;
  if (req.PositionKind == 'T' && q.ContractNo[0] != '\0') {
    TContractSignKey key{};
    ContractTextToKey("", FieldText(q.ContractNo), key);
    seriesPrefix = CommodityTypeToText(key.Key.CommodityType) == 'O' && key.Key.CallOrPutFlag1 == 'N';
  }
  const std::string_view wanted = FieldText(q.ContractNo);
  AnswerList(
      manager, frame, 0x3061, sizeof(TPositionData), 50, positions,
      [&](const void* r) {
        const auto& position = *static_cast<const TPosition*>(r);
        if (!UserMatches(position.UserNo, q.UserNo)) return false;
        if (wanted.empty()) return true;
        const std::string text = LegText(position.Sign, position.Contract);
        return seriesPrefix ? std::string_view(text).substr(0, wanted.size()) == wanted : text == wanted;
      },
      [&](const void* r, uint8_t* out) {
        PositionToPipe(*static_cast<const TPosition*>(r), *reinterpret_cast<TPositionData*>(out));
      });
}

void OnQryCloseReq(TServerManager& manager, const uint8_t* frame, TServerMember& member) {
  const auto req = ReadQuery(frame);
  TDataContainer closes;
  member.tradeData()->GetRecords34(&closes, req.Sign);
  AnswerList(
      manager, frame, 0x3071, sizeof(TCloseData), 50, closes,
      [&](const void* r) { return UserMatches(static_cast<const TClose*>(r)->UserNo, req.UserNo); },
      [&](const void* r, uint8_t* out) {
        CloseToPipe(*static_cast<const TClose*>(r), *reinterpret_cast<TCloseData*>(out));
      });
}

// 0x30B0: one frame per record of 207 + n bytes, then a closing frame.
void OnQryTrade30B0Req(TServerManager& manager, const uint8_t* frame, TServerMember& member) {
  const auto req = ReadQuery(frame);
  TDataContainer records;
  member.tradeData()->GetNotices(&records, req.Sign);
  constexpr uint32_t kMaxData = korvane::kFrameMaxLength - kFrameHeaderSize - kTrade30B0HeadSize;
  for (int i = 0; i < records.Count(); ++i) {
    const auto* record = static_cast<const uint8_t*>(records.At(static_cast<uint32_t>(i)));
    if (record == nullptr || !UserAt(record, kTrade30B0UserOffset, req.UserNo)) continue;
    int32_t length = 0;
    std::memcpy(&length, record + kTrade30B0LengthOffset, 4);
    if (length < 0) {
      manager.log().LogFormat("0x30B0记录数据长度异常 %d，按0处理", length);
      length = 0;
    } else if (static_cast<uint32_t>(length) > kMaxData) {
      // The record would not fit a frame: carry what fits and say so in its
      // length, so the client never reads past the frame.
      manager.log().LogFormat("0x30B0记录过长 %d，截断为 %u", length, kMaxData);
      length = static_cast<int32_t>(kMaxData);
    }
    OutFrame out(kTrade30B0HeadSize + static_cast<size_t>(length));
    out.Answer(manager, frame, 0x30B1, kTrade30B0HeadSize, 1);
    std::memcpy(out.body(), record, kTrade30B0HeadSize + static_cast<size_t>(length));
    std::memcpy(out.body() + kTrade30B0LengthOffset, &length, 4);
    out.SetLength(kFrameHeaderSize + kTrade30B0HeadSize + static_cast<uint32_t>(length));
    out.SetMoreFollows(true);
    const uint32_t sent = static_cast<uint32_t>(out.Send(manager, "SendAsync fail"));
    if (sent != out.header().Length) return;
  }
  // The closing frame goes also when no record was kept.
  OutFrame closing(0);
  closing.Answer(manager, frame, 0x30B1, kTrade30B0HeadSize, 0);
  closing.Send(manager, "SendAsync fail");
}

void OnQryBankAccountReq(TServerManager& manager, const uint8_t* frame, TServerMember& member) {
  const auto req = ReadQuery(frame);
  TDataContainer accounts;
  member.tradeData()->GetBankAccounts(&accounts, req.Sign);
  const unsigned codePage = manager.clientCodePage();
  AnswerList(
      manager, frame, 0x30C1, sizeof(TBankAccountData), 50, accounts,
      [&](const void* r) { return UserMatches(static_cast<const TBankAccount*>(r)->UserNo, req.UserNo); },
      [&](const void* r, uint8_t* out) {
        BankAccountToPipe(*static_cast<const TBankAccount*>(r), *reinterpret_cast<TBankAccountData*>(out), codePage);
      });
}

void OnQryBankTransferReq(TServerManager& manager, const uint8_t* frame, TServerMember& member) {
  const auto req = ReadQuery(frame);
  TDataContainer transfers;
  member.tradeData()->GetBankTransfers(&transfers, req.Sign);
  const unsigned codePage = manager.clientCodePage();
  AnswerList(
      manager, frame, 0x30C7, sizeof(TBankTransferData), 50, transfers,
      [&](const void* r) { return UserMatches(static_cast<const TBankTransfer*>(r)->UserNo, req.UserNo); },
      [&](const void* r, uint8_t* out) {
        BankTransferToPipe(*static_cast<const TBankTransfer*>(r), *reinterpret_cast<TBankTransferData*>(out),
                           codePage);
      });
}

// ---- Further lists -----------------------------------------------------------------

void OnQryCalcParamReq(TServerManager& manager, const uint8_t* frame, TServerMember& member) {
  const auto req = ReadQuery(frame);
  TCalcParamKey key{};
  TLegSignKey leg{};
  ContractTextToLegKey(FieldText(req.Sign), FieldText(req.ContractNo), leg);
  std::memcpy(key.Sign, leg.Sign, sizeof(key.Sign));
  key.Contract = leg.Key;
  std::memcpy(key.UserNo, req.UserNo, sizeof(key.UserNo));
  ListAnswer answer(manager, frame, 0x3141, sizeof(TCalcParamData), 1);
  if (const TCalcParam* param = member.tradeData()->FindCalcParam(&key, true)) {
    CalcParamToPipe(*param, *reinterpret_cast<TCalcParamData*>(answer.Append()));
  }
  answer.Finish();
}

void OnQryTrade3150Req(TServerManager& manager, const uint8_t* frame, TServerMember& member) {
  const auto req = ReadQuery(frame);
  TDataContainer texts;
  member.tradeData()->GetTradableKeys(&texts, req.UserNo);
  AnswerList(
      manager, frame, 0x3151, sizeof(TTradeTextRow), 500, texts, [](const void*) { return true; },
      [&](const void* r, uint8_t* out) {
        auto* row = reinterpret_cast<TTradeTextRow*>(out);
        std::memcpy(row->UserNo, req.UserNo, sizeof(row->UserNo));
        CopyText(row->Text, sizeof(row->Text), static_cast<const char*>(r), sizeof(row->Text));
      });
}

void OnQryTrade3152Req(TServerManager& manager, const uint8_t* frame, TServerMember& member) {
  const auto req = ReadQuery(frame);
  constexpr size_t kRow = sizeof(TTradeNameRow);
  constexpr uint32_t kPerFrame = 500;
  int count = req.UserNo[0] == '\0' ? 0 : member.tradeData()->CountTradable(req.UserNo);
  std::vector<uint8_t> rows;
  if (count > 0) {
    // Leave room for rows added between the count and the copy; the hub
    // writes no more than the room it is given.
    const size_t room = static_cast<size_t>(count) * 2 + 256;
    rows.assign(room * kRow, 0);
    count = member.tradeData()->GetTradableRows(req.UserNo, rows.data(), static_cast<int>(room));
    if (count < 0) count = 0;
    if (static_cast<size_t>(count) > room) {
      manager.log().LogFormat("0x3152记录数 %d 超出空间 %zu", count, room);
      count = static_cast<int>(room);
    }
  }
  ListAnswer answer(manager, frame, 0x3153, kRow, kPerFrame);
  for (int i = 0; i < count; ++i) {
    answer.Visit();
    std::memcpy(answer.Append(), rows.data() + static_cast<size_t>(i) * kRow, kRow);
  }
  answer.Finish();
}

void OnQryTradeCurrencyReq(TServerManager& manager, const uint8_t* frame, TServerMember& member) {
  const auto req = ReadQuery(frame);
  TDataContainer currencies;
  member.tradeData()->GetCurrencies(&currencies, req.UserNo);
  AnswerList(
      manager, frame, 0x3161, sizeof(TCurrencyRow), 500, currencies, [](const void*) { return true; },
      [](const void* r, uint8_t* out) {
        // The hub's TUserCurrency: the currency lies at 63 (21 holds the account).
        const auto* currency = static_cast<const TUserCurrency*>(r);
        auto* row = reinterpret_cast<TCurrencyRow*>(out);
        std::memcpy(row->Sign, currency->Sign, sizeof row->Sign);
        std::memset(row->Currency, 0, sizeof row->Currency);
        std::memcpy(row->Currency, currency->CurrencyNo, sizeof currency->CurrencyNo);
        row->Currency[sizeof currency->CurrencyNo - 1] = '\0';
      });
}

void OnQryTrade3170Req(TServerManager& manager, const uint8_t* frame, TServerMember& member) {
  const auto req = ReadQuery(frame);
  TDataContainer records;
  member.tradeData()->GetRecords17(&records, req.UserNo);
  const unsigned codePage = manager.clientCodePage();
  AnswerList(
      manager, frame, 0x3171, sizeof(TTradeNameRow), 500, records, [](const void*) { return true; },
      [&](const void* r, uint8_t* out) {
        auto* row = reinterpret_cast<TTradeNameRow*>(out);
        const char* record = static_cast<const char*>(r);
        std::memcpy(row->Sign, record, 21);
        std::memcpy(row->Code, record + 21, 11);
        TextToUtf8(row->Name, sizeof(row->Name), record + 32, 21, codePage);
      });
}

void OnQryTrade3196Req(TServerManager& manager, const uint8_t* frame, TServerMember& member) {
  const auto req = ReadQuery(frame);
  TDataContainer records;
  member.tradeData()->GetRecords88(&records, req.Sign);
  AnswerList(
      manager, frame, 0x3197, sizeof(TTrade3196Data), 50, records,
      [&](const void* r) {
        const auto& record = *static_cast<const TEvent88Record*>(r);
        return UserMatches(record.UserNo, req.UserNo) &&
               (req.ContractNo[0] == '\0' || LegText(record.Key.Sign, record.Key.Key) == req.ContractNo);
      },
      [](const void* r, uint8_t* out) {
        Trade3196ToPipe(*static_cast<const TEvent88Record*>(r), *reinterpret_cast<TTrade3196Data*>(out));
      });
}

void OnQryTrade31A0Req(TServerManager& manager, const uint8_t* frame, TServerMember& member) {
  uint8_t buffer[269] = {};
  ReadBodyBytes(frame, 0, buffer, sizeof(TDirectQryReq));
  for (size_t end : {20u, 41u, 62u}) buffer[end] = '\0';
  member.tradeApi()->Request41(buffer);
  TDirectQryRsp rsp{};
  CopyText(rsp.Sign, sizeof(rsp.Sign), reinterpret_cast<const char*>(buffer), 21, 20);
  CopyText(rsp.UserNo, sizeof(rsp.UserNo), reinterpret_cast<const char*>(buffer) + 21, 21, 20);
  rsp.QueryFlag = static_cast<char>(buffer[63]);
  std::memcpy(&rsp.AnswerCode, buffer + 64, 4);
  TextToUtf8(rsp.AnswerText, sizeof(rsp.AnswerText), reinterpret_cast<const char*>(buffer) + 68, 201,
             manager.clientCodePage());
  OutFrame answer(sizeof(rsp));
  answer.Answer(manager, frame, 0x31A1, sizeof(rsp), 1);
  std::memcpy(answer.body(), &rsp, sizeof(rsp));
  answer.SendTo(manager, kFixedAnswerChannel, "SendAsync fail");
}

using ListHandler = void (*)(TServerManager&, const uint8_t*, TServerMember&);

void Register(TServerManager& m, uint16_t id, ListHandler handler) {
  RegisterTrade(m, id, [&m, handler](const uint8_t* f) {
    if (TServerMember* member = TradeMember(m)) handler(m, f, *member);
  });
}

}  // namespace

void RegisterListQueries(TServerManager& m) {
  Register(m, 0x3020, OnQryMoneyReq);
  Register(m, 0x3030, OnQryOrderReq);
  Register(m, 0x3050, OnQryMatchReq);
  Register(m, 0x3060, OnQryPositionReq);
  Register(m, 0x3070, OnQryCloseReq);
  Register(m, 0x30B0, OnQryTrade30B0Req);
  Register(m, 0x30C0, OnQryBankAccountReq);
  Register(m, 0x30C6, OnQryBankTransferReq);
  Register(m, 0x30D0, [](TServerManager& mm, const uint8_t* f, TServerMember& member) {
    const auto req = ReadQuery(f);
    TDataContainer list;
    member.tradeData()->GetRecords64(&list, req.UserNo, req.Sign);
    AnswerCopies(mm, f, 0x30D1, 244, 50, list, 0, req.UserNo, 244);
  });
  Register(m, 0x30F0, [](TServerManager& mm, const uint8_t* f, TServerMember& member) {
    const auto req = ReadQuery(f);
    TDataContainer list;
    member.tradeData()->GetRecords67(&list);
    AnswerCopies(mm, f, 0x30F1, 420, 50, list, 36, req.UserNo, 420);
  });
  Register(m, 0x3100, [](TServerManager& mm, const uint8_t* f, TServerMember& member) {
    const auto req = ReadQuery(f);
    TDataContainer list;
    member.tradeData()->GetRecords68(&list, req.Sign, "");
    AnswerCopies(mm, f, 0x3101, 83, 50, list, 0, req.UserNo, 83);
  });
  Register(m, 0x3102, [](TServerManager& mm, const uint8_t* f, TServerMember& member) {
    const auto req = ReadQuery(f);
    TDataContainer list;
    member.tradeData()->GetRecords69(&list);
    AnswerCopies(mm, f, 0x3103, 145, 50, list, 22, req.UserNo, 145);
  });
  Register(m, 0x3104, [](TServerManager& mm, const uint8_t* f, TServerMember& member) {
    const auto req = ReadQuery(f);
    TDataContainer list;
    member.tradeData()->GetRecords70(&list);
    AnswerCopies(mm, f, 0x3105, 407, 50, list, 36, req.UserNo, 407);
  });
  // Lists this trade hub does not keep.
  Register(m, 0x3112, [](TServerManager& mm, const uint8_t* f, TServerMember&) { AnswerEmpty(mm, f, 0x3105, 404); });
  Register(m, 0x3122, [](TServerManager& mm, const uint8_t* f, TServerMember&) { AnswerEmpty(mm, f, 0x3123, 832); });
  Register(m, 0x3132, [](TServerManager& mm, const uint8_t* f, TServerMember&) { AnswerEmpty(mm, f, 0x3133, 959); });
  Register(m, 0x3136, [](TServerManager& mm, const uint8_t* f, TServerMember&) { AnswerEmpty(mm, f, 0x3137, 477); });
  Register(m, 0x3140, OnQryCalcParamReq);
  Register(m, 0x3150, OnQryTrade3150Req);
  Register(m, 0x3152, OnQryTrade3152Req);
  Register(m, 0x3160, OnQryTradeCurrencyReq);
  Register(m, 0x3170, OnQryTrade3170Req);
  Register(m, 0x3196, OnQryTrade3196Req);
  Register(m, 0x31A0, OnQryTrade31A0Req);
}

}  // namespace servicehost
