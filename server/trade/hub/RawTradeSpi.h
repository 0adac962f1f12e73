// RawTradeSpi: the hub's IRawTradeSpi forwarders. Each adapter callback
// becomes one TRawEvent (code and record size from the adapter contract)
// handed to OnRawEvent, which the store implements.
#pragma once
#include "korvane/RawTradeApi.h"

namespace korvane::hub {

class RawTradeSpi : public IRawTradeSpi {
 public:
  // Record sizes the hub's types take in events.
  static constexpr int kLoginSize = sizeof(TLogin);

  void OnConnect(IRawTradeApi* a, const TLogin* l) override { Raise(a, 2, l, kLoginSize, 0, 'Y'); }
  void OnLogout(IRawTradeApi*, const TLogin*, int) override {}
  void OnDisconnect(IRawTradeApi* a, const TLogin* l, int reason) override { Raise(a, 3, l, kLoginSize, reason, 'Y'); }
  void OnLogoutResult(IRawTradeApi* a, const TLogin* l, int e) override { Raise(a, 6, l, kLoginSize, e, 'Y'); }
  void OnLogin(IRawTradeApi* a, const TLogin* l, int e) override { Raise(a, 5, l, kLoginSize, e, 'Y'); }
  void OnInitProgress(IRawTradeApi* a, const TLogin* l, int e, int step) override {
    Raise(a, 8, l, kLoginSize, e, static_cast<char>(step));
  }
  void Reserved6() override {}
  void OnUserInfo(IRawTradeApi* a, const TUserInfo* r, int e, char last) override { Raise(a, 11, r, sizeof(TUserInfo), e, last); }
  void OnBankAccount(IRawTradeApi* a, const TBankAccount* r, int e, char last) override { Raise(a, 13, r, sizeof *r, e, last); }
  void OnBankBalance(IRawTradeApi* a, const TBankBalance* r, int e, char last) override { Raise(a, 14, r, sizeof *r, e, last); }
  void Reserved10() override {}
  void OnBankTransfer(IRawTradeApi* a, const TBankTransfer* r, int e, char last) override { Raise(a, 15, r, sizeof *r, e, last); }
  void Reserved12() override {}
  void Reserved13() override {}
  void OnCfmmcToken(IRawTradeApi* a, const TCfmmcToken* r, int e, char last) override { Raise(a, 89, r, sizeof *r, e, last); }
  void OnEvent17(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 17, r, kEvent17Size, e, last); }
  void OnCurrency(IRawTradeApi* a, const TUserCurrency* r, int e, char last) override { Raise(a, 18, r, sizeof *r, e, last); }
  void OnExchange(IRawTradeApi* a, const TTradeExchange* r, int e, char last) override { Raise(a, 20, r, sizeof *r, e, last); }
  void OnEvent24(IRawTradeApi* a, const void* r, int e) override { Raise(a, 24, r, kEvent24Size, e, 'Y'); }
  void OnEvent27(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 27, r, kEvent27Size, e, last); }
  void OnOrder(IRawTradeApi* a, const TOrder* r, int e, char last) override { Raise(a, 28, r, sizeof(TOrder), e, last); }
  void OnMatch(IRawTradeApi* a, const TMatch* r, int e, char last) override { Raise(a, 29, r, sizeof(TMatch), e, last); }
  void OnHisPosition(IRawTradeApi* a, const TPosition* r, int e, char last) override { Raise(a, 48, r, sizeof(TPosition), e, last); }
  void OnPosition(IRawTradeApi* a, const TPosition* r, int e, char last) override { Raise(a, 31, r, sizeof(TPosition), e, last); }
  void OnPositionNotice(IRawTradeApi* a, const TPositionPrice* r, int e, char last) override { Raise(a, 38, r, sizeof *r, e, last); }
  void OnCloseDetail(IRawTradeApi* a, const TCloseDetail* r, int e, char last) override { Raise(a, 34, r, sizeof(TClose), e, last); }
  void OnMoney(IRawTradeApi* a, const TMoney* r, int e, char last) override { Raise(a, 35, r, sizeof(TMoney), e, last); }
  void OnNotice(IRawTradeApi* a, const TNotice* r, int e, char last) override { Raise(a, 36, r, sizeof(TNotice) + 1, e, last); }
  void OnEnquiry(IRawTradeApi*, const void*, int, char) override {}
  void OnChangePsw(IRawTradeApi* a, const TLogin* l, int e) override { Raise(a, 41, l, kLoginSize, e, 'Y'); }
  void OnEvent42(IRawTradeApi* a, const void* r, int e) override { Raise(a, 42, r, kEvent42Size, e, 'Y'); }
  void OnBill(IRawTradeApi* a, const TBillHead* r, int e) override { Raise(a, 25, r, kBillRecordSize, e, 'Y'); }
  void OnHisOrder(IRawTradeApi* a, const TOrder* r, int e, char last) override { Raise(a, 45, r, sizeof(TOrder), e, last); }
  void OnHisOrderProc(IRawTradeApi* a, const TOrder* r, int e, char last) override { Raise(a, 46, r, sizeof(TOrder), e, last); }
  void OnHisMatch(IRawTradeApi* a, const TMatch* r, int e, char last) override { Raise(a, 47, r, sizeof(TMatch), e, last); }
  void Reserved35() override {}
  void OnHisCash(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 50, r, kHisCashSize, e, last); }
  void OnError(IRawTradeApi* a, const TErrorInfo* r) override { Raise(a, 52, r, sizeof(TErrorInfo), r != nullptr ? r->ErrorCode : 0, 'Y'); }
  void OnOrderLink(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 51, r, sizeof(TOrderLinkInfo), e, last); }
  void OnEvent23(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 23, r, kEvent23Size, e, last); }
  void OnExchangeState(IRawTradeApi* a, const TExchangeState* r, int e, char last) override { Raise(a, 58, r, sizeof *r, e, last); }
  void OnCalcParam(IRawTradeApi* a, const TCalcParam* r, int e, char last) override { Raise(a, 59, r, sizeof *r, e, last); }
  void OnEvent60(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 60, r, kEvent60Size, e, last); }
  void OnEvent64(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 64, r, kEvent64Size, e, last); }
  void OnVerificationCode(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 65, r, kVerificationAnswerSize, e, last); }
  void OnQRCode(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 66, r, kQRCodeAnswerSize, e, last); }
  void OnEvent67(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 67, r, kEvent67Size, e, last); }
  void OnEvent68(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 68, r, kEvent68Size, e, last); }
  void OnEvent69(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 69, r, kEvent69Size, e, last); }
  void OnEvent70(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 70, r, kEvent70Size, e, last); }
  void OnSummaryPrice(IRawTradeApi* a, const TSummaryPrice* r, int e, char last) override { Raise(a, 71, r, sizeof *r, e, last); }
  void OnCommodity(IRawTradeApi* a, const TTradeCommodity* r, int e, char last) override { Raise(a, 73, r, sizeof *r, e, last); }
  void OnContract(IRawTradeApi* a, const TTradeContract* r, int e, char last) override { Raise(a, 74, r, sizeof *r, e, last); }
  void OnEvent80(IRawTradeApi* a, const TLogin* l, int e) override { Raise(a, 80, l, kLoginSize, e, 'Y'); }
  void OnEvent81(IRawTradeApi* a, const TLogin* l, int e) override { Raise(a, 81, l, kLoginSize, e, 'Y'); }
  void OnEvent85(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 85, r, kEvent85Size, e, last); }
  void OnCombPosition(IRawTradeApi* a, const TCombPosition* r, int e, char last) override { Raise(a, 37, r, sizeof *r, e, last); }
  void OnExt1(IRawTradeApi* a, const TExt1Record* r, int e, char last) override { Raise(a, 86, r, sizeof *r, e, last); }
  void OnExt1Children(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 87, r, kExt1ChildListSize, e, last); }
  void OnLockPosition(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 88, r, sizeof(TEvent88Record), e, last); }
  void OnExt2(IRawTradeApi* a, const TExt2Record* r, int e, char last) override { Raise(a, 92, r, sizeof *r, e, last); }
  void OnExt2Child(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 93, r, kExt2ChildSize, e, last); }
  void OnEvent94(IRawTradeApi* a, const void* r, int e, char last) override { Raise(a, 94, r, kEvent94Size, e, last); }
  void OnOptionMargin(IRawTradeApi* a, const TOptionMargin* r, int e, char last) override { Raise(a, 95, r, sizeof *r, e, last); }
  void OnRawRecord(IRawTradeApi* a, int code, const void* r, int e, char last) override {
    Raise(a, static_cast<std::uint8_t>(code), r, kRawRecordSize, e, last);
  }

 protected:
  ~RawTradeSpi() = default;

 private:
  void Raise(IRawTradeApi* adapter, std::uint8_t code, const void* record, int size, int error, char isLast) {
    TRawEvent event{};
    event.Code = code;
    event.IsLast = isLast;
    event.Error = error;
    event.Record = record;
    event.Size = size;
    event.Adapter = adapter;
    OnRawEvent(&event);
  }
};

}  // namespace korvane::hub
