// QuantDesk's dialogs in a test form over the shared fakes: ClientLink's
// exchanges, contracts and accounts, FuncPanels' message box and contract
// tree window, MacroKeys' search, the store over FakeQuantLink and the
// shipped texts. Modal runs are driven by steps that run inside them.
#pragma once
#include <cstdio>
#include <deque>
#include <functional>
#include <utility>

#include "FakeClientLink.h"
#include "FakeFuncPanels.h"
#include "FakeMacroKeys.h"
#include "Globals.h"
#include "PanelFixture.h"
#include "platform/Codepage.h"

namespace qdtest {

inline std::string U8(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageUtf8); }
inline std::wstring W(const std::string& utf8) { return platform::ToWide(utf8, platform::kCodePageUtf8); }

// Runs queued steps one by one from its own user messages, inside whatever
// loop level runs then (a dialog's modal run included). A step never runs a
// loop of its own: a dialog ended there would end that loop instead.
class DialogSteps final : public VLForm {
 public:
  DialogSteps() : VLForm(nullptr) {}
  void Then(std::function<void()> step) {
    steps_.push_back(std::move(step));
    PostUserMsg(kStep, 0, 0);
  }

 protected:
  void OnUserMsg(unsigned id, uint64_t, uint64_t) override {
    if (id != kStep || steps_.empty()) return;
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step();
  }

 private:
  static constexpr unsigned kStep = 7201;
  std::deque<std::function<void()>> steps_;
};

class DialogTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // a hung run still shows its failures
    quantdesk::EnsureTextFormats();
    quantdesk::QuantGlobals& g = quantdesk::Globals();
    g.lang = &lang_;
    g.clientLink = client_.Api();
    g.funcPanels = funcs_.Api();
    g.macroKeys = macros_.Api();
    g.quant = quant_.Api();
    form_->SetPos(100, 100);
    form_->SetSize(1100, 800);
    steps_ = new DialogSteps();
  }
  void TearDown() override {
    quantdesk::QuantGlobals& g = quantdesk::Globals();
    g.lang = nullptr;
    g.clientLink = nullptr;
    g.funcPanels = nullptr;
    g.macroKeys = nullptr;
    g.quant = nullptr;
    steps_->Close();
    vorntest::RunUntilIdle();
    PanelTest::TearDown();
  }
  std::wstring Text(int id) { return lang_.GetString(id, -1); }
  // A screenshot of a dialog, when QUANTDESK_SHOTS names a folder; the
  // texts cut in it.
  std::string DialogShot(VLForm* dialog, const std::string& name) {
    const std::string cut = vorntest::DescribeCutTexts(vorntest::CutTextsOfFullDraw(dialog));
    if (const char* dir = std::getenv("QUANTDESK_SHOTS"))
      vorntest::BackBuffer(dialog)->SavePng(std::string(dir) + "/" + name + ".png");
    return cut;
  }

  fakes::FakeClientLink client_;
  fakes::FakeFuncPanels funcs_;
  fakes::FakeMacroKeys macros_;
  DialogSteps* steps_ = nullptr;
};

}  // namespace qdtest
