// ClientLink's reference data as client plug-ins see it: the pipe records the
// server sends for exchanges, contracts, code tables, option series and
// trading-time templates, and the entries that the IClientLink getters hand
// out by pointer (ISwtQuoteSpi and IClientLink are in ClientLinkApi.h).
// Entries stay at their address for the life of ClientLink;
// plug-ins read them in place but never change them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "korvane/VornApi.h"

namespace korvane {

#pragma pack(push, 1)

// Reply 0x1012, MarketFeed's exchange record unchanged.
struct TExchangeInfo {
  char ExchangeNo[11];
  char ExchangeName[51];
};
static_assert(sizeof(TExchangeInfo) == 62);

// Replies 0x103B, 0x1042, 0x1044, 0x1048, 0x1049 and the pairs copied out by
// the code-table getters.
struct TCodePair {
  char Code[101];
  char Value[101];
};
static_assert(sizeof(TCodePair) == 202);

// Reply 0x10B2: an option contract and the strike text to show for it.
struct TStrikeTextRow {
  char ContractNo[101];
  char StrikeText[11];
};
static_assert(sizeof(TStrikeTextRow) == 112);

// Reply 0x1046.
struct TCommodityMapPair {
  char CommodityNo[21];
  char MappedNo[21];
};
static_assert(sizeof(TCommodityMapPair) == 42);

// Reply 0x2062.
struct TConfigSwitch {
  char Key[48];
  std::int32_t Value;
  std::uint8_t Flag;
};
static_assert(sizeof(TConfigSwitch) == 53);

// Access-side records kept whole; each begins with its key text.
// A plate: its key, its name (UTF-8) and the parent plate's key (at the top
// level a group code: "CHN", "FOR", "OTHERS", "DELAYQUOTE").
struct TPlateInfo {
  union {
    char Data[93];  // the whole record, key first
    struct {
      char Key[21];
      char Name[51];
      char ParentKey[21];
    };
  };
};
static_assert(sizeof(TPlateInfo) == 93 && offsetof(TPlateInfo, ParentKey) == 72);

// One item of a plate: the plate's key, the item's kind ('C' a commodity,
// whose contracts the plate lists; 'V' a virtual contract such as a main one) and its code.
struct TPlateContract {
  union {
    char Data[73];  // the whole record, plate key first
    struct {
      char PlateKey[21];
      char Kind;
      char Code[51];
    };
  };
};
static_assert(sizeof(TPlateContract) == 73 && offsetof(TPlateContract, Code) == 22);

struct TCompanyInfo {
  char Data[63];  // key text first
};
static_assert(sizeof(TCompanyInfo) == 63);

struct TCommodityF10 {
  std::uint8_t Data[4286];
  char CommodityKey[21];
};
static_assert(sizeof(TCommodityF10) == 4307);

// Reply 0x2012: the package record of the access side (the first 563 bytes
// of the record slot 3 copies out).
struct TPackageInfo {
  char PackageNo[11];  // '2' first: all exchanges
  std::uint8_t Data[552];
};
static_assert(sizeof(TPackageInfo) == 563);

// Replies 0x1222, 0x1224, 0x1226: MarketFeed's trading-time records.
struct TTimeTemplateRecord {
  char TemplateNo[11];
  std::uint32_t Time;  // HHMMSSmmm
  char Kind;           // '3' opens a period, '4' or '5' closes it
  char Day;            // day offset
};
static_assert(sizeof(TTimeTemplateRecord) == 17);

struct TCommodityTimeRecord {
  char CommodityNo[21];
  char TemplateNo[11];
};
static_assert(sizeof(TCommodityTimeRecord) == 32);

struct TCommodityTempTimeRecord {
  char CommodityNo[21];
  char TemplateNo[11];
  std::uint32_t FirstDate;  // YYYYMMDD
  std::uint32_t LastDate;
};
static_assert(sizeof(TCommodityTempTimeRecord) == 40);

// A trading-period boundary, a trading minute or an opening point of a
// template (GetTimeSegment, GetTradingTimes).
struct TTimeSegment {
  std::int16_t Position;
  std::uint32_t Start;  // HHMMSSmmm
  std::uint32_t End;
  char Kind;
  char Day;
  std::int16_t Mark;
};
static_assert(sizeof(TTimeSegment) == 14);

// A notice ClientLink broadcasts to the category-7 subscribers through
// ICommonUISpi::OnCommonUI, whose value is then the address of this record
// (valid during the call): kind 4096 a main contract moved to another
// month, kind 256 the result of a watch-list synchronisation.
struct TCommonNotice {
  std::uint32_t Kind;
  char Time[21];  // local time "YYYY-MM-DD hh:mm:ss"
  std::int32_t Value;
  std::uint32_t TextLength;
  char Text[991];
};
static_assert(sizeof(TCommonNotice) == 1024);

#pragma pack(pop)

// Fields of the 312-byte commodity core that ClientLink reads beyond those
// TCommodityCore names (the core travels unchanged from MarketFeed).
inline char CoreUnderlyingKind(const TCommodityCore& core) {
  return reinterpret_cast<const char*>(&core)[115];
}
// Position i (1 to 3): the operator between leg i-1 and leg i.
inline char CoreLegOperator(const TCommodityCore& core, int i) {
  return reinterpret_cast<const char*>(&core)[244 + i];
}
inline double CoreLegRatio(const TCommodityCore& core, int i) {
  double v;
  std::memcpy(&v, reinterpret_cast<const char*>(&core) + 248 + 8 * i, sizeof v);
  return v;
}
inline std::uint64_t CoreLegQuantity(const TCommodityCore& core, int i) {
  std::uint64_t v;
  std::memcpy(&v, reinterpret_cast<const char*>(&core) + 280 + 8 * i, sizeof v);
  return v;
}

struct TCommodityEntry;
struct TContractEntry;

// ---- Entries handed out by pointer (in-process, natural layout) -----------

struct TExchangeEntry {
  TExchangeInfo Info;
  // Read through GetCommodities / GetOptionCommodities, not directly.
  std::map<std::string, TCommodityEntry*, std::less<>> Commodities;
  std::map<std::string, TCommodityEntry*, std::less<>> OptionCommodities;
};

struct TCommodityEntry {
  const TCurrency* Currency;  // null without one
  TExchangeEntry* Exchange;   // null without one
  // Commodity entries, except for option commodities whose underlying kind is
  // 'S' or 'I': there the first one is the underlying TContractEntry.
  const void* Related[4];
  TCommodityCore Core;
  std::uint64_t ContractCount;
  std::uint64_t SeriesCount;
};

struct TContractEntry {
  TCommodityEntry* Commodity;
  char ContractNo[101];  // EXCH|T|COMMODITY|CONTRACT
};

struct TStrikeEntry {
  double StrikeValue;
  char StrikeText[11];
  const TContractEntry* Call;
  const TContractEntry* Put;
};

// A plate and its contracts in arrival order (the contract records keep
// their address while the list grows).
struct TPlateEntry {
  TPlateInfo Info;
  std::vector<std::unique_ptr<TPlateContract>> Contracts;
};

struct TSeriesEntry {
  TCommodityEntry* Commodity;
  const TContractEntry* Underlying;  // null without one
  char SeriesNo[51];                 // commodity code, '|', month part
  std::uint32_t ExpiryDate;          // 20501208 until the server names it
  std::int16_t Days;
  std::map<double, TStrikeEntry> Strikes;
  std::vector<const TStrikeEntry*> Ascending;
};

#pragma pack(push, 1)
// A spread definition, copied out by value (349 bytes).
struct TSpreadDefEntry {
  char Name[51];
  char Code[101];
  const TContractEntry* Legs[4];
  std::uint64_t LegQty[4];
  char LegDirect[4];  // 'B' or 'S'
  std::uint64_t LegCount;
  double PriceTick;
  std::uint8_t Precision;
  char TradeMode;  // 'N', 'T', 'C' or the spread commodity's mode
  char Formula[101];
  double PriceNumerator;
  std::uint16_t PriceDenominator;
};
static_assert(sizeof(TSpreadDefEntry) == 349);
#pragma pack(pop)

}  // namespace korvane
