// The strategy order panel's send click to ClientLink's InsertExt2 (the
// shared ClientLink fake records the 267 bytes), for a kind-F order with its
// four parameters read from the panel's boxes and checked, beside the same
// 267 bytes built by hand and handed to the same call: what the panel's
// reading, checks and build cost over the bare request.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "FakeClientLink.h"
// By its path: TradeViews, whose bench program this is, has a Globals.h too.
#include "../../client/trade/ClickTrader/entry/Globals.h"
#include "Lists.h"
#include "MouseLogic.h"
#include "SpinEdits.h"
#include "StrategyPanels.h"
#include "TestForms.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/ExtendedPipeRecords.h"

namespace {

struct StrategyBench {
  fakes::FakeClientLink link;
  clicktrader::TAccountChoice account{};

  StrategyBench() {
    vorntest::Prepare();
    link.SetCommodityTerms("SHFE|F|CU", 0, 10, 1, 5);
    link.AddContract("SHFE|F|CU|2309");
    link.SetUser("10001", "SIM", true);
    const void* user = nullptr;
    link.Api()->GetUsers("10001", "SIM", &user, 1, false);
    account = {1, static_cast<const korvane::TUserRecord*>(user), nullptr};
    clicktrader::GetMouseGlobals().clientLink = link.Api();
  }
  ~StrategyBench() { clicktrader::GetMouseGlobals().clientLink = nullptr; }
};

void BM_StrategySendClickToInsertExt2(benchmark::State& state) {
  StrategyBench bench;
  {
    clicktrader::TStrategicOrder panel(nullptr);
    panel.SetSize(260, 500);
    panel.SetUser(&bench.account);
    panel.SetContract("SHFE|F|CU|2309");
    panel.QuantitySpin()->SetText(L"10");
    // Kind F as the drop-down chooses it (1360, the selection, 1039).
    panel.OnMessage(1360, reinterpret_cast<std::int64_t>(panel.KindBox()), 0);
    panel.KindBox()->SetCurSel(5);
    panel.OnMessage(1039, reinterpret_cast<std::int64_t>(panel.KindBox()), 0);
    const wchar_t* values[4] = {L"30", L"5", L"4", L"2"};
    for (int i = 0; i < 4; ++i) panel.Param(i + 1)->SetText(values[i]);
    std::int64_t n = 0;
    for (auto _ : state) {
      panel.OnSendClick();
      if (++n % 4096 == 0) {
        state.PauseTiming();
        bench.link.ClearTableCalls();
        state.ResumeTiming();
      }
    }
  }
}
BENCHMARK(BM_StrategySendClickToInsertExt2)->Unit(benchmark::kMicrosecond);

void BM_StrategyRequestByHandToInsertExt2(benchmark::State& state) {
  StrategyBench bench;
  korvane::IClientLink* link = bench.link.Api();
  std::int64_t n = 0;
  for (auto _ : state) {
    korvane::TExt2InsertReq r{};
    std::memcpy(r.Sign, "SIM", 3);
    std::memcpy(r.UserNo, "10001", 5);
    std::memcpy(r.ContractNo, "SHFE|F|CU|2309", 14);
    r.Flag1 = '2';
    r.Flag2 = 'E';
    r.Flag3 = '0';
    r.Direct = 'B';
    r.Offset = 'O';
    r.Hedge = 'T';
    r.ParamKind = 'F';
    r.PriceType = 'Q';
    r.Qty = 10;
    const std::int32_t params[7] = {0, 0, 30, 5, 0, 4, 2};
    std::memcpy(r.Params, params, sizeof params);
    std::uint32_t id = 0;
    benchmark::DoNotOptimize(link->InsertExt2(&r, &id));
    if (++n % 4096 == 0) {
      state.PauseTiming();
      bench.link.ClearTableCalls();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_StrategyRequestByHandToInsertExt2)->Unit(benchmark::kMicrosecond);

}  // namespace
