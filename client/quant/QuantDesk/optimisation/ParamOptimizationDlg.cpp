/*
 * Follows one optimisation from its progress events to a ranked result list. An event enters at
 * ParamProgressCtrl::OnQuantNotify, crosses to the UI thread as a posted message and moves the
 * bar; when done equals total, a second message has the store fetch the results, the grid take up
 * their number and the sorter rank them. The results stay in the StrategyManager, and the grid
 * pulls its texts from there while drawing, so code that changes the list must also refresh the
 * grid. The child controls reach the store and one another through the dialog's Host() and Body().
 */
#include "ParamOptimizationDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <utility>

#include "CheckedFormat.h"
#include "Globals.h"
#include "GridHelpers.h"
#include "Painter.h"
#include "QuantPalette.h"
#include "ReportData.h"
#include "ReportViews.h"
#include "StrategyManager.h"
#include "korvane/FuncPanelsApi.h"
#include "platform/Codepage.h"

namespace quantdesk {

namespace {

// One window shared by all optimisation dialogs: closing a dialog leaves it alone, and the next
// OpenReport reuses it.
ReportFrm* g_optimiseReport = nullptr;

constexpr D3DCOLORVALUE kBarStart{83 / 255.0f, 203 / 255.0f, 253 / 255.0f, 1};
constexpr D3DCOLORVALUE kBarEnd{62 / 255.0f, 128 / 255.0f, 218 / 255.0f, 1};
constexpr float kBarRadius = 6;

// A rounded rectangle of radius r over `box` filled column by column with
// the colour that `colourAt` gives for the fraction of `fullWidth` at each
// column (a horizontal gradient when the two ends differ).
template <class ColourAt>
void FillRoundedColumns(korvane::kit::TPainter& p, const D2D_RECT_F& box, float r, ColourAt colourAt) {
  const float width = box.right - box.left;
  const float height = box.bottom - box.top;
  if (width <= 0 || height <= 0) return;
  // A box narrower than two radii gets a smaller radius. At 1 percent of an 838 wide bar the fill
  // is 8.38 wide, so r drops from 6 to 4.19 and the two rounded ends just meet.
  r = std::min({r, width / 2, height / 2});
  for (float x = box.left; x < box.right; x += 1) {
    const float right = std::min(x + 1, box.right);
    const float mid = (x + right) / 2;
    // d is the distance from the column's centre to the nearer side. Inside the corner zone the
    // circle equation gives how far the column is shortened at top and bottom: with r = 6 the
    // first column has d = 0.5, so the inset is 6 - sqrt(36 - 30.25), about 3.6. The max keeps a
    // rounding error from putting a negative number under the root.
    const float d = std::min(mid - box.left, box.right - mid);
    float inset = 0;
    if (d < r) inset = r - std::sqrt(std::max(0.0f, r * r - (r - d) * (r - d)));
    // The fraction is taken of the box's own width. For the progress fill this means that the
    // whole gradient is squeezed into the filled part, and its end colour always sits at the
    // current progress.
    p.FillRect({x, box.top + inset, right, box.bottom - inset}, colourAt((mid - box.left) / width));
  }
}

D3DCOLORVALUE Mix(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

}  // namespace

ReportFrm* OptimisationReportWindow() { return g_optimiseReport; }

void CloseOptimisationReportWindow() {
  if (g_optimiseReport) g_optimiseReport->Frame()->Destroy();
}

// ---- ParamProgressBar ----

void ParamProgressBar::SetProgress(int percent) {
  progress_ = std::clamp(percent, 0, 100);
  RedrawLater();
}

void ParamProgressBar::OnDraw(void* renderTarget, char) {
  korvane::kit::TPainter p(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  // The track in the theme's disabled fill, which shows on the dialog's
  // background while nothing is done yet.
  const D3DCOLORVALUE back = QuantColour(kRoleDisabledFill);
  FillRoundedColumns(p, {0, 0, w, h}, kBarRadius, [&](float) { return back; });
  const float filled = float(progress_) / 100.0f * w;
  if (filled > 0)
    FillRoundedColumns(p, {0, 0, filled, h}, kBarRadius, [&](float t) { return Mix(kBarStart, kBarEnd, t); });
}

// ---- PlayStopButton ----

void PlayStopButton::Toggle() {
  // The state flips first, so the letter sent describes the new state: 'S' when now paused, 'R'
  // when now running.
  paused_ = !paused_;
  owner_->SendControl(paused_ ? 'S' : 'R');
  Redraw();
}

void PlayStopButton::OnMouseDown(unsigned short keys, int, int) {
  // Bit 1 is the left mouse button; other presses leave the state alone.
  if (keys & 1) Toggle();
}

void PlayStopButton::OnDraw(void* renderTarget, char) {
  korvane::kit::TPainter p(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  p.FillRect({0, 0, w, h}, QuantColour(kRoleDialogBack));
  const D3DCOLORVALUE ink = QuantColour(kRoleAccent);
  // The picture shows what a click will do: a triangle to resume while paused, two bars to pause
  // while running.
  if (paused_) {
    if (p.CreatePath() && p.MakeTriangle({13, 4, 25, 19}, 3)) p.FillPath(ink);
  } else {
    p.FillRect({13, 4, 17, 19}, ink);
    p.FillRect({21, 4, 25, 19}, ink);
  }
}

// ---- ParamProgressCtrl ----

ParamProgressCtrl::ParamProgressCtrl(ParamOptimizationDlg* dialog, std::int32_t total)
    : dialog_(dialog),
      total_(total),
      bar_(new ParamProgressBar()),
      play_(new PlayStopButton(this)),
      poster_(dialog->Host().poster),
      quant_(dialog->Host().manager ? dialog->Host().manager->Quant() : nullptr) {
  // The name is copied once here, so the heading keeps it even if the store's current strategy
  // changes later. Without a strategy it stays empty.
  if (const StrategyEntry* entry = OptimisedStrategy(dialog->Host().manager)) name_ = entry->name;
  AddChild(bar_);
  AddChild(play_);
  // The receiver is registered before the control subscribes to QuantLink, because events may
  // arrive from the moment of AddSpi and need somewhere to be posted.
  if (poster_) poster_->AddReceiver(this);
  if (quant_) quant_->AddSpi(this);
}

ParamProgressCtrl::~ParamProgressCtrl() {
  // The reverse of the constructor: the source of events is cut off first, then the receiver is
  // withdrawn.
  if (quant_) quant_->RemoveSpi(this);
  if (poster_) poster_->RemoveReceiver(this);
}

void ParamProgressCtrl::Layout(float) {
  bar_->SetPos(20, 88);
  bar_->SetSize(838, 12);
  bar_->Show();
  play_->SetPos(880, 83);
  play_->SetSize(38, 22);
  play_->Show();
}

void ParamProgressCtrl::OnQuantNotify(const korvane::QuantEventHead* head, const void* data) {
  // This runs off the UI thread, so it touches only its arguments and poster_, which does not
  // change after construction. No control may be drawn or updated from here.
  if (!head || head->EventType != kOptimiseProgressEvent || !data || !poster_) return;
  poster_->PostToUi(kMsgOptimiseProgress, this, data, 8);
}

void ParamProgressCtrl::OnMessage(unsigned id, void* data) {
  if (id == kMsgOptimiseProgress && data) {
    std::int32_t counts[2];
    // The 8 bytes are two 32-bit counts, the total first and then the number done. Copying them
    // out avoids relying on the alignment of the posted buffer.
    std::memcpy(counts, data, sizeof counts);
    total_ = counts[0];
    done_ = counts[1];
    // The percentage is cut, not rounded: 199 of 200 shows 99, so the bar is full only when
    // everything is done. A total of 0 shows 0 and avoids the division.
    bar_->SetProgress(total_ > 0 ? int(double(done_) / double(total_) * 100.0) : 0);
    RedrawLater();
    if (done_ == total_ && poster_) poster_->PostToUi(kMsgOptimiseDone, this, nullptr, 0);
  } else if (id == kMsgOptimiseDone) {
    if (StrategyManager* m = dialog_->Host().manager) m->FetchOptimizeResults();
    // The body is null until the dialog's constructor has stored it.
    ParamOptimizationCtrl* body = dialog_->Body();
    if (!body) return;
    // Refresh comes before Apply because Apply refreshes the grid only when it accepts the
    // weights. This way the rows appear, unranked by this step, even if the typed weights do not
    // add up; false keeps that refusal silent.
    body->Grid()->Refresh();
    body->Sorter()->Apply(false);
  }
}

void ParamProgressCtrl::SendControl(char letter) {
  if (quant_) quant_->ControlOptimization(letter);
}

void ParamProgressCtrl::OnDraw(void* renderTarget, char) {
  korvane::kit::TPainter p(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  const QuantGlobals& g = Globals();
  const D3DCOLORVALUE ink = QuantColour(kRoleLabelText);
  p.FillRect({0, 0, w, h}, QuantColour(kRoleDialogBack));
  p.DrawText(name_.c_str(), {20, 20, 800, 46}, ink, g.bold20, 0, 1);
  p.DrawText(QuantText(266).c_str(), {20, 51, 200, 77}, ink, g.text14, 0, 1);
  wchar_t totalText[21] = {};
  korvane::common::FormatCheckedTo(totalText, 21, QuantText(275).c_str(), {int(total_)});
  D2D_RECT_F counter{500, 51, w - 82, 77};
  p.DrawText(totalText, counter, ink, g.text14, 1, 1);
  // The right edge moves left by the width of the total text plus a gap of 3, so the done count
  // stands just before it. With w = 938 the edge is 856; a text 60 wide moves it to 793.
  counter.right -= korvane::kit::MeasureText(totalText, g.text14).width + 3;
  p.DrawText(std::to_wstring(done_).c_str(), counter, QuantColour(kRoleAccent), g.bold20, 1, 1);
}

// ---- ParamResultSortCtrl ----

namespace {
// The same text numbers as result columns 2 to 7, in the same order, so each weight carries the
// title of the column it belongs to.
constexpr int kWeightLabels[6] = {190, 208, 195, 203, 196, 274};
}

ParamResultSortCtrl::ParamResultSortCtrl(ParamOptimizationDlg* dialog) : dialog_(dialog) {
  for (int i = 0; i < 6; ++i) {
    edits_[i] = NewOptimisationEdit(i);
    AddChild(edits_[i]);
  }
  apply_ = new DlgButton(QuantText(276).c_str(), [this](DlgButton*, DlgButton::Action a) {
    // Escape is passed to the dialog with no button, which closes it as a cancel.
    if (a == DlgButton::kEscape) dialog_->OnButton(nullptr, a);
    else Apply(true);
  });
  AddChild(apply_);
  ShowWeights();
}

void ParamResultSortCtrl::ShowWeights() {
  StrategyManager* m = dialog_->Host().manager;
  const ParamWeight w = m ? m->Weights() : ParamWeight{};
  const double values[6] = {w.YieldRate, w.AvgProfit, w.WinRate, w.TradeTimes, w.AvgWinLose, w.AvgWinMaxRetracement};
  for (int i = 0; i < 6; ++i) {
    // The edits hold whole numbers: 16.7 shows as 16, and an infinite or NaN weight shows as 0.
    const double v = std::isfinite(values[i]) ? std::trunc(values[i]) : 0;
    wchar_t text[32];
    // Adding 0.0 turns a negative zero, such as trunc(-0.5), into a plain zero; otherwise the edit
    // would read "-0".
    std::swprintf(text, 32, L"%.0f", v + 0.0);
    edits_[i]->SetText(text);
  }
}

void ParamResultSortCtrl::Layout(float width) {
  for (int i = 0; i < 6; ++i) {
    edits_[i]->SetPos(kEditX[i], 20);
    edits_[i]->SetSize(45, 25);
    edits_[i]->Show();
  }
  apply_->Place(width - 65, 20);
  apply_->SetSize(45, 25);
  apply_->Show();
}

bool ParamResultSortCtrl::Apply(bool clicked) {
  double typed[6];
  double sum = 0;
  for (int i = 0; i < 6; ++i) {
    // Parsing stops at the first character that is not part of a whole number, so "12.7" counts as
    // 12 and an empty edit as 0.
    typed[i] = double(std::wcstol(EditText(edits_[i], 20).c_str(), nullptr, 10));
    sum += typed[i];
  }
  // Since the typed values are whole, less than 1.0 away means exactly 100: a sum of 99 or 101 is
  // refused, and nothing is stored, sorted or saved.
  if (!(std::fabs(sum - 100.0) < 1.0)) {
    if (clicked) ShowDialogMessage(dialog_->Owner(), 280);
    return false;
  }
  const OptimisationHost& host = dialog_->Host();
  if (StrategyManager* m = host.manager) {
    // The values must follow the member order that ShowWeights reads. They are stored before the
    // sort, which takes no arguments and so has to find them in the store.
    m->Weights() = ParamWeight{typed[0], typed[1], typed[2], typed[3], typed[4], typed[5]};
    m->SortOptimizeResults();
  }
  // Accepted weights are saved on the automatic call after the last combination as well as on a
  // click.
  if (host.saveConfig) host.saveConfig();
  if (ParamOptimizationCtrl* body = dialog_->Body()) body->Grid()->Refresh();
  return true;
}

void ParamResultSortCtrl::OnDraw(void* renderTarget, char) {
  korvane::kit::TPainter p(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  const D3DCOLORVALUE ink = QuantColour(kRoleLabelText);
  auto* format = Globals().text13;
  p.FillRect({0, 0, w, h}, QuantColour(kRoleDialogBack));
  float left = 20;
  for (int i = 0; i < 6; ++i) {
    p.DrawText(QuantText(kWeightLabels[i]).c_str(), {left, 20, kEditX[i] - 4, 45}, ink, format, 0, 2);
    // Each label starts 8 after the previous edit, which is 45 wide, and ends 4 before its own:
    // the second runs from 93 + 45 + 8 = 146 to 217.
    left = kEditX[i] + 45 + 8;
  }
  p.DrawText(QuantText(273).c_str(), {20, 50, 500, 75}, ink, format, 0, 2);
}

// ---- ParamOptimizationGrid ----

ParamOptimizationGrid::ParamOptimizationGrid(ParamOptimizationDlg* dialog)
    : dialog_(dialog), menu_(nullptr, VC_MENUTEMP_0) {
  InsertCentredColumns(this, kResultColumnSet, kResultColumns);
  ShowHead();
  SetFrameWeight(1);
  ShowScroll(0);
  ShowScroll(1);
  SetSelectRow(1);
  SetMultiSelect(0);
  SetFont(L"SimSun", 13.0f, DWRITE_FONT_WEIGHT_NORMAL);
  SetColDragMode(VC_COLUMN_DRAG_NONE);
  SetRowHeight(25);
  SetRowCount(0);
  ApplyGridColours(this);
  // No cell text is stored as grid data; the grid asks OnResultCell for it, so a changed store
  // shows after a redraw.
  SetOnGetCellData(this, static_cast<VCOnGetCellData>(&ParamOptimizationGrid::OnResultCell));
  menu_.SetOnCommand(this, static_cast<VCOnMenuCommand>(&ParamOptimizationGrid::OnMenuCommand));
}

// An open menu is taken down while the grid that receives its commands still exists.
ParamOptimizationGrid::~ParamOptimizationGrid() { menu_.Hide(); }

void ParamOptimizationGrid::Refresh() {
  StrategyManager* m = dialog_->Host().manager;
  SetRowCount(m ? unsigned(m->OptimizeResults().size()) : 0);
  Redraw();
}

void ParamOptimizationGrid::OnResultCell(void*, unsigned row, unsigned col, int, VC_GRID_CELL_DATA& data) {
  StrategyManager* m = dialog_->Host().manager;
  // The row is checked against the list as it is now, since the store's results can shrink between
  // the last SetRowCount and this call. A cell out of range is left untouched.
  if (!m || col >= unsigned(kResultColumns) || row >= m->OptimizeResults().size()) return;
  // data.text is a bare pointer that is read after this call returns, so the string has to live in
  // a member and not in a local.
  cells_[col] = ResultCellText(m->OptimizeResults()[row], row, int(col));
  data.text = cells_[col].c_str();
  data.textLen = unsigned(cells_[col].size());
}

void ParamOptimizationGrid::MsgMouseDown(unsigned short keys, int x, int y) {
  // The base class handles every press first; only the right button (bit 2) goes on to the menu.
  // OpenReport later takes its row from the grid's selection, not from these coordinates.
  VCGridCtrl::MsgMouseDown(keys, x, y);
  if (!(keys & 2)) return;
  // The menu is rebuilt on every right click, so the old items must go first or they would pile
  // up.
  menu_.Clear();
  menu_.InsertMenu(-1, QuantText(20).c_str(), kItemReport);
  menu_.InsertMenu(-1, QuantText(296).c_str(), kItemExport);
  ShowMenuAt(menu_, this, x, y);
}

void ParamOptimizationGrid::OnMenuCommand(void*, unsigned id) {
  if (id == kItemReport) dialog_->OpenReport();
  else if (id == kItemExport) dialog_->ExportCsv();
}

// ---- ParamOptimizationCtrl ----

ParamOptimizationCtrl::ParamOptimizationCtrl(ParamOptimizationDlg* dialog, std::int32_t total)
    : progress_(new ParamProgressCtrl(dialog, total)),
      sorter_(new ParamResultSortCtrl(dialog)),
      grid_(new ParamOptimizationGrid(dialog)) {
  AddChild(progress_);
  AddChild(sorter_);
  AddChild(grid_);
}

void ParamOptimizationCtrl::Layout() {
  float w = 0, h = 0;
  GetSize(w, h);
  progress_->SetPos(0, 0);
  progress_->SetSize(w, 125);
  progress_->Layout(w);
  sorter_->SetPos(0, 126);
  sorter_->SetSize(w, 86);
  sorter_->Layout(w);
  grid_->SetPos(20, 213);
  // The three parts are stacked by fixed numbers: progress to 125, sorter from 126 to 212, grid
  // from 213 to 489, inside the body's height of 492. Changing one height means moving the parts
  // below it.
  grid_->SetSize(900, 276);
  for (VLCtrl* c : std::initializer_list<VLCtrl*>{progress_, sorter_, grid_}) c->Show();
}

// ---- ParamOptimizationDlg ----

ParamOptimizationDlg::ParamOptimizationDlg(VLForm* owner, OptimisationHost host, std::int32_t combinations)
    : BaseDlg(owner), host_(std::move(host)), combinations_(combinations) {
  width = 940;
  height = 584;
  SetOptimisationTitle(this);
  // The children call Host() while they are being built, so the body is created here, after host_
  // has been initialised, and Body() still returns null during their constructors.
  body_ = new ParamOptimizationCtrl(this, combinations_);
}

ParamOptimizationDlg::~ParamOptimizationDlg() { StopOptimisation(); }

void ParamOptimizationDlg::InitCtrls() {
  // ok_ marks whether the controls exist: a repeated call only places and shows them again and
  // adds nothing twice.
  if (!ok_) {
    auto handler = [this](DlgButton* b, DlgButton::Action a) { OnButton(b, a); };
    cancel_ = new ParamOptimizationButton(QuantText(63).c_str(), handler);
    ok_ = new ParamOptimizationButton(QuantText(62).c_str(), handler);
    note_ = NewOptimisationLabel(281);
    for (VLCtrl* c : std::initializer_list<VLCtrl*>{body_, note_, cancel_, ok_}) AddInline(c);
  }
  const float H = float(height);
  body_->SetPos(1, 30);
  body_->SetSize(938, 492);
  body_->Layout();
  note_->SetPos(20, H - 50);
  note_->SetSize(400, 25);
  cancel_->Place(849, H - 45);
  cancel_->SetSize(71, 25);
  ok_->Place(760, H - 45);
  ok_->SetSize(71, 25);
  for (VLCtrl* c : std::initializer_list<VLCtrl*>{body_, note_, cancel_, ok_}) c->Show();
  Show();
  ok_->SetFocus();
}

void ParamOptimizationDlg::StopOptimisation() {
  // The buttons, the close query, OnClose and the destructor all lead here, often several in one
  // closing, so the flag lets only the first through. 'P' is sent whether or not the last
  // combination is done.
  if (std::exchange(stopped_, true)) return;
  StrategyManager* m = host_.manager;
  if (m && m->Quant()) m->Quant()->ControlOptimization('P');
  if (m) m->OptimizeResults().clear();
  // The grid's row count drops together with the list it is drawn from.
  if (body_) body_->Grid()->SetRowCount(0);
}

void ParamOptimizationDlg::OnButton(DlgButton* button, DlgButton::Action action) {
  StopOptimisation();
  // The dialog ends with 0 only for a real press of OK. Escape gives 1 even when it comes from the
  // OK button, and so does the null button passed on by the sorter.
  EndDialog(action != DlgButton::kEscape && button == ok_ ? 0 : 1);
}

char ParamOptimizationDlg::OnCloseQuery() {
  StopOptimisation();
  return BaseDlg::OnCloseQuery();
}

void ParamOptimizationDlg::OpenReport() {
  StrategyManager* m = host_.manager;
  if (!m || !body_) return;
  VC_GRID_CELL cell{-1, -1};
  // Without a selected cell there is nothing to open, and a header or stale row is turned away by
  // the range check below.
  if (body_->Grid()->GetSelectCells(&cell, 1) == 0) return;
  if (cell.row < 0 || std::size_t(cell.row) >= m->OptimizeResults().size()) return;
  if (!g_optimiseReport) {
    // Create gets the address of the shared pointer and must fill it, because the lines after this
    // block use g_optimiseReport and not the local window.
    ReportFrm* window = ReportFrm::Create(20, &g_optimiseReport);
    if (!window) return;
    window->ShowReport(1);
  }
  // The chosen row's report is written before the page is opened, on the first call and on every
  // later one, so a reused window moves on to the new row.
  WriteReportJson(&m->OptimizeResults()[std::size_t(cell.row)].Report, false);
  g_optimiseReport->OpenReportPage();
  m->SetCombinationMode(false);
  g_optimiseReport->Frame()->Show();
  if (Test_ReportCtrl* ctrl = g_optimiseReport->Ctrl()) ctrl->SetFocus();
}

void ParamOptimizationDlg::ExportCsv() {
  StrategyManager* m = host_.manager;
  const StrategyEntry* entry = OptimisedStrategy(m);
  korvane::IFuncFactory* funcs = Globals().funcPanels;
  korvane::TSaveFileSel* chooser = funcs ? funcs->GetSaveFileSel() : nullptr;
  if (!entry || !chooser) return;
  const std::wstring proposed = std::wstring(entry->name) + QuantText(297);
  wchar_t chosen[1024] = {};
  // Over this dialog, which takes the keyboard back when the chooser goes
  // (owned by the dialog's owner, the main window got it and the modal
  // dialog was left without keys; a desktop without a window manager gives
  // it to no window of ours at all).
  chooser->Show(chosen, 1024, this, proposed.c_str(), L".csv", '0');
  if (IsShow()) ShowTop(1, nullptr);
  // The buffer starts zeroed, so it is still empty when the chooser returned no path, and nothing
  // is written.
  if (!chosen[0]) return;
  // The path is passed on in UTF-8; only the contents of the file are in GBK.
  const std::string path = platform::FromWide(chosen, platform::kCodePageUtf8);
  if (!WriteOptimisationCsv(path, m->OptimizeResults(), [](int id) { return QuantText(id); }))
    LogLine("QuantDesk: the optimisation results could not be written to %s", path.c_str());
}

}  // namespace quantdesk
