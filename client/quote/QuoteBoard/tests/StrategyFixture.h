// The strategy panel's tests: the panel on a form of its own, a scripted
// option chain behind QOptionSpi, and a series on the ClientLink fake
// whose option model answers what each test scripts.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "OptionStrategyCtrl.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/OptionMath.h"
#include "korvane/VornLib.h"

namespace boardtest {

// What the option chain would hand the panel.
class ChainDouble final : public korvane::QOptionSpi {
 public:
  korvane::StrategyRecord strategy{};
  std::map<int, double> fields;  // field id -> value (valid)
  std::vector<korvane::StrikeInterestRow> interest;
  std::vector<korvane::StrikeVolatilityRow> volatility;
  int prepares = 0, fetches = 0;

  void GetStrategy(korvane::StrategyRecord* out, int) override { *out = strategy; }
  korvane::UnderlyingField GetUnderlyingField(std::uint8_t id) override {
    auto found = fields.find(id);
    return found == fields.end() ? korvane::UnderlyingField{0, 0} : korvane::UnderlyingField{1, found->second};
  }
  void GetStrikeInterest(void* out, int size) override;
  void GetStrikeVolatility(void* out, int size) override;
  void PrepareStrikeTables() override { ++prepares; }

  void AddLeg(int kind, double strike, double price, int quantity, const std::string& code);
  void AddStrike(const std::string& strike, std::uint64_t callOI, std::uint64_t putOI, double callVol = 0,
                 double putVol = 0);
};

class StrategyTest : public BoardTest {
 protected:
  static constexpr const char* kSeries = "DCE|O|M|2605";
  static constexpr const char* kUnderlying = "DCE|F|M|2605";

  void SetUp() override;
  void TearDown() override;
  // The option commodity's numbers (its contracts carry the multiplier).
  void SetOptionTerms(double multiplier, std::uint8_t precision = 1, double tick = 0.5, float strikeScale = 1);
  // Makes the panel on a form of w x h and hands it the series and an option.
  void MakePanel(int w = 700, int h = 600);
  void ClickTab(int page);
  void Click(int x, int y);
  void Move(int x, int y);
  // Every later CalcOptionPrice answers this result.
  void ScriptPrice(const korvane::OptionPriceResult& r);
  void ScriptImplied(double volatility, int rc = 0);
  void Save(const std::string& name);
  std::uint32_t Pixel(int x, int y);

  bool iconFont_ = false;
  ChainDouble chain_;
  const korvane::TSeriesEntry* series_ = nullptr;
  const korvane::TContractEntry* option_ = nullptr;
  VLForm* form_ = nullptr;
  quoteboard::QOptionStrategyCtrl* panel_ = nullptr;
};

// The colour of a palette slot as the back buffer holds it (0xAARRGGBB).
bool PixelIs(std::uint32_t argb, std::uint32_t rgb, int tol = 3);

}  // namespace boardtest
