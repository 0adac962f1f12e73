// AccessGateway: the access data of the user's company (package, quote and
// trade addresses, plates, switches, companies, sites), fetched as
// "AccessGateway" "9.x.0.1". It lies outside this system; the project's
// stand-in implements this interface. Count operations give the size of the
// array the caller then fills; list operations return how many records they
// wrote, never more than n.
#pragma once
#include <cstddef>
#include <cstdint>

namespace korvane {

struct TQuoteAddr;  // 252 bytes (VornApi.h)
struct TSiteInfo;   // 747 bytes (TradeApi.h)

inline constexpr std::size_t kPackageInfoSize = 563;
inline constexpr std::size_t kConfigSwitchSize = 53;
inline constexpr std::size_t kPlateInfoSize = 93;
inline constexpr std::size_t kPlateContractSize = 73;
inline constexpr std::size_t kCommodityDetailSize = 4307;
inline constexpr std::size_t kCompanyInfoSize = 63;
inline constexpr std::size_t kExcludedCodeSize = 101;

#pragma pack(push, 1)
// A server commodity shown under a local one: quotes of the source
// commodity carry the target's code, prices scaled by the ratio.
struct TCommodityMapping {
  char SourceCommodityNo[21];
  char TargetCommodityNo[21];
  double Ratio;
};
static_assert(sizeof(TCommodityMapping) == 50);

// How the strikes of a commodity's options are written into their codes:
// the strike divided by the multiplier, with that many integer digits of
// that many digits in all.
struct TStrikeScale {
  char CommodityNo[21];
  double Multiplier;
  std::uint16_t IntegerDigits;
  std::uint16_t TotalDigits;
};
static_assert(sizeof(TStrikeScale) == 33);

// The leg of a commodity's spread (0 leg A to 3 leg D) that an interest
// rate commodity multiplies.
struct TRateLeg {
  char CommodityNo[21];
  char RateCommodityNo[21];
  std::uint8_t LegIndex;
};
static_assert(sizeof(TRateLeg) == 43);
#pragma pack(pop)

// Slot order is the plug-in interface. ServiceHost and NativeGateway number
// some operations; the reserved slots keep both numberings (GetSwitches 3,
// GetSites 15, IsAccessReady 26, CheckAccess 27, the cloud address pair 32
// and 33, WriteAccess 35).
class IAccessGateway {
 public:
  virtual std::int32_t InitAccess(std::uint16_t languageId, const char* packageCode) = 0;          // 0
  virtual void GetPackageInfo(void* out563) = 0;                                                  // 1
  virtual std::int32_t GetSwitchCount() = 0;                                                      // 2
  // With a name: the switch of that name (NativeGateway asks "Global.RiskMode").
  virtual std::int32_t GetSwitches(void* out53, std::int32_t n, std::int32_t flag) = 0;           // 3
  virtual std::int32_t GetQuoteAddrCount(const char* a, const char* b) = 0;                       // 4
  virtual std::int32_t GetQuoteAddrs(const char* a, const char* b, TQuoteAddr* out, std::int32_t n,
                                     std::int32_t flag) = 0;                                       // 5
  virtual std::int32_t GetHisQuoteAddrCount(const char* a, const char* b) = 0;                    // 6
  virtual std::int32_t GetHisQuoteAddrs(const char* a, const char* b, TQuoteAddr* out, std::int32_t n,
                                        std::int32_t flag) = 0;                                    // 7
  virtual std::int32_t GetPlateCount() = 0;                                                       // 8
  virtual std::int32_t GetPlates(void* out93, std::int32_t n) = 0;                                // 9
  virtual std::int32_t GetPlateContractCount() = 0;                                               // 10
  virtual std::int32_t GetPlateContracts(void* out73, std::int32_t n) = 0;                        // 11
  virtual std::int32_t Reserved12() = 0;                                                          // 12
  virtual std::int32_t Reserved13() = 0;                                                          // 13
  virtual std::int32_t GetSiteCount(const char* company, const char* site) = 0;                   // 14
  // With a company (10 characters), a site (20), n 1 and flag 0: the site
  // look-up; a result below 1 means no such site.
  virtual std::int32_t GetSites(const char* company, const char* site, TSiteInfo* out, std::int32_t n,
                                std::int32_t flag) = 0;                                            // 15
  virtual std::int32_t SetQuoteLogin(const TQuoteAddr* addr) = 0;                                 // 16
  virtual std::int32_t SetTradeLogin(const TSiteInfo* site) = 0;                                  // 17
  virtual std::int32_t GetCommodityDetail(const char* commodity, void* out4307) = 0;              // 18
  virtual std::int32_t GetCompanyCount(const char* text) = 0;                                     // 19
  virtual std::int32_t GetCompanies(const char* text, void* out63, std::int32_t n, std::int32_t flag) = 0;  // 20
  virtual std::int32_t SyncWatchList(const char* text, std::uint8_t flag) = 0;                    // 21
  virtual std::int32_t SyncCloudConfig(const char* text, std::uint8_t flag) = 0;                  // 22
  virtual std::int32_t Reserved23() = 0;                                                          // 23
  virtual std::int32_t Reserved24() = 0;                                                          // 24
  virtual std::int32_t Reserved25() = 0;                                                          // 25
  virtual bool IsAccessReady() = 0;                                                               // 26
  virtual bool CheckAccess(const void* a, const void* b, const void* c, const void* d) = 0;       // 27
  virtual std::int32_t Reserved28() = 0;                                                          // 28
  virtual std::int32_t Reserved29() = 0;                                                          // 29
  virtual std::int32_t Reserved30() = 0;                                                          // 30
  virtual std::int32_t Reserved31() = 0;                                                          // 31
  // Rewrites the cloud address (char[40]) and port in place.
  virtual std::int32_t RefreshCloudAddress(const char* cloudCompanyNo, const char* cloudSiteNo, char* address40,
                                           std::uint16_t* port) = 0;                               // 32
  // 0 when a new cloud address must be asked for.
  virtual std::int32_t CheckCloudAddress(const char* address, std::uint16_t port, std::int32_t value) = 0;  // 33
  virtual std::int32_t Reserved34() = 0;                                                          // 34
  virtual std::int32_t WriteAccess(const void* a, const void* b, const void* c) = 0;              // 35

  // Appended for MarketFeed (its own numbering of these lists collides with
  // ServiceHost's slots 1 and 16 to 23). Paged lists take (fromKey, out, n,
  // flag): an empty fromKey starts at the first record; flag 1 continues
  // after the record whose leading text is fromKey.
  // The company text MarketFeed sends in every quote logon; 1.
  virtual std::int32_t GetQuoteCompany(char* out11) = 0;                                          // 36
  // Each list below is ordered by its leading text (the code, the source
  // commodity, the commodity); a fromKey must be one of them exactly.
  // Codes and exchanges left out of the base data (101-byte texts).
  virtual std::int32_t GetExcludedCodeCount() = 0;                                                // 37
  virtual std::int32_t GetExcludedCodes(const char* fromKey, void* out101, std::int32_t n,
                                        std::int32_t flag) = 0;                                    // 38
  // Commodity mappings (TCommodityMapping).
  virtual std::int32_t GetCommodityMappingCount() = 0;                                            // 39
  virtual std::int32_t GetCommodityMappings(const char* fromKey, void* out50, std::int32_t n,
                                            std::int32_t flag) = 0;                                // 40
  // Strike scales (TStrikeScale).
  virtual std::int32_t GetStrikeScaleCount() = 0;                                                 // 41
  virtual std::int32_t GetStrikeScales(const char* fromKey, void* out33, std::int32_t n,
                                       std::int32_t flag) = 0;                                     // 42
  // Rate legs (TRateLeg).
  virtual std::int32_t GetRateLegCount() = 0;                                                     // 43
  virtual std::int32_t GetRateLegs(const char* fromKey, void* out43, std::int32_t n,
                                   std::int32_t flag) = 0;                                         // 44

 protected:
  ~IAccessGateway() = default;
};

}  // namespace korvane
