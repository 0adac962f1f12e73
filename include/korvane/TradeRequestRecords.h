// The trade-side requests ClientLink writes on the trade pipe and the small
// answers and notices ServiceHost writes back for them (the order, fill,
// position, funds and login rows are in PipeRecords.h). Both ends use these
// declarations. Packed, little-endian; texts zero-terminated in the client's
// narrow code page unless a field says UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/PipeRecords.h"

namespace korvane {

#pragma pack(push, 1)

// ---- Order entry ------------------------------------------------------------

// 0x6150: the order request with its extension (the server checks it and
// may ask the client to confirm before it goes on).
struct TOrderInsertExReq {
  TOrderInsertReq Insert;
  std::uint32_t OrderFlags;   // 1 batch-group account, 0x40 attached order, 0x100 automatic open/close
  std::uint32_t SendFlags;    // 0x10 check, 0x20 confirmation
  std::uint8_t Attached[64];  // the grid window's attached order
  std::uint32_t Value429;
  std::uint32_t Value433;
};
static_assert(sizeof(TOrderInsertExReq) == 437);
static_assert(offsetof(TOrderInsertExReq, OrderFlags) == 357 && offsetof(TOrderInsertExReq, SendFlags) == 361 &&
              offsetof(TOrderInsertExReq, Attached) == 365 && offsetof(TOrderInsertExReq, Value429) == 429);
inline constexpr std::uint32_t kSendFlagCheck = 0x10;
inline constexpr std::uint32_t kSendFlagConfirm = 0x20;

// 0x6151: the request as the server holds it (send flags included), the
// result and a UTF-8 text; the frame header carries the request id.
struct TOrderInsertExRsp {
  TOrderInsertExReq Request;
  std::int32_t Result;
  char Text[201];  // UTF-8
};
static_assert(sizeof(TOrderInsertExRsp) == 642);
static_assert(offsetof(TOrderInsertExRsp, Result) == 437 && offsetof(TOrderInsertExRsp, Text) == 441);

// 0x3043, as the caller passes it.
struct TExecuteInputReq {
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
  char TargetText[101];
  char ExecuteText[11];
  char Direct;
  std::uint32_t Qty;
};
static_assert(sizeof(TExecuteInputReq) == 260);

// 0x304A: the sign first.
struct TExt2ActionReq {
  char Sign[21];
  char UserNo[21];
  std::uint32_t RecordId;
  char Action;
};
static_assert(sizeof(TExt2ActionReq) == 47);

// 0x304C, as the caller passes it.
struct TExt2SubReq {
  char Sign[21];
  char UserNo[21];
  std::uint32_t RecordId;
  std::uint32_t Value;
};
static_assert(sizeof(TExt2SubReq) == 50);

// 0x3053, as the caller passes it.
struct TMatchInputReq {
  char UserNo[21];
  char Sign[21];
  char Text1[11];
  char Text2[51];
  char Text3[51];
  double MatchPrice;
  std::uint32_t MatchQty;
  char MatchTime[21];
  double Value1;
  char Currency[21];
  char ContractNo[101];
  char Direct;
  char Offset;
  char Flag;
  double Value2;
};
static_assert(sizeof(TMatchInputReq) == 329);

// 0x3055.
struct TMatchRemoveReq {
  char Sign[21];
  char MatchNo[21];
};
static_assert(sizeof(TMatchRemoveReq) == 42);

// ---- Trade sessions -----------------------------------------------------------

// 0x3000.
struct TTradeLoginReq {
  char CompanyNo[11];
  char SiteAddrNo[21];
  char UserNo[21];
  char Password[21];
  char NewPassword[21];
  char AppId[33];
  char ProductInfo[11];
  char LoginFlag;
  char Extra[21];
};
static_assert(sizeof(TTradeLoginReq) == 161);

// 0x300A: the caller's record with AppId and ProductInfo set by ClientLink.
struct TTradeLoginSiteReq {
  char Address[51];
  std::uint16_t Port;
  char BrokerNo[21];
  char UserNo[21];
  char Password[21];
  char NewPassword[21];
  char ServerType;
  char TradeApi[21];
  char SiteText1[21];
  std::uint8_t Unused180[10];
  char SiteText2[21];
  char SiteText3[51];
  char UserType;
  std::uint8_t Unused263[2];
  char AppId[33];
  char ProductInfo[11];
  char BackupAddress[51];
  std::uint16_t BackupPort;
  char LoginFlag;
  char Extra[21];
};
static_assert(sizeof(TTradeLoginSiteReq) == 384);

// User first (0x3002, 0x300C, 0x3004, 0x3010, 0x3066, 0x30B3, 0x30E0, 0x3120, 0x30D0, 0x3100).
struct TUserSignReq {
  char UserNo[21];
  char Sign[21];
};
static_assert(sizeof(TUserSignReq) == 42);

// Sign first (0x31C0).
struct TSignUserReq {
  char Sign[21];
  char UserNo[21];
};
static_assert(sizeof(TSignUserReq) == 42);

// 0x3001, 0x300B, 0x300D: what the hub answered the session request.
struct TLoginResult {
  char UserNo[21];
  std::int32_t Result;
};
static_assert(sizeof(TLoginResult) == 25);

// 0x3011: one trading account of a login.
struct TUserInfoRow {
  char AccountText[21];  // the trading account
  char Sign[21];
  char UserNo[21];       // the user of its login (with Sign, the key of the login)
  char UserName[41];     // UTF-8
};
static_assert(sizeof(TUserInfoRow) == 104);

// ---- Trade list queries --------------------------------------------------------

// The list queries (0x3030, 0x3050, 0x3070, 0x30B0, 0x30C0, 0x3140, 0x3196 ...).
struct TTradeQryReq {
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
};
static_assert(sizeof(TTradeQryReq) == 143);

// 0x3060.
struct TPositionQryReq {
  TTradeQryReq Query;
  char PositionKind;  // 'D' details, 'S' sub-totals, 'T' totals
};
static_assert(sizeof(TPositionQryReq) == 144);

// 0x3020: an empty Currency asks for every currency.
struct TMoneyQryReq {
  char UserNo[21];
  char Sign[21];
  char Currency[21];
};
static_assert(sizeof(TMoneyQryReq) == 63);

// 0x31A0, as the caller passes it.
struct TDirectQryReq {
  char Sign[21];
  char UserNo[21];
  char QueryText[21];
  char QueryFlag;
};
static_assert(sizeof(TDirectQryReq) == 64);

// 0x31A1 and 0x31C3.
struct TDirectQryRsp {
  char Sign[21];
  char UserNo[21];
  char QueryFlag;
  std::int32_t AnswerCode;
  char AnswerText[201];  // UTF-8
};
static_assert(sizeof(TDirectQryRsp) == 248);

// 0x3151. The queries 0x3150, 0x3152, 0x3160 and 0x3170 carry one char[21]
// (ClientLink puts the login's sign there) that the server reads as UserNo
// and gives back at 0 of every row; ClientLink keys its lists by it.
struct TTradeTextRow {
  char UserNo[21];
  char Text[11];
};
static_assert(sizeof(TTradeTextRow) == 32);

// 0x3161.
struct TCurrencyRow {
  char Sign[21];
  char Currency[21];
};
static_assert(sizeof(TCurrencyRow) == 42);

// 0x3171; the hub's 0x3153 rows, copied whole, have the same layout.
struct TTradeNameRow {
  char Sign[21];
  char Code[11];
  char Name[21];  // UTF-8 in 0x3171
};
static_assert(sizeof(TTradeNameRow) == 53);

// A 0x30B1 record: a 207-byte head and TextLength (i32 at 202) bytes of data.
inline constexpr std::uint32_t kTrade30B0HeadSize = 207;
inline constexpr std::uint32_t kTrade30B0UserOffset = 25;
inline constexpr std::uint32_t kTrade30B0LengthOffset = 202;

// ---- Account requests -------------------------------------------------------------

// 0x3090, as the caller passes it.
struct TChangePswReq {
  char UserNo[21];
  char Sign[21];
  char OldPassword[21];
  char NewPassword[21];
  char PasswordType;  // 'T' trading, 'M' funds
};
static_assert(sizeof(TChangePswReq) == 85);

// 0x3091.
struct TChangePswRsp {
  char UserNo[21];
  char Sign[21];
  std::uint8_t PswState;
  std::int32_t Error;
};
static_assert(sizeof(TChangePswRsp) == 47);

// 0x3007: a trade error.
struct TTradeErrorNtf {
  char UserNo[21];
  char Sign[21];
  char Source[21];
  std::uint8_t RequestKind;
  std::int32_t ErrorCode;
  char ErrorText[201];  // UTF-8
};
static_assert(sizeof(TTradeErrorNtf) == 269);

// 0x30A0, as the caller passes it.
struct TBillQryReq {
  char UserNo[21];
  char Sign[21];
  char BillDate[11];
  char BillType;
  char BillFlag;
};
static_assert(sizeof(TBillQryReq) == 55);

// Head of a 0x30A1 frame: TextLength bytes of the bill text follow it. A long
// bill comes in several frames, each with its head and a piece of the text.
struct TBillNtfHead {
  char UserNo[21];
  char BillText[21];
  std::uint8_t BillFlag1;
  char BillDate[11];
  std::uint8_t BillFlag2;
  std::int32_t TextLength;
};
static_assert(sizeof(TBillNtfHead) == 59);

// 0x30C4 as the caller passes it; 0x30C2 sends its first 167 bytes.
struct TBankReq {
  char UserNo[21];
  char Sign[21];
  char BankNo[11];
  char BankAccount[51];
  char Currency[21];
  char Password[21];
  char BankPassword[21];
  char TransferDirection;  // 0x30C4 only
  double Amount;           // 0x30C4 only
};
static_assert(sizeof(TBankReq) == 176);
inline constexpr std::uint32_t kBankBalanceReqSize = 167;

// 0x30B4.
struct TCfmmcTokenNtf {
  char ParticipantNo[11];
  char AccountNo[21];
  std::int32_t KeyId;
  char Token[21];
};
static_assert(sizeof(TCfmmcTokenNtf) == 57);

// 0x30D2.
struct TVerifyCodeQryReq {
  char UserNo[21];
  char Sign[21];
  char CodeKind;
  char CodeText[201];
};
static_assert(sizeof(TVerifyCodeQryReq) == 244);

// 0x30D4.
struct TVerifyCodeCheckReq {
  char UserNo[21];
  char Sign[21];
  char Code[11];
  char CodeFlag1;
  char CodeFlag2;
};
static_assert(sizeof(TVerifyCodeCheckReq) == 55);

// 0x31B0: the sign first.
struct TOptionMarginQryReq {
  char Sign[21];
  char UserNo[21];
  char MarginFlag;
  char ContractNo[101];
  std::uint8_t MarginValue[8];  // a double
};
static_assert(sizeof(TOptionMarginQryReq) == 152);

// 0x31C2: the sign first.
struct T31C2Req {
  char Sign[21];
  char UserNo[21];
  char Text[11];
  char Flag;
};
static_assert(sizeof(T31C2Req) == 54);

// 0x3081 and 0x3082: one exchange's (or commodity's) trading state; also the
// value of the server's exchange-state cache.
struct TExchangeStateData {
  char Sign[21];
  char ExchangeNo[11];
  char CommodityText[21];  // "%s|%c|%s" of exchange, type letter, commodity
  char StateTime[21];      // as the hub gives it
  char LocalTime[21];      // of the last change
  char State;
};
static_assert(sizeof(TExchangeStateData) == 96);

// Records the caller passes whole and the server hands to the hub as they are.
inline constexpr std::uint32_t kCashSwapTransferSize = 231;  // 0x3107
inline constexpr std::uint32_t kTradeReq3180Size = 496;      // 0x3180

#pragma pack(pop)

}  // namespace korvane
