/*
 * Feeds the strategy panel from test-owned data and drives it with simulated mouse input. Tests
 * fill the chain double's legs, strike tables and fields, which the panel reads back through the
 * QOptionSpi overrides, while the ClientLink fake supplies series, contract and scripted model
 * answers. SetUp must run before MakePanel, which hands the panel the series and option stored
 * there. Input helpers pump messages before returning, so a test can check pixels straight after.
 */
#include "StrategyFixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "MsgRelay.h"
#include "QuoteSkin.h"
#include "TestForms.h"
#include "platform/gfx/Gfx.h"

namespace boardtest {

void ChainDouble::GetStrikeInterest(void* out, int size) {
  ++fetches;
  // The smaller of the two byte counts wins: extra rows are cut off, and with too few rows the
  // rest of `out` stays as it was.
  std::memcpy(out, interest.data(), std::min<std::size_t>(size, interest.size() * sizeof(interest[0])));
}

void ChainDouble::GetStrikeVolatility(void* out, int size) {
  std::memcpy(out, volatility.data(), std::min<std::size_t>(size, volatility.size() * sizeof(volatility[0])));
}

void ChainDouble::AddLeg(int kind, double strike, double price, int quantity, const std::string& code) {
  korvane::StrategyLeg& leg = strategy.Legs[strategy.Count++];
  // Clearing first wipes a reused slot and leaves a zero after the code, since strncpy below fills
  // at most size - 1 bytes.
  leg = {};
  leg.Kind = kind;
  leg.Strike = strike;
  leg.Price = price;
  leg.Quantity = quantity;
  std::strncpy(leg.Code, code.c_str(), sizeof leg.Code - 1);
}

// Adds one row to each table, so the same index means the same strike in both.
void ChainDouble::AddStrike(const std::string& strike, std::uint64_t callOI, std::uint64_t putOI, double callVol,
                            double putVol) {
  korvane::StrikeInterestRow row{};
  std::strncpy(row.Strike, strike.c_str(), sizeof row.Strike - 1);
  row.CallInterest = callOI;
  row.PutInterest = putOI;
  interest.push_back(row);
  korvane::StrikeVolatilityRow vol{};
  std::strncpy(vol.Strike, strike.c_str(), sizeof vol.Strike - 1);
  vol.CallVolatility = callVol;
  vol.PutVolatility = putVol;
  volatility.push_back(vol);
}

void StrategyTest::SetUp() {
  BoardTest::SetUp();
  // The range buttons draw with the installation's icon font (loading it
  // costs start-up time: only the tests that look at the panel take it).
  if (iconFont_)
    std::filesystem::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf", folder_ + "/config/iconfont.ttf");
  Start();
  link_.SetCommodityTerms("DCE|F|M", 0, 1, 1, 10);
  SetOptionTerms(10);
  series_ = link_.AddSeries(kSeries, "DCE|O|M");
  link_.SetSeriesTerms(kSeries, kUnderlying, 30);
  option_ = link_.AddContract("DCE|O|M|2605C100");
}

void StrategyTest::TearDown() {
  if (form_) form_->Close();
  Pump();
  BoardTest::TearDown();
}

void StrategyTest::SetOptionTerms(double multiplier, std::uint8_t precision, double tick, float strikeScale) {
  link_.SetCommodityTerms("DCE|O|M", precision, tick, strikeScale, multiplier);
}

// Call once per test: TearDown closes only the form that form_ holds.
void StrategyTest::MakePanel(int w, int h) {
  form_ = new VLForm(nullptr);
  form_->SetPos(40, 40);
  form_->SetSize(w, h);
  panel_ = static_cast<quoteboard::QOptionStrategyCtrl*>(quoteboard::CreateOptionStrategyPanel());
  form_->AddInline(panel_->GetCtrl());
  panel_->SetSpi(&chain_);
  panel_->SetRect(0, 0, w, h);
  panel_->SetSeries(series_);
  panel_->SetOptionContract(option_, "100");
  form_->Show();
  Pump();
}

void StrategyTest::ClickTab(int page) {
  // Pages count from 1 and tabs are wider in English (1033): page 3 is clicked at x = 2 * 88 + 40
  // = 216, or 276 in English.
  const int step = lang_.langId == 1033 ? 118 : 88;
  Click((page - 1) * step + 40, 12);
}

void StrategyTest::Click(int x, int y) {
  vorntest::MouseDown(form_, x, y);
  vorntest::MouseUp(form_, x, y);
  Pump();
}

void StrategyTest::Move(int x, int y) {
  vorntest::MouseMove(form_, x, y);
  Pump();
}

void StrategyTest::ScriptPrice(const korvane::OptionPriceResult& r) {
  // Captures the result by value, because the fake calls the lambda after this method has
  // returned.
  link_.SetOptionPrice([r](const fakes::FakeClientLink::OptionCall&, korvane::OptionPriceResult* out) {
    *out = r;
    return 1;
  });
}

void StrategyTest::ScriptImplied(double volatility, int rc) {
  link_.SetOptionImplied([volatility, rc](const fakes::FakeClientLink::OptionCall&, double* out) {
    *out = volatility;
    return rc;
  });
}

void StrategyTest::Save(const std::string& name) {
  vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/" + name + ".png");
}

std::uint32_t StrategyTest::Pixel(int x, int y) { return vorntest::Pixel(form_, x, y); }

bool PixelIs(std::uint32_t argb, std::uint32_t rgb, int tol) {
  // Splits 0xRRGGBB into 0..1 channels: 0xFF8000 gives 1.0, about 0.502 and 0.
  const D3DCOLORVALUE c{((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1};
  return vorntest::ColorNear(argb, c, tol);
}

}  // namespace boardtest
