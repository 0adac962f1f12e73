// The contract-code edit's keystroke over a 10,000-contract index beside a
// plain prefix scan of the same records, in the same run.
//
// BM_CodeEditKeystroke types into a real edit on a form (offscreen): each
// iteration is one keystroke, alternately 'R' after "S" (narrowing the 'S'
// matches) and Backspace back to "S" (refilling from the 'S' candidates),
// each ending with the pop-up list refilled and placed. BM_LinearPrefixScan
// is the index-free way: every one of the 10,000 records normalised and
// tested against the same key, the first 50 matches kept.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CFComboPopCode.h"
#include "FakeClientLink.h"
#include "Globals.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"

namespace {

constexpr int kExchanges = 8, kCommoditiesPerExchange = 25, kContractsPerCommodity = 50;
const char* const kExchangeNames[kExchanges] = {"ZCE", "DCE", "SHFE", "INE", "CFFEX", "GFEX", "CME", "LME"};

// 200 two-letter commodities over every initial; "SR" among them.
std::string CommodityNo(int e, int c) {
  const int n = e * kCommoditiesPerExchange + c;
  std::string no{char('A' + n % 26), char('A' + (n / 26 + 17) % 26)};
  return no;
}

fakes::FakeClientLink& Link() {
  static fakes::FakeClientLink* link = [] {
    auto* l = new fakes::FakeClientLink;
    for (int e = 0; e < kExchanges; ++e) {
      l->AddExchange(kExchangeNames[e], kExchangeNames[e]);
      for (int c = 0; c < kCommoditiesPerExchange; ++c) {
        const std::string key = std::string(kExchangeNames[e]) + "|F|" + CommodityNo(e, c);
        l->AddCommodity(key, 'F', CommodityNo(e, c));
        for (int k = 0; k < kContractsPerCommodity; ++k) l->AddContract(key + "|" + std::to_string(2601 + k));
      }
    }
    return l;
  }();
  return *link;
}

// The records as the index holds them, for the scan.
const std::vector<autoorder::CodeRecord>& Records() {
  static const std::vector<autoorder::CodeRecord> records = [] {
    std::vector<autoorder::CodeRecord> all;
    for (int e = 0; e < kExchanges; ++e)
      for (int c = 0; c < kCommoditiesPerExchange; ++c)
        for (int k = 0; k < kContractsPerCommodity; ++k) {
          autoorder::CodeRecord r{};
          const std::string no = CommodityNo(e, c), month = std::to_string(2601 + k);
          std::snprintf(r.code, sizeof r.code, "%s %s %s", kExchangeNames[e], no.c_str(), month.c_str());
          std::snprintf(r.shortCode, sizeof r.shortCode, "%s %s", no.c_str(), month.c_str());
          std::snprintf(r.contract, sizeof r.contract, "%s|F|%s|%s", kExchangeNames[e], no.c_str(), month.c_str());
          all.push_back(r);
        }
    return all;
  }();
  return records;
}

class Edit : public autoorder::CFComboPopCode {
 public:
  using CFComboPopCode::CFComboPopCode;
};

void BM_CodeEditKeystroke(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  static VLForm* form = [] {
    autoorder::ThemeTextFormats::Build(autoorder::Utf8ToWString(KORVANE_DIST));
    auto* f = new VLForm(nullptr);  // kept: closing the last form ends the process
    f->SetPos(100, 100);
    f->SetSize(400, 200);
    f->Show();
    return f;
  }();
  autoorder::GetServices().clientLink = Link().Api();
  auto* edit = new Edit(1, nullptr, 0);
  edit->SetPos(20, 20);
  edit->SetSize(160, 24);
  form->AddInline(edit);
  edit->SetFocus();
  wchar_t s = L'S';
  edit->DoMsgKeyChar(s);  // builds the index: not timed
  if (edit->Index().Size() != 10000) state.SkipWithError("the index is not 10,000 contracts");
  bool narrow = true;
  std::size_t shown = 0;
  for (auto _ : state) {
    if (narrow) {
      wchar_t r = L'R';
      edit->DoMsgKeyChar(r);
    } else {
      unsigned char back = 0x08;
      unsigned int flags = 0;
      edit->DoMsgKeyDown(back, flags);
    }
    narrow = !narrow;
    shown += std::size_t(edit->GetListForm() ? edit->GetListForm()->GetListCtrl()->ItemCount() : 0);
  }
  benchmark::DoNotOptimize(shown);
  state.counters["items"] = benchmark::Counter(double(shown), benchmark::Counter::kAvgIterations);
  form->DelInline(edit);
  delete edit;
  autoorder::GetServices().clientLink = nullptr;
}

// The same keystrokes on the edit's index alone (what RefreshList asks of
// it), without the list's window.
void BM_CodeIndexKeystroke(benchmark::State& state) {
  autoorder::CodeIndex index;
  index.Build(Link().Api());
  if (index.Size() != 10000) state.SkipWithError("the index is not 10,000 contracts");
  index.Refresh("S");
  bool narrow = true;
  std::size_t shown = 0;
  for (auto _ : state) {
    index.Refresh(narrow ? "SR" : "S");
    narrow = !narrow;
    std::vector<std::wstring> texts;
    for (const autoorder::CodeRecord* r : index.Shown()) texts.push_back(autoorder::GbkToWString(r->code));
    shown += texts.size();
    benchmark::DoNotOptimize(texts.data());
  }
  state.counters["items"] = benchmark::Counter(double(shown), benchmark::Counter::kAvgIterations);
}

void BM_LinearPrefixScan(benchmark::State& state) {
  const auto& records = Records();
  bool narrow = true;
  std::size_t shown = 0;
  for (auto _ : state) {
    const std::string key = narrow ? "SR" : "S";
    narrow = !narrow;
    std::vector<const autoorder::CodeRecord*> matches;
    for (const autoorder::CodeRecord& r : records) {
      const std::string normal = autoorder::CodeIndex::NormalizeCode(r.shortCode);
      if (normal.compare(0, key.size(), key) == 0 && matches.size() < autoorder::CodeIndex::kMaxShown)
        matches.push_back(&r);
    }
    shown += matches.size();
    benchmark::DoNotOptimize(matches.data());
  }
  state.counters["items"] = benchmark::Counter(double(shown), benchmark::Counter::kAvgIterations);
}

double P95(const std::vector<double>& v) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  return s.empty() ? 0 : s[std::min(s.size() - 1, size_t(0.95 * double(s.size())))];
}

}  // namespace

BENCHMARK(BM_CodeEditKeystroke)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ComputeStatistics("p95", P95)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CodeIndexKeystroke)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ComputeStatistics("p95", P95)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LinearPrefixScan)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ComputeStatistics("p95", P95)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
