// The toolkit's costs: a whole-form redraw of 500 controls at 1920x1080 into
// the off-screen back buffer, and one user message from PostUserMsg to the
// form's OnUserMsg through the loop.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "korvane/VornLib.h"
#include "platform/gfx/Gfx.h"

namespace {

class Box : public VLCtrl {
 protected:
  void OnDraw(void* target, char) override {
    float w, h;
    GetSize(w, h);
    D3DCOLORVALUE c;
    GetBgColor(c);
    auto* rt = static_cast<platform::gfx::RenderTarget*>(target);
    rt->FillRectangle({0, 0, w, h}, platform::gfx::SolidBrush(c));
    rt->DrawRectangle({0.5f, 0.5f, w - 0.5f, h - 0.5f}, platform::gfx::SolidBrush({0.25f, 0.25f, 0.25f, 1}));
  }
};

class BenchForm : public VLForm {
 public:
  BenchForm() : VLForm(nullptr) {}
  int received = 0;

 protected:
  void OnUserMsg(unsigned int id, uint64_t, uint64_t) override {
    ++received;
    VL_QuitLoop();
  }
};

BenchForm* Form() {
  static BenchForm* form = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto* f = new BenchForm();
    f->SetSize(1920, 1080);
    // 500 controls: 10 strips, each with 7 panels of 6 cells (a control
    // holds at most 16 children).
    for (int r = 0; r < 10; ++r) {
      auto* strip = new Box();
      strip->SetPos(0, float(r * 108));
      strip->SetSize(1920, 108);
      strip->SetBgColor({0.1f, 0.1f, 0.1f, 1});
      for (int p = 0; p < 7; ++p) {
        auto* panel = new Box();
        panel->SetPos(float(p * 274), 2);
        panel->SetSize(270, 104);
        panel->SetBgColor({0.18f, 0.18f, 0.19f, 1});
        for (int c = 0; c < 6; ++c) {
          auto* cell = new Box();
          cell->SetPos(float((c % 3) * 90), float((c / 3) * 52));
          cell->SetSize(88, 50);
          cell->SetBgColor({0.1f * float(c), 0.3f, 0.5f, 1});
          panel->AddChild(cell);
        }
        strip->AddChild(panel);
      }
      f->AddInline(strip);
    }
    f->Show();
    return f;
  }();
  return form;
}

void BM_FullRedraw500Controls(benchmark::State& state) {
  BenchForm* form = Form();
  for (auto _ : state) form->Redraw();
  state.SetLabel("1920x1080, 500 controls");
}
BENCHMARK(BM_FullRedraw500Controls)->Unit(benchmark::kMillisecond);

void BM_PostedMessageEndToEnd(benchmark::State& state) {
  BenchForm* form = Form();
  for (auto _ : state) {
    form->PostUserMsg(2000, 1, 2);
    VL_MsgLoop();  // returns once OnUserMsg ran
  }
}
BENCHMARK(BM_PostedMessageEndToEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
