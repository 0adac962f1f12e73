// ClientLink's reference-data cache: exchanges, currencies, commodities,
// contracts, code tables, option chains, spread definitions and the access
// lists, filled from the server's replies on the reader threads and read by
// the IClientLink getters on any thread. Entries never move or vanish once
// inserted (plug-ins keep pointers to them).
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/ClientLinkRefData.h"
#include "korvane/OptionMath.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/QuotePipeRecords.h"
#include "korvane/TradeApi.h"
#include "korvane/VornApi.h"

namespace clientlink {

using korvane::TCodePair;
using korvane::TCommodityEntry;
using korvane::TCommodityF10;
using korvane::TCommodityInfo;
using korvane::TCommodityMapPair;
using korvane::TCompanyInfo;
using korvane::TConfigSwitch;
using korvane::TContractEntry;
using korvane::TContractInfo;
using korvane::TCurrency;
using korvane::TExchangeEntry;
using korvane::TExchangeInfo;
using korvane::TOptionSeriesRow;
using korvane::TPlateContract;
using korvane::TPlateEntry;
using korvane::TPlateInfo;
using korvane::TQuoteAddr;
using korvane::TSeriesEntry;
using korvane::TSiteInfo;
using korvane::TSpreadDefEntry;
using korvane::TStrikeEntry;
using korvane::TStrikeTextRow;

// The two texts at the head of a commodity record: the currency code comes
// first and the exchange number second (MarketFeed's commodity entry
// references its currency first and ServiceHost copies the two in order).
std::string_view CommodityInfoCurrency(const TCommodityInfo& rec);
std::string_view CommodityInfoExchange(const TCommodityInfo& rec);

// A virtual-contract update (reply 0x1042/0x1049) as the loader reports it.
struct TVirtualChange {
  bool Changed = false;                 // the target of a known code changed
  const TContractEntry* Old = nullptr;  // target before
  const TContractEntry* New = nullptr;  // target after
  std::string OldCode;                  // empty without an old target
  std::string NewCode;
};

class TRefData {
 public:
  TRefData();
  TRefData(const TRefData&) = delete;
  TRefData& operator=(const TRefData&) = delete;

  // 0 Simplified Chinese, 1 Traditional Chinese (1028), 2 English (1033).
  void SetLanguage(std::uint16_t languageId);
  void SetLanguageIndex(int index) { languageIndex_.store(index); }
  int LanguageIndex() const { return languageIndex_.load(); }

  // ---- Quote base data, one record at a time (reader thread) -------------
  void AddCurrency(const TCurrency& rec);
  void AddExchange(const TExchangeInfo& rec);
  void AddCommodity(const TCommodityInfo& rec);
  void AddContract(const TContractInfo& rec);
  void AddContractName(const TCodePair& rec);
  TVirtualChange UpdateVirtualContract(const TCodePair& rec);
  void AddSpreadContractCode(const TCodePair& rec);
  void AddCommodityMap(const TCommodityMapPair& rec);
  void AddOptionContractCode(const TCodePair& rec);
  void AddOptionStrike(const TStrikeTextRow& rec);

  // Derived structures (option chains and spread definitions).
  void LinkPass();                                 // end of the contract list
  void BuildOptionSeries();                        // end of the strike-pair list
  void CompleteSeries(const TOptionSeriesRow& rec);
  // One 749-byte spread configuration; true when a local definition was made
  // or updated.
  bool MakeLocalSpreadDef(const void* config749);
  // Removes the local definition with that code; false when there is none.
  bool RemoveLocalSpreadDef(std::string_view code);

  // ---- Access lists (reader thread) --------------------------------------
  void AddQuoteAddress(const TQuoteAddr& rec);
  void AddTradeAddress(const TSiteInfo& rec);
  void AddPlate(const TPlateInfo& rec);
  void AddPlateContract(const TPlateContract& rec);
  void AddConfigSwitch(const TConfigSwitch& rec);
  void AddCompany(const TCompanyInfo& rec);
  void AddCommodityF10(const TCommodityF10& rec);
  void ClearQuoteRights();
  void AddQuoteRight(std::string_view code);

  // ---- Getters (IClientLink slots) ---------------------------------------
  int GetQuoteAddressCount() const;                                                    // 5
  int GetQuoteAddresses(const char* key1, const char* key2, TQuoteAddr* out, int max, bool next) const;  // 6
  int GetTradeAddressCount() const;                                                    // 7
  int GetTradeAddresses(const char* key1, const char* key2, TSiteInfo* out, int max, bool next) const;  // 8
  int GetPlateCount() const;                                                           // 9
  int GetPlates(int start, const TPlateEntry** out, int max) const;                    // 10
  int GetPlateContractCount(const char* plate) const;                                  // 11
  int GetPlateContracts(const char* plate, int start, const TPlateContract** out, int max) const;  // 12
  int GetExchangeCount() const;                                                        // 17
  int GetExchanges(const char* fromKey, const TExchangeEntry** out, int max, bool next) const;  // 18
  int GetCommodityCount(const char* exchange) const;                                   // 19
  int GetCommodities(const char* exchange, const char* fromKey, const TCommodityEntry** out, int max,
                     bool next) const;                                                 // 20
  int GetContractCount(const char* commodity) const;                                   // 21
  int GetContracts(const char* commodity, const char* fromKey, const TContractEntry** out, int max,
                   bool next) const;                                                   // 22
  const TContractEntry* GetVirtualContract(const char* code) const;                    // 23
  int GetContractCodeInfo(const char* code, char* out101) const;                       // 24
  int GetContractShortCode(const char* code, char* out101) const;                      // 25
  int GetContractDisplayName(const char* code, char* out101) const;                    // 26
  int GetOptionExchangeCount() const;                                                  // 27
  int GetOptionExchanges(const char* fromKey, const TExchangeEntry** out, int max, bool next) const;  // 28
  int GetOptionCommodityCount(const char* exchange) const;                             // 29
  int GetOptionCommodities(const char* exchange, const char* fromKey, const TCommodityEntry** out, int max,
                           bool next) const;                                           // 30
  int GetOptionSeriesCount(const char* commodity) const;                               // 31
  int GetOptionSeries(const char* commodity, const char* fromKey, const TSeriesEntry** out, int max,
                      bool next) const;                                                // 32
  int GetOptionUnderlying(const char* series, const char* fromKey, const TContractEntry** out, int max,
                          bool next) const;                                            // 33
  int GetOptionSeriesName(const char* series, char* out101) const;                     // 34
  int GetOptionStrikeCount(const char* series) const;                                  // 35
  int GetOptionContractsByIndex(const char* series, int index, const TStrikeEntry** out, int max,
                                bool ascending) const;                                 // 36
  int GetOptionStrikes(const char* series, const char* fromStrike, const TStrikeEntry** out, int max,
                       bool next) const;                                               // 37
  int FormatContractPrice(double price, const TCommodityEntry* commodity, char* out, bool showDenominator,
                          bool groupThousands) const;                                  // 38
  int GetSpreadDefCount(char kind) const;                                              // 43
  int GetSpreadDefs(const char* fromKey, TSpreadDefEntry* out, int max, bool next, char kind) const;  // 44
  // 183; quoteCompany: first key field of the current real-time address.
  int IsOutsideQuoteRights(const char* code, std::string_view quoteCompany) const;
  int GetCommodityF10(const char* key, TCommodityF10* out) const;                      // 191 (cached part)
  bool IsContract(std::string_view code) const;                                        // 194 filter
  int GetSpreadContractCount() const;                                                  // 203
  int GetSpreadContracts(const char* fromKey, TCodePair* out, int max, bool next) const;  // 204
  int GetVirtualContractCount() const;                                                 // 205
  int GetVirtualContracts(const char* fromKey, TCodePair* out, int max, bool next) const;  // 206
  const TContractEntry* FindSpreadContract(const char* text) const;                    // 219
  int GetCompanyCount() const;                                                         // 233
  int GetCompanies(const char* fromKey, TCompanyInfo* out, int max, bool next) const;  // 234
  int GetMainContract(const char* code, char* out101) const;                           // 240
  int GetContractNameCount() const;                                                    // 241
  int GetContractNames(const char* fromKey, TCodePair* out, int max, bool next) const; // 242
  int GetConfigSwitchCount() const;                                                    // 244
  int GetConfigSwitches(const char* fromKey, TConfigSwitch* out, int max, bool next) const;  // 245
  int GetCommodityTypeMask(const char* commodity) const;                               // 254
  int IsSpreadListed(const char* code) const;                                          // 259
  int HasContract(const char* code) const;                                             // 264

  // ---- Lookups of the client-side pricing and trading-time arithmetic ------
  // Remaining days and exercise style of a cached option series; false when
  // the series is not cached.
  bool FindOptionSeriesTerms(std::string_view series, korvane::OptionSeriesTerms* out) const;
  // The commodity whose trading times a code follows: a contract's own, or
  // that of the first leg of a local spread definition; empty when none.
  std::string TradingTimeCommodity(std::string_view code) const;
  bool IsCommodity(std::string_view code) const;

 private:
  using Lock = std::shared_mutex;
  struct TSpreadDefSlot {
    TSpreadDefEntry Def;
    std::uint8_t Listed;
  };

  // Unlocked helpers (callers hold lock_).
  const TContractEntry* FindContract(std::string_view code) const;
  const TCommodityEntry* FindCommodity(std::string_view code) const;
  const TSpreadDefEntry* FindSpreadDef(std::string_view code) const;
  bool ShortCodeOf(std::string_view code, std::string& out) const;
  bool DisplayNameOf(std::string_view code, std::string& out) const;
  bool SpreadText(std::string_view code, bool displayNames, std::string& out) const;
  bool ApplyCommodityMap(std::string& code) const;
  void LinkSpreadDefs();
  void MakeExchangeSpreadDef(const TCommodityEntry& spread, const TContractEntry& contract);

  // Guards every table and field below. Written by the reader threads,
  // read by callers on any thread; never held across a callback.
  mutable Lock lock_;

  std::atomic<int> languageIndex_{0};  // set by Start, read by the code texts

  std::map<std::string, TCurrency, std::less<>> currencies_;
  std::map<std::string, TExchangeEntry, std::less<>> exchanges_;
  std::map<std::string, TCommodityEntry, std::less<>> commodities_;
  std::map<std::string, TContractEntry, std::less<>> contracts_;
  std::map<std::string, std::map<std::string, const TContractEntry*, std::less<>>, std::less<>> spreadContracts_;
  std::map<std::string, const TContractEntry*, std::less<>> virtualContracts_;
  std::map<std::string, std::string, std::less<>> spreadCodes_;
  std::map<std::string, std::string, std::less<>> commodityMap_;
  std::map<std::string, std::string, std::less<>> optionCodes_;
  std::map<std::string, std::string, std::less<>> optionStrikes_;
  std::map<std::string, std::string, std::less<>> contractNames_;
  std::map<std::string, std::string, std::less<>> contractUnderlyings_;
  std::map<std::string, TExchangeEntry*, std::less<>> optionExchanges_;
  std::map<std::string, TCommodityEntry*, std::less<>> optionCommodities_;
  std::map<std::string, TSeriesEntry, std::less<>> series_;
  std::map<std::string, TSpreadDefSlot, std::less<>> exchangeSpreadDefs_;
  std::map<std::string, TSpreadDefEntry, std::less<>> localSpreadDefs_;
  std::map<std::string, std::int32_t, std::less<>> typeMasks_;

  std::map<std::string, TQuoteAddr, std::less<>> quoteAddresses_;
  std::map<std::string, TSiteInfo, std::less<>> tradeAddresses_;
  std::map<std::string, TPlateEntry, std::less<>> plates_;
  std::vector<const TPlateEntry*> plateOrder_;
  std::map<std::string, TConfigSwitch, std::less<>> configSwitches_;
  std::map<std::string, TCompanyInfo, std::less<>> companies_;
  std::map<std::string, TCommodityF10, std::less<>> f10_;
  std::set<std::string, std::less<>> quoteRights_;
};

}  // namespace clientlink
