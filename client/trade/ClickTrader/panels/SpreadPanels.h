// The parts of the spread pages that the click-order panels' later set
// fills in: the spread order view with its four leg rows, and the
// parameter strip. Until then each is an empty page of its place; the
// cloud spread panel drives them only through these operations.
#pragma once
#include <cstdint>

#include "MouseConfig.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/VornCtrl.h"

namespace clicktrader {

class TSpdOrderView : public VCBaseCtrl {
 public:
  ~TSpdOrderView() override = default;
  // A 749-byte spread configuration and the order side ('B' or 'S').
  virtual void SetSpread(const korvane::TSpreadConfig& config, char direction);
  virtual void SetDirection(char direction);
  // Re-reads the leg rows (their names only when the code changed).
  virtual void RefreshLegs();
  virtual void ApplyColours();
  // Types 5-8 disable the leg numbered type - 4.
  virtual void SetOrderType(int typeCode);
  virtual int LegCount() const;
  // Spread code, legs, leg quantities, price kinds and chase settings;
  // false when they cannot be filled (no legs yet: this page is empty).
  virtual bool FillRequest(korvane::TExt1InsertReq& request);
};

class TSpdParamTab : public VCBaseCtrl {
 public:
  ~TSpdParamTab() override = default;
  virtual void Bind(const TCloudSpdParam* param) { param_ = param; }
  // The cancel-after item shows only for codes other than 9.
  virtual void SetOrderType(int typeCode) { typeCode_ = typeCode; }
  virtual void Refresh() {}

 protected:
  const TCloudSpdParam* param_ = nullptr;
  int typeCode_ = 9;
};

}  // namespace clicktrader
