// ClientLink's reference-data part: owns the reference tables, the trading-
// time templates and the quote subscriptions, registers the handlers of the
// server's reference-data replies, follows the quote stages, and serves the
// IClientLink slots that read or request them (the data manager forwards
// them here). Owned by the link core like the other parts.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/VornApi.h>

#include "Dispatch.h"
#include "LinkPart.h"
#include "QuoteSubscriptions.h"
#include "RefData.h"
#include "TimeTemplates.h"

namespace clientlink {

class TRefDataLink final : public TLinkPart {
 public:
  explicit TRefDataLink(TLinkCore& core);

  TRefData& Tables() { return tables_; }
  TTimeTemplates& Templates() { return templates_; }

  // A spread configuration of the server was stored (0x60A1, 0x60A5) or
  // removed (0x60A3); called holding TLinkCore::SpreadLock(), so the local
  // spread definition derived from it changes under the same lock.
  void OnSpreadConfigStored(const korvane::TSpreadConfig& config);
  void OnSpreadConfigRemoved(const char* key);

  // IClientLink slots served by the reference data, in slot order.

  int GetQuoteAddressCount();
  int GetQuoteAddresses(const char* key1, const char* key2, korvane::TQuoteAddr* out, int max, bool next);
  int GetTradeAddressCount();
  int GetTradeAddresses(const char* key1, const char* key2, korvane::TSiteInfo* out, int max, bool next);
  int GetPlateCount();
  int GetPlates(int from, const korvane::TPlateEntry** out, int max);
  int GetPlateContractCount(const char* plate);
  int GetPlateContracts(const char* plate, int from, const void** out, int max);
  int QuoteAuthLogin(const char* user, const char* password);
  int QuoteAuthLogout(const char* user);
  int SetQuoteServer(const char* key1, const char* key2, const char* address, std::uint16_t port, const char* extra1,
                     const char* extra2, int linkKind);
  int GetQuoteServerAddress(korvane::TQuoteAddr* out, bool history);
  int GetExchangeCount();
  int GetExchanges(const char* from, const korvane::TExchangeEntry** out, int max, bool next);
  int GetCommodityCount(const char* exchange);
  int GetCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max,
                     bool next);
  int GetContractCount(const char* commodity);
  int GetContracts(const char* commodity, const char* from, const korvane::TContractEntry** out, int max,
                   bool next);
  const korvane::TContractEntry* GetVirtualContract(const char* code);
  int GetContractCodeInfo(const char* code, char* out101);
  int GetContractShortCode(const char* code, char* out101);
  int GetContractDisplayName(const char* code, char* out101);
  int GetOptionExchangeCount();
  int GetOptionExchanges(const char* from, const korvane::TExchangeEntry** out, int max, bool next);
  int GetOptionCommodityCount(const char* exchange);
  int GetOptionCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max,
                           bool next);
  int GetOptionSeriesCount(const char* commodity);
  int GetOptionSeries(const char* commodity, const char* from, const korvane::TSeriesEntry** out, int max,
                      bool next);
  int GetOptionUnderlying(const char* series, const char* from, const korvane::TContractEntry** out, int max,
                          bool next);
  int GetOptionSeriesName(const char* series, char* out101);
  int GetOptionStrikeCount(const char* series);
  int GetOptionContractsByIndex(const char* series, int index, const korvane::TStrikeEntry** out, int max,
                                bool ascending);
  int GetOptionStrikes(const char* series, const char* fromStrike, const korvane::TStrikeEntry** out, int max,
                       bool next);
  int FormatContractPrice(double price, const korvane::TCommodityEntry* commodity, char* out, bool showDenominator,
                          bool groupThousands);
  int FormatPrice(double price, std::uint8_t precision, std::uint16_t denominator, char* out, bool showDenominator,
                  bool groupThousands);
  int GetTimeSegmentCount(const char* commodity, std::uint32_t date);
  const korvane::TTimeSegment* GetTimeSegment(const char* commodity, std::int16_t index, std::uint32_t date,
                                              int* flag);
  int GetTradingMinuteCount(const char* commodity, std::uint32_t date);
  int GetSpreadDefCount(char kind);
  int GetSpreadDefs(const char* from, korvane::TSpreadDefEntry* out, int max, bool next, char kind);
  int IsOutsideQuoteRights(const char* code);
  // The configuration lists are kept by the tables part, which looks the
  // row up there.
  int QryCommodityF10(const char* key, void* out4307);
  int QrySnapshots(const char* codes, int n, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence);
  int UnsubscribeQuote(const char* codes, int n, korvane::ISwtQuoteSpi* spi);
  int QryHisQuote(const void* request119, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence);
  int UnsubscribeHisQuote(const char* code, korvane::ISwtQuoteSpi* spi);
  int GetSpreadContractCount();
  int GetSpreadContracts(const char* from, korvane::TCodePair* out, int max, bool next);
  int GetVirtualContractCount();
  int GetVirtualContracts(const char* from, korvane::TCodePair* out, int max, bool next);
  int GetTradingTimes(const char* commodity, korvane::TTimeSegment* out16);
  int UnsubscribeAllQuotes(korvane::ISwtQuoteSpi* spi);
  const korvane::TContractEntry* FindSpreadContract(const char* text);
  int GetCompanyCount();
  int GetCompanies(const char* from, korvane::TCompanyInfo* out, int max, bool next);
  int SyncWatchList(const char* text, std::uint8_t value);
  int CloudConfigSync(const char* text, std::uint8_t value);
  int GetMainContract(const char* code, char* out101);
  int GetContractNameCount();
  int GetContractNames(const char* from, korvane::TCodePair* out, int max, bool next);
  int GetConfigSwitchCount();
  int GetConfigSwitches(const char* from, korvane::TConfigSwitch* out, int max, bool next);
  int GetCommodityTypeMask(const char* commodity);
  int IsSpreadListed(const char* code);
  int HasContract(const char* code);
  int CalcOptionPrice(const char* seriesKey, const char* strikeText, double underlying, double volatility, int extraDays, double rate, korvane::OptionPriceResult* out);
  int CalcOptionImplied(const char* seriesKey, const char* strikeText, double underlying, double optionPrice, std::uint16_t extraDays, double rate, bool isCall, double* out);
  int CountBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint64_t to, bool calendar);
  std::uint64_t OffsetBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint32_t* n, bool calendar);
  std::uint64_t GetTradingDay(const char* code, std::uint64_t time);
  bool RollContractYear(char* code101);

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
  bool contractsRenewing_ = false;  // asked again after a later stage 10
  std::vector<korvane::TCommodityInfo> heldSpreadCommodities_;
};

}  // namespace clientlink
