/*
 * Stands in for the indicator hub with formulas simple enough for a test to predict their results.
 * A calculation starts from the current object: its bars, contract and parameters are gathered
 * into one input, a formula chosen by the indicator's name turns them into plots, and the object
 * keeps those plots and publishes them as raw records. The hub owns the catalogue entries and the
 * objects, and an object refers to its entry by pointer. Bars have to be set and the object made
 * current before a calculation. Nothing here locks, and the outer class only forwards to the inner
 * hub.
 */
#include "FakeIndicatorHub.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace fakes {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Makes names fit the plain-text call trace; a character outside ASCII becomes a question mark.
std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Copies at most size - 1 characters into a zeroed buffer, so the result is terminated even when
// the name is cut: a size of 11 keeps 10 characters.
void CopyName(const std::wstring& text, char16_t* out, std::size_t size) {
  std::memset(out, 0, size * sizeof(char16_t));
  for (std::size_t i = 0; i + 1 < size && i < text.size(); ++i) out[i] = static_cast<char16_t>(text[i]);
}

// Keeps a running sum over the last n closes, and bars before the first full window stay NaN. With
// n = 5 the first mean is at bar 4; at bar 5 the close of bar 0 leaves the sum, so bars 1 to 5
// remain. An n of 0 gives NaN throughout.
std::vector<double> MeanOfCloses(const FakeCalcInput& in, int n) {
  std::vector<double> out(static_cast<std::size_t>(in.count), kNaN);
  double sum = 0;
  for (int i = 0; i < in.count; ++i) {
    sum += in.bars[i].Close;
    if (i >= n) sum -= in.bars[i - n].Close;
    if (n > 0 && i >= n - 1) out[static_cast<std::size_t>(i)] = sum / n;
  }
  return out;
}

FakePlot LineOf(const std::wstring& name, const std::vector<double>& values) {
  FakePlot plot;
  plot.name = name;
  for (double v : values) plot.points.push_back(FakePoint(v));
  return plot;
}

// The cast drops the fraction, so 5.0 gives "MA5" and not the six decimals std::to_wstring writes
// for a float.
std::wstring Numbered(const wchar_t* prefix, float n) { return prefix + std::to_wstring(static_cast<int>(n)); }

std::vector<FakePlot> MaFormula(const FakeCalcInput& in) {
  std::vector<FakePlot> plots;
  for (int i = 0; i < in.paramCount; ++i)
    plots.push_back(LineOf(Numbered(L"MA", in.params[i]), MeanOfCloses(in, static_cast<int>(in.params[i]))));
  return plots;
}

// Draws the volume columns first, then one mean line per parameter, using the same sliding window
// as the closes. An equal open and close counts as rising.
std::vector<FakePlot> VolFormula(const FakeCalcInput& in) {
  FakePlot vol;
  vol.name = L"VOL";
  vol.kind = 2;
  std::vector<double> volumes;
  for (int i = 0; i < in.count; ++i) {
    const korvane::CltHisQuoteData& b = in.bars[i];
    const bool rising = b.Close >= b.Open;
    vol.points.push_back(FakeColumn(static_cast<double>(b.Qty), 0, rising ? 0xFF0000 : 0x00A800, rising));
    volumes.push_back(static_cast<double>(b.Qty));
  }
  std::vector<FakePlot> plots{vol};
  for (int p = 0; p < in.paramCount; ++p) {
    const int n = static_cast<int>(in.params[p]);
    std::vector<double> mean(volumes.size(), kNaN);
    double sum = 0;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
      sum += volumes[i];
      if (n > 0 && i >= std::size_t(n)) sum -= volumes[i - std::size_t(n)];
      if (n > 0 && i + 1 >= std::size_t(n)) mean[i] = sum / n;
    }
    plots.push_back(LineOf(Numbered(L"MAVOL", in.params[p]), mean));
  }
  return plots;
}

// Only the first parameter is read; the bands lie a fixed two deviations from the middle. The
// variance divides by n: closes 1 to 5 with n = 5 give a middle of 3, a variance of 2 and bands
// near 5.83 and 0.17.
std::vector<FakePlot> BollFormula(const FakeCalcInput& in) {
  const int n = in.paramCount > 0 ? static_cast<int>(in.params[0]) : 20;
  const std::vector<double> mid = MeanOfCloses(in, n);
  std::vector<double> up(mid.size(), kNaN), down(mid.size(), kNaN);
  // Starts at the first bar whose middle is not NaN. The test of n stops an n of 0 before i = -1
  // is used as an index.
  for (int i = n - 1; n > 0 && i < in.count; ++i) {
    double var = 0;
    for (int k = i - n + 1; k <= i; ++k) var += (in.bars[k].Close - mid[std::size_t(i)]) * (in.bars[k].Close - mid[std::size_t(i)]);
    const double sd = std::sqrt(var / n);
    up[std::size_t(i)] = mid[std::size_t(i)] + 2 * sd;
    down[std::size_t(i)] = mid[std::size_t(i)] - 2 * sd;
  }
  return {LineOf(L"MID", mid), LineOf(L"UPPER", up), LineOf(L"LOWER", down)};
}

std::vector<FakePlot> ZcFormula(const FakeCalcInput& in) {
  FakePlot zc;
  zc.name = L"ZC";
  zc.kind = 2;
  for (int i = 0; i < in.count; ++i) {
    const double d = in.bars[i].Close - in.bars[i].Open;
    zc.points.push_back(FakeColumn(d, 0, d >= 0 ? 0xFF0000 : 0x00A800, false));
  }
  return {zc};
}

// Fallback for names without a formula of their own. Lines are numbered from 1, not by parameter
// value, so RSI gives RSI1, RSI2 and RSI3; an indicator without parameters still gets one line.
std::vector<FakePlot> ClosesFormula(const std::wstring& name, const FakeCalcInput& in) {
  std::vector<double> closes;
  for (int i = 0; i < in.count; ++i) closes.push_back(in.bars[i].Close);
  std::vector<FakePlot> plots;
  for (int p = 0; p < std::max(1, in.paramCount); ++p) plots.push_back(LineOf(name + std::to_wstring(p + 1), closes));
  return plots;
}

// Works on its own copy of the catalogue entry. Run looks formulas up by entry.name, so renaming
// an indicator also changes which formula it gets.
class FakeInfo final : public korvane::IIndexInfo {
 public:
  explicit FakeInfo(const FakeIndexEntry& e) : entry(e) {}
  void SetName(const wchar_t* name) override { entry.name = name ? std::wstring(name).substr(0, 20) : L""; }
  // The caller's buffer must hold 21 wide characters. The cut is repeated here because a name from
  // the catalogue has not passed through SetName.
  void GetName(wchar_t* out21) override {
    if (!out21) return;
    const std::wstring n = entry.name.substr(0, 20);
    std::wmemcpy(out21, n.c_str(), n.size() + 1);
  }
  void SetDescription(const wchar_t* text) override { description = text ? text : L""; }
  void GetDescription(wchar_t* out101) override {
    if (!out101) return;
    const std::wstring d = description.substr(0, 100);
    std::wmemcpy(out101, d.c_str(), d.size() + 1);
  }
  void SetType(int type) override { entry.type = type; }
  int GetType() override { return entry.type; }
  // Capped at six, the number of parameter slots in FakeCalcInput.
  int GetParamCount() override { return static_cast<int>(std::min<std::size_t>(entry.params.size(), 6)); }
  void SetParams(const korvane::IndexParam*, int) override {}
  // Fills all count entries, zeroing those past the last parameter: asking for six of MA gives
  // three filled and three zeroed.
  void GetParams(korvane::IndexParam* out, int count) override {
    if (!out) return;
    for (int i = 0; i < count; ++i) {
      korvane::IndexParam p{};
      if (i < GetParamCount()) {
        CopyName(entry.params[std::size_t(i)].first, p.Name, 11);
        for (int k = 0; k < 4; ++k) p.Values[k] = entry.params[std::size_t(i)].second[std::size_t(k)];
      }
      std::memcpy(&out[i], &p, sizeof p);
    }
  }
  bool IsHot() override { return entry.hot; }
  bool IsMain() override { return entry.main; }
  void SetHot(bool hot) override { entry.hot = hot; }

  FakeIndexEntry entry;
  std::wstring description;
};

class FakeObject final : public korvane::IIndexObject {
 public:
  explicit FakeObject(FakeInfo* info) : info_(info) {}
  korvane::IndexResults* GetResults() override { return &results; }
  korvane::IIndexInfo* GetInfo() override { return info_; }
  // Keeps the pointer, not the bars, so the caller's array must outlive the last calculation on
  // this object.
  void SetBars(const korvane::CltHisQuoteData* bars, int count, bool tick) override {
    input.bars = bars;
    input.count = count;
    input.tick = tick;
  }
  void SetContractNo(const char* text) override { input.contract = text ? std::string(text).substr(0, 100) : ""; }
  void SetPeriod(char kind, int interval) override {
    input.periodKind = kind;
    input.interval = interval;
  }
  ~FakeObject() = default;

  // Replaces the previous results. Record and point pointers read from an earlier calculation are
  // invalid from here on.
  void Store(std::vector<FakePlot> plots) {
    points.clear();
    records.clear();
    for (FakePlot& plot : plots) points.push_back(std::move(plot.points));
    // Only the points were moved out above, so names, kinds and colours can still be read from
    // plots. Each record points into the object's own buffers, which stay put until the next
    // Store.
    for (std::size_t i = 0; i < plots.size(); ++i) {
      korvane::PlotRecord r{};
      CopyName(plots[i].name, r.Name, 21);
      r.Kind = plots[i].kind;
      r.Colour = plots[i].colour;
      r.Width = plots[i].width;
      r.Special = plots[i].name == L"POS" || plots[i].name == L"ZC" ? 1 : 0;
      r.Points = points[i].data();
      r.PointCount = static_cast<std::int32_t>(points[i].size());
      records.push_back(r);
    }
    // Taken after the last push_back, since a growing vector may move its records.
    results.Records = records.data();
    results.Count = static_cast<std::int32_t>(records.size());
    // Index of the last bar, 29 for 30 bars; no bars and a single bar both give 0.
    results.CurrentBar = input.count > 0 ? input.count - 1 : 0;
  }

  FakeInfo* info_;
  FakeCalcInput input;
  korvane::IndexResults results{};
  std::vector<korvane::PlotRecord> records;
  std::vector<std::vector<korvane::PlotPoint>> points;
};

}  // namespace

korvane::PlotPoint FakePoint(double value) {
  korvane::PlotPoint p{};
  p.Value = value;
  return p;
}

// Extra holds the colour in bytes 0 to 3, the hollow flag in byte 4 and the second value in bytes
// 5 to 12. That double is unaligned, so it has to be copied bytewise.
korvane::PlotPoint FakeColumn(double value, double value2, int colour, bool hollow) {
  korvane::PlotPoint p = FakePoint(value);
  std::memcpy(p.Extra, &colour, 4);
  p.Extra[4] = hollow ? 1 : 0;
  std::memcpy(p.Extra + 5, &value2, 8);
  return p;
}

// Extra holds the other bar in bytes 0 to 3, the colour in 4 to 7, the second value in 8 to 15 and
// the width in 16 to 19.
korvane::PlotPoint FakeSegment(double value, int otherBar, double value2, int colour, int width) {
  korvane::PlotPoint p = FakePoint(value);
  std::memcpy(p.Extra, &otherBar, 4);
  std::memcpy(p.Extra + 4, &colour, 4);
  std::memcpy(p.Extra + 8, &value2, 8);
  std::memcpy(p.Extra + 16, &width, 4);
  return p;
}

class FakeIndicatorHub::Hub final : public korvane::IndicatorHubAPI {
 public:
  int GetIndexCount() override { return static_cast<int>(infos.size()); }
  // Writes one pointer per entry without a bound, so the array needs room for GetIndexCount() of
  // them.
  int GetIndexList(korvane::IIndexInfo** out) override {
    if (!out) return 0;
    for (std::size_t i = 0; i < infos.size(); ++i) out[i] = infos[i].get();
    return static_cast<int>(infos.size());
  }
  korvane::IIndexInfo* FindIndex(const wchar_t* name) override {
    if (!name) return nullptr;
    for (auto& info : infos)
      if (info->entry.name == name) return info.get();
    return nullptr;
  }
  int GetMainIndexCount() override {
    return static_cast<int>(std::count_if(infos.begin(), infos.end(), [](auto& i) { return i->entry.main; }));
  }
  int GetShownIndexCount() override { return GetIndexCount() - GetMainIndexCount(); }
  // Accepts only an entry of this hub, compared by address; anything else, null included, gives
  // null and no trace. The new object does not become current.
  korvane::IIndexObject* NewIndexObject(korvane::IIndexInfo* info) override {
    FakeInfo* own = nullptr;
    for (auto& i : infos)
      if (i.get() == info) own = i.get();
    if (!own) return nullptr;
    calls.push_back("NewIndexObject " + Narrow(own->entry.name));
    objects.push_back(std::make_unique<FakeObject>(own));
    return objects.back().get();
  }
  // The trace reads the name before the object is destroyed, and current is cleared so that it
  // does not dangle. An unknown pointer is ignored.
  void DeleteIndexObject(korvane::IIndexObject* object) override {
    for (auto it = objects.begin(); it != objects.end(); ++it) {
      if (it->get() != object) continue;
      calls.push_back("DeleteIndexObject " + Narrow((*it)->info_->entry.name));
      if (current == object) current = nullptr;
      objects.erase(it);
      return;
    }
  }
  void SetCurrentObject(korvane::IIndexObject* object) override { current = object; }
  void ReloadCatalog() override { calls.push_back("ReloadCatalog"); }
  int Calculate() override { return Run("Calculate"); }
  int CalculateNew() override { return Run("CalculateNew"); }

  // Serves both kinds of calculation, which differ only in their trace. Without a current object
  // it returns 1 and traces nothing.
  int Run(const char* how) {
    FakeObject* object = nullptr;
    // current is only compared with the owned objects, so a pointer that is not among them is
    // never followed.
    for (auto& o : objects)
      if (o.get() == current) object = o.get();
    if (!object) return 1;
    const std::wstring& name = object->info_->entry.name;
    calls.push_back(std::string(how) + " " + Narrow(name));
    // Runs before the input is copied, so bars or parameters changed by the hook count in this
    // calculation. The hook must leave the current object alive, as it is used afterwards.
    if (whileCalculating) whileCalculating();
    FakeCalcInput in = object->input;
    in.paramCount = object->info_->GetParamCount();
    for (int i = 0; i < 6; ++i) in.params[std::size_t(i)] = object->Params[i];
    lastParams[name].assign(in.params.begin(), in.params.begin() + in.paramCount);
    lastContract[name] = in.contract;
    // Type 7 records its parameters and contract but computes nothing, so the object's results
    // stay as they were.
    if (object->info_->entry.type == 7) return 1;
    // A formula set by the test wins over the built-in one of the same name.
    auto formula = formulas.find(name);
    std::vector<FakePlot> plots;
    if (formula != formulas.end())
      plots = formula->second(in);
    else if (name == L"MA")
      plots = MaFormula(in);
    else if (name == L"VOL")
      plots = VolFormula(in);
    else if (name == L"BOLL")
      plots = BollFormula(in);
    else if (name == L"ZC")
      plots = ZcFormula(in);
    else
      plots = ClosesFormula(name, in);
    object->Store(std::move(plots));
    return 1;
  }

  std::vector<std::unique_ptr<FakeInfo>> infos;
  std::vector<std::unique_ptr<FakeObject>> objects;
  korvane::IIndexObject* current = nullptr;
  std::vector<std::string> calls;
  std::map<std::wstring, FakeFormula> formulas;
  std::map<std::wstring, std::vector<float>> lastParams;
  std::map<std::wstring, std::string> lastContract;
  std::function<void()> whileCalculating;
};

// Each row gives name, type, hot, main and parameters. RSI's N2 has 0 and 12 as its first two
// numbers, so code reading the wrong one shows a different value there.
std::vector<FakeIndexEntry> FakeIndicatorHub::StandardCatalogue() {
  using P = std::pair<std::wstring, std::array<float, 4>>;
  return {
      {L"MA", 1, true, true, {P{L"N1", {5, 5, 0, 0}}, P{L"N2", {10, 10, 0, 0}}, P{L"N3", {20, 20, 0, 0}}}},
      {L"BOLL", 1, true, true, {P{L"N", {20, 20, 0, 0}}, P{L"P", {2, 2, 0, 0}}}},
      {L"VOL", 3, true, false, {P{L"M1", {5, 5, 0, 0}}, P{L"M2", {10, 10, 0, 0}}}},
      {L"MACD", 3, true, false, {P{L"SHORT", {12, 12, 0, 0}}, P{L"LONG", {26, 26, 0, 0}}, P{L"M", {9, 9, 0, 0}}}},
      {L"KDJ", 3, true, false, {P{L"N", {9, 9, 0, 0}}, P{L"M1", {3, 3, 0, 0}}, P{L"M2", {3, 3, 0, 0}}}},
      {L"RSI", 4, true, false, {P{L"N1", {6, 6, 0, 0}}, P{L"N2", {0, 12, 0, 0}}, P{L"N3", {24, 24, 0, 0}}}},
      {L"WR", 4, true, false, {P{L"N", {10, 10, 0, 0}}, P{L"N1", {6, 6, 0, 0}}}},
      {L"BIAS", 4, false, false, {P{L"N1", {6, 6, 0, 0}}, P{L"N2", {12, 12, 0, 0}}, P{L"N3", {24, 24, 0, 0}}}},
      {L"ZC", 5, true, false, {}},
      {L"IV", 7, true, false, {}},
  };
}

FakeIndicatorHub::FakeIndicatorHub() : FakeIndicatorHub(StandardCatalogue()) {}

// Entries keep their order and duplicates are not merged; FindIndex returns the first of a
// repeated name.
FakeIndicatorHub::FakeIndicatorHub(std::vector<FakeIndexEntry> catalogue) : hub_(std::make_unique<Hub>()) {
  for (const FakeIndexEntry& e : catalogue) hub_->infos.push_back(std::make_unique<FakeInfo>(e));
}

// Defined here because destroying the unique_ptr needs the complete Hub type, which the header
// only declares.
FakeIndicatorHub::~FakeIndicatorHub() = default;

korvane::IndicatorHubAPI* FakeIndicatorHub::Api() { return hub_.get(); }
std::vector<std::string> FakeIndicatorHub::Calls() const { return hub_->calls; }
void FakeIndicatorHub::ClearCalls() { hub_->calls.clear(); }
int FakeIndicatorHub::LiveObjects() const { return static_cast<int>(hub_->objects.size()); }
// Takes effect at the next calculation; points already stored stay as they are.
void FakeIndicatorHub::SetFormula(const std::wstring& name, FakeFormula formula) {
  hub_->formulas[name] = std::move(formula);
}
void FakeIndicatorHub::WhileCalculating(std::function<void()> fn) { hub_->whileCalculating = std::move(fn); }

// An empty result does not prove that no calculation ran: ZC, which has no parameters, gives one
// after running too.
std::vector<float> FakeIndicatorHub::LastParams(const std::wstring& name) const {
  auto it = hub_->lastParams.find(name);
  return it == hub_->lastParams.end() ? std::vector<float>{} : it->second;
}

std::string FakeIndicatorHub::LastContract(const std::wstring& name) const {
  auto it = hub_->lastContract.find(name);
  return it == hub_->lastContract.end() ? std::string() : it->second;
}

}  // namespace fakes
