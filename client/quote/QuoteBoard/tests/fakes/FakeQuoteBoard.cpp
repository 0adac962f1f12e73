/*
 * Gives tests a QuoteBoard whose controls do no real work: calls are written as lines of text into
 * the board's shared record, which CallsOf filters by prefix, and much of what a caller sets is
 * kept in fields. The factory lists each object it makes. Grids, panels and strategy controls take
 * themselves off their list when they are destroyed, so the board must outlive them, while charts
 * come back through FreeChartCtrl. SetRect and several getters leave no line in the record.
 */
#include "FakeQuoteBoard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/gfx/Gfx.h"

namespace fakes {

namespace gfx = platform::gfx;

namespace {

// A null text is recorded as a dash, so it can be told from an empty one, which leaves nothing.
std::string Text(const char* text) { return text ? text : "-"; }
std::string Flag(bool value) { return value ? "1" : "0"; }
std::string KeyOf(const korvane::TContractEntry* c) { return c ? c->ContractNo : "-"; }

// Paints the whole control in its own coordinates, from 0,0 to its size. The pointer must have
// been a gfx::RenderTarget before it became void; null draws nothing. Grid, panel and chart each
// pass a different colour, which tells them apart in an image.
void Fill(void* renderTarget, VLCtrl* ctrl, float r, float g, float b) {
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  if (!target) return;
  float w = 0, h = 0;
  ctrl->GetSize(w, h);
  target->FillRectangle(D2D_RECT_F{0, 0, w, h}, gfx::SolidBrush(D3DCOLORVALUE{r, g, b, 1}));
}

// Copies at most size - 1 characters and ends the text: a key of 25 characters into 21 bytes keeps
// its first 20. strncpy fills the rest with zeros, so out must really have size bytes, and size
// must be at least 1.
void CopyKey(const std::string& key, char* out, std::size_t size) {
  std::strncpy(out, key.c_str(), size - 1);
  out[size - 1] = 0;
}

// A chart's drawing area.
// A chart's control: the tree it is placed in may end it before the chart
// goes back through FreeChartCtrl, so it clears its chart's pointer to it.
class ChartArea final : public VLCtrl {
 public:
  explicit ChartArea(VLCtrl** holder) : holder_(holder) {}
  ~ChartArea() override {
    if (holder_) *holder_ = nullptr;
  }
  // For a chart that goes first: afterwards the destructor writes nothing into it.
  void Release() { holder_ = nullptr; }

 protected:
  void OnDraw(void* renderTarget, char) override { Fill(renderTarget, this, 0.08f, 0.1f, 0.16f); }

 private:
  VLCtrl** holder_;
};

}  // namespace

// ---- Grid ----

FakeGrid::~FakeGrid() { std::erase(board_->grids, this); }

void FakeGrid::OnDraw(void* renderTarget, char) { Fill(renderTarget, this, 0.12f, 0.14f, 0.18f); }

void FakeGrid::SetSpi(korvane::QGridSpi* s) {
  spi = s;
  board_->Record("grid.SetSpi");
}
void FakeGrid::SetClient(VLCtrlZone* frame) {
  client = frame;
  board_->Record("grid.SetClient");
}
void FakeGrid::SetUserData(korvane::QGridUserSink*) { board_->Record("grid.SetUserData"); }

// Records and keeps the command even when no plate can open, but then leaves plateKey as it was.
// Without a key, command 3 opens "CLASS3".
void FakeGrid::PlateCommand(int command, const char* key, const char* commodity) {
  board_->Record("grid.PlateCommand " + std::to_string(command) + " " + Text(key) + " " + Text(commodity));
  plateClass = command;
  // As QuoteBoard's grid: before the plates are loaded there is none to open.
  if (board_->plateIds.empty() || board_->platesPending) return;
  plateKey = key ? key : "CLASS" + std::to_string(command);
}

// The first plate of that name wins. group is written only on a match, a null key matches nothing,
// and commodity is only recorded.
bool FakeGrid::FindPlate(int* group, const char* key, const char* commodity) {
  board_->Record("grid.FindPlate " + Text(key) + " " + Text(commodity));
  for (const auto& [name, cls] : plates) {
    if (key && name == key) {
      if (group) *group = cls;
      return true;
    }
  }
  return false;
}

void FakeGrid::SetRect(int px, int py, int w, int h) {
  x = px, y = py, width = w, height = h;
  VLCtrl::SetPos(static_cast<float>(px), static_cast<float>(py));
  VLCtrl::SetSize(static_cast<float>(w), static_cast<float>(h));
}

const korvane::TContractEntry* FakeGrid::GetSelectedContract() {
  return current >= 0 && current < static_cast<int>(rows.size()) ? rows[current].record : nullptr;
}

// True only for a row without a contract record, so for a current row exactly one of this and
// GetSelectedContract answers. On false the buffer is untouched.
bool FakeGrid::GetSelectedContractText(char* out101) {
  if (current < 0 || current >= static_cast<int>(rows.size()) || rows[current].record) return false;
  CopyKey(rows[current].key, out101, 101);
  return true;
}

void FakeGrid::AddSelfSpreads(const char* text) { board_->Record("grid.AddSelfSpreads " + Text(text)); }

void FakeGrid::GetPlateKey(char* out21) {
  // Leaves the buffer as it was when no plate is open, so the caller has to clear it beforehand.
  if (!plateKey.empty()) CopyKey(plateKey, out21, 21);
}

// The record gets its line even when the selection cannot move; it stops at the first row and does
// not wrap.
bool FakeGrid::SelectPrevRow() {
  board_->Record("grid.SelectPrevRow");
  if (current <= 0) return false;
  --current;
  return true;
}

bool FakeGrid::SelectNextRow() {
  board_->Record("grid.SelectNextRow");
  if (current < 0 || current + 1 >= static_cast<int>(rows.size())) return false;
  ++current;
  return true;
}

int FakeGrid::Find(const std::string& key) const {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].Key() == key) return static_cast<int>(i);
  }
  return -1;
}

bool FakeGrid::SelectContractText(const char* text) {
  board_->Record("grid.SelectContractText " + Text(text));
  int at = Find(Text(text));
  if (at < 0) return false;
  current = at;
  return true;
}

bool FakeGrid::SelectContract(const korvane::TContractEntry* contract, bool keepTop) {
  board_->Record("grid.SelectContract " + KeyOf(contract) + " " + Flag(keepTop));
  int at = contract ? Find(contract->ContractNo) : -1;
  if (at < 0) return false;
  current = at;
  return true;
}

void FakeGrid::InvalidateAll() { board_->Record("grid.InvalidateAll"); }
void FakeGrid::GetSelectedRowExtras(std::uint64_t* a, std::uint64_t* b) {
  if (a) *a = 0;
  if (b) *b = 0;
}
void FakeGrid::GetStrategyLegs(korvane::StrategyRecord*, std::uint8_t) { board_->Record("grid.GetStrategyLegs"); }
void FakeGrid::AddToUserPlate(const korvane::TContractEntry* contract) {
  board_->Record("grid.AddToUserPlate " + KeyOf(contract));
  // A contract already listed is not added twice. current stays as it is, so a grid that was empty
  // still has no selection.
  if (contract && Find(contract->ContractNo) < 0) rows.push_back({contract, {}});
}
void FakeGrid::HandleStrategyCommand(const char* text) { board_->Record("grid.HandleStrategyCommand " + Text(text)); }
void FakeGrid::SyncOptionTarget() { board_->Record("grid.SyncOptionTarget"); }
void FakeGrid::GetFieldQuote(std::int64_t* a, std::int64_t* b, std::uint8_t) {
  // The 9-byte field in a, then b, as QuoteBoard's grid hands it out.
  unsigned char bytes[16] = {};
  korvane::UnderlyingField field{};
  // With underlying 0 the field stays all zero. Below, a takes its first eight bytes and b the
  // ninth and seven zeros, so a caller needs both to put it together again.
  if (underlying != 0) field = korvane::UnderlyingField{1, underlying};
  std::memcpy(bytes, &field, sizeof(field));
  if (a) std::memcpy(a, bytes, 8);
  if (b) std::memcpy(b, bytes + 8, 8);
}
void FakeGrid::ReloadOptionSeries() { board_->Record("grid.ReloadOptionSeries"); }
void FakeGrid::SetOptionTarget(const void* seriesKey) {
  board_->Record("grid.SetOptionTarget " + Text(static_cast<const char*>(seriesKey)));
}

// Starts at the current row and goes round past the end, but gives no row twice: with 5 rows,
// current 3 and count 4 it gives rows 3, 4, 0, 1. The selection does not move.
int FakeGrid::GetNextContracts(korvane::QGridContractEntry* out, int count) {
  if (rows.empty() || current < 0 || !out) return 0;
  int n = std::min(count, static_cast<int>(rows.size()));
  for (int i = 0; i < n; ++i) {
    const FakeRow& row = rows[(current + i) % rows.size()];
    std::memset(&out[i], 0, sizeof(out[i]));
    if (row.record) {
      out[i].Contract = row.record;
    } else {
      CopyKey(row.key, out[i].Text, sizeof(out[i].Text));
      out[i].IsText = 1;
    }
  }
  return n;
}

int FakeGrid::GetPrevContracts(korvane::QGridContractEntry* out, int count) {
  if (rows.empty() || current < 0) return 0;
  int size = static_cast<int>(rows.size());
  // GetNextContracts starts from current, which is why it is moved for that call and put back
  // afterwards.
  int saved = current;
  // C++ keeps the sign in %, so the size is added and % taken again. With 5 rows, current 1 and
  // count 3, 1 - 4 is -3, which becomes row 2, and rows 2, 3, 4 come out. If the current row is
  // the last of the page shown, the page given here ends on that page's first row.
  current = ((current - (2 * count - 2)) % size + size) % size;
  int n = GetNextContracts(out, count);
  current = saved;
  return n;
}

void FakeGrid::SetOptionLayout(std::uint8_t layout) {
  optionAsc = layout != 0;
  board_->Record("grid.SetOptionLayout " + std::to_string(layout));
}
void FakeGrid::SetOptionFilterMode(int mode) {
  filterType = mode;
  board_->Record("grid.SetOptionFilterMode " + std::to_string(mode));
}
void FakeGrid::SetNameBlockWidth(int width) {
  nameWidth = width;
  board_->Record("grid.SetNameBlockWidth " + std::to_string(width));
}
void FakeGrid::SortBy(int field) { board_->Record("grid.SortBy " + std::to_string(field)); }
void FakeGrid::RebindPlate() { board_->Record("grid.RebindPlate"); }
int FakeGrid::SetMultiContractCount(int count) {
  board_->Record("grid.SetMultiContractCount " + std::to_string(count));
  return multiContract = count;
}
int FakeGrid::SetMultiPeriodCount(int count) {
  board_->Record("grid.SetMultiPeriodCount " + std::to_string(count));
  return multiPeriod = count;
}

// ---- Panel ----

FakePanel::~FakePanel() { std::erase(board_->panels, this); }

void FakePanel::OnDraw(void* renderTarget, char) { Fill(renderTarget, this, 0.16f, 0.12f, 0.12f); }

void FakePanel::SetRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  width = w;
  VLCtrl::SetPos(static_cast<float>(x), static_cast<float>(y));
  VLCtrl::SetSize(static_cast<float>(w), static_cast<float>(h));
}

// Records the call first, so a refused contract shows up too; a refusal keeps the former contract.
bool FakePanel::SetContract(const korvane::TContractEntry* c, bool) {
  board_->Record("panel.SetContract " + KeyOf(c));
  if (!acceptContracts || !c) return false;
  contract = c->ContractNo;
  return true;
}

bool FakePanel::SetContractId(const char* key, bool) {
  board_->Record("panel.SetContractId " + Text(key));
  if (!acceptContracts || !key) return false;
  contract = key;
  return true;
}

void FakePanel::SetFolded(bool f) {
  folded = f;
  board_->Record("panel.SetFolded " + Flag(f));
}
void FakePanel::SetLevels(std::uint8_t l) {
  levels = l;
  board_->Record("panel.SetLevels " + std::to_string(l));
}
void FakePanel::Invalidate() { board_->Record("panel.Invalidate"); }
void FakePanel::SetShowDetail(bool show) {
  showDetail = show;
  board_->Record("panel.SetShowDetail " + Flag(show));
}
bool FakePanel::PickContract(std::uint64_t, bool dialog) {
  board_->Record("panel.PickContract " + Flag(dialog));
  return false;
}
void FakePanel::GetContractId(char* out101) { CopyKey(contract, out101, 101); }
void FakePanel::SetLinkEnabled(bool enabled) { board_->Record("panel.SetLinkEnabled " + Flag(enabled)); }
void FakePanel::GetPageKey(char* out21) { CopyKey(pageKey, out21, 21); }

// ---- Chart ----

FakeChart::FakeChart(FakeQuoteBoard* board) : ctrl(nullptr), board_(board) { ctrl = new ChartArea(&ctrl); }

FakeChart::~FakeChart() {
  if (ctrl == nullptr) return;  // its tree ended it
  auto* area = static_cast<ChartArea*>(ctrl);
  // A control still in a tree is the tree's and must no longer reach back
  // to this chart; one never placed is this chart's to end.
  area->Release();
  if (!area->GetParentCtrl()) delete area;
}

void FakeChart::SetUserData(void*) { board_->Record("chart.SetUserData"); }

void FakeChart::SetRect(int x, int y, int w, int h) {
  ctrl->SetPos(static_cast<float>(x), static_cast<float>(y));
  ctrl->SetSize(static_cast<float>(w), static_cast<float>(h));
}

// A line reads, for example, "chart.SetContract SHFE|F|CU|2309 D 1 K 0 1 0 0", the last four being
// restore, apply, announce and nat. Text beyond 255 characters is cut off.
void FakeChart::SetContract(const korvane::TContractEntry* c, char kind, int value, char chart, bool restore,
                            bool apply, bool announce, int nat) {
  char line[256];
  std::snprintf(line, sizeof(line), "chart.SetContract %s %c %d %c %d %d %d %d", KeyOf(c).c_str(), kind, value, chart,
                restore, apply, announce, nat);
  board_->Record(line);
  // A real contract takes the place of a text id, so GetContractId then answers false; null keeps
  // both as they were.
  if (c) contract = c, contractId.clear();
  if (apply) periodKind = kind, periodValue = value, chartKind = chart, natural = nat != 0;
}

void FakeChart::SetContractId(const char* text, char kind, int value, char chart, bool restore, bool apply,
                              bool announce, int nat) {
  char line[256];
  std::snprintf(line, sizeof(line), "chart.SetContractId %s %c %d %c %d %d %d %d", Text(text).c_str(), kind, value,
                chart, restore, apply, announce, nat);
  board_->Record(line);
  // contract keeps its last value here; a null text empties the id, and GetContractId then answers
  // false.
  contractId = text ? text : "";
  if (apply) periodKind = kind, periodValue = value, chartKind = chart, natural = nat != 0;
}

void FakeChart::SetPeriod(char kind, int value, char chart, int nat) {
  char line[128];
  std::snprintf(line, sizeof(line), "chart.SetPeriod %c %d %c %d", kind, value, chart, nat);
  board_->Record(line);
  periodKind = kind, periodValue = value, chartKind = chart, natural = nat != 0;
}

bool FakeChart::SetTradeLineMode(const char* mode, const char* params) {
  board_->Record("chart.SetTradeLineMode " + Text(mode) + " " + Text(params));
  return true;
}

bool FakeChart::GetContractId(char* out101) {
  if (contractId.empty()) return false;
  CopyKey(contractId, out101, 101);
  return true;
}

void FakeChart::SetLayout(const void* text, unsigned length) {
  layout.assign(static_cast<const char*>(text), length);
  board_->Record("chart.SetLayout " + layout);
}

void FakeChart::GetLayout(char* out, int size) {
  // The check keeps size - 1 in CopyKey from wrapping round at 0.
  if (size > 0) CopyKey(layout, out, static_cast<std::size_t>(size));
}

void FakeChart::AddDefaultIndicators() { board_->Record("chart.AddDefaultIndicators"); }

void FakeChart::ApplyIndicator(const wchar_t* name) {
  std::string narrow;
  // The record is narrow text, so characters from 128 up become a question mark; a null name gives
  // an empty one.
  for (const wchar_t* p = name; p && *p; ++p) narrow += *p < 128 ? static_cast<char>(*p) : '?';
  board_->Record("chart.ApplyIndicator " + narrow);
}
void FakeChart::LoadDrawObjects(std::uint64_t id) { board_->Record("chart.LoadDrawObjects " + std::to_string(id)); }
void FakeChart::SaveDrawObjects(const void*) { board_->Record("chart.SaveDrawObjects"); }
int FakeChart::SelectDrawTool(bool openSettings, int tool) {
  board_->Record("chart.SelectDrawTool " + Flag(openSettings) + " " + std::to_string(tool));
  return 0;
}
void FakeChart::ClearDrawings() { board_->Record("chart.ClearDrawings"); }
void FakeChart::ToggleMaximize(int code) { board_->Record("chart.ToggleMaximize " + std::to_string(code)); }
void FakeChart::ScrollOlder() { board_->Record("chart.ScrollOlder"); }
void FakeChart::ScrollNewer() { board_->Record("chart.ScrollNewer"); }
void FakeChart::ResetChart() { board_->Record("chart.ResetChart"); }
void FakeChart::SyncCursor(std::uint64_t, int, double, int) { board_->Record("chart.SyncCursor"); }
void FakeChart::SetCursorSync(int on) {
  cursorSync = on != 0;
  board_->Record("chart.SetCursorSync " + std::to_string(on));
}
void FakeChart::Zoom(bool zoomIn) { board_->Record("chart.Zoom " + Flag(zoomIn)); }
void FakeChart::ZoomIn() { board_->Record("chart.ZoomIn"); }
void FakeChart::ZoomOut() { board_->Record("chart.ZoomOut"); }
void FakeChart::Refresh(bool recalc) { board_->Record("chart.Refresh " + Flag(recalc)); }
void FakeChart::StopReview() { board_->Record("chart.StopReview"); }
void FakeChart::RecalcIndicators(bool full) { board_->Record("chart.RecalcIndicators " + Flag(full)); }

// ---- Factory ----

FakeQuoteBoard::FakeQuoteBoard() = default;

FakeQuoteBoard::~FakeQuoteBoard() {
  // Charts never given back: the fake ends what it made (their controls
  // stay with the trees that hold them) and says so, as a caller that
  // forgets FreeChartCtrl leaks the real facade.
  if (!charts.empty())
    std::fprintf(stderr, "FakeQuoteBoard: %zu chart(s) never given back through FreeChartCtrl\n", charts.size());
  // A chart's destructor does not touch this list, unlike a grid's or a panel's, so the list can
  // be walked while its charts are deleted. Grids, panels and strategy controls are not deleted
  // here.
  for (FakeChart* chart : charts) delete chart;
}

// Matches beginnings, not whole names: "chart.Zoom" also finds "chart.ZoomIn" and "chart.ZoomOut".
// The order of the calls is kept.
std::vector<std::string> FakeQuoteBoard::CallsOf(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& call : calls) {
    if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
  }
  return out;
}

// Fills as many as fit and reports no count; entries past the last plate keep what they held.
void FakeQuoteBoard::GetPlateIds(std::int32_t* ids, int capacity) {
  for (int i = 0; i < capacity && i < static_cast<int>(plateIds.size()); ++i) ids[i] = plateIds[i];
}

korvane::QGridCtrlApi* FakeQuoteBoard::CreateGridCtrl() {
  Record("factory.CreateGridCtrl");
  // The call is recorded even when this flag makes it return null, which lets a test try a caller
  // that gets no grid; the creators of panels, strategy controls and charts work the same way.
  if (!makeGrids) return nullptr;
  auto* grid = new FakeGrid(this);
  // The grid gets its own copy, so rows added to it leave the board's, and later grids, unchanged.
  // The first row is selected if there is one.
  grid->rows = rows;
  grid->current = rows.empty() ? -1 : 0;
  grids.push_back(grid);
  return grid;
}

korvane::QOptionStrategyApi* FakeQuoteBoard::CreateOptionStrategyCtrl() {
  Record("factory.CreateOptionStrategyCtrl");
  if (!makeStrategies) return nullptr;
  auto* strategy = new FakeStrategy(this);
  strategies.push_back(strategy);
  return strategy;
}

FakeStrategy::~FakeStrategy() { std::erase(board_->strategies, this); }

bool FakeStrategy::SetRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  VLCtrl::SetPos(static_cast<float>(x), static_cast<float>(y));
  VLCtrl::SetSize(static_cast<float>(w), static_cast<float>(h));
  return true;
}
void FakeStrategy::Refresh() { board_->Record("strategy.Refresh"); }
void FakeStrategy::SetSeries(const korvane::TSeriesEntry* series) {
  board_->Record(std::string("strategy.SetSeries ") + (series ? series->SeriesNo : "-"));
}
void FakeStrategy::SetOptionContract(const korvane::TContractEntry* contract, const char* strikeText) {
  board_->Record("strategy.SetOptionContract " + KeyOf(contract) + " " + Text(strikeText));
}
bool FakeStrategy::IsEmpty() {
  board_->Record("strategy.IsEmpty");
  return true;
}
bool FakeStrategy::HasLeg(const char* code) {
  board_->Record("strategy.HasLeg " + Text(code));
  return false;
}
void FakeStrategy::SetDistribution(double mean, double volatility) {
  // std::to_string writes six decimals, so 0.25 is recorded as 0.250000.
  board_->Record("strategy.SetDistribution " + std::to_string(mean) + " " + std::to_string(volatility));
}

korvane::QPanelCtrlApi* FakeQuoteBoard::CreatePanelCtrl() {
  Record("factory.CreatePanelCtrl");
  if (!makePanels) return nullptr;
  auto* panel = new FakePanel(this);
  panels.push_back(panel);
  return panel;
}

korvane::QChartCtrlApi* FakeQuoteBoard::CreateChartCtrl(std::uint8_t kind) {
  Record("factory.CreateChartCtrl " + std::to_string(kind));
  if (!makeCharts) return nullptr;
  auto* chart = new FakeChart(this);
  charts.push_back(chart);
  return chart;
}

void FakeQuoteBoard::FreeChartCtrl(korvane::QChartCtrlApi* chart) {
  Record("factory.FreeChartCtrl");
  auto* fake = static_cast<FakeChart*>(chart);
  // Looks the pointer up before using it, so a chart given back twice is recorded and otherwise
  // ignored. A chart found leaves the list before it is deleted, so the board's destructor does
  // not delete it again.
  auto at = std::find(charts.begin(), charts.end(), fake);
  if (at == charts.end()) return;
  charts.erase(at);
  delete fake;
}

}  // namespace fakes
