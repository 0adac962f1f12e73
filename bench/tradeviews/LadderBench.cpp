// The price ladder's quote-to-pixels path beside the grid's floor for the
// same 130 cells (BM_QuoteGridFloor in GridPaintBench.cpp): a new quote
// (message 1238, the last price and the depth moved) taken by a ladder of 26
// price rows, then its grid painted with every cell formatted, the order
// map read under its lock and the totals row refilled.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "FakeClientLink.h"
#include "Globals.h"
#include "GridOrder.h"
#include "IconFont.h"
#include "QuoteGrid.h"
#include "TestForms.h"
#include "korvane/PipeRecords.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/TradeViewsApi.h"
#include "platform/gfx/Gfx.h"

namespace {

using namespace tradeviews;
namespace gfx = platform::gfx;

constexpr int kLadderRows = 26 + 2;  // price rows and the two header rows
constexpr int kRowHeight = 20;

void BM_LadderQuoteToPaint(benchmark::State& state) {
  vorntest::Prepare();
  if (GetColorTable().Size() == 0) GetColorTable().Fill();
  if (GetIconFont().formats[1] == nullptr) LoadIconFont(GetIconFont(), KORVANE_SOURCE_DIR);
  fakes::FakeClientLink link;
  link.SetCommodityTerms("SHFE|F|CU", 0, 10, 1, 5);
  link.AddContract("SHFE|F|CU|2309");
  link.SetUser("10001", "S", true);
  GetDisplayGlobals().clientLink = link.Api();
  {
    TGridOrder ladder(nullptr, 0);
    const int width = 420, height = kLadderRows * kRowHeight + 2;
    ladder.SetSize(float(width), float(height));
    korvane::TContractData quote{};
    std::strcpy(quote.Key.UserNo, "10001");
    std::strcpy(quote.Key.Sign, "S");
    std::strcpy(quote.Key.ContractNo, "SHFE|F|CU|2309");
    quote.Key.Hedge = 'T';
    const char* user = "10001";
    ladder.OnMessage(korvane::kViewMsgUserText, 0, std::int64_t(reinterpret_cast<std::intptr_t>(user)));
    // Working orders on a few rows, as an answer of the ladder's own query.
    std::vector<korvane::TOrderData> orders(6);
    for (std::size_t i = 0; i < orders.size(); ++i) {
      korvane::TOrderData& o = orders[i];
      std::strcpy(o.Insert.UserNo, "10001");
      std::strcpy(o.Insert.Sign, "S");
      std::strcpy(o.Insert.ContractNo, "SHFE|F|CU|2309");
      o.Insert.Direct = i % 2 == 0 ? 'B' : 'S';
      o.Insert.Hedge = 'T';
      o.Insert.OrderPrice = 68000 + (i % 2 == 0 ? -10.0 : 10.0) * double(i + 1);
      o.Insert.OrderQty = int(i + 1);
      o.OrderState = '4';
      o.OrderId = int(i + 1);
    }
    auto fill = [&](double last) {
      quote.Last = {1, last};
      quote.LastQty = {1, 3};
      quote.Bid = {1, last - 10};
      quote.Ask = {1, last + 10};
      for (int i = 0; i < 10; ++i) {
        quote.BidDepth[i] = {last - 10 * (i + 1), std::uint64_t(5 + i)};
        quote.AskDepth[i] = {last + 10 * (i + 1), std::uint64_t(7 + i)};
      }
      quote.References[0] = {1, 67950};
    };
    fill(68000);
    ladder.OnMessage(korvane::kViewMsgShowPositions, 'N', std::int64_t(reinterpret_cast<std::intptr_t>(&quote)));
    ladder.OnOrder(orders.data(), std::uint16_t(orders.size()), ladder.OrderQueryId(), true);
    auto target = gfx::RenderTarget::CreateImageTarget(width, height);
    auto paint = [&] {
      target->BeginDraw();
      ladder.LadderGrid()->DoMsgDraw(target.get());
      target->EndDraw();
    };
    paint();  // fonts and glyph caches warm before timing
    bool up = true;
    for (auto _ : state) {
      fill(up ? 68010 : 68000);
      up = !up;
      ladder.OnMessage(korvane::kViewMsgShowPositions, 'N', std::int64_t(reinterpret_cast<std::intptr_t>(&quote)));
      paint();
    }
    state.counters["price rows"] = double(ladder.LadderRows() - 2);
  }
  GetDisplayGlobals().clientLink = nullptr;
}
BENCHMARK(BM_LadderQuoteToPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
