// Trade account requests: each builds the trade hub's arguments from the
// body and makes one call; the outcome reaches the client later as a trade
// notification. None of them is answered.
#include <string.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "RecordText.h"
#include "ServerManager.h"
#include "ServerMember.h"
#include "TradeFrames.h"
#include "TradeRegistry.h"
#include "TradeRequestRecords.h"

namespace servicehost {

using namespace korvane;

namespace {

constexpr size_t kBillHeadSize = sizeof(TBillHead);

// The copies of a request that carries passwords, emptied once the hub has
// them (a plain memset of a dying local may be removed by the compiler).
template <class T>
void WipeRecord(T& record) {
  explicit_bzero(&record, sizeof record);
}

TUserSignReq ReadUserSign(const uint8_t* frame) {
  auto req = ReadBody<TUserSignReq>(frame);
  Terminate(req.UserNo);
  Terminate(req.Sign);
  return req;
}

THisQryReq ReadHisQuery(const uint8_t* frame) {
  auto req = ReadBody<THisQryReq>(frame);
  Terminate(req.UserNo);
  Terminate(req.Sign);
  Terminate(req.BeginDate);
  Terminate(req.EndDate);
  return req;
}

void OnChangePasswordReq(const uint8_t* frame, TServerMember& member) {
  auto req = ReadBody<TChangePswReq>(frame);
  Terminate(req.UserNo);
  Terminate(req.Sign);
  Terminate(req.OldPassword);
  Terminate(req.NewPassword);
  member.tradeApi()->ChangePsw(req.UserNo, req.OldPassword, req.NewPassword, req.PasswordType, req.Sign);
  WipeRecord(req);
}

// A bill the hub already holds goes to the client as if the hub had just
// reported it; otherwise the broker is asked.
void OnQryBillReq(const uint8_t* frame, TServerMember& member) {
  auto req = ReadBody<TBillQryReq>(frame);
  Terminate(req.UserNo);
  Terminate(req.Sign);
  Terminate(req.BillDate);
  int length = 0;
  const char* stored = member.tradeData()->GetBill(req.Sign, req.BillDate, req.UserNo, req.BillType, &length);
  if (stored != nullptr && length >= static_cast<int>(kBillHeadSize)) {
    // A copy whose text length stays within what the hub holds.
    std::vector<uint8_t> bill(static_cast<size_t>(length) + 1, 0);
    std::memcpy(bill.data(), stored, static_cast<size_t>(length));
    int32_t textLength = 0;
    std::memcpy(&textLength, bill.data() + 55, 4);
    textLength = std::clamp<int32_t>(textLength, 0, length - static_cast<int>(kBillHeadSize));
    std::memcpy(bill.data() + 55, &textLength, 4);
    member.OnBill(reinterpret_cast<const TBillHead*>(bill.data()));
    return;
  }
  member.tradeApi()->QryBill(req.UserNo, req.Sign, req.BillDate, req.BillType, req.BillFlag);
}

TBankBalanceReq HubBankRequest(const TBankReq& req) {
  TBankBalanceReq hub{};
  CopyText(hub.Sign, req.Sign);
  CopyText(hub.UserNo, req.UserNo);
  CopyText(hub.BankNo, req.BankNo, 10);
  CopyText(hub.BankAccount, req.BankAccount, 50);
  CopyText(hub.CurrencyNo, req.Currency, 20);
  CopyText(hub.FundPassword, req.Password, 20);
  CopyText(hub.BankPassword, req.BankPassword, 20);
  return hub;
}

void OnQryBankBalanceReq(const uint8_t* frame, TServerMember& member) {
  TBankReq req{};
  ReadBodyBytes(frame, 0, &req, kBankBalanceReqSize);
  TBankBalanceReq hub = HubBankRequest(req);
  member.tradeApi()->QryBankBalance(&hub);
  WipeRecord(hub);
  WipeRecord(req);
}

void OnBankTransferReq(const uint8_t* frame, TServerMember& member) {
  auto req = ReadBody<TBankReq>(frame);
  TBankTransferReq hub{};
  hub.Account = HubBankRequest(req);
  hub.TransferDirect = req.TransferDirection;
  hub.TransferAmount = req.Amount;
  member.tradeApi()->BankTransfer(&hub);
  WipeRecord(hub);
  WipeRecord(req);
}

void OnQryVerificationCodeReq(const uint8_t* frame, TServerMember& member) {
  auto req = ReadBody<TVerifyCodeQryReq>(frame);
  Terminate(req.UserNo);
  Terminate(req.Sign);
  Terminate(req.CodeText);
  member.tradeApi()->QryVerificationCode(req.UserNo, req.Sign, req.CodeKind, req.CodeText);
}

void OnCheckVerificationCodeReq(const uint8_t* frame, TServerMember& member) {
  auto req = ReadBody<TVerifyCodeCheckReq>(frame);
  Terminate(req.UserNo);
  Terminate(req.Sign);
  Terminate(req.Code);
  member.tradeApi()->CheckVerificationCode(req.UserNo, req.Sign, req.Code, req.CodeFlag1, req.CodeFlag2);
}

void OnQryHisOrderProcReq(const uint8_t* frame, TServerMember& member) {
  auto req = ReadBody<THisOrderProcReq>(frame);
  TOrder order{};
  CopyText(order.Insert.UserNo, req.UserNo);
  CopyText(order.OrderNo, req.OrderNo);
  CopyText(order.Insert.Sign, req.Sign);
  // The order date goes to the hub order's bytes 891-901.
  CopyText(reinterpret_cast<char*>(order.Reserved875 + 16), 11, req.OrderDate, sizeof(req.OrderDate));
  member.tradeApi()->QryHisOrderProc(&order);
}

void OnQryOptionMarginReq(const uint8_t* frame, TServerMember& member) {
  auto req = ReadBody<TOptionMarginQryReq>(frame);
  Terminate(req.Sign);
  Terminate(req.UserNo);
  TContractSignKey key{};
  ContractTextToKey(FieldText(req.Sign), FieldText(req.ContractNo), key);
  TLegSignKey leg{};
  std::memcpy(&leg, &key, sizeof(leg));  // the hub takes the first 67 bytes
  double value = 0;
  std::memcpy(&value, req.MarginValue, sizeof(value));
  member.tradeApi()->QryOptionMargin(req.UserNo, req.Sign, &leg, req.MarginFlag, value);
}

void OnTradeReq31C2(const uint8_t* frame, TServerMember& member) {
  auto req = ReadBody<T31C2Req>(frame);
  Terminate(req.Sign);
  Terminate(req.UserNo);
  if (req.Flag == '0') {
    T31C2Record record{};
    CopyText(record.UserNo, req.UserNo, 20);
    CopyText(record.Sign, req.Sign, 20);
    CopyText(record.Text, req.Text, 10);
    member.tradeApi()->Request48(&record);
  } else {
    member.tradeApi()->Request49(req.UserNo, req.Sign);
  }
}

template <size_t N>
void HandOver(const uint8_t* frame, TServerMember& member, int (ITradeApi::*operation)(const void*)) {
  uint8_t record[N];
  ReadBodyBytes(frame, 0, record, N);
  (member.tradeApi()->*operation)(record);
}

using AccountHandler = void (*)(const uint8_t*, TServerMember&);

void Register(TServerManager& m, uint16_t id, AccountHandler handler) {
  RegisterTrade(m, id, [&m, handler](const uint8_t* f) {
    if (TServerMember* member = TradeMember(m)) handler(f, *member);
  });
}

}  // namespace

void RegisterAccountRequests(TServerManager& m) {
  Register(m, 0x3066, [](const uint8_t* f, TServerMember& member) {
    const auto req = ReadUserSign(f);
    member.tradeApi()->Request45(req.UserNo, req.Sign);
  });
  Register(m, 0x3090, OnChangePasswordReq);
  Register(m, 0x30A0, OnQryBillReq);
  Register(m, 0x30B3, [](const uint8_t* f, TServerMember& member) {
    const auto req = ReadUserSign(f);
    member.tradeApi()->QryCfmmcToken(req.UserNo, req.Sign);
  });
  Register(m, 0x30C2, OnQryBankBalanceReq);
  Register(m, 0x30C4, OnBankTransferReq);
  Register(m, 0x30D2, OnQryVerificationCodeReq);
  Register(m, 0x30D4, OnCheckVerificationCodeReq);
  Register(m, 0x30E0, [](const uint8_t* f, TServerMember& member) {
    const auto req = ReadUserSign(f);
    member.tradeApi()->QryQRCode(req.UserNo, req.Sign);
  });
  Register(m, 0x3107, [](const uint8_t* f, TServerMember& member) {
    HandOver<kCashSwapTransferSize>(f, member, &ITradeApi::AccountCashSwapTransfer);
  });
  Register(m, 0x3110, [](const uint8_t* f, TServerMember& member) {
    const auto req = ReadHisQuery(f);
    member.tradeApi()->QryHisCash(req.UserNo, req.BeginDate, req.EndDate, req.Sign);
  });
  Register(m, 0x3120, [](const uint8_t* f, TServerMember& member) {
    const auto req = ReadUserSign(f);
    member.tradeApi()->QryUserProxy(req.UserNo, req.Sign);
  });
  Register(m, 0x3130, [](const uint8_t* f, TServerMember& member) {
    const auto req = ReadHisQuery(f);
    member.tradeApi()->QryHisOrder(req.UserNo, req.BeginDate, req.EndDate, req.Sign);
  });
  Register(m, 0x3134, [](const uint8_t* f, TServerMember& member) {
    const auto req = ReadHisQuery(f);
    member.tradeApi()->QryHisMatch(req.UserNo, req.BeginDate, req.EndDate, req.Sign);
  });
  Register(m, 0x3138, OnQryHisOrderProcReq);
  Register(m, 0x3180, [](const uint8_t* f, TServerMember& member) {
    HandOver<kTradeReq3180Size>(f, member, &ITradeApi::Request35);
  });
  Register(m, 0x31B0, OnQryOptionMarginReq);
  Register(m, 0x31C0, [](const uint8_t* f, TServerMember& member) {
    auto req = ReadBody<TSignUserReq>(f);
    Terminate(req.Sign);
    Terminate(req.UserNo);
    member.tradeApi()->Request47(req.UserNo, req.Sign);
  });
  Register(m, 0x31C2, OnTradeReq31C2);
}

}  // namespace servicehost
