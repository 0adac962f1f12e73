// The contracts simfront lists on a trading day, generated from the shipped
// product file. Each line describes an exchange's code pattern or a product:
//   X,Exchange,YearDigits,OptionSeparator,SpreadPrefix
//   F,Exchange,ProductID,Multiple,PriceTick,MarginRatio,FeePerLot,FeeRate,SeedPrice,Months,Expiry,Sessions,NameSC,NameTC,NameEN
//   O,Exchange,ProductID,OnProduct,CodePrefix,Multiple,PriceTick,MarginRatio,FeePerLot,FeeRate,OnMonths,StrikeStep,StrikesEachSide,Expiry,NameSC,NameTC,NameEN
//   S,Exchange,ProductID,LegProduct,Pairs,MarginRatio,FeePerLot,NameSC,NameTC,NameEN
//   U,Exchange,FundID,SeedPrice,PriceTick,Sessions,NameSC,NameTC,NameEN
//   N,Exchange,IndexID,SeedPrice,PriceTick,Sessions,NameSC,NameTC,NameEN
//   E,Exchange,ProductID,Fund,Multiple,PriceTick,MarginRatio,FeePerLot,Months,StrikeStep,StrikesEachSide,Expiry,IdPrefix,NameSC,NameTC,NameEN
//   V,Exchange,ProductID,MaxMarketOrderVolume,MaxLimitOrderVolume[,MinMarketOrderVolume,MinLimitOrderVolume]
// A V line sets the order volumes of the last product line above it with
// that exchange and id (a fund's U line and its options' E line share the
// fund's id: each takes the V line that follows it). An index (N) is
// quoted and never traded.
// Months: M<n> the next n months; L<m/m/...>:<n> the next n of the listed
// calendar months; Q the current and next month and the next two quarter
// months; Q<n> the next n quarter months. A month is listed through its
// expiry day and never after.
// Expiry: C<n> the n-th calendar day (the next weekday when it is none);
// D<n> the n-th weekday of the month; P<n> the n-th last weekday of the
// month before; B<n> the n-th weekday of the month before; W<k><d> the k-th
// weekday d (1 Monday .. 5 Friday) of the month.
// Sessions: the exchange's trading periods, "0900-1015;1030-1130;2100-0100".
#pragma once
#include <string>
#include <vector>

#include "Instruments.h"

namespace simfront {

struct ExchangePattern {
  std::string exchange;
  int yearDigits = 2;
  std::string optionSeparator;  // "" or "-"
  std::string spreadPrefix;     // "SP", "SPD"
};

struct ProductLine {
  char kind = 0;  // F, O, S, U, N, E
  std::string exchange, productId;
  std::string onProduct;   // O: the futures product; S: the leg product; E: the fund
  std::string codePrefix;  // O: the option code's leading letters
  int multiple = 1;
  double tick = 1, marginRatio = 0.1, feePerLot = 0, feeRate = 0, seedPrice = 0;
  std::string months, expiry, sessions;
  int onMonths = 0, strikesEachSide = 0, pairs = 0;
  double strikeStep = 0;
  std::string idPrefix;
  std::string names[3];
  OrderVolumes volumes;
};

struct ProductFile {
  std::vector<ExchangePattern> exchanges;
  std::vector<ProductLine> products;
};

// True when the file is a product file (X/F/O/S/U/N/E lines) rather than a
// fixed contract list (P/I lines).
bool IsProductFile(const std::string& path);
bool LoadProductFile(const std::string& path, ProductFile* file, std::string* error);

// The contracts listed on the trading day (YYYYMMDD), with their day's
// opening prices (deterministic from the day and the seed).
InstrumentCatalog GenerateContracts(const ProductFile& file, int tradingDay, uint64_t seed);

// Adds n synthetic contracts of product zz on SHFE (load mode; quoted, not
// traded).
void AppendLoadContracts(InstrumentCatalog* catalog, int n, int tradingDay);
constexpr int kMaxLoadContracts = 5000;

// The expiry of a contract month (year * 12 + month - 1) by a rule text;
// 0 for a bad rule.
int ExpiryOf(const std::string& rule, int monthIndex);
// The listed months (month indexes) of a months rule on a trading day.
std::vector<int> ListedMonths(const std::string& rule, const std::string& expiry, int tradingDay);

// The numeric id of a stock option: id prefix, contract month, call or
// put and strike slot; empty when the strike does not fit.
std::string StockOptionId(const std::string& idPrefix, int monthIndex, char callPut, double strike, double step);

// UTF-8 text in the system's narrow code page (GBK); characters it cannot
// hold become '?'.
std::string ToGbk(const std::string& utf8);

}  // namespace simfront
