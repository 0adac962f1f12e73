// The optimisation dialogs in a test form over the dialog fixture: the
// current strategy with scripted parameters, results built from the
// statistics the grid shows, and the modal dialog a command opened, found
// among the live forms.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "LiveRegistry.h"
#include "OptimisationHost.h"
#include "StrategyManager.h"
#include "korvane_test/ModalSteps.h"

namespace qdtest {

inline korvane::StrategyParam OptIntParam(const char* key, std::int32_t v) {
  korvane::StrategyParam p{};
  p.KeyType = 2;
  std::strncpy(p.Key.Text, key, 50);
  p.ValueType = 0;
  std::memcpy(&p.Value, &v, sizeof v);
  return p;
}
inline korvane::StrategyParam OptDoubleParam(const char* key, double v) {
  korvane::StrategyParam p = OptIntParam(key, 0);
  p.ValueType = 1;
  std::memcpy(&p.Value, &v, sizeof v);
  return p;
}
inline korvane::StrategyParam OptTextParam(const char* key, const char* text) {
  korvane::StrategyParam p = OptIntParam(key, 0);
  p.ValueType = 2;
  std::strncpy(p.Value.Text, text, 50);
  return p;
}

// The statistics the grid and the ranking read; the rest stays zero.
struct Stats {
  float yield = 0, winRate = 0, winLose = 0, avgWinDd = 0, ddRate = 0, yieldDd = 0, closeDdRate = 0;
  double avgProfit = 0, maxDd = 0, closeDd = 0;
  std::uint32_t trades = 0;
};
inline korvane::OptimizeResult Result(const std::vector<korvane::StrategyParam>& params, const Stats& s) {
  korvane::OptimizeResult r{};
  r.ParamCount = std::uint32_t(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) r.Param[i] = params[i];
  r.Report.Return = s.yield;
  r.Report.MeanTrip = s.avgProfit;
  r.Report.WinRatio = s.winRate;
  r.Report.Trips = s.trades;
  r.Report.ProfitRatioWeighted = s.winLose;
  r.Report.MeanTripToDrawdown = s.avgWinDd;
  r.Report.MaxDrawdown = s.maxDd;
  r.Report.MaxDrawdownRatio = s.ddRate;
  r.Report.ReturnToDrawdown = s.yieldDd;
  r.Report.NetProfitFall = s.closeDd;
  r.Report.NetProfitFallRatio = s.closeDdRate;
  return r;
}

template <class T>
T* LiveDialog() {
  for (VLForm* f : vorn::LiveForms())
    if (auto* d = dynamic_cast<T*>(f)) return d;
  return nullptr;
}

class OptimiseTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    manager_.ApplyLoadedConfig(nullptr);
    form_->Show();
    serial_ = new korvane_test::ModalSteps(true);
  }
  void TearDown() override {
    serial_->Close();
    vorntest::RunUntilIdle();
    DialogTest::TearDown();
  }
  // Steps run one after another inside a modal run, each after the input
  // the one before it posted was handled.
  void Serial(std::initializer_list<std::function<void()>> steps) {
    for (const auto& s : steps) serial_->Then(s);
  }
  static void Click(VLForm* form, int x, int y) {
    vorntest::MouseDown(form, x, y);
    vorntest::MouseUp(form, x, y);
  }
  // The current strategy (started, so it has a QuantLink id) with these
  // parameters.
  quantdesk::StrategyEntry* Current(const std::vector<korvane::StrategyParam>& params, const std::wstring& name = L"ma") {
    auto e = Entry(name);
    e->config.ParamCount = std::uint32_t(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) e->config.Param[i] = params[i];
    quantdesk::StrategyEntry* raw = e.get();
    manager_.AddStrategy(Default(0), std::move(e), true);
    manager_.SetCurrentPartition(Default(0));
    manager_.SelectStrategy(name, false);
    return raw;
  }
  quantdesk::OptimisationHost Host() {
    quantdesk::OptimisationHost host;
    host.manager = &manager_;
    host.poster = &poster_;
    host.parallel = parallel_;
    host.storeParallel = [this](int n) { parallel_ = n; };
    host.saveConfig = [this] { ++saves_; };
    return host;
  }
  // The journalled optimisation calls of one kind.
  std::vector<fakes::FakeQuantLink::Call> CallsOf(const std::string& operation) {
    std::vector<fakes::FakeQuantLink::Call> out;
    for (const auto& c : quant_.Journal())
      if (c.operation == operation) out.push_back(c);
    return out;
  }
  static korvane::OptimizeRequest Block(const fakes::FakeQuantLink::Call& call) {
    korvane::OptimizeRequest r{};
    if (call.bytes.size() == sizeof r) std::memcpy(&r, call.bytes.data(), sizeof r);
    return r;
  }
  korvane_test::ModalSteps* serial_ = nullptr;
  int parallel_ = 2;
  int saves_ = 0;
};

}  // namespace qdtest
