#include "RadarResult.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "AutoOrder.h"
#include "ControlThemes.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Log.h"
#include "Palette.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"

namespace autoorder {

namespace {

constexpr int kFrameWidth = 430, kFrameHeight = 300;
constexpr wchar_t kRadarGlyph = 0xE602;

std::string RadarResultField(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

template <class T>
void ResultAddTo(VLCtrl* parent, T* child, float x, float y, float w, float h) {
  child->SetPos(x, y);
  child->SetSize(w, h);
  parent->AddChild(child);
}

void PutColumn(CFGridCtrl* grid, unsigned index, const wchar_t* title, unsigned width, VC_H_ALIGN align) {
  VC_COLUMN_INFO info{};
  info.id = int(index);
  info.width = width;
  info.headAlign = info.cellAlign = align;
  grid->InsertColumn(index, title, info);
}

void SetColumnWidth(CFGridCtrl* grid, unsigned index, float width) {
  VC_COLUMN_INFO info{};
  const wchar_t* title = grid->GetColumnInfo(index, info);
  std::wstring kept = title != nullptr ? title : L"";
  info.width = width < 1 ? 1 : unsigned(width);
  grid->SetColumnInfo(index, kept.c_str(), info);
}

}  // namespace

// ---- The results list ----

CRadarResult::CRadarResult(VLForm* owner) : link_(GetServices().clientLink) {
  korvane::IFuncFactory* funcs = GetServices().funcPanels;
  frame_ = funcs != nullptr ? funcs->CreateBaseFrm(owner, owner != nullptr ? 14 : 30) : nullptr;
  panel_ = new VCPanel();
  panel_->SetFrameWeight(0);
  ui_.panel = panel_;

  ui_.link = new CFStaticCtrl();
  const wchar_t* linkText = GetLangText(2038);
  ui_.link->SetText(linkText);
  ui_.link->SetAlign(0x00);
  ui_.link->SetHyperlink(true);
  const D2D_SIZE_F measured = MeasureText(linkText, ThemeTextFormats::Get(4), 1024, 25);
  ui_.link->SetUnderline(MakePoint2F(0, 23), MakePoint2F(measured.width, 23));
  ui_.link->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&CRadarResult::OnLinkClick));
  auto button = [&](unsigned text, float x) {
    auto* b = new CFButton(this);
    b->SetText(GetLangText(text));
    b->SetFrameWeight(0);
    ResultAddTo(panel_, b, x, 218, 60, 22);
    return b;
  };
  ui_.timeLine = button(650, 20);
  ui_.kLine = button(649, 90);
  ui_.clear = button(1527, 160);

  ui_.grid = new CFGridCtrl(this);
  ui_.grid->SetRowHeight(24);
  ui_.grid->ShowHead();
  ui_.grid->SetMultiSelect(0);
  ui_.grid->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  PutColumn(ui_.grid, 0, GetLangText(1502), 100, VC_H_ALIGN_LEFT);
  PutColumn(ui_.grid, 1, GetLangText(1524), 80, VC_H_ALIGN_CENTER);
  PutColumn(ui_.grid, 2, GetLangText(1525), 210, VC_H_ALIGN_CENTER);
  PutColumn(ui_.grid, 3, L"", 1, VC_H_ALIGN_CENTER);
  ui_.grid->SetColDragMode(VC_COLUMN_DRAG_NONE);
  ResultAddTo(panel_, ui_.grid, 20, 11, 390, 204);
  // 80 wide, or as wide as its text where that is wider (the English
  // "Market radar"), never past the panel's right margin.
  linkWidth_ = std::min(95.f, std::max(80.f, measured.width + 6));
  ResultAddTo(panel_, ui_.link, 320, 218, linkWidth_, 25);

  ApplyTheme();
  if (link_ != nullptr) link_->RegisterSpi(korvane::kSpiPriceAlert, static_cast<korvane::IClientPriceAlertSpi*>(this));
  if (frame_ == nullptr) {
    AutoOrderLog().Line("radar results: FuncPanels gave no frame window; hits are not listed");
    return;
  }
  frame_->SetClient(this);
  std::wstring title = GetLangText(2037);
  title += L"[Shift+F3]";
  frame_->SetTitle(title.c_str());
  frame_->SetSize(kFrameWidth, kFrameHeight);
  frame_->SetMinSize(kFrameWidth, kFrameHeight);
  korvane::IMainShellApi* shell = GetServices().mainShell;
  if (VLForm* main = shell != nullptr ? shell->GetMainForm() : nullptr) {
    int mx = 0, my = 0;
    unsigned mw = 0, mh = 0;
    main->GetPos(mx, my);
    main->GetSize(mw, mh);
    frame_->SetPos(mx + int(mw) - kFrameWidth - 2, my + int(mh) - kFrameHeight - 21);
  }
}

CRadarResult::~CRadarResult() {
  if (link_ != nullptr)
    link_->UnregisterSpi(korvane::kSpiPriceAlert, static_cast<korvane::IClientPriceAlertSpi*>(this));
  if (frame_ != nullptr) {
    frame_->RemoveClient();
    frame_->Destroy();
  }
  delete panel_;
}

bool CRadarResult::IsShown() { return frame_ != nullptr && frame_->IsShow(); }
void CRadarResult::Hide() {
  if (frame_ != nullptr) frame_->Hide();
}
void CRadarResult::Post(unsigned id) {
  if (frame_ != nullptr) frame_->PostUserMsg(id, 0, 0);
}
void CRadarResult::ShowWin() {
  if (frame_ != nullptr) frame_->Show();
}

void CRadarResult::SetSize(float w, float h) {
  panel_->SetSize(w, h);
  ui_.grid->SetSize(w - 40, h - 55);
  SetColumnWidth(ui_.grid, 0, 100);
  SetColumnWidth(ui_.grid, 1, 80);
  SetColumnWidth(ui_.grid, 2, (w - 40) - 181);
  SetColumnWidth(ui_.grid, 3, 1);
  ui_.link->SetPos(w - 100, h - 33);
  ui_.link->SetSize(linkWidth_, 25);
  ui_.timeLine->SetPos(20, h - 33);
  ui_.kLine->SetPos(90, h - 33);
  ui_.clear->SetPos(160, h - 33);
  panel_->Redraw();
}

void CRadarResult::OnUserMsg(unsigned int msg, std::int64_t, std::int64_t) {
  if (msg == kRadarResultShow) ShowWin();
  else if (msg == kRadarResultQueued) DrainQueue();
}

void CRadarResult::ApplyTheme() {
  D3DCOLORVALUE back{}, text{};
  GetBkColor(back);
  GetTextColor(text);
  if (frame_ != nullptr) {
    const float rgba[4] = {back.r, back.g, back.b, back.a};
    frame_->SetBackColor(rgba);
  }
  panel_->SetBackColor(back, VC_STATUS_ALL);
  CFStaticCtrl* statics[] = {ui_.link};
  ApplyStaticTheme(statics, 1);
  VCPanel* buttons[] = {ui_.timeLine, ui_.kLine, ui_.clear};
  ApplyButtonColors(buttons, 3);
  VCGridCtrl* grids[] = {ui_.grid};
  ApplyGridTheme(grids, 1);
  // Names and times take the new text colour; the hit columns keep the
  // colour of their direction.
  const int rows = ui_.grid->GetRowCount();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 2; ++c) {
      wchar_t cell[CFGridCell::kMaxText + 1] = {};
      if (ui_.grid->GetCellText(r, c, cell, CFGridCell::kMaxText + 1)) ui_.grid->SetCellText(r, c, cell, text);
    }
  }
  ui_.grid->RedrawLater();
  if (IsShown()) ShowWin();
}

// ---- Hits ----

void CRadarResult::OnAlertNtf5A1B(const void* body) {
  if (body == nullptr) return;
  korvane::TRadarResult hit;
  std::memcpy(&hit, body, sizeof hit);
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    queue_.push_back(hit);
  }
  if (frame_ != nullptr) frame_->PostUserMsg(kRadarResultQueued, 0, 0);
}

void CRadarResult::DrainQueue() {
  bool any = false;
  for (;;) {
    korvane::TRadarResult hit;
    {
      std::lock_guard<std::mutex> guard(queueLock_);
      if (queue_.empty()) break;
      hit = queue_.front();
      queue_.pop_front();
    }
    AddHit(hit);
    any = true;
  }
  if (any && !IsShown()) ShowWin();
}

void CRadarResult::AddHit(const korvane::TRadarResult& hit) {
  const float before = ui_.grid->GetScrollPos(1);
  const std::string code = RadarResultField(hit.Code, sizeof hit.Code);
  bool found = false;
  std::wstring name = ContractDisplayName(link_, code.c_str(), &found);
  if (!found || name.empty()) name = DecodeName(code.c_str());
  if (name.size() > 100) name.resize(100);
  D3DCOLORVALUE text{};
  GetTextColor(text);
  std::int64_t t = 0;
  std::memcpy(&t, reinterpret_cast<const char*>(&hit) + offsetof(korvane::TRadarResult, Time), sizeof t);
  char time[64];
  std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld", static_cast<long long>(t / 10000),
                static_cast<long long>(t / 100 % 100), static_cast<long long>(t % 100));
  const D3DCOLORVALUE direction = hit.Direction == 'B'   ? ThemeColors::Color(59)
                                  : hit.Direction == 'S' ? ThemeColors::Color(60)
                                                         : text;
  std::wstring says = DecodeName(hit.Text, sizeof hit.Text);
  if (says.size() > 100) says.resize(100);
  std::wstring wideCode = DecodeName(code.c_str());
  ui_.grid->InsertRow(0, name.c_str(), text);
  ui_.grid->SetCellText(0, 1, Utf8ToWString(time).c_str(), text);
  ui_.grid->SetCellText(0, 2, says.c_str(), direction);
  ui_.grid->SetCellText(0, 3, wideCode.c_str(), direction);
  const float row = float(ui_.grid->GetRowHeight());
  if (before > row) ui_.grid->SetScrollPos(1, unsigned(before + row), 0);
  ui_.grid->RedrawLater();
}

void CRadarResult::ClearList() {
  ui_.grid->DeleteAllRows();
  ui_.grid->RedrawLater();
}

// ---- Charts ----

std::string CRadarResult::RowCode(int row) {
  wchar_t cell[CFGridCell::kMaxText + 1] = {};
  if (row < 0 || !ui_.grid->GetCellText(row, 3, cell, CFGridCell::kMaxText + 1)) return "";
  return WStringToGbk(cell);
}

bool CRadarResult::Known(const std::string& code) {
  if (link_ == nullptr || code.empty()) return false;
  const korvane::TContractEntry* entry = nullptr;
  return link_->GetContracts("", code.c_str(), &entry, 1, false) > 0 && entry != nullptr &&
         RadarResultField(entry->ContractNo, sizeof entry->ContractNo) == code;
}

void CRadarResult::Broadcast(const std::string& code, const char* command) {
  if (!Known(code)) return;
  if (korvane::IMainShellApi* shell = GetServices().mainShell)
    shell->BroadcastCommand(nullptr, "CRadarResult", command, code.c_str());
}

void CRadarResult::OpenChart(const char* command) {
  VC_GRID_CELL cells[1] = {};
  if (ui_.grid->GetSelectCells(cells, 1) == 0) return;
  Broadcast(RowCode(cells[0].row), command);
}

void CRadarResult::OnButtonClick(VLCtrl* sender, unsigned short, int, int) {
  if (sender == ui_.timeLine) OpenChart("TLINE");
  else if (sender == ui_.kLine) OpenChart("KLINE");
  else if (sender == ui_.clear) ClearList();
}

void CRadarResult::OnGridDBClick(VLCtrl*, bool inHead, int row, int, unsigned short) {
  if (inHead || row < 0) return;
  const std::string code = RowCode(row);
  unsigned char block[256] = {};
  if (link_ != nullptr) link_->GetConfigBlock(5, block);
  Broadcast(code, block[1] != 0 ? "KLINE" : "TLINE");
}

void CRadarResult::OnLinkClick(void*, unsigned short, int, int) { TheAutoOrder().ShowRadarAlertWin(); }

// ---- The status item ----

RadarStatusBarCtrl::RadarStatusBarCtrl() : link_(GetServices().clientLink) {
  VCBaseCtrl::SetSize(20, 20);
  if (link_ != nullptr) link_->RegisterSpi(korvane::kSpiPriceAlert, static_cast<korvane::IClientPriceAlertSpi*>(this));
}

RadarStatusBarCtrl::~RadarStatusBarCtrl() {
  if (link_ != nullptr)
    link_->UnregisterSpi(korvane::kSpiPriceAlert, static_cast<korvane::IClientPriceAlertSpi*>(this));
}

void RadarStatusBarCtrl::OnAlertNtf5A1C(const void* body) {
  if (body == nullptr) return;
  std::int32_t state = 0;
  std::memcpy(&state, static_cast<const char*>(body) + offsetof(korvane::TRadarState, State), sizeof state);
  colour_.store(state != 0 ? kRed : kGreen);
  RedrawLater();
}

void RadarStatusBarCtrl::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  D2dPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect(MakeRectF(0, 0, w, h), ThemeColors::Color(75));
  const wchar_t glyph[2] = {kRadarGlyph, 0};
  painter.DrawText(glyph, 1, ThemeTextFormats::Get(11), MakeRectF(0, 0, w, h), 0x00, MakeColorF(colour_.load()), false);
}

void RadarStatusBarCtrl::MsgClick(unsigned short, int, int) { TheAutoOrder().ShowRadarAlertWin(); }

void RegisterRadarResultWindows() {
  SetWindowFactory(Window::kRadarResult, [](const WindowArgs& args) -> WindowRole* {
    auto* list = new CRadarResult(args.owner);
    if (!list->HasFrame()) {
      delete list;
      return nullptr;
    }
    return list;
  });
  SetWindowFactory(Window::kRadarStatusBar, [](const WindowArgs&) -> WindowRole* { return new RadarStatusBarCtrl(); });
}

}  // namespace autoorder
