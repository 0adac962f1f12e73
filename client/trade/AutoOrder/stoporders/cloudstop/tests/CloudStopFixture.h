// The cloud stop-loss window's cases: the window made by its factory into
// the plug-in's slot and shown on the main form of a shell double, over
// ClientLink's shared fake (the server's position records pushed from its
// own thread, requests kept in order), with LangPack's real tables over the
// installation's texts.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "CloudStopLossWin.h"
#include "CodeEditFixture.h"
#include "D2dPainter.h"
#include "Palette.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "WideFormat.h"
#include "korvane/PipeRecords.h"

namespace autoorder_cloudstop_test {

inline const char kIron[] = "DCE|F|I|2309";     // tick 0.5, one decimal, 100 a point
inline const char kBond[] = "CBOT|F|ZB|2309";   // quarters
inline const char kCopper[] = "SHFE|F|CU|2309";  // tick 10

class CloudStopFixture : public autoorder_code_edit_test::CodeEditForm {
 protected:
  void SetUp() override {
    CodeEditForm::SetUp();
    form->SetSize(1000, 700);
    autoorder::GetServices().messageBox = autoorder::GetServices().funcPanels->GetMessageBox();
    autoorder::BuildPalette();
    AddFutures("DCE|F|I", 1, 0.5, 1, 100, kIron, "i2309");
    AddFutures("CBOT|F|ZB", 2, 0.25, 4, 1000, kBond, "ZB2309");
    AddFutures("SHFE|F|CU", 0, 10, 1, 5, kCopper, "cu2309");
    SetCloud("10001", true);
    autoorder::RegisterCloudStopLossWindow();
  }
  void TearDown() override {
    if (auto* w = Win()) {
      if (HasFailure()) Shot(w, "window");
      autoorder::DestroySlot(autoorder::Window::kCloudStop);
      vorntest::RunUntilIdle();
    }
    autoorder::SetWindowFactory(autoorder::Window::kCloudStop, nullptr);
    CodeEditForm::TearDown();
  }

  void AddFutures(const std::string& commodity, std::uint8_t precision, double tick, std::uint16_t denominator,
                  double multiplier, const char* contract, const std::string& shortCode) {
    link.AddCommodity(commodity, commodity, precision);
    link.SetCommodityTerms(commodity, precision, tick, 0, multiplier, denominator);
    link.SetCoverMode(commodity, 'T');
    link.AddContract(contract);
    link.SetContractTexts(contract, shortCode, shortCode);
  }
  // The account's login ready, with its cloud session up or not.
  void SetCloud(const char* user, bool cloud) {
    korvane::TLoginInfo login{};
    login.IsReady = 1;
    login.IsCloud = cloud ? 1 : 0;
    link.SetUserLogin(user, "S1", login);
  }

  static korvane::TStopPosition Position(const char* contract = kIron, char direct = 'B', std::uint32_t qty = 2,
                                         const char* user = "10001") {
    korvane::TStopPosition p{};
    std::strcpy(p.UserNo, user);
    std::strcpy(p.Sign, "S1");
    std::strncpy(p.ContractNo, contract, 100);
    p.Direct = direct;
    p.Hedge = 'T';
    p.PositionQty = qty;
    return p;
  }
  // As operation 12: made on first use, loaded, shown.
  autoorder::CloudStopLossWin* Open(const korvane::TStopPosition& p, int mode = 0) {
    autoorder::WindowArgs args;
    args.owner = form;
    args.width = autoorder::kCloudStopWidth;
    args.height = autoorder::kCloudStopHeight;
    args.mode = mode;
    auto* role = autoorder::SlotMade<autoorder::CloudStopRole>(autoorder::Window::kCloudStop, args);
    EXPECT_NE(role, nullptr);
    role->SetData(&p, mode, 0);
    role->ShowDlg();
    vorntest::RunUntilIdle();
    return Win();
  }
  static autoorder::CloudStopLossWin* Win() {
    return dynamic_cast<autoorder::CloudStopLossWin*>(autoorder::SlotOf(autoorder::Window::kCloudStop));
  }
  // The server's record for the position, from the fake's push thread.
  void Push(korvane::TStopPosition p, double last, double average, bool valid = true) {
    p.PriceValid = valid ? 1 : 0;
    p.LastPrice = last;
    p.AvgPrice = average;
    link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6522(&p); });
    vorntest::RunUntilIdle();
  }
  void Set(autoorder::CloudStopLossWin* w, autoorder::CloudStopLossWin::Pair pair, const wchar_t* text) {
    w->Price(pair).Decimal()->SetText(text, true);
    vorntest::RunUntilIdle();
  }
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : link.PanelCalls())
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    for (const std::string& c : link.OrderCalls())
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  static std::wstring TextOf(const VCEdit* edit) {
    wchar_t text[64] = {};
    edit->GetText(text, 63);
    return text;
  }
  static std::wstring Text(unsigned n) { return autoorder::GetLangText(n); }
  static bool SameColour(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  }
  static D3DCOLORVALUE Sell() { return autoorder::ThemeColors::Color(60); }
  static D3DCOLORVALUE Buy() { return autoorder::ThemeColors::Color(59); }
  // A LangPack template filled as the window fills it.
  static std::wstring Filled(unsigned n, std::initializer_list<korvane::common::FormatArg> args) {
    wchar_t out[autoorder::kPathTextSize] = {};
    autoorder::FormatPathW(out, autoorder::GetLangText(n), args);
    return out;
  }
};

}  // namespace autoorder_cloudstop_test
