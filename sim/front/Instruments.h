// The contracts simfront trades, from the shipped instruments file: one
// product line (P) per product and one instrument line (I) per contract,
// comma-separated; '#' starts a comment line.
//   P,Exchange,ProductID,Class,Multiple,PriceTick,MarginRatio,FeePerLot,FeeRate,Name
//   I,Exchange,InstrumentID,ProductID,BasePrice,ExpireDate[,Underlying,Strike,CallPut,InstrumentCode,Name]
//   V,Exchange,ProductID,MaxMarketOrderVolume,MaxLimitOrderVolume[,MinMarketOrderVolume,MinLimitOrderVolume]
#pragma once
#include <map>
#include <string>
#include <vector>

#include "Clock.h"
#include "ctp/CtpFields.h"

namespace simfront {

// The lots one order of a product may carry, by price type, as the
// exchange limits them (a V line of either instruments file; without one
// 1 to 1000). simfront refuses an order outside its range.
struct OrderVolumes {
  int maxMarket = 1000;
  int maxLimit = 1000;
  int minMarket = 1;
  int minLimit = 1;
};

// The numbers of a V line (fields 3 on); false when one is not a whole
// number from 1 to 1,000,000 or a minimum exceeds its maximum.
bool ParseOrderVolumes(const std::vector<std::string>& fields, OrderVolumes* out);

// Into a product or instrument record's four volume fields.
template <class Record>
void SetOrderVolumes(const OrderVolumes& v, Record* r) {
  r->MaxMarketOrderVolume = v.maxMarket;
  r->MaxLimitOrderVolume = v.maxLimit;
  r->MinMarketOrderVolume = v.minMarket;
  r->MinLimitOrderVolume = v.minLimit;
}

struct ProductSpec {
  CThostFtdcProductField record{};
  double marginRatio = 0.1;
  double feePerLot = 0;
  double feeRate = 0;
  std::vector<TradingPeriod> periods;  // the exchange's sessions of the product
  std::string names[3];                // Simplified Chinese, Traditional Chinese, English (UTF-8)
  bool index = false;                  // an exchange's indexes (see InstrumentSpec::index)
};

struct InstrumentSpec {
  CThostFtdcInstrumentField record{};
  double basePrice = 0;
  double marginRatio = 0.1;
  double feePerLot = 0;
  double feeRate = 0;
  size_t product = 0;          // index into InstrumentCatalog::products
  bool quoteOnly = false;      // load-mode contracts: quoted, not traded
  // An index (SSE 000001): listed to the quote side and quoted on the walk's
  // ticks, never listed to a trade front and never traded.
  bool index = false;
  std::string quoteCode;       // the quote source's key text, e.g. ZCE|F|SR|401
  std::string seriesCode;      // options: the series' key text, e.g. ZCE|O|SR|401
  std::string underlyingCode;  // options: the underlying's key text
  std::string names[3];        // Simplified Chinese, Traditional Chinese, English (UTF-8)
  bool isOption() const { return record.ProductClass == '2' || record.ProductClass == '6'; }
};

struct InstrumentCatalog {
  std::vector<ProductSpec> products;
  std::vector<InstrumentSpec> instruments;
  std::map<std::string, size_t> byId;  // InstrumentID -> index

  const InstrumentSpec* Find(const std::string& id) const {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : &instruments[it->second];
  }
};

// Reads a fixed list of contracts (P, I and V lines, and N lines
//   N,Exchange,IndexID,BasePrice,PriceTick,Name
// each an index under its exchange's INDEX product).
bool LoadInstruments(const std::string& path, InstrumentCatalog* catalog, std::string* error);

// Fills the quote-side texts of every instrument (key texts, series and
// underlying codes, names where the file gave none). Generated and fixed
// lists both go through it.
void AssignQuoteCodes(InstrumentCatalog* catalog);

// The quote source's key text of an instrument, as the gateways write the
// contract key: exchange (CZCE written ZCE), type letter, commodity, contract.
std::string QuoteCodeOf(const CThostFtdcInstrumentField& r, char productClass);

// The two legs of a spread's InstrumentID ("SP a2305&a2309": a2305 and
// a2309; "SPC a2309&m2309": a2309 and m2309): the name after the blank split
// at its one '&'. False when the id does not name two legs.
bool SpreadLegIds(const std::string& instrumentId, std::string (&legs)[2]);

// A held contract as the settings name it, resolved against the day's
// listing: an instrument id stays as it is; "<product>@<n>" is the
// product's n-th futures month listed (1 the nearest expiry), and a spread
// "SP a@1&a@2" names its legs so. Empty when the listing has no such month
// or the text is malformed, so the position is skipped as an unknown one.
std::string ResolveHeldId(const InstrumentCatalog& catalog, const std::string& held);

}  // namespace simfront
