// The access data of the local installation, read from the settings file
// config/AccessGateway/AccessGateway.pub of the server folder: the accepted
// package codes, the quote and history addresses, the trade sites, the
// companies, the configuration switches and the quote plug-in's code lists,
// as the records the server hands to the client, the trade hub and MarketFeed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <korvane/AccessGatewayApi.h>
#include <korvane/ClientLinkRefData.h>
#include <korvane/TradeApi.h>
#include <korvane/VornApi.h>

namespace standin {

class PluginLog;

#pragma pack(push, 1)
// The client reads the key, the value and the flag.
struct TConfigSwitch {
  char Key[48];
  std::int32_t Value;
  std::uint8_t Flag;
};
static_assert(sizeof(TConfigSwitch) == korvane::kConfigSwitchSize);

// The client keys companies by the text at 0 and keeps the rest unchanged.
struct TCompanyInfo {
  char CompanyNo[11];
  char Name[51];
  std::uint8_t Flag;
};
static_assert(sizeof(TCompanyInfo) == korvane::kCompanyInfoSize);

// The client reads the package code (first character '2': all exchanges)
// and the web-site text.
struct TPackageInfo {
  char PackageNo[11];
  char Name[51];
  char WebSite[201];
  std::uint8_t Reserved263[300];
};
static_assert(sizeof(TPackageInfo) == korvane::kPackageInfoSize);
#pragma pack(pop)

struct AccessData {
  std::vector<std::string> packages;
  std::string packageName;
  std::string webSite;
  std::string accountFile;  // full path
  // With the quote source type each entry serves (its Source key: 0 the
  // maker's quote servers, 1, 2 and 4 a front of that source).
  std::vector<korvane::TQuoteAddr> quoteAddrs;
  std::vector<int> quoteAddrSources;
  std::vector<korvane::TQuoteAddr> hisQuoteAddrs;
  std::vector<int> hisQuoteAddrSources;
  std::string quoteCompany;  // [Access] QuoteCompany: the company text of the quote logons
  std::vector<korvane::TSiteInfo> sites;
  std::vector<TCompanyInfo> companies;
  std::vector<TConfigSwitch> switches;
  // MarketFeed's lists, each ordered by its leading text, one entry a text.
  std::vector<std::string> excludedCodes;
  std::vector<korvane::TCommodityMapping> commodityMappings;
  std::vector<korvane::TStrikeScale> strikeScales;
  std::vector<korvane::TRateLeg> rateLegs;
  // Plates and their items ([Plate.<n>], [PlateItem.<n>]), in the order of
  // their numbers.
  std::vector<korvane::TPlateInfo> plates;
  std::vector<korvane::TPlateContract> plateItems;
};

// Reads the settings of configFolder (the server's config/AccessGateway).
// Every entry that cannot be used is skipped with a log line.
AccessData LoadAccessData(const std::string& configFolder, PluginLog& log);

}  // namespace standin
