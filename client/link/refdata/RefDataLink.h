// ClientLink's reference-data part: owns the reference tables, the trading-
// time templates and the quote subscriptions, registers the handlers of the
// server's reference-data replies, follows the quote stages, and serves the
// IClientLink slots that read or request them.
#pragma once
#include <mutex>
#include <vector>

#include "Dispatch.h"
#include "QuoteSubscriptions.h"
#include "RefData.h"
#include "RefDataPart.h"
#include "TimeTemplates.h"

namespace clientlink {

class TRefDataLink final : public IRefDataPart {
 public:
  explicit TRefDataLink(TLinkCore& core);

  TRefData& Tables() { return tables_; }
  TTimeTemplates& Templates() { return templates_; }

  void OnSpreadConfigStored(const korvane::TSpreadConfig& config) override;
  void OnSpreadConfigRemoved(const char* key) override;

  int GetQuoteAddressCount() override;
  int GetQuoteAddresses(const char* key1, const char* key2, korvane::TQuoteAddr* out, int max, bool next) override;
  int GetTradeAddressCount() override;
  int GetTradeAddresses(const char* key1, const char* key2, korvane::TSiteInfo* out, int max, bool next) override;
  int GetPlateCount() override;
  int GetPlates(int from, const korvane::TPlateEntry** out, int max) override;
  int GetPlateContractCount(const char* plate) override;
  int GetPlateContracts(const char* plate, int from, const void** out, int max) override;
  int QuoteAuthLogin(const char* user, const char* password) override;
  int QuoteAuthLogout(const char* user) override;
  int SetQuoteServer(const char* key1, const char* key2, const char* address, std::uint16_t port, const char* extra1,
                     const char* extra2, int linkKind) override;
  int GetQuoteServerAddress(korvane::TQuoteAddr* out, bool history) override;
  int GetExchangeCount() override;
  int GetExchanges(const char* from, const korvane::TExchangeEntry** out, int max, bool next) override;
  int GetCommodityCount(const char* exchange) override;
  int GetCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max,
                     bool next) override;
  int GetContractCount(const char* commodity) override;
  int GetContracts(const char* commodity, const char* from, const korvane::TContractEntry** out, int max,
                   bool next) override;
  const korvane::TContractEntry* GetVirtualContract(const char* code) override;
  int GetContractCodeInfo(const char* code, char* out101) override;
  int GetContractShortCode(const char* code, char* out101) override;
  int GetContractDisplayName(const char* code, char* out101) override;
  int GetOptionExchangeCount() override;
  int GetOptionExchanges(const char* from, const korvane::TExchangeEntry** out, int max, bool next) override;
  int GetOptionCommodityCount(const char* exchange) override;
  int GetOptionCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max,
                           bool next) override;
  int GetOptionSeriesCount(const char* commodity) override;
  int GetOptionSeries(const char* commodity, const char* from, const korvane::TSeriesEntry** out, int max,
                      bool next) override;
  int GetOptionUnderlying(const char* series, const char* from, const korvane::TContractEntry** out, int max,
                          bool next) override;
  int GetOptionSeriesName(const char* series, char* out101) override;
  int GetOptionStrikeCount(const char* series) override;
  int GetOptionContractsByIndex(const char* series, int index, const korvane::TStrikeEntry** out, int max,
                                bool ascending) override;
  int GetOptionStrikes(const char* series, const char* fromStrike, const korvane::TStrikeEntry** out, int max,
                       bool next) override;
  int FormatContractPrice(double price, const korvane::TCommodityEntry* commodity, char* out, bool showDenominator,
                          bool groupThousands) override;
  int FormatPrice(double price, std::uint8_t precision, std::uint16_t denominator, char* out, bool showDenominator,
                  bool groupThousands) override;
  int GetTimeSegmentCount(const char* commodity, std::uint32_t date) override;
  const korvane::TTimeSegment* GetTimeSegment(const char* commodity, std::int16_t index, std::uint32_t date,
                                              int* flag) override;
  int GetTradingMinuteCount(const char* commodity, std::uint32_t date) override;
  int GetSpreadDefCount(char kind) override;
  int GetSpreadDefs(const char* from, korvane::TSpreadDefEntry* out, int max, bool next, char kind) override;
  int IsOutsideQuoteRights(const char* code) override;
  // The configuration lists are kept by the tables part, which looks the
  // row up there.
  int QryCommodityF10(const char* key, void* out4307) override;
  int QrySnapshots(const char* codes, int n, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence) override;
  int UnsubscribeQuote(const char* codes, int n, korvane::ISwtQuoteSpi* spi) override;
  int QryHisQuote(const void* request119, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence) override;
  int UnsubscribeHisQuote(const char* code, korvane::ISwtQuoteSpi* spi) override;
  int GetSpreadContractCount() override;
  int GetSpreadContracts(const char* from, korvane::TCodePair* out, int max, bool next) override;
  int GetVirtualContractCount() override;
  int GetVirtualContracts(const char* from, korvane::TCodePair* out, int max, bool next) override;
  int GetTradingTimes(const char* commodity, korvane::TTimeSegment* out16) override;
  int UnsubscribeAllQuotes(korvane::ISwtQuoteSpi* spi) override;
  const korvane::TContractEntry* FindSpreadContract(const char* text) override;
  int GetCompanyCount() override;
  int GetCompanies(const char* from, korvane::TCompanyInfo* out, int max, bool next) override;
  int SyncWatchList(const char* text, std::uint8_t value) override;
  int CloudConfigSync(const char* text, std::uint8_t value) override;
  int GetMainContract(const char* code, char* out101) override;
  int GetContractNameCount() override;
  int GetContractNames(const char* from, korvane::TCodePair* out, int max, bool next) override;
  int GetConfigSwitchCount() override;
  int GetConfigSwitches(const char* from, korvane::TConfigSwitch* out, int max, bool next) override;
  int GetCommodityTypeMask(const char* commodity) override;
  int IsSpreadListed(const char* code) override;
  int HasContract(const char* code) override;
  int CalcOptionPrice(const char* seriesKey, const char* strikeText, double underlying, double volatility, int extraDays, double rate, korvane::OptionPriceResult* out) override;
  int CalcOptionImplied(const char* seriesKey, const char* strikeText, double underlying, double optionPrice, std::uint16_t extraDays, double rate, bool isCall, double* out) override;
  int CountBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint64_t to, bool calendar) override;
  std::uint64_t OffsetBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint32_t* n, bool calendar) override;
  std::uint64_t GetTradingDay(const char* code, std::uint64_t time) override;
  bool RollContractYear(char* code101) override;

 private:
  // Runs compute on the regular template of the code's commodity (under the
  // templates' lock), or on null when there is none.
  template <class F>
  auto WithTemplate(const char* code, F&& compute) -> decltype(compute(nullptr));
  void RegisterHandlers();
  void OnQuoteStage(const TFrame& f);
  void RequestBaseData();
  void OnCommodities(const TFrame& f);
  void OnVirtualContracts(const TFrame& f, bool notice);
  void OnQuoteRecords(const TFrame& f);
  void OnQuotePush(const TFrame& f);
  void OnHisQuote(const TFrame& f);
  void OnQuoteServer(const TFrame& f, bool history);
  void OnSyncResult(const TFrame& f, bool cloud);
  // Broadcasts a TCommonNotice to the category-7 subscribers.
  void BroadcastNotice(std::uint32_t kind, std::string_view text);
  void NoticeMainContractMoved(const TVirtualChange& change);
  // One request frame of one record on reply pipe `pipe`.
  int SendRecord(char kind, std::uint16_t id, std::uint32_t pipe, const void* body, std::uint32_t size);

  TRefData tables_;
  TTimeTemplates templates_;
  TQuoteSubscriptions subscriptions_;

  std::mutex loadLock_;  // guards the latches and the held-back commodities
  bool baseDataRequested_ = false;
  bool templatesRequested_ = false;
  std::vector<korvane::TCommodityInfo> heldSpreadCommodities_;
};

}  // namespace clientlink
