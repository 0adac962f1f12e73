// The contracts simfront trades, from the shipped instruments file: one
// product line (P) per product and one instrument line (I) per contract,
// comma-separated; '#' starts a comment line.
//   P,Exchange,ProductID,Class,Multiple,PriceTick,MarginRatio,FeePerLot,FeeRate,Name
//   I,Exchange,InstrumentID,ProductID,BasePrice,ExpireDate[,Underlying,Strike,CallPut,InstrumentCode,Name]
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ctp/CtpFields.h"

namespace simfront {

struct ProductSpec {
  CThostFtdcProductField record{};
  double marginRatio = 0.1;
  double feePerLot = 0;
  double feeRate = 0;
};

struct InstrumentSpec {
  CThostFtdcInstrumentField record{};
  double basePrice = 0;
  double marginRatio = 0.1;
  double feePerLot = 0;
  double feeRate = 0;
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

bool LoadInstruments(const std::string& path, InstrumentCatalog* catalog, std::string* error);

}  // namespace simfront
