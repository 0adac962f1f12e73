// TVornApiEx: the IVornApi of quote source types 1 (older framed protocol),
// 2 (CTP market data) and 4 (Hundsun quote push) on top of one simpler
// source (IQuoteApi). The adapter keeps the base data the trade side feeds
// (AddCommodity, SaveContract) and a few local name and currency files, the
// snapshot and depth of every contract, the quote subscribers per contract
// and the link events. The slots of the maker's source that it does not
// serve (history, time lines, sorts, templates, the code maps and tables of
// source 0) are in AdapterSlots.cpp: each logs its first call and answers
// 0 or null.
//
// Locks: the base-data tables are behind a reader-writer lock (the feed
// writes, every getter reads); each contract's snapshot and depth are
// written by the intake under a per-contract sequence count, so GetSnapshot
// and GetDepth copy a consistent state without blocking the intake; the
// subscription tables have their own lock. No lock of ours is held while a
// subscriber or the source is called.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "QuoteLog.h"
#include "QuoteSource.h"
#include "SelfSpreads.h"
#include "SubscriberSet.h"
#include "korvane/VornApi.h"

namespace marketfeed {

class TVornApiEx : public korvane::IVornApi, public IVornApiEx {
 public:
  // Makes the source of a type; the default makes the built-in sources.
  using SourceMaker = std::function<std::unique_ptr<IQuoteApi>(char type, IVornApiEx* owner,
                                                               const std::string& serverFolder)>;
  // serverFolder: the installation's server folder (config/, log/ and
  // plugins/ below it); empty: the folder MarketFeed lies in, two levels up.
  explicit TVornApiEx(char type, std::string serverFolder = {}, SourceMaker maker = {});
  ~TVornApiEx();
  TVornApiEx(const TVornApiEx&) = delete;
  TVornApiEx& operator=(const TVornApiEx&) = delete;

  // ---- IVornApi ----
  std::int32_t RegisterSpi(korvane::IVQuoteEventSpi* spi) override;
  std::int32_t UnregisterSpi(korvane::IVQuoteEventSpi* spi) override;
  std::int32_t Reconnect() override;
  bool IsReady() override { return ready_.load(); }
  std::int32_t GetQuoteAddr(korvane::TQuoteAddr* out) override;
  std::int32_t GetExchangeCount() override;
  std::int32_t GetExchanges(const char* fromKey, const korvane::TExchange** out, std::int32_t max, bool next) override;
  std::int32_t GetCommodityCount(const char* exchangeNo) override;
  std::int32_t GetCommodities(const char* exchangeNo, const char* fromKey, const korvane::TCommodity** out,
                              std::int32_t max, bool next) override;
  std::int32_t GetContractCount(const char* commodityNo) override;
  std::int32_t GetContracts(const char* commodityNo, const char* fromKey, const korvane::TContract** out,
                            std::int32_t max, bool next) override;
  const korvane::TContract* FindVirtualContract(const char* key) override;
  bool GetSpreadCode(const char* key, char* out101) override;
  std::int32_t SaveContract(const void* contract, bool last) override;
  bool GetContractCode(const char* key, char* out101) override;
  bool GetContractName(const char* key, char* out101) override;
  std::int32_t GetCurrencyCount() override;
  std::int32_t GetCurrencies(const char* fromKey, korvane::TCurrency* out, std::int32_t max, bool next) override;
  std::int32_t SubscribeQuote(const char (*keys)[101], std::int32_t n, korvane::IVQuoteDataSpi* spi) override;
  std::int32_t UnsubscribeQuote(const char (*keys)[101], std::int32_t n, korvane::IVQuoteDataSpi* spi) override;
  std::int32_t UnsubscribeAll(korvane::IVQuoteDataSpi* spi) override;
  std::int32_t GetSnapshot(const char* key, korvane::TQuoteSnapshot* out) override;
  std::int32_t GetDepth(const char* key, korvane::TDepth* bid, korvane::TDepth* ask) override;
  bool GetDepthField(const korvane::TContract* contract, std::int32_t fieldId, korvane::TQuoteField* out) override;
  // positions (four bytes, may be null): the level (from 1; 0 none) whose
  // price and whose quantity carry implied orders, bid first, then ask.
  bool GetImpliedDepth(const korvane::TContract* contract, korvane::TDepth* bid, korvane::TDepth* ask,
                       std::uint8_t* positions) override;
  std::int32_t OpenAddr(const korvane::TQuoteAddr* addr) override;
  std::int32_t SetCompany(char sourceType, const char* companyNo, std::uint16_t languageId) override;
  char GetSourceType() override { return type_.load(); }
  std::int32_t AddCommodity(const void* commodity) override;
  std::int32_t SwitchSource(char sourceType, const char* companyNo, std::uint16_t languageId) override;
  // Exchange groups: the exchanges that list option commodities, and their
  // option commodities.
  std::int32_t GetExchangeGroupCount() override;
  std::int32_t GetExchangeGroups(const char* fromKey, const void** out, std::int32_t max, bool next) override;
  std::int32_t GetGroupCommodityCount(const char* groupNo) override;
  std::int32_t GetGroupCommodities(const char* groupNo, const char* fromKey, const void** out, std::int32_t max,
                                   bool next) override;
  // Option series (built when the base data completes: an option
  // commodity's contracts grouped by the text before their 'C' or 'P',
  // each series under the futures contract of its month, a strike listed
  // when both its call and its put exist), their strikes and pricing.
  std::int32_t GetOptionSeriesCount(const char* commodityNo) override;
  std::int32_t GetOptionSeries(const char* commodityNo, const char* fromKey, const korvane::TOptionSeries** out,
                               std::int32_t max, bool next) override;
  std::int32_t GetOptionUnderlying(const char* seriesNo, const char* fromKey, const korvane::TContract** out,
                                   std::int32_t max, bool next) override;
  std::int32_t GetStrikeCount(const char* seriesNo) override;
  std::int32_t GetStrikes(const char* seriesNo, std::int32_t first, const korvane::TStrike** out,
                          std::int32_t max) override;
  std::int32_t CalcOptionPrice(const char* seriesNo, const char* strike, double underlyingPrice, double volatility,
                               std::int32_t extraDays, double interestRate, korvane::OptionPriceResult* out) override;
  std::int32_t CalcImpliedVolatility(const char* seriesNo, const char* strike, double underlyingPrice,
                                     double optionPrice, std::int32_t extraDays, double interestRate, bool call,
                                     double* out) override;
  // User-defined spreads: priced from their legs' quotes whenever a leg
  // changes; subscribing a spread key holds its legs at the source.
  bool AddSelfSpread(const korvane::TSelfSpread* spread) override;
  bool DeleteSelfSpread(const char* key) override;
  std::int32_t GetStockCount(char kind) override;
  // Kinds 'S' and 'N': the spread entries (TContractDetail records).
  std::int32_t GetContractDetails(const char* fromKey, void* out, std::int32_t max, bool next, char kind) override;
  std::int32_t GetContractNameCount() override;
  std::int32_t GetContractNames(const char* fromKey, void* out202, std::int32_t max, bool next) override;
  std::int32_t Stop() override;
  std::int32_t GetCompanyNo(char* out21) override;
  bool IsCompany0101() override { return true; }

  // Options and price texts (AdapterSlots.cpp). Slot 29: always 0; a known
  // series' name is written to out. Slot 32: the series' strikes from the
  // one whose whole number equals the text's.
  std::int32_t GetOptionSeriesName(const char* seriesNo, char* out101) override;
  std::int32_t FindStrike(const char* seriesNo, const char* strike, const korvane::TStrike** out, std::int32_t max,
                          bool next) override;
  std::int32_t FormatContractPrice(double price, const korvane::TContract* contract, char* out, std::int32_t size,
                                   std::int32_t flags) override;
  std::int32_t FormatPrice(double price, std::int32_t precision, std::int32_t denominator, char* out,
                           std::int32_t size, std::int32_t flags) override;

  // Slots of the maker's source that this adapter does not serve: the
  // first call of each is logged; they answer 0 or null.
  std::int32_t Open(std::int32_t, std::int32_t) override;
  std::int32_t Login(const char*, const char*) override;
  std::int32_t GetHisQuoteAddr(korvane::TQuoteAddr*) override;
  std::int32_t AddWContract(const char*) override;
  std::int32_t GetTimeBucketCount(const char*, std::uint32_t) override;
  const void* GetTimeBuckets(const char*, std::int32_t, std::uint32_t) override;
  std::int32_t GetContractTimeBucketCount(const char*, std::uint32_t) override;
  const void* GetContractTimeBuckets(const char*, std::int32_t, std::uint32_t) override;
  std::int32_t SubscribeHisQuote(const char*, char, std::int32_t, std::int32_t, std::int32_t*, korvane::IVHisQuoteSpi*,
                                 std::int32_t) override;
  std::int32_t UnsubscribeHisQuote(const char*, korvane::IVHisQuoteSpi*) override;
  std::int32_t GetHisQuote(const char*, char, std::int32_t, std::int32_t, std::int32_t, korvane::CltHisQuoteData*,
                           std::int32_t, std::int32_t) override;
  std::int32_t RequestHisData(const char*, std::int32_t, std::int32_t*) override;
  std::int32_t SubscribeTimeLine(const char*, std::int32_t, std::int32_t, std::uint32_t, std::int32_t*,
                                 korvane::IVHisQuoteSpi*) override;
  std::int32_t UnsubscribeTimeLine(const char*, korvane::IVHisQuoteSpi*) override;
  std::int32_t GetTimeLine(const char*, char, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                           korvane::TTimeLinePoint*, std::int32_t) override;
  std::int32_t GetPairRecordCount() override;
  std::int32_t GetPairRecords(const char*, const char*, void*, std::int32_t, bool) override;
  std::int32_t SetContractExtra(const char*, const void*) override;
  std::int32_t GetSessionCount(const char*) override;
  const std::uint16_t* GetSession(const char*, std::int32_t) override;
  std::int32_t GetCodeGroupCount() override;
  std::int32_t GetCodeGroupMembers(const char*, char (*)[21], std::int32_t, bool) override;
  std::int32_t GetKeyedValue(const char*, std::uint64_t*) override;
  std::int32_t Reserved67(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) override;
  std::int32_t Reserved68(std::intptr_t, std::intptr_t, std::intptr_t) override;
  std::int32_t Reserved69(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) override;
  std::int32_t IsTradingMinute(const char*, std::uint64_t) override;
  // No sort answers and no virtual contracts: function subscribers are not
  // kept.
  std::int32_t RegisterFuncSpi(korvane::IVQuoteFuncSpi*) override { return 0; }
  std::int32_t UnregisterFuncSpi(korvane::IVQuoteFuncSpi*) override { return 0; }
  std::int32_t RequestSort(const char (*)[101], std::int32_t, char, std::int32_t*) override;
  std::int32_t GetSortCount(std::int32_t) override;
  std::int32_t GetSortRows(std::int32_t, const char*, korvane::TSortRow*, std::int32_t) override;
  std::int32_t SetQuoteAddr(const korvane::TQuoteAddr*) override;
  std::int32_t SetAccessApi(void*) override;
  std::int32_t GetSpreadContractCount() override;
  std::int32_t GetSpreadContracts(const char*, void*, std::int32_t, bool) override;
  std::int32_t GetVirtualContractCount() override;
  std::int32_t GetVirtualContracts(const char*, korvane::TVirtualContract*, std::int32_t, bool) override;
  std::int32_t GetTimeTemplateCount() override;
  std::int32_t GetTimeTemplates(std::int32_t, const void**, std::int32_t, bool) override;
  std::int32_t GetCommodityTemplateCount() override;
  std::int32_t GetCommodityTemplates(const char*, const void**, std::int32_t, bool) override;
  std::int32_t GetCommodityTempTemplateCount() override;
  std::int32_t GetCommodityTempTemplates(const char*, const void**, std::int32_t, bool) override;
  std::int32_t GetKLineMaxCount() override;
  std::int32_t SubscribeHisQuoteEx(const char*, char, std::uint64_t, std::int32_t, std::int32_t, std::int32_t*,
                                   korvane::IVHisQuoteSpi*) override;
  std::int32_t UnsubscribeHisQuoteEx(const char*, char, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                     korvane::IVHisQuoteSpi*) override;
  std::int32_t GetHisQuoteEx(const char*, char, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                             std::int32_t, std::int32_t, korvane::CltHisQuoteData*, std::int32_t) override;
  std::int32_t GetIndexedRecordCount() override;
  std::int32_t GetIndexedRecords(std::int32_t, const void**, std::int32_t, bool) override;
  std::int32_t SubscribeHisQuoteFrom(const char*, char, std::uint64_t, std::int32_t*, korvane::IVHisQuoteSpi*,
                                     std::int32_t) override;
  std::int32_t GetHisQuoteFrom(const char*, char, std::uint64_t, std::uint64_t, std::int32_t, std::int32_t,
                               korvane::CltHisQuoteData*, std::int32_t, std::int32_t) override;
  std::int32_t GetCommodityMapCount() override;
  std::int32_t GetCommodityMaps(const char*, void*, std::int32_t, bool) override;
  std::int32_t GetOptionContractCount() override;
  std::int32_t GetOptionContracts(const char*, void*, std::int32_t, bool) override;
  std::int32_t GetTextListCount() override;
  std::int32_t GetTextList(std::uint32_t, char (*)[21], std::int32_t, bool) override;
  std::int32_t GetCommodityMap(const char*, std::uint64_t*) override;
  std::int32_t GetContractTagCount() override;
  std::int32_t GetContractTags(const char*, void*, std::int32_t, bool) override;
  std::int32_t GetLinkText(const char*, char*) override;
  bool ResolveContract(const char*, char*) override;
  std::int32_t CountHisQuoteEx(const char*, char, std::int32_t, std::uint64_t) override;
  std::int32_t Resubscribe() override;
  std::int32_t RollToNextYear(char*) override;
  bool IsContractValid(const char*) override;
  std::int32_t FeedReplayData(const char*, const void*, std::int32_t, std::int32_t, std::int32_t,
                              std::int32_t) override;
  std::int32_t GetReplayData(const char*, char, std::int32_t, std::int32_t, korvane::CltHisQuoteData*,
                             std::int32_t) override;
  std::int32_t ClearReplay() override;
  std::uint64_t GetTradingDate(const char*, std::uint64_t) override;

  // ---- IVornApiEx (the source's reports) ----
  void OnConnect() override;
  void OnDisconnect() override;
  void OnLogin() override;
  int OnQuote(const std::uint8_t* message, int length) override;
  void OnSnapshot(const std::uint8_t* message, int length, const korvane::TDepth* bid,
                  const korvane::TDepth* ask) override;
  void OnCompactQuote(const std::uint8_t* entry, int length) override;
  void Log(const char* text) override;
  void OnContract(const char*) override {}

  // Test access.
  bool IsConnected() const { return connected_.load(); }
  bool IsBaseDataComplete() const;
  IQuoteApi* Source() const { return source_.get(); }
  const std::string& LogPath() const { return logPath_; }
  // The source code a contract is subscribed under (types 2 and 4), or the
  // key itself.
  std::string OutgoingKey(const std::string& key) const;

 private:
  struct ContractEntry {
    korvane::TContract contract{};
    std::atomic<std::uint32_t> sequence{0};  // odd while the intake writes
    std::atomic<bool> quoted{false};
    std::int32_t divisor = 1;  // compact quotes' price divisor
    korvane::TQuoteSnapshot snapshot{};
    korvane::TDepth bid{};
    korvane::TDepth ask{};
  };
  struct CommodityEntry {
    korvane::TCommodity commodity{};
    korvane::TExchange* exchange = nullptr;
    int contractCount = 0;
  };
  struct ExchangeEntry {
    korvane::TExchange exchange{};
  };
  struct SeriesEntry {
    korvane::TOptionSeries series{};
    std::vector<std::unique_ptr<korvane::TStrike>> strikes;  // by strike value
  };
  // One change list (room for 128 items) and who to tell.
  struct Delivery {
    ContractEntry* entry = nullptr;
    std::vector<std::uint8_t> change;  // TQuoteChange
  };

  void ReadFiles();
  // A consistent copy of a contract's quote; false without one.
  bool CopyQuote(const korvane::TContract* contract, korvane::TQuoteSnapshot* s, korvane::TDepth* bid,
                 korvane::TDepth* ask, double* tick);
  std::string IncomingKey(const std::string& sourceKey, bool byCode) const;
  ContractEntry* FindEntry(const std::string& key) const;  // takes the shared lock
  CommodityEntry* MakeCommodityLocked(const std::string& key, const std::uint8_t* record, bool* made);
  // The completion's links: option, spread and index commodities to their
  // futures commodity, and the option series with their strikes.
  void BuildOptionsLocked();
  // The option combinations of a series under the exchange's combination
  // commodities (type letters D and G) of the same commodity code, keyed
  // "commodity|<month>C<strike>|<month>P<strike>".
  void AddCombinationsLocked(const std::string& optionKey, const std::string& month, const SeriesEntry& series);
  const SeriesEntry* FindSeriesLocked(const char* seriesNo) const;
  // Intake of one entry under the sequence count; appends the change list.
  int TakeEntry(const std::uint8_t* p, int length, int itemSize, int kind, const korvane::TDepth* bid,
                const korvane::TDepth* ask, std::vector<Delivery>* out);
  void Deliver(std::vector<Delivery>& deliveries);
  void SendToSource(const std::vector<std::string>& keys, bool subscribe);
  // Whether the source must send a key's quotes: it has subscribers of its
  // own or (a plain key) is a leg of a subscribed spread. Under subMutex_.
  bool HeldLocked(const std::string& key) const;
  // The keys a subscription key stands for at the source: a contract
  // itself, a spread its legs; empty for an unknown key.
  std::vector<std::string> SourceKeysOf(const std::string& key, bool* spread) const;
  // Recomputes the spreads that use the contract (or that it quotes as
  // their listed spread) and tells their subscribers.
  void RecomputeSpreadsOf(const std::string& key);
  void RecomputeSpread(TSelfSpreadEntry& spread);
  void AddStoredSpreads();
  // A spread's formula with its legs' display codes or names in place of
  // the letters; false for a key that is no spread.
  bool SpreadText(const std::string& key, char* out101, bool names);
  void FireConnect(char link);
  void FireDisconnect(char link);
  void FireInitProgress(std::int32_t stage);
  void FireInitComplete();

  std::atomic<char> type_;
  std::string folder_;
  std::unique_ptr<IQuoteApi> source_;
  std::mutex companyMutex_;
  char company_[21] = {};
  std::atomic<bool> ready_{false};
  std::atomic<bool> connected_{false};

  SubscriberSet<korvane::IVQuoteEventSpi> events_;

  // Base data (reader-writer lock).
  mutable std::shared_mutex dataMutex_;
  bool complete_ = false;
  std::map<std::string, korvane::TCurrency*> currencies_;  // owned in currencyStore_
  std::vector<std::unique_ptr<korvane::TCurrency>> currencyStore_;
  std::map<std::string, korvane::TCurrency*> commodityCurrency_;
  std::map<std::string, std::string> exchangeNames_, commodityNames_, contractNames_;
  std::map<std::string, std::unique_ptr<ExchangeEntry>> exchanges_;
  std::map<std::string, std::unique_ptr<CommodityEntry>> commodities_;
  std::map<std::string, std::unique_ptr<ContractEntry>> contracts_;
  std::map<std::string, std::unique_ptr<SeriesEntry>> series_;
  std::map<std::string, std::string> codeToKey_, keyToCode_;
  std::map<std::string, std::string> aliasSource_;  // type 1: system commodity -> source commodity
  std::map<std::string, std::string> aliasSystem_;  // type 1: source commodity -> system commodity

  // Subscriptions (their own lock; never held while calling out).
  std::mutex subMutex_;
  std::multimap<std::string, korvane::IVQuoteDataSpi*> subscribers_;
  std::multimap<std::string, korvane::IVQuoteDataSpi*> spreadSubscribers_;  // spread key -> subscriber
  TSelfSpreads spreads_;  // its own lock, taken inside subMutex_ and never around it

  // Writes "slot %d (%s) is not served by this source" once per slot.
  void LogUnserved(int slot, const char* name);
  std::atomic<bool> unservedLogged_[125] = {};

  std::mutex intakeMutex_;  // one intake at a time
  std::string logPath_;
  QuoteLog log_;
};

// The built-in sources: type 2 CTP, type 4 Hundsun, any other the older
// framed protocol.
std::unique_ptr<IQuoteApi> MakeQuoteSource(char type, IVornApiEx* owner, const std::string& serverFolder);

}  // namespace marketfeed
