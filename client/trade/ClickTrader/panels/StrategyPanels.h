// The parts of the grid order window and the cloud strategy page that the
// click-order panels' later set fills in: the order-type panel beside the
// grid, and the cloud strategy order panel. Until then each is an empty
// page of its place whose answers are those of an untouched panel.
#pragma once
#include <cstdint>
#include <string>

#include "BaseProc.h"
#include "korvane/vorn/VCTextPanel.h"

class VLForm;

namespace clicktrader {

struct TAccountChoice;

// What the grid reads of the order-type panel for each order it builds.
struct OrderTypeParams {
  std::int32_t orderType = 0;   // the order-type list's index
  bool brimdel = false;          // only for type 0 on a "Brimdel" sign
  char time[11] = {};            // "%02d:%02d:%02d", "00:00:00" without a time
  char triggerSource = 0;       // 'L', 'A', 'B'
  char priceMode = 0;           // 'A', 'L', 'Q', 'M', 'm'
  std::int32_t priceOffset = 0; // ticks
  std::int32_t metMode = 0;     // 0 or 1
  char attachedKind = 0;        // 'S', 'R', 'L', 'B'
  std::int32_t attachedOffset = 0;
  char attachedPriceType = 0;   // 'L', 'Q', 'M', 'm'
  std::int32_t attachedValue = 0;
  std::int32_t valueA = 0;
  std::int32_t valueB = 0;
  bool autoOffset = false;       // check box S: the grid opens or closes by itself
};

class TStrategyClient : public VCPanel, public korvane::kit::baseproc {
 public:
  static constexpr float kWidth = 198;
  ~TStrategyClient() override = default;
  // Type 0 with every flag clear while the page is empty.
  virtual void GetParams(OrderTypeParams& out);
  virtual void SetTarget(const std::string& contract, const std::string& user, const std::string& sign);
  virtual void FillChoices() {}
  virtual void Layout() {}
  virtual void ApplyTheme() {}
  virtual void ApplyEnabled() {}

 protected:
  std::string contract_, user_, sign_;
};

class TStrategicOrder : public VCBaseCtrl {
 public:
  explicit TStrategicOrder(VLForm* owner) : owner_(owner) {}
  ~TStrategicOrder() override = default;
  virtual void ApplyTheme() {}
  virtual void SetAccount(const TAccountChoice* account) { account_ = account; }
  virtual void SetContract(const char* contract) { contract_ = contract != nullptr ? contract : ""; }
  // Fills the price box with the last price once the quote is known.
  virtual void RefreshPending() { pending = false; }
  bool pending = false;

 protected:
  VLForm* owner_;
  const TAccountChoice* account_ = nullptr;
  std::string contract_;
};

}  // namespace clicktrader
