// TVornApi: quote source 0, the maker's real-time quote server and history
// server over two TCP links. This part holds the object, its settings and
// logs, the callback sets, the link sessions (hello, session keys, logon,
// heartbeats, the initial request sequences), the address choice and the
// housekeeping thread. The lookups of option groups, names, code maps and
// texts, the merged depth and the trading-minute test are in
// VornLookups.cpp.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "BaseData.h"
#include "QuoteFrames.h"
#include "QuoteLog.h"
#include "RealtimeQuotes.h"
#include "Rsa.h"
#include "StockCodes.h"
#include "SubscriberSet.h"
#include "TimeTemplates.h"
#include "TcpClient.h"
#include "VornHistory.h"
#include "korvane/AccessGatewayApi.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/VornApi.h"

namespace marketfeed {

// The process-wide language of the quote sessions (set by SetCompany and by
// the plug-in's load) and its index: 1028 gives 1, 1033 gives 2, else 0.
void SetLanguageId(std::uint16_t id);
std::uint16_t LanguageId();
int LanguageIndex();

// The settings store whose spread configurations the completion of the
// base data adds as self-defined spreads (null: none). Set by the plug-in's
// init.
void SetSettingsStore(korvane::ISettingsStore* store);
korvane::ISettingsStore* SettingsStore();

// The 749-byte spread configurations of the settings store as definitions
// for AddSelfSpread (legs and quantities below the leg count, at most 4).
korvane::TSelfSpread SpreadDefinitionOf(const korvane::TSpreadConfig& config);

// Maps the quote server's logon refusals onto the codes subscribers see.
std::int32_t MapLogonError(std::int32_t serverCode);

// Zeroes memory that held a secret (a password), in a way the compiler
// keeps.
void Wipe(void* p, std::size_t n);

// The speed test of an address list, probed in the order given: the first
// probe waits up to 999,999 µs, each later one at most the best time so far;
// an answer below stopUs ends the test. probe(i, timeoutUs) gives the
// elapsed µs or -1; report(i, elapsedUs or -1, timeoutUs) follows each
// probe. The index of the fastest answer, or -1 when none answered.
int FastestAddress(std::size_t count, long long stopUs,
                   const std::function<long long(std::size_t, long long)>& probe,
                   const std::function<void(std::size_t, long long, long long)>& report);

class TVornApi : public korvane::IVornApi, private TTcpClient::TNotify, private TRunnable {
 public:
  // serverFolder: the installation's server folder (config/ and log/ below
  // it); empty: the folder the plug-in lies in, two levels up.
  explicit TVornApi(std::string serverFolder = {});
  ~TVornApi();

  std::int32_t RegisterSpi(korvane::IVQuoteEventSpi* spi) override;
  std::int32_t UnregisterSpi(korvane::IVQuoteEventSpi* spi) override;
  std::int32_t Open(std::int32_t a, std::int32_t b) override;
  std::int32_t Reconnect() override;
  std::int32_t Login(const char* user, const char* password) override;
  bool IsReady() override;
  std::int32_t GetQuoteAddr(korvane::TQuoteAddr* out) override;
  std::int32_t GetHisQuoteAddr(korvane::TQuoteAddr* out) override;
  std::int32_t RegisterFuncSpi(korvane::IVQuoteFuncSpi* spi) override;
  std::int32_t UnregisterFuncSpi(korvane::IVQuoteFuncSpi* spi) override;
  std::int32_t SetQuoteAddr(const korvane::TQuoteAddr* addr) override;
  std::int32_t SetAccessApi(void* accessApi) override;
  std::int32_t SetCompany(char sourceType, const char* companyNo, std::uint16_t languageId) override;
  char GetSourceType() override { return 0; }
  std::int32_t GetKLineMaxCount() override { return klineMax_; }
  std::int32_t Stop() override;
  std::int32_t GetCompanyNo(char* out21) override;
  bool IsCompany0101() override;

  // Base data (VornBaseApi.cpp).
  std::int32_t GetExchangeCount() override;
  std::int32_t GetExchanges(const char* fromKey, const korvane::TExchange** out, std::int32_t max, bool next) override;
  std::int32_t GetCommodityCount(const char* exchangeNo) override;
  std::int32_t GetCommodities(const char* exchangeNo, const char* fromKey, const korvane::TCommodity** out,
                              std::int32_t max, bool next) override;
  std::int32_t GetContractCount(const char* commodityNo) override;
  std::int32_t GetContracts(const char* commodityNo, const char* fromKey, const korvane::TContract** out,
                            std::int32_t max, bool next) override;
  std::int32_t AddWContract(const char* key) override;
  // Slot 19 (VornLookups.cpp): the name of the name file, else the
  // commodity's name with the contract part (an index's kind by language);
  // a spread its legs' names in its formula.
  bool GetContractName(const char* key, char* out101) override;
  std::int32_t GetCurrencyCount() override;
  std::int32_t GetCurrencies(const char* fromKey, korvane::TCurrency* out, std::int32_t max, bool next) override;
  std::int32_t GetOptionSeriesCount(const char* commodityNo) override;
  std::int32_t GetOptionSeries(const char* commodityNo, const char* fromKey, const korvane::TOptionSeries** out,
                               std::int32_t max, bool next) override;
  std::int32_t GetOptionUnderlying(const char* seriesNo, const char* fromKey, const korvane::TContract** out,
                                   std::int32_t max, bool next) override;
  std::int32_t GetStrikeCount(const char* seriesNo) override;
  std::int32_t GetStrikes(const char* seriesNo, std::int32_t first, const korvane::TStrike** out,
                          std::int32_t max) override;
  bool IsContractValid(const char* key) override;
  // Slots 112/113: the strike texts of reply 2978.
  std::int32_t GetContractTagCount() override;
  std::int32_t GetContractTags(const char* fromKey, void* out112, std::int32_t max, bool next) override;
  std::int32_t CalcOptionPrice(const char* seriesNo, const char* strike, double underlyingPrice, double volatility,
                               std::int32_t extraDays, double interestRate, korvane::OptionPriceResult* out) override;
  std::int32_t CalcImpliedVolatility(const char* seriesNo, const char* strike, double underlyingPrice,
                                     double optionPrice, std::int32_t extraDays, double interestRate, bool call,
                                     double* out) override;
  const korvane::TContract* FindVirtualContract(const char* key) override;
  // Slots 78/79: the spread map, each spread code with its legs' text.
  std::int32_t GetSpreadContractCount() override;
  std::int32_t GetSpreadContracts(const char* fromKey, void* out202, std::int32_t max, bool next) override;
  // Slots 80/81: the main contracts with the months they stand for.
  std::int32_t GetVirtualContractCount() override;
  std::int32_t GetVirtualContracts(const char* fromKey, korvane::TVirtualContract* out, std::int32_t max,
                                   bool next) override;
  // Real-time quotes.
  std::int32_t SubscribeQuote(const char (*keys)[101], std::int32_t n, korvane::IVQuoteDataSpi* spi) override;
  std::int32_t UnsubscribeQuote(const char (*keys)[101], std::int32_t n, korvane::IVQuoteDataSpi* spi) override;
  std::int32_t UnsubscribeAll(korvane::IVQuoteDataSpi* spi) override;
  std::int32_t GetSnapshot(const char* key, korvane::TQuoteSnapshot* out) override;
  std::int32_t GetDepth(const char* key, korvane::TDepth* bid, korvane::TDepth* ask) override;
  std::int32_t Resubscribe() override;
  // Self-defined spreads; slots 57/58 count and copy the spread definitions
  // ('E' exchange spreads, 'S' self-defined, other kinds both).
  bool AddSelfSpread(const korvane::TSelfSpread* spread) override;
  bool DeleteSelfSpread(const char* key) override;
  std::int32_t GetStockCount(char kind) override;
  std::int32_t GetContractDetails(const char* fromKey, void* out, std::int32_t max, bool next, char kind) override;
  std::int32_t FormatContractPrice(double price, const korvane::TContract* contract, char* out, std::int32_t size,
                                   std::int32_t flags) override;
  std::int32_t FormatPrice(double price, std::int32_t precision, std::int32_t denominator, char* out,
                           std::int32_t size, std::int32_t flags) override;
  // Trading-time templates.
  std::int32_t GetTimeBucketCount(const char* commodityNo, std::uint32_t date) override;
  const void* GetTimeBuckets(const char* commodityNo, std::int32_t index, std::uint32_t date) override;
  std::int32_t GetContractTimeBucketCount(const char* commodityNo, std::uint32_t date) override;
  const void* GetContractTimeBuckets(const char* commodityNo, std::int32_t index, std::uint32_t date) override;
  std::int32_t GetTimeTemplateCount() override;
  std::int32_t GetTimeTemplates(std::int32_t first, const void** out, std::int32_t max, bool next) override;
  std::int32_t GetCommodityTemplateCount() override;
  std::int32_t GetCommodityTemplates(const char* fromKey, const void** out, std::int32_t max, bool next) override;
  std::int32_t GetCommodityTempTemplateCount() override;
  std::int32_t GetCommodityTempTemplates(const char* fromKey, const void** out, std::int32_t max, bool next) override;
  // History, time lines and server sorts (VornHistory.cpp).
  std::int32_t SubscribeHisQuote(const char* key, char kind, std::int32_t slice, std::int32_t count,
                                 std::int32_t* requestId, korvane::IVHisQuoteSpi* spi, std::int32_t flag) override;
  std::int32_t UnsubscribeHisQuote(const char* key, korvane::IVHisQuoteSpi* spi) override;
  std::int32_t GetHisQuote(const char* key, char kind, std::int32_t slice, std::int32_t reserved, std::int32_t first,
                           korvane::CltHisQuoteData* out, std::int32_t max, std::int32_t flag) override;
  std::int32_t RequestHisData(const char* key, std::int32_t kind, std::int32_t* out) override;
  std::int32_t SubscribeTimeLine(const char* key, std::int32_t kind, std::int32_t slice, std::uint32_t count,
                                 std::int32_t* requestId, korvane::IVHisQuoteSpi* spi) override;
  std::int32_t UnsubscribeTimeLine(const char* key, korvane::IVHisQuoteSpi* spi) override;
  std::int32_t GetTimeLine(const char* key, char kind, std::int32_t slice, std::int32_t flag, std::int32_t date,
                           std::int32_t time, korvane::TTimeLinePoint* out, std::int32_t max) override;
  std::int32_t RequestSort(const char (*keys)[101], std::int32_t n, char field, std::int32_t* requestId) override;
  std::int32_t GetSortCount(std::int32_t requestId) override;
  std::int32_t GetSortRows(std::int32_t requestId, const char* fromKey, korvane::TSortRow* out,
                           std::int32_t max) override;
  std::int32_t SubscribeHisQuoteEx(const char* key, char kind, std::uint64_t start, std::int32_t endDate,
                                   std::int32_t endTime, std::int32_t* requestId, korvane::IVHisQuoteSpi* spi) override;
  std::int32_t UnsubscribeHisQuoteEx(const char* key, char kind, std::int32_t startDate, std::int32_t startTime,
                                     std::int32_t endDate, std::int32_t endTime, korvane::IVHisQuoteSpi* spi) override;
  std::int32_t GetHisQuoteEx(const char* key, char kind, std::int32_t startDate, std::int32_t startTime,
                             std::int32_t endDate, std::int32_t endTime, std::int32_t slice, std::int32_t offset,
                             std::int32_t flag, korvane::CltHisQuoteData* out, std::int32_t max) override;
  std::int32_t SubscribeHisQuoteFrom(const char* key, char kind, std::uint64_t start, std::int32_t* requestId,
                                     korvane::IVHisQuoteSpi* spi, std::int32_t flag) override;
  std::int32_t GetHisQuoteFrom(const char* key, char kind, std::uint64_t start, std::uint64_t bound,
                               std::int32_t slice, std::int32_t a, korvane::CltHisQuoteData* out, std::int32_t max,
                               std::int32_t flag) override;
  std::int32_t CountHisQuoteEx(const char* key, char kind, std::int32_t slice, std::uint64_t bound) override;
  // Slots 62/63: a self-defined spread's trading sessions, each two u16
  // minutes of the day (first minute, minute after the last).
  std::int32_t GetSessionCount(const char* key) override;
  const std::uint16_t* GetSession(const char* key, std::int32_t index) override;
  // Builds or refreshes a self-defined spread's trading time from its legs'
  // commodity templates; false and nothing done before the base data and
  // the templates are ready, or for an unknown spread.
  bool BuildSpreadTradingTime(const std::string& code);
  std::int32_t FeedReplayData(const char* key, const void* record, std::int32_t kind, std::int32_t slice,
                              std::int32_t skip, std::int32_t returnData) override;
  std::int32_t GetReplayData(const char* key, char kind, std::int32_t slice, std::int32_t skip,
                             korvane::CltHisQuoteData* out, std::int32_t max) override;
  std::int32_t ClearReplay() override;
  // Slot 119: a contract, or every leg of a formula, one year forward.
  std::int32_t RollToNextYear(char* key101) override;
  // Slot 124: the trade date of a stamp by its minute slot in the
  // contract's template; the plain date when either is unknown.
  std::uint64_t GetTradingDate(const char* key, std::uint64_t dateTime) override;
  // Slot 16: keeps a contract key; with flush the kept keys are written.
  std::int32_t SaveContract(const void* key, bool flush) override;
  // Lookups (VornLookups.cpp).
  // Slot 15: the code as the server knows it; true when an alias or a
  // commodity mapping rewrote it.
  bool GetSpreadCode(const char* key, char* out101) override;
  // Slot 18: the display code of a contract, or of a spread its legs'
  // display codes in its formula.
  bool GetContractCode(const char* key, char* out101) override;
  // Slots 22 to 25: the exchanges that list options and their option
  // commodities.
  std::int32_t GetExchangeGroupCount() override;
  std::int32_t GetExchangeGroups(const char* fromKey, const void** out, std::int32_t max, bool next) override;
  std::int32_t GetGroupCommodityCount(const char* groupNo) override;
  std::int32_t GetGroupCommodities(const char* groupNo, const char* fromKey, const void** out, std::int32_t max,
                                   bool next) override;
  // Slot 29: always 0; a known series' name is written to out.
  std::int32_t GetOptionSeriesName(const char* seriesNo, char* out101) override;
  std::int32_t FindStrike(const char* seriesNo, const char* strike, const korvane::TStrike** out, std::int32_t max,
                          bool next) override;
  // Slots 40/41: the best level and the book with the implied level in.
  bool GetDepthField(const korvane::TContract* contract, std::int32_t fieldId, korvane::TQuoteField* out) override;
  bool GetImpliedDepth(const korvane::TContract* contract, korvane::TDepth* bid, korvane::TDepth* ask,
                       std::uint8_t* positions) override;
  // Slot 61: an exchange spread's leg quantities from a spread definition
  // (its LegRatio words); 1 when the spread exists.
  std::int32_t SetContractExtra(const char* key, const void* record) override;
  // Slot 66: the stock-contract file's number of a code (double bits).
  std::int32_t GetKeyedValue(const char* key, std::uint64_t* out) override;
  // Slot 70: 1 when the stamp's minute is a trading minute of the spread's
  // trading time.
  std::int32_t IsTradingMinute(const char* key, std::uint64_t dateTime) override;
  std::int32_t GetContractNameCount() override;
  std::int32_t GetContractNames(const char* fromKey, void* out202, std::int32_t max, bool next) override;
  std::int32_t GetCommodityMapCount() override;
  std::int32_t GetCommodityMaps(const char* fromKey, void* out42, std::int32_t max, bool next) override;
  std::int32_t GetOptionContractCount() override;
  std::int32_t GetOptionContracts(const char* fromKey, void* out202, std::int32_t max, bool next) override;
  // Slots 109/110: the texts of reply 2994 in arrival order.
  std::int32_t GetTextListCount() override;
  std::int32_t GetTextList(std::uint32_t first, char (*out)[21], std::int32_t max, bool next) override;
  // Slot 111: the mapping ratio (double bits) of a contract whose commodity
  // is a mapping's target.
  std::int32_t GetCommodityMap(const char* key, std::uint64_t* out) override;
  // Slot 114: 0 and the user the quote server's logon named, when name is
  // the quote link's user; else -1.
  std::int32_t GetLinkText(const char* name, char* out21) override;
  // Slot 115: a server's code as this source names it.
  bool ResolveContract(const char* key, char* out101) override;
  // Tables the interface has and this source never fills (59, 60, 64, 65,
  // 99, 100), the reserved slots and the operations of the other sources
  // (88, 91, 96): 0.
  std::int32_t GetPairRecordCount() override { return 0; }
  std::int32_t GetPairRecords(const char*, const char*, void*, std::int32_t, bool) override { return 0; }
  std::int32_t GetCodeGroupCount() override { return 0; }
  std::int32_t GetCodeGroupMembers(const char*, char (*)[21], std::int32_t, bool) override { return 0; }
  std::int32_t GetIndexedRecordCount() override { return 0; }
  std::int32_t GetIndexedRecords(std::int32_t, const void**, std::int32_t, bool) override { return 0; }
  std::int32_t Reserved67(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) override {
    return 0;
  }
  std::int32_t Reserved68(std::intptr_t, std::intptr_t, std::intptr_t) override { return 0; }
  std::int32_t Reserved69(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) override {
    return 0;
  }
  std::int32_t OpenAddr(const korvane::TQuoteAddr*) override { return 0; }
  std::int32_t AddCommodity(const void*) override { return 0; }
  std::int32_t SwitchSource(char, const char*, std::uint16_t) override { return 0; }
  // Test access: the base-data store and the history side.
  TBaseStore& Store() { return store_; }
  TVornHistory& History() { return *history_; }

  // 1 when IsReady holds and the history link is connected and ready.
  std::int32_t IsLinksReady();
  // The access provider's lists, copied by LoadAccessData before the
  // base data loads, each in the provider's order.
  struct AccessLists {
    std::vector<std::string> excludedCodes;
    std::vector<korvane::TCommodityMapping> commodityMappings;
    std::vector<korvane::TStrikeScale> strikeScales;
    std::vector<korvane::TRateLeg> rateLegs;
  };
  // Read once Open has returned (nothing changes them afterwards).
  const AccessLists& AccessListsLoaded() const { return accessLists_; }
  // Test access: the password offset and the server-text list.
  int PasswordOffset() const { return passwordOffset_; }
  std::vector<std::string> ServerTexts();
  const std::string& ServerFolder() const { return folder_; }

 private:
  enum LinkId { kQuote = 0, kHistory = 1 };
  struct Link {
    std::unique_ptr<TTcpClient> client;
    korvane::TQuoteAddr current{};   // the address the link connects to
    korvane::TQuoteAddr selected{};  // the user's or the saved choice
    std::mutex keyMutex;             // the two keys: set on receive, read by the heartbeat
    TIdeaKey sendKey{};
    TIdeaKey receiveKey{};
  };

  // TTcpClient::TNotify
  void OnConnect(TTcpClient* client) override;
  void OnDisconnect(TTcpClient* client, int reason) override;
  int OnRecv(TTcpClient* client, const char* data, int length) override;
  // Housekeeping thread body.
  void Run() override;

  LinkId IdOf(TTcpClient* client) const { return client == links_[kHistory].client.get() ? kHistory : kQuote; }
  char Letter(LinkId id) const { return id == kQuote ? 'Q' : 'H'; }

  // Sessions.
  int OpenQLink();
  int OpenHLink();
  int ConnectLink(LinkId id);
  int SendPacket(LinkId id, const std::vector<std::uint8_t>& packet);
  int SendRequest(LinkId id, std::uint16_t command, const void* body, std::uint16_t size, bool language = true);
  int SendHeartbeat(LinkId id);
  int SendLogon(LinkId id);
  void OnQuotePacket(const std::uint8_t* frame, std::size_t length);
  void OnHisPacket(const std::uint8_t* frame, std::size_t length);
  void OnAuthRsp(LinkId id, const std::uint8_t* frame, std::size_t length);
  void OnLogonQ(const std::uint8_t* frame, std::size_t length);
  void OnLogonH(const std::uint8_t* frame, std::size_t length);
  void FinishBaseData();
  void AddStoredSpreads();
  // cQuoteReferType (byte 48 of the quote settings record) into the book.
  void RefreshReferType();
  void StartHousekeeping();
  // The history side (VornHistory.cpp): made at construction; its requests
  // go out with their id in the header.
  void MakeHistory();
  bool SendHisRequest(std::uint16_t command, std::int32_t requestId, const std::uint8_t* body72);

  // A spread's definition, listed or self-defined; false for no spread.
  bool SpreadDetail(const std::string& code, korvane::TContractDetail* detail);
  // The display name of a contract (no spread); false for an unknown one.
  bool ContractNameOf(const std::string& code, std::string* name);

  // Base-data steps (VornBaseApi.cpp).
  void LoadBaseDataFiles();
  void OnContractCodes(const std::uint8_t* body, std::size_t length, std::uint16_t count);
  // A contract code of the server stored under its local code: mapped
  // commodity, and an option of a commodity with a strike scale under its
  // formatted strike (a call brings its put).
  void AddServerContract(const std::string& serverCode);
  // Reply 2978: option code char[51] and strike price f64 at 51 per record.
  void OnStrikeRecords(const std::uint8_t* body, std::size_t length, std::uint16_t count, std::uint16_t recordSize);
  // The number of records naming a contract that is not listed here.
  int OnUnderlyingRecords(const std::uint8_t* body, std::size_t length, std::uint16_t count, bool notify);
  void AfterContracts();
  // Asks the contract pages again on a running source (a relogon, a main
  // contract moved to a month not listed here): a new trading day lists new
  // months. New contracts are added, the underlyings asked again and the
  // subscribers told with a completion of their own. Receive thread.
  void RenewContracts(const char* why);
  void LoadLateFiles();
  void ReplayWaitingContracts();
  void BuildTemplates();
  void OnTemplatePacket(std::uint16_t command, const std::uint8_t* body, std::size_t length, std::uint16_t count,
                        std::uint16_t recordSize);
  int SendQuotePacket(const std::vector<std::uint8_t>& packet);

  // Access data and addresses.
  void LoadAccessData();
  void LoadAccessAddresses(bool history);
  void LoadAccessLists();
  void SelectSavedAddresses();
  void SaveSelectedAddresses();
  void LoadBlackAddresses();
  bool IsKnownAddress(const korvane::TQuoteAddr& a);
  bool TryAddress(const korvane::TQuoteAddr& a);
  bool TestAddresses(bool history);
  void MakeCurrent(const korvane::TQuoteAddr& a);
  // Source mode 2: the subordinate source of the selected company, opened
  // with the current quote address, closed on a switch of address.
  void OpenSubordinateSource();
  void CloseSubordinateSource();
  // The subordinate source and the kept contracts (VornHistory.cpp), made
  // at their first use.
  void EnsureSubordinate();
  bool ForwardToSubordinate(const std::vector<std::uint8_t>& packet);
  // Company "0101": the kept contracts of the file become the contract list.
  void LoadKeptContracts();
  void FinishSubordinateList();

  // Events, raised without any lock of ours.
  void FireConnect(char link);
  void FireDisconnect(char link);
  void FireLogin(const char* user, std::int32_t code, char link);
  void FireInitComplete();
  void FireInitProgress(std::int32_t stage);

  std::string folder_;
  char company_[21] = {};
  korvane::IAccessGateway* access_ = nullptr;
  char accessCompany_[11] = {};
  Link links_[2];
  std::atomic<bool> initialised_{false};
  std::atomic<bool> opened_{false};
  std::atomic<bool> logonPending_{false};
  std::atomic<bool> historyReady_{false};
  // The renewal of the contract list (quote receive thread only): asked,
  // the contract count before it, and new contracts found (the completion
  // follows the underlying pages).
  bool renewing_ = false;
  std::size_t countBeforeRenewal_ = 0;
  bool renewed_ = false;
  std::atomic<bool> firstTest_{true};
  std::atomic<int> sourceMode_{0};
  std::atomic<bool> subordinateConnected_{false};  // set by the subordinate source's connect
  std::atomic<std::uint32_t> heartbeatMs_{0};
  std::atomic<int> pauseSeconds_{0};
  std::mutex userMutex_;  // the stored user and password of the quote address
  char loggedUser_[21] = {};
  TRsaKeyTexts keys_;
  SubscriberSet<korvane::IVQuoteEventSpi> events_;
  SubscriberSet<korvane::IVQuoteFuncSpi> funcs_;
  std::mutex textMutex_;
  std::vector<std::string> serverTexts_;
  QuoteLog quoteLog_;
  QuoteLog hisLog_;
  int klineMax_ = 100000;
  int saveStockCode_ = 0;
  // Contract insertion notes the stock codes; the completion of the base
  // data writes "stockcode.txt" (in the current folder) once.
  StockCodeFile stockCodes_{0};
  int passwordOffset_ = 17;
  std::mutex readyMutex_;
  std::condition_variable readyCv_;

  std::mutex addrMutex_;  // the address tables
  std::map<std::string, korvane::TQuoteAddr> quoteAddrs_;
  std::map<std::string, korvane::TQuoteAddr> hisAddrs_;
  std::map<std::string, korvane::TQuoteAddr> localAddrs_;
  std::set<std::string> blackAddrs_;
  std::set<std::string> blackHisAddrs_;
  AccessLists accessLists_;

  std::mutex threadMutex_;
  std::unique_ptr<TThread> housekeeping_;

  TCodeMaps codeMaps_;
  TBaseStore store_;
  std::atomic<bool> baseFilesLoaded_{false};
  std::mutex waitingMutex_;  // W contracts asked for before the base data was ready
  std::set<std::string> waitingW_;
  TTimeTemplates templates_;
  TSpreadTimes spreadTimes_;
  std::unique_ptr<TQuoteBook> quotes_ =
      std::make_unique<TQuoteBook>(store_, [this](const std::vector<std::uint8_t>& p) { return SendQuotePacket(p); });
  std::unique_ptr<TVornHistory> history_;  // after quotes_: it is subscribed there
  std::once_flag subordinateOnce_;
  std::unique_ptr<TKeptContracts> kept_;
  std::unique_ptr<TSubordinateSource> subordinate_;  // last: its threads end first
};

}  // namespace marketfeed
