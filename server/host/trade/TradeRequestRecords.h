// The request and answer records of the trade requests as ServiceHost reads
// and writes them on the pipe (the shared order, fill, position, funds and
// login rows are in korvane/PipeRecords.h). Packed, little-endian; texts
// zero-terminated in the client's narrow code page unless said UTF-8.
#pragma once
#include <cstdint>

namespace servicehost {

#pragma pack(push, 1)

// ---- Order entry ------------------------------------------------------------

struct TExecuteInputReq {
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
  char TargetText[101];
  char ExecuteText[11];
  char Direct;
  uint32_t Qty;
};
static_assert(sizeof(TExecuteInputReq) == 260);

struct TExt2ActionReq {
  char Sign[21];
  char UserNo[21];
  uint32_t RecordId;
  char Action;
};
static_assert(sizeof(TExt2ActionReq) == 47);

struct TExt2SubReq {
  char Sign[21];
  char UserNo[21];
  uint32_t RecordId;
  uint32_t Value;
};
static_assert(sizeof(TExt2SubReq) == 50);

struct TMatchInputReq {
  char UserNo[21];
  char Sign[21];
  char Text1[11];
  char Text2[51];
  char Text3[51];
  double MatchPrice;
  uint32_t MatchQty;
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

struct TMatchRemoveReq {
  char Sign[21];
  char MatchNo[21];
};
static_assert(sizeof(TMatchRemoveReq) == 42);

// ---- Trade sessions -----------------------------------------------------------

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

struct TTradeLoginSiteReq {
  char Address[51];
  uint16_t Port;
  char BrokerNo[21];
  char UserNo[21];
  char Password[21];
  char NewPassword[21];
  char ServerType;
  char TradeApi[21];
  char SiteText1[21];
  uint8_t Unused180[10];
  char SiteText2[21];
  char SiteText3[51];
  char UserType;
  uint8_t Unused263[2];
  char AppId[33];
  char ProductInfo[11];
  char BackupAddress[51];
  uint16_t BackupPort;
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

struct TLoginResult {
  char UserNo[21];
  int32_t Result;
};
static_assert(sizeof(TLoginResult) == 25);

struct TUserInfoRow {
  char AccountText[21];
  char Sign[21];
  char UserNo[21];
  char UserName[41];  // UTF-8
};
static_assert(sizeof(TUserInfoRow) == 104);

// ---- Trade list queries --------------------------------------------------------

struct TTradeQryReq {
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
};
static_assert(sizeof(TTradeQryReq) == 143);

struct TPositionQryReq {
  TTradeQryReq Query;
  char PositionKind;  // 'D' details, 'S' sub-totals, 'T' totals
};
static_assert(sizeof(TPositionQryReq) == 144);

struct TMoneyQryReq {
  char UserNo[21];
  char Sign[21];
  char Currency[21];
};
static_assert(sizeof(TMoneyQryReq) == 63);

struct TDirectQryReq {
  char Sign[21];
  char UserNo[21];
  char QueryText[21];
  char QueryFlag;
};
static_assert(sizeof(TDirectQryReq) == 64);

struct TDirectQryRsp {
  char Sign[21];
  char UserNo[21];
  char QueryFlag;
  int32_t AnswerCode;
  char AnswerText[201];  // UTF-8
};
static_assert(sizeof(TDirectQryRsp) == 248);

struct TTradeTextRow {
  char UserNo[21];
  char Text[11];
};
static_assert(sizeof(TTradeTextRow) == 32);

struct TCurrencyRow {
  char Text0[21];
  char Text21[21];
};
static_assert(sizeof(TCurrencyRow) == 42);

struct TTradeNameRow {
  char Text0[21];
  char Text21[11];
  char Name[21];  // UTF-8
};
static_assert(sizeof(TTradeNameRow) == 53);

// Head of a 0x30B1 record: TextLength bytes of data follow the 207 bytes.
inline constexpr uint32_t kTrade30B0HeadSize = 207;
inline constexpr uint32_t kTrade30B0UserOffset = 25;
inline constexpr uint32_t kTrade30B0LengthOffset = 202;

// ---- Account requests -------------------------------------------------------------

struct TChangePswReq {
  char UserNo[21];
  char Sign[21];
  char OldPassword[21];
  char NewPassword[21];
  char PasswordType;  // 'T' trading, 'M' funds
};
static_assert(sizeof(TChangePswReq) == 85);

struct TBillQryReq {
  char UserNo[21];
  char Sign[21];
  char BillDate[11];
  char BillType;
  char BillFlag;
};
static_assert(sizeof(TBillQryReq) == 55);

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

struct TVerifyCodeQryReq {
  char UserNo[21];
  char Sign[21];
  char CodeKind;
  char CodeText[201];
};
static_assert(sizeof(TVerifyCodeQryReq) == 244);

struct TVerifyCodeCheckReq {
  char UserNo[21];
  char Sign[21];
  char Code[11];
  char CodeFlag1;
  char CodeFlag2;
};
static_assert(sizeof(TVerifyCodeCheckReq) == 55);

struct THisQryReq {
  char UserNo[21];
  char Sign[21];
  char BeginDate[11];
  char EndDate[11];
};
static_assert(sizeof(THisQryReq) == 64);

struct THisOrderProcReq {
  char UserNo[21];
  char Sign[21];
  char OrderNo[21];
  char OrderDate[11];
};
static_assert(sizeof(THisOrderProcReq) == 74);

struct TOptionMarginQryReq {
  char Sign[21];
  char UserNo[21];
  char MarginFlag;
  char ContractNo[101];
  uint8_t MarginValue[8];
};
static_assert(sizeof(TOptionMarginQryReq) == 152);

struct T31C2Req {
  char Sign[21];
  char UserNo[21];
  char Text[11];
  char Flag;
};
static_assert(sizeof(T31C2Req) == 54);

struct T31C2Record {
  char UserNo[21];
  char Sign[21];
  char Text[11];
};
static_assert(sizeof(T31C2Record) == 53);

inline constexpr uint32_t kCashSwapTransferSize = 231;
inline constexpr uint32_t kTradeReq3180Size = 496;

#pragma pack(pop)

}  // namespace servicehost
