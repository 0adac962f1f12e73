// The panel with its running grid and strategy monitor: the store over
// FakeQuantLink with scripted run information, FakeClientLink's short
// names, QuoteBoard's own plug-in as the chart factory, the shipped texts.
#pragma once
#include <cstring>
#include <string>

#include "FakeClientLink.h"
#include "Globals.h"
#include "PanelFixture.h"
#include "QuoteBoardLoader.h"
#include "StrategyMonitor.h"
#include "StrategyRunning.h"
#include "platform/Codepage.h"

namespace qdtest {

class MonitorTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    quantdesk::EnsureTextFormats();
    quantdesk::Globals().lang = &lang_;
    quantdesk::Globals().clientLink = client_.Api();
    quantdesk::Globals().quoteBoard = LoadQuoteBoard();
  }
  void TearDown() override {
    ClosePanel();
    quantdesk::Globals().lang = nullptr;
    quantdesk::Globals().clientLink = nullptr;
    quantdesk::Globals().quoteBoard = nullptr;
    PanelTest::TearDown();
  }

  // QuantLink's run information of a strategy.
  static korvane::StrategyInfo Info(std::uint32_t id, const char* account, const char* contract, char kind, int slice,
                                    char state = '0', char phase = 'C') {
    korvane::StrategyInfo info{};
    info.Status.StrategyId = id;
    std::strncpy(info.Status.ContractNo, contract, sizeof info.Status.ContractNo - 1);
    info.Status.PeriodKind = kind;
    info.Status.Period = std::uint32_t(slice);
    info.Status.State = state;
    info.RunPhase = phase;
    std::strncpy(info.UserNo, account, sizeof info.UserNo - 1);
    info.LongQty = 3;
    info.ShortQty = 1;
    info.StrategyLong = 2;
    info.StrategyShort = 0;
    info.Equity = 1000000.0;
    info.Available = 987654.321;
    info.FeeTotal = 12.5;
    return info;
  }

  // `n` started strategies "s1".."sn" in the default partition (ids 1..n),
  // the first selected; the panel opened over them.
  void Started(int n, bool open = true) {
    manager_.ApplyLoadedConfig(nullptr);
    for (int i = 1; i <= n; ++i) {
      auto* e = Add(Default(0), L"s" + std::to_wstring(i), true);
      quant_.SetInfo(Info(e->id, "10001", "ZCE|F|SR|2501", 'M', 5));
    }
    manager_.SetCurrentPartition(Default(0));
    manager_.SelectStrategy(L"s1", false);
    if (open) {
      OpenPanel(1200, 700, false);
      panel_->RefreshRunning(true);
      vorntest::RunUntilIdle();
    }
  }
  quantdesk::StrategyRunning* Grid() { return panel_->Running(); }
  quantdesk::StrategyMonitor* Monitor() { return panel_->Monitor(); }
  std::wstring T(int id) { return lang_.GetString(id, -1); }
  // A row's centre in the grid's coordinates.
  int GridRowY(int row) {
    D2D_RECT_F body{};
    Grid()->GetGridRect(body);
    return int(body.top + 25.0f * (float(row) + 0.5f));
  }

  fakes::FakeClientLink client_;
};

}  // namespace qdtest
