// The reference-data part of ClientLink: the tables of exchanges,
// commodities, contracts, option series, spread definitions, addresses and
// the rest, their loading, contract texts, trading-time templates and the
// quote subscriptions. The data manager forwards those IClientLink slots
// here. This base answers each with "not yet" (a log line and -1, null,
// false or 0); the reference-data code derives from it, overrides what it
// serves, registers its frame handlers with core.Dispatch() in its
// constructor, and installs its factory with SetRefDataFactory from a static
// initialiser.
#pragma once
#include <cstdint>
#include <memory>

#include <korvane/ClientLinkApi.h>
#include <korvane/VornApi.h>

namespace clientlink {

class TLinkCore;

class IRefDataPart {
 public:
  explicit IRefDataPart(TLinkCore& core) : core_(core) {}
  virtual ~IRefDataPart() = default;
  IRefDataPart(const IRefDataPart&) = delete;
  IRefDataPart& operator=(const IRefDataPart&) = delete;

  // A spread configuration of the server was stored (0x60A1, 0x60A5) or
  // removed (0x60A3); called holding TLinkCore::SpreadLock(), so the local
  // spread definition derived from it changes under the same lock.
  virtual void OnSpreadConfigStored(const korvane::TSpreadConfig& config) {}
  virtual void OnSpreadConfigRemoved(const char* key) {}

  // IClientLink slots served by the reference data, in slot order.
  virtual int GetQuoteAddressCount();  // 5
  virtual int GetQuoteAddresses(const char* key1, const char* key2, korvane::TQuoteAddr* out, int max, bool next);  // 6
  virtual int GetTradeAddressCount();  // 7
  virtual int GetTradeAddresses(const char* key1, const char* key2, korvane::TSiteInfo* out, int max, bool next);  // 8
  virtual int GetPlateCount();  // 9
  virtual int GetPlates(int from, const korvane::TPlateEntry** out, int max);  // 10
  virtual int GetPlateContractCount(const char* plate);  // 11
  virtual int GetPlateContracts(const char* plate, int from, const void** out, int max);  // 12
  virtual int QuoteAuthLogin(const char* user, const char* password);  // 13
  virtual int QuoteAuthLogout(const char* user);  // 14
  virtual int SetQuoteServer(const char* key1, const char* key2, const char* address, std::uint16_t port, const char* extra1, const char* extra2, int linkKind);  // 15
  virtual int GetQuoteServerAddress(korvane::TQuoteAddr* out, bool history);  // 16
  virtual int GetExchangeCount();  // 17
  virtual int GetExchanges(const char* from, const korvane::TExchangeEntry** out, int max, bool next);  // 18
  virtual int GetCommodityCount(const char* exchange);  // 19
  virtual int GetCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max, bool next);  // 20
  virtual int GetContractCount(const char* commodity);  // 21
  virtual int GetContracts(const char* commodity, const char* from, const korvane::TContractEntry** out, int max, bool next);  // 22
  virtual const korvane::TContractEntry* GetVirtualContract(const char* code);  // 23
  virtual int GetContractCodeInfo(const char* code, char* out101);  // 24
  virtual int GetContractShortCode(const char* code, char* out101);  // 25
  virtual int GetContractDisplayName(const char* code, char* out101);  // 26
  virtual int GetOptionExchangeCount();  // 27
  virtual int GetOptionExchanges(const char* from, const korvane::TExchangeEntry** out, int max, bool next);  // 28
  virtual int GetOptionCommodityCount(const char* exchange);  // 29
  virtual int GetOptionCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max, bool next);  // 30
  virtual int GetOptionSeriesCount(const char* commodity);  // 31
  virtual int GetOptionSeries(const char* commodity, const char* from, const korvane::TSeriesEntry** out, int max, bool next);  // 32
  virtual int GetOptionUnderlying(const char* series, const char* from, const korvane::TContractEntry** out, int max, bool next);  // 33
  virtual int GetOptionSeriesName(const char* series, char* out101);  // 34
  virtual int GetOptionStrikeCount(const char* series);  // 35
  virtual int GetOptionContractsByIndex(const char* series, int index, const korvane::TStrikeEntry** out, int max, bool ascending);  // 36
  virtual int GetOptionStrikes(const char* series, const char* fromStrike, const korvane::TStrikeEntry** out, int max, bool next);  // 37
  virtual int FormatContractPrice(double price, const korvane::TCommodityEntry* commodity, char* out, bool showDenominator, bool groupThousands);  // 38
  virtual int FormatPrice(double price, std::uint8_t precision, std::uint16_t denominator, char* out, bool showDenominator, bool groupThousands);  // 39
  virtual int GetTimeSegmentCount(const char* commodity, std::uint32_t date);  // 40
  virtual const korvane::TTimeSegment* GetTimeSegment(const char* commodity, std::int16_t index, std::uint32_t date, int* flag);  // 41
  virtual int GetTradingMinuteCount(const char* commodity, std::uint32_t date);  // 42
  virtual int GetSpreadDefCount(char kind);  // 43
  virtual int GetSpreadDefs(const char* from, korvane::TSpreadDefEntry* out, int max, bool next, char kind);  // 44
  virtual int IsOutsideQuoteRights(const char* code);  // 183
  virtual int QryCommodityF10(const char* key, void* out4307);  // 191
  virtual int QrySnapshots(const char* codes, int n, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence);  // 194
  virtual int UnsubscribeQuote(const char* codes, int n, korvane::ISwtQuoteSpi* spi);  // 195
  virtual int QryHisQuote(const void* request119, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence);  // 196
  virtual int UnsubscribeHisQuote(const char* code, korvane::ISwtQuoteSpi* spi);  // 197
  virtual int GetSpreadContractCount();  // 203
  virtual int GetSpreadContracts(const char* from, korvane::TCodePair* out, int max, bool next);  // 204
  virtual int GetVirtualContractCount();  // 205
  virtual int GetVirtualContracts(const char* from, korvane::TCodePair* out, int max, bool next);  // 206
  virtual int GetTradingTimes(const char* commodity, korvane::TTimeSegment* out16);  // 207
  virtual int UnsubscribeAllQuotes(korvane::ISwtQuoteSpi* spi);  // 208
  virtual const korvane::TContractEntry* FindSpreadContract(const char* text);  // 219
  virtual int GetCompanyCount();  // 233
  virtual int GetCompanies(const char* from, korvane::TCompanyInfo* out, int max, bool next);  // 234
  virtual int SyncWatchList(const char* text, std::uint8_t value);  // 235
  virtual int CloudConfigSync(const char* text, std::uint8_t value);  // 239
  virtual int GetMainContract(const char* code, char* out101);  // 240
  virtual int GetContractNameCount();  // 241
  virtual int GetContractNames(const char* from, korvane::TCodePair* out, int max, bool next);  // 242
  virtual int GetConfigSwitchCount();  // 244
  virtual int GetConfigSwitches(const char* from, korvane::TConfigSwitch* out, int max, bool next);  // 245
  virtual int GetCommodityTypeMask(const char* commodity);  // 254
  virtual int IsSpreadListed(const char* code);  // 259
  virtual int HasContract(const char* code);  // 264
  // Client-side option pricing and trading-time arithmetic (no request sent).
  virtual int CalcOptionPrice(const char* seriesKey, const char* strikeText, double underlying, double volatility, int extraDays, double rate, korvane::OptionPriceResult* out);  // 170
  virtual int CalcOptionImplied(const char* seriesKey, const char* strikeText, double underlying, double optionPrice, std::uint16_t extraDays, double rate, bool isCall, double* out);  // 171
  virtual int CountBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint64_t to, bool calendar);  // 260
  virtual std::uint64_t OffsetBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint32_t* n, bool calendar);  // 262
  virtual std::uint64_t GetTradingDay(const char* code, std::uint64_t time);  // 263
  virtual bool RollContractYear(char* code101);  // 265

 protected:
  void NotYet(const char* operation);
  TLinkCore& core_;
};

using TRefDataFactory = std::unique_ptr<IRefDataPart> (*)(TLinkCore& core);
// Installs the factory the data manager uses; without one it uses the base.
void SetRefDataFactory(TRefDataFactory factory);
std::unique_ptr<IRefDataPart> CreateRefDataPart(TLinkCore& core);

}  // namespace clientlink
