// The message timeline's draw: 1,000 entries drawn on an image target with
// their text heights cached (BM_TimelineDraw) beside the same draw measuring
// every text again (BM_TimelineDrawMeasuring), in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "MessageManager.h"
#include "Texts.h"
#include "ThemeTextFormats.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/gfx/Gfx.h"

namespace {

// Built on the first call and then shared by both benchmarks and their repetitions: the entries
// are added once, and a setting left on the control carries over into the next run.
autoorder::MeassageDisplayCtrl& Timeline() {
  static autoorder::MeassageDisplayCtrl* display = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    autoorder::ThemeTextFormats::Build(autoorder::Utf8ToWString(KORVANE_DIST));
    auto* d = new autoorder::MeassageDisplayCtrl(nullptr);  // kept for the run
    d->SetSize(446, 214);
    d->DoMsgSize(446, 214);
    for (int i = 0; i < 1000; ++i) {
      korvane::TCommonNotice n{};
      n.Kind = 0x100;
      // Entry i is stamped i seconds after 09:00:00, so the last one, 999, reads 09:16:39 and the
      // times never go backwards.
      std::snprintf(n.Time, sizeof n.Time, "2024-05-06 09:%02d:%02d", i / 60 % 60, i % 60);
      const std::string text = "watch list synchronised: " + std::to_string(i) +
                               (i % 3 == 0 ? " contracts added, the list now follows the server's copy" : "");
      // At most size - 1 bytes are copied into a zeroed record, so the text stays terminated even
      // when it is cut.
      std::strncpy(n.Text, text.c_str(), sizeof n.Text - 1);
      d->OnCommonUI(reinterpret_cast<std::uint64_t>(&n));
    }
    return d;
  }();
  return *display;
}

void Draw(benchmark::State& state, bool measuring) {
  autoorder::MeassageDisplayCtrl& d = Timeline();
  auto target = platform::gfx::RenderTarget::CreateImageTarget(446, 214);
  // Caching has to be on for the untimed draw, or the cached run would pay for the first measuring
  // inside its timed loop.
  d.SetMeasureEveryDraw(false);
  target->BeginDraw();
  d.DrawOn(target.get());  // the heights measured once, outside the timing
  target->EndDraw();
  d.SetMeasureEveryDraw(measuring);
  for (auto _ : state) {
    target->BeginDraw();
    d.DrawOn(target.get());
    benchmark::DoNotOptimize(target->EndDraw());
  }
  // The control outlives this run, so the measuring mode is switched off again for whichever draw
  // comes next.
  d.SetMeasureEveryDraw(false);
  if (d.TimelineSize() != 1000) state.SkipWithError("the timeline does not hold 1,000 entries");
}

void BM_TimelineDraw(benchmark::State& state) { Draw(state, false); }
void BM_TimelineDrawMeasuring(benchmark::State& state) { Draw(state, true); }

}  // namespace

BENCHMARK(BM_TimelineDraw)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TimelineDrawMeasuring)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
