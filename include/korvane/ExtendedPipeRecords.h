// The further pipe records ServiceHost builds from the plug-ins' records, or
// takes from the client for them: close, calculation-parameter, bank and
// commodity rows, the hub's event-88 row, the two extension-request families,
// the spread-order row and the spread row. Packed, little-endian; narrow
// texts in the client's code page unless a field says UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/VornApi.h"

namespace korvane {

#pragma pack(push, 1)

// 0x3197 / 0x3198, from the hub's event-88 record.
struct TTrade3196Data {
  char UserNo[21];
  char Sign[21];
  char Text42[51];
  char ContractNo[101];
  std::int32_t Values[4];
};
static_assert(sizeof(TTrade3196Data) == 210);

// 0x3071 and the close table rows.
struct TCloseData {
  char Text0[21];
  char Text21[21];
  char Text42[21];
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
  std::uint8_t Flag206;
  std::uint8_t Flag207;
  double Value208;
  double Value216;
  std::int32_t Value224;
  std::int32_t Value228;
  std::uint8_t Flag232;
  std::uint8_t Flag233;
  char Text234[21];
  double Values255[5];
  char MatchTime[21];  // the fill's time text, empty without a fill
};
static_assert(sizeof(TCloseData) == 316);

// 0x3141 / 0x3142.
struct TCalcParamData {
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
  char CurrencyNo[21];
  double FeeValues[6];     // open, close, close-today fee rates, then per lot
  double MarginValues[8];  // speculation and hedge, long and short, rate and per lot
};
static_assert(sizeof(TCalcParamData) == 276);

// 0x30C1 / 0x30C9.
struct TBankAccountData {
  char UserNo[21];
  char Sign[21];
  char BankNo[11];
  char BankAccount[51];
  char CurrencyNo[21];
  char BankName[51];  // UTF-8
  char BankFlags[2];
};
static_assert(sizeof(TBankAccountData) == 178);

// 0x30C7 / 0x30C8 and the bank-transfer table rows.
struct TBankTransferData {
  char UserNo[21];
  char Sign[21];
  char BankNo[11];
  char BankAccount[51];
  char CurrencyNo[21];
  char TransferDirect;
  double TransferAmount;
  char TransferState;
  std::int32_t BankSerialNo;
  std::int32_t TransferSerialNo;
  char TransferTime[21];
  double BrokerFee;
  double CustomerFee;
  std::int32_t ErrorCode;
  char ErrorText[201];  // UTF-8
  char TransferSource;
};
static_assert(sizeof(TBankTransferData) == 386);

// 0x1022 / 0x1082, from MarketFeed's commodity entry.
// The commodity entry's first link is its currency and its second its
// exchange ("SPD" for spread commodities); their texts come in that order.
struct TCommodityInfo {
  char CurrencyNo[11];
  char ExchangeNo[11];
  union {
    char ContractNo[4][101];  // underlying kinds 'S' and 'I'
    char CommodityNo[4][21];  // any other kind
  } Related;
  TCommodityCore Core;
};
static_assert(sizeof(TCommodityInfo) == 738);

// Request of InsertExt1Req 0x3045 (and the first 1009 bytes of TExt1Data).
struct TExt1InsertReq {
  char Text0[21];
  char Text21[21];
  char Text42[101];  // the spread contract's key
  // The leg fields keep the names of the hub's record they are copied from
  // and to: LegText the leg contract, LegByte1 direction, LegValue1 a value
  // per leg, LegByte2 offset, LegByte3 hedge, LegByte4 order type,
  // LegValue2 price offset, LegByte7 additional order type, LegValue3 and
  // LegValue4 additional values A and B (B 0: none).
  char LegText[4][101];
  char Text547[101];
  std::uint32_t LegCount;
  std::uint16_t SpreadState;  // codes 1-10
  std::uint8_t LegByte1[4];
  std::int32_t LegValue1[4];
  std::int32_t PriceDecimals;  // from the server: held to 0-10 where printed
  char Text678[101];
  std::uint8_t Direct;  // 'B' buy
  std::uint8_t LegByte2[4];
  std::uint8_t LegByte3[4];
  std::uint8_t LegByte4[4];
  double LegValue2[4];
  std::uint8_t Byte824;
  std::uint8_t Byte825;
  std::uint8_t LegByte5[4];
  std::int32_t Value830;
  std::int32_t Value834;
  double OrderPrice;
  std::uint8_t PriceSide;
  std::uint8_t TriggerCond;  // 0 none
  std::uint8_t Byte848;
  std::uint8_t LegByte6[4];
  double Value853;
  std::uint8_t Byte861;
  std::uint8_t Byte862;
  std::uint8_t WindowBegin[16];  // four u32 times HHMMSS
  std::uint8_t WindowEnd[16];
  std::uint8_t LegByte7[4];
  double LegValue3[4];
  double LegValue4[4];
  std::int32_t AddInterval;  // seconds
  std::uint8_t Byte967;
  std::int32_t Value968;
  std::int32_t Value972;
  std::uint8_t Byte976;
  double Value977;
  double Value985;
  double Value993;
  double Value1001;
};
static_assert(sizeof(TExt1InsertReq) == 1009);
static_assert(offsetof(TExt1InsertReq, SpreadState) == 652 && offsetof(TExt1InsertReq, PriceDecimals) == 674 &&
              offsetof(TExt1InsertReq, Direct) == 779 && offsetof(TExt1InsertReq, OrderPrice) == 838 &&
              offsetof(TExt1InsertReq, WindowBegin) == 863 && offsetof(TExt1InsertReq, AddInterval) == 963);

// Rows of table request 0x413A.
struct TExt1Data {
  TExt1InsertReq Insert;
  std::int32_t RecordId;
  char KeyText[21];
  char DateTime[21];  // date in the first 10 characters, time from the 12th
  char State;
  char MessageText[201];  // UTF-8
  std::int32_t MessageCode;
  std::uint8_t Reserved1261[42];
  std::uint8_t Highlight;
  std::uint8_t Reserved1304[242];
  std::int32_t LegOrderQty[4];
  std::int32_t LegMatchQty[4];
};
static_assert(sizeof(TExt1Data) == 1578);
static_assert(offsetof(TExt1Data, RecordId) == 1009 && offsetof(TExt1Data, DateTime) == 1034 &&
              offsetof(TExt1Data, State) == 1055 && offsetof(TExt1Data, MessageCode) == 1257 &&
              offsetof(TExt1Data, Highlight) == 1303 && offsetof(TExt1Data, LegOrderQty) == 1546 &&
              offsetof(TExt1Data, LegMatchQty) == 1562);

// Request of InsertExt2Req 0x3048 (and the first 267 bytes of TExt2Data).
struct TExt2InsertReq {
  char Sign[21];
  char UserNo[21];
  char ContractNo[101];  // "EXCH|T|COMMODITY|MONTH", GBK
  char Flag1;
  char Flag2;
  char Flag3;
  char Text2[21];
  char Direct;
  char Offset;
  char Hedge;
  char ParamKind;  // the strategy type: 'A'-'L' name the layout of Params
  char PriceType;  // 'A' absolute price, else a relative type and Price its offset
  double Price;
  std::uint32_t Qty;
  std::uint8_t Params[32];  // u32 parameters 1-6 at 0-20; parameter 7 (u32 or f64) at 24
  char Text3[51];
};
static_assert(sizeof(TExt2InsertReq) == 267);
static_assert(offsetof(TExt2InsertReq, ContractNo) == 42 && offsetof(TExt2InsertReq, Direct) == 167 &&
              offsetof(TExt2InsertReq, ParamKind) == 170 && offsetof(TExt2InsertReq, Price) == 172 &&
              offsetof(TExt2InsertReq, Qty) == 180 && offsetof(TExt2InsertReq, Params) == 184);

// Rows of table request 0x4147.
struct TExt2Data {
  TExt2InsertReq Insert;
  std::int32_t RecordId;  // the strategy-order id
  char KeyText[21];
  char Text292[21];
  char Text313[21];
  char State;  // '0', 'A', 'D', 'F', 'L', 'N', 'R', 'S'
  std::int32_t Value335;
  std::int32_t Value339;
  double Value343;
  double Value351;
  double Value359;
  char Text367[11];
  std::int32_t Value378;
  std::int32_t Value382;
  std::int32_t Value386;
  char Text390[201];  // UTF-8
};
static_assert(sizeof(TExt2Data) == 591);
static_assert(offsetof(TExt2Data, RecordId) == 267 && offsetof(TExt2Data, Text292) == 292 &&
              offsetof(TExt2Data, State) == 334 && offsetof(TExt2Data, Value359) == 359 &&
              offsetof(TExt2Data, Value386) == 386 && offsetof(TExt2Data, Text390) == 390);

// A strategy order's log line (notice 0x304E, ClientLink's trade event 3).
struct TExt2LogData {
  std::uint8_t Head[63];
  std::uint32_t RecordId;  // the strategy order's (TExt2Data::RecordId)
  std::uint32_t Seq;       // the line's number in the order's log
  char Text[201];          // UTF-8
};
static_assert(sizeof(TExt2LogData) == 272);
static_assert(offsetof(TExt2LogData, RecordId) == 63 && offsetof(TExt2LogData, Text) == 71);

// A spread order on the pipe (request 0x6250): the head (bytes 0-105), four
// leg contract texts and the tail (bytes 510-886).
struct TSpreadOrder {
  char SpreadNo[101];  // the spread contract code, GBK
  char Direct;         // 'B' the spread is bought as defined, 'S' sold
  char LegDirect[4];   // 'B' buys
  char LegContractNo[4][101];
  std::uint32_t LegPriceType[4];   // leg price basis: 1, 2, 0 or 3
  std::int32_t LegPriceOffset[4];  // ticks added to the leg price, printed after "+"
  std::uint8_t LegOption[4];
  std::uint32_t LegOptionValue[4];
  std::int64_t LegRatio[4];  // quantity ratio of each leg
  char LegUserNo[4][21];
  char LegSign[4][21];
  char LegOffset[4];  // 'O' open, 'C' close, 'N' none
  char LegHedge[4];   // 'T' speculation, 'B' hedge, 'N' neither
  std::uint64_t LegCount;
  std::uint16_t SpreadMode;
  std::uint8_t SplitOrder;
  std::uint32_t SecondQty;
  std::uint32_t OrderQty;
  char TriggerCondition;  // 'g' >, 'G' >=, 'l' <, 'L' <=
  double TriggerPrice;
  std::uint8_t SecondTrigger;
  char SecondCondition;
  double SecondPrice;
  std::uint32_t OrderNum;
  std::uint32_t RepairOrderNo;
  std::uint32_t CancelTime;
  std::uint8_t AutoOffset;
  std::uint32_t CoverTime;
  std::uint32_t CoverPriceType;
  std::uint32_t CoverOverTicks;
  char SecondOffset;
  std::uint32_t TimeRangeCount;
  std::uint32_t BeginTime[4];
  std::uint32_t EndTime[4];
  std::uint8_t LongTime;
  double FishRange;
  std::uint32_t FishIncTicks;
  std::uint32_t FishDecTicks;
};
static_assert(sizeof(TSpreadOrder) == 887);
inline constexpr std::size_t kSpreadOrderHead = 106;  // the bytes before the leg contracts
inline constexpr std::size_t kSpreadOrderTail = 510;  // the first byte after them
static_assert(offsetof(TSpreadOrder, LegContractNo) == kSpreadOrderHead &&
              offsetof(TSpreadOrder, LegPriceType) == kSpreadOrderTail &&
              offsetof(TSpreadOrder, LegOptionValue) == 546 && offsetof(TSpreadOrder, LegRatio) == 562 &&
              offsetof(TSpreadOrder, LegUserNo) == 594 && offsetof(TSpreadOrder, LegOffset) == 762 &&
              offsetof(TSpreadOrder, LegCount) == 770 && offsetof(TSpreadOrder, SecondQty) == 781 &&
              offsetof(TSpreadOrder, OrderQty) == 785 && offsetof(TSpreadOrder, SecondTrigger) == 798 &&
              offsetof(TSpreadOrder, OrderNum) == 808 && offsetof(TSpreadOrder, CancelTime) == 816 &&
              offsetof(TSpreadOrder, CoverTime) == 821 && offsetof(TSpreadOrder, SecondOffset) == 833 &&
              offsetof(TSpreadOrder, TimeRangeCount) == 834 && offsetof(TSpreadOrder, BeginTime) == 838 &&
              offsetof(TSpreadOrder, EndTime) == 854 && offsetof(TSpreadOrder, LongTime) == 870 &&
              offsetof(TSpreadOrder, FishRange) == 871 && offsetof(TSpreadOrder, FishDecTicks) == 883);

// 0x6256 / 0x6261 and the spread-order table rows.
struct TSpreadOrderData {
  TSpreadOrder Order;
  std::int32_t Id;
  std::int32_t Value891;
  std::uint8_t Block895[16];  // i32 per leg: the second number of its progress
  std::uint8_t Block911[16];  // u32 per leg: the first number of its progress
  std::uint8_t Block927[32];  // f64 per leg: its price
  double Value959;            // the order's price
  std::uint8_t Byte967;       // the order's state
  std::uint8_t Byte968;
  std::uint8_t Byte969;
  std::int32_t Value970;  // filled quantity
  std::int32_t Value974;  // filled quantity of a two-condition order
  std::uint8_t Byte978;
  char Text979[21];
  char Text1000[21];
  char Text1021[21];
};
static_assert(sizeof(TSpreadOrderData) == 1042);
static_assert(offsetof(TSpreadOrderData, Id) == 887 && offsetof(TSpreadOrderData, Block927) == 927 &&
              offsetof(TSpreadOrderData, Value970) == 970 && offsetof(TSpreadOrderData, Text979) == 979 &&
              offsetof(TSpreadOrderData, Text1021) == 1021);

// A leg record of a spread order (answer 0x6262).
struct TSpreadLegData {
  std::uint32_t RecordId;
  std::uint32_t OrderId;  // the spread order the leg belongs to
  char Text8[42];         // GBK
  char Text50[21];        // GBK
  char ContractNo[101];
  char Offset;
  char Direct;
  char Hedge;
  std::uint32_t Value175;
  std::uint32_t Value179;
  double Price183;
  double Price191;
  char Text199[21];  // GBK
};
static_assert(sizeof(TSpreadLegData) == 220);
static_assert(offsetof(TSpreadLegData, Text50) == 50 && offsetof(TSpreadLegData, ContractNo) == 71 &&
              offsetof(TSpreadLegData, Offset) == 172 && offsetof(TSpreadLegData, Value175) == 175 &&
              offsetof(TSpreadLegData, Price183) == 183 && offsetof(TSpreadLegData, Text199) == 199);

// A row of the spread log (table rows of kind 20).
struct TSpreadLogData {
  std::uint8_t Reserved0[4];
  char Time[21];            // GBK
  std::uint32_t PartCount;  // 0 to 5
  char Parts[5][128];       // GBK
};
static_assert(sizeof(TSpreadLogData) == 669);
static_assert(offsetof(TSpreadLogData, PartCount) == 25 && offsetof(TSpreadLogData, Parts) == 29);

// Request of 0x6263 / 0x6265 and the spread table rows: a local spread
// position (rows of kinds 31 and 32). Entries past LegCount are zero.
struct TSpreadRowData {
  std::uint32_t Value0;
  std::uint32_t Value4;
  char SpreadNo[101];             // the spread definition's key
  std::uint8_t Direct;            // 'B' buy, 'S' sell
  std::uint8_t LegDirect[4];      // per leg, reversed for a sell
  char LegContractNo[4][101];
  std::uint8_t LegRatio[4][8];    // per leg an i64, the definition's ratio
  std::uint8_t LegHedge[4];       // 'B' hedge, 'T' speculation, 'N' none
  char UserNo[21];
  char Sign[21];
  std::uint64_t LegCount;
  std::uint32_t Qty;
  double Price;
  std::uint8_t Flag616;
};
static_assert(sizeof(TSpreadRowData) == 617);
static_assert(offsetof(TSpreadRowData, Direct) == 109 && offsetof(TSpreadRowData, LegRatio) == 518 &&
              offsetof(TSpreadRowData, LegHedge) == 550 && offsetof(TSpreadRowData, UserNo) == 554 &&
              offsetof(TSpreadRowData, LegCount) == 596 && offsetof(TSpreadRowData, Qty) == 604 &&
              offsetof(TSpreadRowData, Price) == 608);

// A spread position row (row kinds 8 and 9, answers 0x4113 / 0x4115), as
// ServiceHost writes it from the hub's position summary: six (price,
// quantity) pairs from the summary's net, previous-day and today's figures,
// the profit values, and the broker-reported long and short totals (every
// hedge together, averaged by quantity) with their previous-day parts.
struct TSpreadPositionData {
  char Account[42];      // GBK: the user number (21), then the sign
  char ContractNo[101];  // the position's contract text
  double Price143;       // net position: average price and signed quantity
  std::uint32_t Qty151;  // (long minus short, negative when short)
  double Price155;       // net previous-day position
  std::uint32_t Qty163;
  double Price167;       // long positions from earlier days
  std::uint32_t Qty175;
  double Price179;       // short positions from earlier days
  std::uint32_t Qty187;
  double Price191;       // today's buy fills
  std::uint32_t Qty199;
  double Price203;       // today's sell fills
  std::uint32_t Qty211;
  double Value215;       // last price applied
  double Value223;       // floating profit with the covered part
  double Value231;       // floating profit of the net position
  double Value239;       // profit of the covered part
  char Letter247;        // 'E' contract rows, 'M' commodity rows
  double Price248;       // long total: average price and quantity
  std::int32_t Count256;
  double Price260;       // short total: average price and quantity
  std::int32_t Count268;
  std::uint8_t Reserved272[8];
  std::uint32_t PreQty280;  // the long total's previous-day part
  std::uint8_t Reserved284[8];
  std::uint32_t PreQty292;  // the short total's previous-day part
};
static_assert(sizeof(TSpreadPositionData) == 296);
static_assert(offsetof(TSpreadPositionData, Price143) == 143 && offsetof(TSpreadPositionData, Price167) == 167 &&
              offsetof(TSpreadPositionData, Price191) == 191 && offsetof(TSpreadPositionData, Value215) == 215 &&
              offsetof(TSpreadPositionData, Letter247) == 247 && offsetof(TSpreadPositionData, Price248) == 248 &&
              offsetof(TSpreadPositionData, Count256) == 256 && offsetof(TSpreadPositionData, Price260) == 260 &&
              offsetof(TSpreadPositionData, Count268) == 268 && offsetof(TSpreadPositionData, PreQty280) == 280 &&
              offsetof(TSpreadPositionData, PreQty292) == 292);

#pragma pack(pop)

}  // namespace korvane
