// The quote-side pipe records between the client and ServiceHost: the quote
// login and history requests, the snapshot rows, the history prefix and the
// answer rows that ServiceHost builds from MarketFeed's entries; also the
// fixed per-byte encoding under which the quote password crosses the pipe.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/SettingsStoreApi.h"
#include "korvane/VornApi.h"

namespace korvane {

// The quote password of QuoteAuthLoginReq 0x2004 crosses the pipe with every
// byte before its terminating zero multiplied by this odd factor (mod 256).
// An odd factor is invertible mod 256 and maps only 0 to 0, so an encoded
// password never holds a zero before its end. ClientLink encodes, ServiceHost
// decodes; neither ever logs the password.
inline constexpr std::uint8_t kQuotePasswordFactor = 0x9D;

constexpr std::uint8_t QuotePasswordInverse() {
  std::uint8_t inverse = 1;
  for (int i = 0; i < 8; ++i) inverse = static_cast<std::uint8_t>(inverse * (2 - kQuotePasswordFactor * inverse));
  return inverse;
}
static_assert(static_cast<std::uint8_t>(kQuotePasswordFactor * QuotePasswordInverse()) == 1);

// Encodes (or decodes) at most n bytes in place, up to the first zero.
inline void EncodeQuotePassword(char* text, std::size_t n) {
  for (std::size_t i = 0; i < n && text[i] != '\0'; ++i) {
    text[i] = static_cast<char>(static_cast<std::uint8_t>(text[i]) * kQuotePasswordFactor);
  }
}
inline void DecodeQuotePassword(char* text, std::size_t n) {
  constexpr std::uint8_t inverse = QuotePasswordInverse();
  for (std::size_t i = 0; i < n && text[i] != '\0'; ++i) {
    text[i] = static_cast<char>(static_cast<std::uint8_t>(text[i]) * inverse);
  }
}

#pragma pack(push, 1)

// QuoteAuthLoginReq 0x2004.
struct TQuoteAuth {
  char UserNo[21];
  char Password[21];  // in the pipe's password encoding
};
static_assert(sizeof(TQuoteAuth) == 42);

// QuoteLoginReq 0x1001 and HisQuoteLoginReq 0x1005.
struct TQuoteLoginReq {
  char CompanyNo[11];
  char ClientUser[21];
  char Ip[51];
  std::uint16_t Port;
  char SiteText[21];
  char User[21];
  char Password[21];
  std::uint8_t ConnectFlag;
};
static_assert(sizeof(TQuoteLoginReq) == 149);

// QryHisQuoteReq 0x1201 (0x1211 reads its first 111 bytes).
struct THisQuoteReq {
  char ContractNo[101];
  char KLineType;
  std::int32_t KLineSlice;
  std::int32_t Count;
  std::uint8_t Keep;      // keep the subscription (cancelled by 0x1206)
  std::int32_t StartLow;  // both 0: the latest bars
  std::int32_t StartHigh;
};
static_assert(sizeof(THisQuoteReq) == 119);

// QryHisQuote1204Req 0x1204.
struct THisQuote1204Req {
  char ContractNo[101];
  char KLineType;
  std::int32_t KLineSlice;
  std::int32_t First;
  std::int32_t Count;
};
static_assert(sizeof(THisQuote1204Req) == 114);

// QryHisQuote1214Req 0x1214.
struct TTimeLineQryReq {
  char ContractNo[101];
  char LineKind;
  std::uint32_t LineParam;
  std::int32_t LineFrom;
  std::uint32_t MaxCount;
};
static_assert(sizeof(TTimeLineQryReq) == 114);

// Head of the history and minute frames (0x1202, 0x1203, 0x1213).
struct THisPrefix {
  char ContractNo[101];
  char KLineType;
  std::int32_t KLineSlice;
};
static_assert(sizeof(THisPrefix) == 106);

// ContractRsp 0x1032.
struct TContractInfo {
  char CommodityNo[21];
  char ContractNo[101];
};
static_assert(sizeof(TContractInfo) == 122);

// CommodityContractsRsp 0x1034 and Snapshot1037Rsp 0x1038.
struct TQuoteSnapshotRow {
  char ContractNo[101];
  TQuoteSnapshot Snapshot;
  TDepth BidDepth;
  TDepth AskDepth;
  char SnapshotFlag;
};
static_assert(sizeof(TQuoteSnapshotRow) == 1574);

// QuoteSnapshotNtf 0x1039: the row's first 1,573 bytes, the number of changed
// fields and their ids; the stated record size is 1608 + n.
struct TContractQuoteHead {
  char ContractNo[101];
  TQuoteSnapshot Snapshot;
  TDepth BidDepth;
  TDepth AskDepth;
  std::uint32_t ChangeCount;
};
static_assert(sizeof(TContractQuoteHead) == 1577);

// OptionSeriesRsp 0x1092.
struct TOptionSeriesRow {
  char CommodityNo[21];
  char UnderlyingNo[101];
  char SeriesNo[51];
  std::uint32_t ExpiryDate;
  std::uint16_t ExpiryDays;
};
static_assert(sizeof(TOptionSeriesRow) == 179);

// Quote10C1Rsp 0x10C2.
struct TStockDetailRow {
  char Name[51];
  char ContractNo[101];
  std::uint8_t Reserved152[404];
  std::uint64_t LegQty[4];
  char LegDirect[4];
  std::uint8_t Reserved592[8];
  double Tick;
  std::uint8_t Precision;
  char DetailKind;
  char Formula[101];
};
static_assert(sizeof(TStockDetailRow) == 711);

// AccessQry2081Req's answer built from MarketFeed's commodity.
struct TCommodityDetail {
  char Name[101];
  char Text101[51];
  char Text152[51];
  char PriceText[51];
  std::uint8_t Reserved254[3480];
  char CodeTail[501];
  char ExchangeName[51];
  char CommodityNo[21];
};
static_assert(sizeof(TCommodityDetail) == 4307);

// The fields of a 749-byte spread definition (SettingsStore's TSpreadConfig)
// that ServiceHost reads: LegDirection, LegContract, LegValue, Formula.
inline constexpr std::size_t kSpreadParamOffset = offsetof(TSpreadConfig, LegDirection);
inline constexpr std::size_t kSpreadNameOffset = offsetof(TSpreadConfig, LegContract);
inline constexpr std::size_t kSpreadValuesOffset = offsetof(TSpreadConfig, LegValue);
inline constexpr std::size_t kSpreadTextOffset = offsetof(TSpreadConfig, Formula);

// ConditionOrderInsertRsp 0x6101: this head, then IdCount i32 ids.
struct TConditionInsertRspHead {
  std::int32_t Result;
  char Message[201];  // UTF-8
  std::uint32_t IdCount;
};
static_assert(sizeof(TConditionInsertRspHead) == 209);

#pragma pack(pop)

}  // namespace korvane
