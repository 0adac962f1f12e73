// The quote panel's push and paint: a ten-level panel with a full tick list
// (50 ticks, big orders above) on an image target; each iteration is one
// OnDealStat push and one paint. Beside it, in the same run, the floor: the
// same rectangles filled and texts drawn by bare painter calls, nothing else.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "BoardContext.h"
#include "D2dPainter.h"
#include "FakeClientLink.h"
#include "MsgRelay.h"
#include "PanelControl.h"
#include "QuoteSettings.h"
#include "QuoteSkin.h"
#include "platform/gfx/Gfx.h"

namespace {

namespace gfx = platform::gfx;
using quoteboard::PanelControl;

constexpr int kWidth = 320, kHeight = 900;

// Widens plain ASCII and cuts at 20 characters. No terminator is written: the fields count on
// being zero beforehand, and a shorter text put over a longer one would leave the old tail.
void Put(char16_t* field, const std::string& text) {
  for (std::size_t i = 0; i < text.size() && i < 20; ++i) field[i] = char16_t(text[i]);
}

struct Setup {
  fakes::FakeClientLink link;
  PanelControl* panel = nullptr;
  std::unique_ptr<gfx::RenderTarget> target;
  korvane::TDealStat stat{};

  Setup() {
    // The link, the skin, the commodity and the settings are all in place before the panel is
    // constructed, so it finds them from the start.
    quoteboard::Context().clientLink = link.Api();
    quoteboard::QuoteSkinConfig::Instance().Init();
    link.AddCommodity("SHFE|F|CU", "CU", 0);
    const korvane::TContractEntry* cu = link.AddContract("SHFE|F|CU|2405");
    // A copy: the two bytes changed below take effect only when SetQuoteSettings hands the block
    // back. They are addressed by offset, so a change to the block's layout would move what they
    // set.
    korvane::QuoteSettingsBlock block = quoteboard::QuoteSettings();
    reinterpret_cast<std::uint8_t*>(&block)[74] = 2;
    reinterpret_cast<std::uint8_t*>(&block)[51] = 1;
    quoteboard::SetQuoteSettings(&block);
    panel = new PanelControl();
    panel->SetLevels(10);
    panel->SetRect(0, 0, kWidth, kHeight);
    panel->SetContract(cu, false);
    // Rows 0 to 9 carry prices rising from 70,010 to 70,100, and rows 10 to 19 prices falling from
    // 70,000 to 69,910, so both halves of the depth are full.
    for (int i = 0; i < 10; ++i) {
      Put(stat.Rows[i].Price, std::to_string(70010 + 10 * i));
      Put(stat.Rows[i].Quantity, std::to_string(5 + i));
      Put(stat.Rows[i].Cumulative, std::to_string(50 + i));
      Put(stat.Rows[10 + i].Price, std::to_string(70000 - 10 * i));
      Put(stat.Rows[10 + i].Quantity, std::to_string(7 + i));
      Put(stat.Rows[10 + i].Cumulative, std::to_string(70 + i));
    }
    for (int k = 0; k < korvane::kStatTextCount; ++k) Put(stat.Texts[k], "70010");
    stat.BidTotal = 300, stat.AskTotal = 200;
    std::vector<korvane::TDealTick> ticks(50);
    for (int i = 0; i < 50; ++i) {
      // The stamp falls as i rises, so the list runs from the highest stamp to the lowest.
      ticks[i].DateTimeStamp = 20240105ULL * 1000000000ULL + (93000 - i) * 1000ULL;
      ticks[i].Price = 70010 + i % 3;
      ticks[i].Volume = 5;
      ticks[i].Class = std::uint8_t('1' + i % 8);
      // Every third tick from the first on is a big order, 17 of the 50, which gives the upper
      // list rows to paint as well.
      ticks[i].BigOrder = i % 3 == 0;
    }
    // The ticks are addressed with the panel's own page key, read only after SetContract has given
    // it a contract.
    panel->OnDealTicks(panel->pageKey().c_str(), ticks.data(), 50, false, true, 0);
    target = gfx::RenderTarget::CreateImageTarget(kWidth, kHeight);
  }
  // The same record is pushed each time, before the paint, so an iteration covers the panel's
  // handling of a push as well as its drawing.
  void PushAndPaint() {
    panel->OnDealStat(panel->pageKey().c_str(), &stat);
    target->BeginDraw();
    panel->PaintInto(target.get());
    target->EndDraw();
  }
  // The painter alone: the panel's fills and texts (header, 20 depth rows of
  // three texts, ten quote cells, two list headers, the visible tick rows of
  // five texts, the tab strip).
  void Floor() {
    // Skin lookups for colours and formats are part of the floor. Each call asks the skin again
    // and nothing is kept between calls.
    auto& skin = quoteboard::QuoteSkinConfig::Instance();
    target->BeginDraw();
    quoteboard::D2dPainter p(target.get());
    p.FillRect({0, 0, kWidth, kHeight}, skin.Colour(41));
    p.FillRect({0, 0, kWidth, 24}, skin.Colour(42));
    p.DrawText(L"cu2405", skin.Format(7), {13, 0, kWidth - 30, 24}, 4, skin.Colour(45));
    // The 20 rows are 20 high and run from 28 to 428. Each gets a label and three numbers, the
    // numbers differing in their right edge.
    for (int i = 0; i < 20; ++i) {
      const float y = 28 + i * 20.f;
      p.DrawText(L"#28", skin.Format(14), {13, y, kWidth, y + 20}, 4, skin.Colour(49));
      p.DrawText(L"70010", skin.Format(14), {66, y, kWidth - 166, y + 20}, 6, skin.Colour(52));
      p.DrawText(L"15", skin.Format(14), {66, y, kWidth - 96, y + 20}, 6, skin.Colour(52));
      p.DrawText(L"55", skin.Format(14), {66, y, kWidth - 26, y + 20}, 6, skin.Colour(52));
    }
    for (int i = 0; i < 10; ++i) {
      // Two columns and five rows: cell 7 falls in row 3 of the right column, at x 163 and y 514.
      const float y = 460 + (i / 2) * 18.f, x = 13 + (i % 2) * 150.f;
      p.DrawText(L"#48", skin.Format(4), {x, y, x + 140, y + 18}, 4, skin.Colour(49));
      p.DrawText(L"70010", skin.Format(9), {x + 40, y, x + 140, y + 18}, 4, skin.Colour(19));
    }
    for (int i = 0; i < 14; ++i) {
      const float y = 560 + i * 26.f;
      // Rows 0 and 5 stand for the two list headers and get a background fill; their texts and
      // lines are drawn as for the tick rows.
      if (i == 0 || i == 5) p.FillRect({0, y, kWidth, y + 26}, skin.Colour(42));
      const wchar_t* texts[5] = {L"09:30:00", L"70010", L"5", L"2", L"#70"};
      // Five columns of 64 fill the panel's width of 320 exactly.
      for (int c = 0; c < 5; ++c)
        p.DrawText(texts[c], skin.Format(15), {float(c * 64), y, float(c * 64 + 64), y + 26}, 5, skin.Colour(18));
      p.DrawLine({0, y + 26}, {kWidth, y + 26}, skin.Colour(43));
    }
    // Four tabs of 80 fill the same width, in a strip 26 high at the lower edge.
    for (int c = 0; c < 4; ++c) {
      p.FillRect({c * 80.f, kHeight - 26, c * 80.f + 80, kHeight}, skin.Colour(3));
      p.DrawText(L"#347", skin.Format(15), {c * 80.f, kHeight - 26, c * 80.f + 80, kHeight}, 5, skin.Colour(50));
    }
    target->EndDraw();
  }
};

// Made on first use and shared by both benchmarks, so the panel and its floor draw on the same
// target. It is not deleted, which avoids tearing down the panel and its graphics during program
// exit.
Setup& Shared() {
  static Setup* setup = new Setup();
  return *setup;
}

void BM_PanelPushAndPaint(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) s.PushAndPaint();
}
BENCHMARK(BM_PanelPushAndPaint)->Unit(benchmark::kMicrosecond);

void BM_PanelPaintFloor(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) s.Floor();
}
BENCHMARK(BM_PanelPaintFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
