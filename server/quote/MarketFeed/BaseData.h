// The base data of quote source 0: exchanges, currencies and commodities
// from the installation's base-data files, contracts from the quote server's
// contract pages, option series with their strikes and contract names.
// Entries are created once and never move or go away, so pointers handed out
// stay valid for the life of the store. The tables sit behind one
// reader-writer lock: loading and late insertions (AddWContract) write,
// every lookup reads.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "CodeMaps.h"
#include "korvane/VornApi.h"

namespace marketfeed {

// A contract and its quote state. The receive thread owns the working copy
// and publishes it, whole, under a sequence lock into `published`, which the
// contract's Snapshot/Bid/Ask point into; other threads copy it out with
// CopyQuote.
struct TContractEntry {
  korvane::TContract contract{};
  std::atomic<std::uint32_t> sequence{0};
  std::atomic<bool> quoted{false};
  // Snapshot (1,152 bytes), bid and ask depth (160 each), as 8-byte words.
  static constexpr std::size_t kWords = (sizeof(korvane::TQuoteSnapshot) + 2 * sizeof(korvane::TDepth)) / 8;
  alignas(8) std::uint64_t published[kWords] = {};
  korvane::TQuoteSnapshot work{};  // receive thread only
  korvane::TDepth workBid{};
  korvane::TDepth workAsk{};

  // Receive thread: the first quote creates the snapshot (DateTime flag set).
  void EnsureQuoted();
  // Receive thread: publishes the working copy.
  void Publish();
  // Any thread: a consistent copy; false before the first quote.
  bool CopyQuote(korvane::TQuoteSnapshot* snapshot, korvane::TDepth* bid, korvane::TDepth* ask) const;
};
static_assert(sizeof(korvane::TQuoteSnapshot) % 8 == 0 && sizeof(korvane::TDepth) % 8 == 0);

struct TCommodityEntry {
  korvane::TCommodity commodity{};
  std::string fileCode;        // column 0 as read
  std::string underlyingCode;  // kinds 'S'/'I': the underlying contract's code
  std::string related[4];      // columns 14 to 17
};

struct TSeriesEntry {
  korvane::TOptionSeries series{};
  std::map<double, std::unique_ptr<korvane::TStrike>> strikes;
  std::vector<const korvane::TStrike*> strikeList;
};

// Spread ticks: legs' ticks and precisions combined by the operators
// (operator '/' gives 0.0001 and 4 places).
void CombineSpreadTick(const double* ticks, const std::uint8_t* precisions, const char* operators, int legs,
                       double* tick, std::uint8_t* precision);
// Decimal places of a tick (0 to 9).
std::uint8_t TickDecimals(double tick);
// The commodity part of a contract code: up to the third '|'; empty when
// the code has fewer parts.
std::string CommodityPartOf(const std::string& code);

class TBaseStore {
 public:
  // The code maps that rewrite the commodity file's codes (set before
  // LoadFiles; null: none).
  void SetCodeMaps(const TCodeMaps* maps) { maps_ = maps; }
  // The exchange-spread switch of the quote settings: two-leg calendar
  // spreads ('S') and spreads of two commodities ('M') get a reversed
  // companion under the exchange "SPD" (legs exchanged), and each of their
  // contracts a companion contract (months reversed). Set before LoadFiles.
  void SetReverseSpreads(bool on) { reverseSpreads_ = on; }
  // The companion of an exchange spread code, or the exchange spread of a
  // companion code; empty when none.
  std::string CompanionOf(const std::string& code) const;
  std::string ExchangeSpreadOf(const std::string& companion) const;
  // Every companion commodity with the spread commodity it mirrors.
  std::vector<std::pair<std::string, std::string>> CompanionCommodities() const;
  // Files of config/BaseData below `serverFolder`: exchanges, currencies and
  // commodities. languageIndex picks the name column (0, 1 or 2). Missing
  // files are skipped.
  void LoadFiles(const std::string& serverFolder, int languageIndex);
  // The contract-name file and the option-expiry file (after the contracts).
  void LoadLateFiles(const std::string& serverFolder, int languageIndex, std::uint32_t today);
  // Inserts a contract of a known commodity; the entry (new or existing), or
  // null when the commodity is unknown or the code malformed.
  TContractEntry* InsertContract(const std::string& code);
  // Links option commodities to their underlyings and builds the series
  // and strikes from the stored contracts (once, after the contract list).
  void BuildOptions();

  std::size_t ExchangeCount() const;
  std::size_t CommodityCount() const;
  std::size_t ContractCount() const;
  std::size_t CurrencyCount() const;

  TContractEntry* FindEntry(const std::string& code) const;
  const korvane::TContract* FindContract(const std::string& code) const;
  const korvane::TCommodity* FindCommodity(const std::string& code) const;
  bool ContractName(const std::string& code, std::string* name) const;

  // The paged getters of the facade.
  int GetExchanges(const char* fromKey, const korvane::TExchange** out, int max, bool next) const;
  int GetCommodityCount(const char* exchangeNo) const;
  int GetCommodities(const char* exchangeNo, const char* fromKey, const korvane::TCommodity** out, int max,
                     bool next) const;
  int GetContractCount(const char* commodityNo) const;
  int GetContracts(const char* commodityNo, const char* fromKey, const korvane::TContract** out, int max,
                   bool next) const;
  int GetCurrencies(const char* fromKey, korvane::TCurrency* out, int max, bool next) const;
  int GetOptionSeriesCount(const char* commodityNo) const;
  int GetOptionSeries(const char* commodityNo, const char* fromKey, const korvane::TOptionSeries** out, int max,
                      bool next) const;
  int GetStrikeCount(const char* seriesNo) const;
  int GetStrikes(const char* seriesNo, int first, const korvane::TStrike** out, int max) const;
  int GetOptionUnderlying(const char* seriesNo, const korvane::TContract** out) const;
  // A series' remaining days and its commodity's exercise style.
  bool SeriesTerms(const char* seriesNo, int* days, char* style) const;
  // The underlying contract of an option contract, or null.
  const korvane::TContract* UnderlyingOf(const korvane::TContract* option) const;
  // The definitions of the listed two-leg spreads (commodity type 'S',
  // codes EXCH|S|COMM|M1|M2 whose legs are stored): legs, quantities and
  // directions from the commodity, formula "A-B". Built once after the
  // contract list; a definition's snapshot is its contract's.
  void BuildExchangeSpreads();
  int ExchangeSpreadCount() const;
  // The spread map (slots 78/79): a spread's code with the text of its
  // legs. BuildExchangeSpreads enters every listed spread it defines
  // (DCE|S|A|2305|2309 -> "DCE|F|A|2305-DCE|F|A|2309", the legs joined by the
  // commodity's operator), so a user's formula over the same legs finds the
  // contract the exchange lists for it. AddSpreadText enters one more pair
  // (the contract-year roll's); an existing code keeps its text, and an
  // empty or over-long code or text is refused (false).
  bool AddSpreadText(const std::string& code, const std::string& legsText);
  int SpreadTextCount() const;
  // Paged by code as 202-byte rows: code char[101], legs text char[101];
  // from the first row for an empty key, else from the key's row (the one
  // after it with next true; one row at most with next false); an unknown
  // key gives 0.
  int GetSpreadTexts(const char* fromKey, void* out202, int max, bool next) const;
  // The paging convention over the definitions by code.
  int CopyExchangeSpreads(const char* fromKey, korvane::TContractDetail* out, int max, bool next) const;
  bool HasExchangeSpread(const std::string& code) const;

  // "SPD" spreads of the quote server (commodities of the exchange "SPD"):
  // this source names them by their legs, e.g. DCE|F|A|2305-DCE|F|A|2309
  // for SPD|s|A|2305|2309, with "[1:2]" after the legs when a price
  // coefficient is not 1. AddSpdCode (while the contract pages arrive)
  // makes the definition and answers the local code, empty when the
  // commodity lacks its legs or the code its fields. ResolveSpdSpreads
  // (once, after the contract list) finds the legs, drops definitions
  // with a missing leg, pairs an "A-B" spread with the spread the exchange
  // lists over the same legs and stores the spread's contract under its
  // local code; its definition then joins the listed spreads' (slots
  // 57/58). The local codes resolved, each with its server code.
  std::string AddSpdCode(const std::string& serverCode);
  // Whether a code belongs to an "SPD" commodity of the commodity file
  // (not a reversed companion, whose contracts this store makes itself).
  bool IsServerSpdCode(const std::string& code) const;
  std::vector<std::pair<std::string, std::string>> ResolveSpdSpreads();
  // The definition of a spread contract (listed or "SPD"); false when none.
  bool SpreadDefinition(const std::string& code, korvane::TContractDetail* out) const;
  // An "SPD" spread's paired listed spread, or the "SPD" spread a listed
  // spread is paired with; empty when none.
  std::string SpdPairOf(const std::string& code) const;
  // The code to ask the history server for when it has nothing under a
  // code: a main contract's current month (from the 338/339 records);
  // empty when none.
  std::string AlternativeCode(const std::string& code) const;

  // Strike texts of options (reply 2978): an existing code keeps its text.
  void AddStrikeText(const std::string& optionCode, const std::string& text);
  int StrikeTextCount() const;
  // Paged as 112-byte rows: option code char[101], strike text char[11].
  int GetStrikeTexts(const char* fromKey, void* out112, int max, bool next) const;
  // Virtual contracts (a main contract and the month it stands for): the
  // previous target when it changed, else null.
  const korvane::TContract* SetVirtual(const std::string& virtualCode, const std::string& realCode, bool* changed);
  const korvane::TContract* FindVirtual(const std::string& virtualCode) const;
  // The virtual contracts with their targets, paged by virtual code.
  int VirtualCount() const;
  int GetVirtuals(const char* fromKey, korvane::TVirtualContract* out, int max, bool next) const;

  // Lookups of the option groups, names and file values (BaseLookups.cpp).
  // The exchanges that list option commodities, paged by exchange code
  // (TExchange references), and their option commodities (TCommodity
  // references): of one exchange, or of all when exchangeNo is empty.
  int OptionExchangeCount() const;
  int GetOptionExchanges(const char* fromKey, const void** out, int max, bool next) const;
  int OptionCommodityCount(const char* exchangeNo) const;
  int GetOptionCommodities(const char* exchangeNo, const char* fromKey, const void** out, int max, bool next) const;
  // A series' name: its commodity's name and the series code after the
  // commodity code and its '|' (at most 50 characters); false for an
  // unknown series.
  bool SeriesName(const char* seriesNo, std::string* name) const;
  // The paging convention over a series' strikes from the strike whose
  // value is the leading whole number of strikeText (the lowest strike for
  // an empty text).
  int FindStrike(const char* seriesNo, const char* strikeText, const korvane::TStrike** out, int max,
                 bool next) const;
  // The contract-name table as 202-byte rows {code char[101], name char[101]}.
  int ContractNameCount() const;
  int GetContractNames(const char* fromKey, void* out202, int max, bool next) const;
  // The stock-contract file (code and number per line); a code keeps its
  // first number. StockValue: false for a code the file does not name.
  void LoadStockValues(const std::string& path);
  // The underlying contracts of a series (slot 28): the stock or index
  // contract of an 'S' or 'I' option commodity, else the series' own
  // underlying, else the underlying commodity's contracts (from fromKey,
  // paged) whose month is not before the series' (three month characters
  // on ZCE, four elsewhere).
  int GetOptionUnderlyings(const char* seriesNo, const char* fromKey, const korvane::TContract** out, int max,
                           bool next) const;
  // Overwrites a listed spread's four leg quantities; false when the code
  // is no listed spread.
  bool SetExchangeSpreadQuantities(const std::string& code, const std::uint64_t quantities[4]);
  bool StockValue(const std::string& code, double* value) const;

 private:
  struct ExchangeEntry {
    korvane::TExchange exchange{};
    std::map<std::string, TCommodityEntry*> commodities;
  };
  void ReadExchanges(const std::string& path, int languageIndex);
  void ReadCurrencies(const std::string& path);
  bool StoreCommodity(const std::vector<std::string>& f, int languageIndex, bool deferredPass);
  ExchangeEntry* ExchangeFor(const std::string& code);
  TContractEntry* InsertLocked(const std::string& code);
  bool AddSpreadTextLocked(const std::string& code, const std::string& legsText);
  TContractEntry* InsertUnder(TCommodityEntry& commodity, const std::string& code);
  const TCommodityEntry* CommodityLocked(const std::string& code) const;
  // The one contract of a commodity; null when it has none or several.
  const korvane::TContract* SoleContractLocked(const std::string& commodityKey) const;

  const TCodeMaps* maps_ = nullptr;
  bool reverseSpreads_ = false;
  void AddReverseCommodity(const TCommodityEntry& spread, int languageIndex);
  std::map<std::string, std::string> companionCommodity_;  // spread commodity -> companion commodity
  std::map<std::string, std::string> companionOf_;         // exchange spread code -> companion code
  std::map<std::string, std::string> exchangeOf_;          // companion code -> exchange spread code
  mutable std::shared_mutex mutex_;
  std::map<std::string, std::unique_ptr<ExchangeEntry>> exchanges_;
  std::map<std::string, std::unique_ptr<korvane::TCurrency>> currencies_;
  std::map<std::string, std::unique_ptr<TCommodityEntry>> commodities_;
  std::map<std::string, TCommodityEntry*> byFileCode_;
  std::map<std::string, std::unique_ptr<TContractEntry>> contracts_;
  std::map<std::string, std::string> names_;
  std::map<std::string, double> stockValues_;
  std::set<std::string> optionCommodities_;
  std::map<std::string, std::unique_ptr<TSeriesEntry>> series_;
  std::map<const korvane::TContract*, const korvane::TContract*> underlyingOf_;
  std::map<std::string, const korvane::TContract*> virtual_;
  std::map<std::string, std::string> strikeTexts_;
  std::map<std::string, std::pair<korvane::TContractDetail, const TContractEntry*>> exchangeSpreads_;
  std::map<std::string, std::string> spreadTexts_;  // spread code -> text of its legs
  struct SpdPending {
    korvane::TContractDetail detail{};
    std::string legCodes[4];
    std::string serverCode;
    std::string commodity;  // the "SPD" commodity key
    int rateLeg = -1;       // the rate's leg (2 or 3), its code the rate commodity key and '|'
  };
  std::map<std::string, SpdPending> spdPending_;       // by local code
  std::map<std::string, std::string> spdPair_;         // both directions
  std::map<std::string, std::set<std::string>> spdContracts_;  // "SPD" commodity -> local codes
};

}  // namespace marketfeed
