/*
 * Builds, fills and paints two pop-up windows over frames from FuncPanels. Each holder owns its
 * control and is made at the first request; when no frame can be made nothing is kept, so the next
 * request tries again. For F10 a contract text becomes a commodity key, Load asks ClientLink for
 * the record, and one that comes later arrives through OnNotify on ClientLink's thread, so key and
 * record sit behind a mutex and painting works from a copy. The report window is handed a finished
 * statistic and paints from that.
 */
#include "InfoWindows.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "BoardContext.h"
#include "D2dPainter.h"
#include "DateAndScreen.h"
#include "MsgRelay.h"
#include "QuoteSkin.h"
#include "ReviewTraining.h"
#include "NameDecoder.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/vorn/VCMenu.h"

namespace quoteboard {
namespace {

// One text slot of the record: where it starts, how many bytes it may take, and how many pixels
// high its row is painted.
struct F10Row {
  int offset, size, height;
};
// The slots lie end to end: each offset is the previous offset plus its size, and the last, 4235 +
// 72, ends at 4307, which is kF10Size. A changed size moves each later offset. The heights add up
// to 600 pixels, which must fit the 650-pixel window CreateCtrl asks for.
constexpr F10Row kF10Rows[16] = {{0, 101, 25},    {101, 51, 25},   {152, 51, 25},   {203, 21, 25},
                                 {224, 101, 50},  {325, 51, 25},   {376, 401, 50},  {777, 601, 75},
                                 {1378, 501, 50}, {1879, 201, 50}, {2080, 601, 50}, {2681, 501, 50},
                                 {3182, 501, 25}, {3683, 51, 25},  {3734, 501, 25}, {4235, 72, 25}};

// Made on first use and kept to the end of the process (no static
// destructor calls into plug-ins that may be gone); tests end them.
CommodityInfoFrm* g_info = nullptr;
ReviewReport* g_report = nullptr;

std::uint32_t SkinSlot(int slot) { return QuoteSkinConfig::Instance().Colour(slot); }

// The slot holds red, green and blue in its low three bytes and the frame wants floats from 0 to
// 1: 0xFF8000 becomes 1, 0.502, 0. The top byte is ignored and alpha is fixed at 1.
void SetFrameBackground(korvane::IBaseFrm* frame) {
  const std::uint32_t c = SkinSlot(62);
  const float rgba[4] = {float((c >> 16) & 0xFF) / 255.f, float((c >> 8) & 0xFF) / 255.f, float(c & 0xFF) / 255.f, 1};
  frame->SetBackColor(rgba);
}

// Null without FuncPanels or without an owner; the callers rely on this and pass on a null owner
// unchecked.
korvane::IBaseFrm* MakeFrame(VLForm* owner) {
  korvane::IFuncFactory* panels = Context().funcPanels;
  if (!panels || !owner) return nullptr;
  return panels->CreateBaseFrm(owner, 14);
}

}  // namespace

// ---- The F10 control ----------------------------------------------------------------

CommodityInfoCtrl::CommodityInfoCtrl(CommodityInfoFrm* frame) : frame_(frame) {
  if (korvane::IClientLink* link = Context().clientLink)
    link->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(this));
}

// Runs while the control's members still exist, so the registration ends before the mutex and the
// record do.
CommodityInfoCtrl::~CommodityInfoCtrl() {
  if (korvane::IClientLink* link = Context().clientLink)
    link->UnregisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(this));
}

void CommodityInfoCtrl::Load(const std::string& key) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The key is cut to 20 characters here and again in the comparison below, so an overlong key
    // still matches itself.
    key_ = key.substr(0, 20);
    // Clearing first keeps the previous commodity's text from standing under the new title when
    // the server has no record at hand.
    record_.fill(0);
  }
  korvane::IClientLink* link = Context().clientLink;
  if (!link) return;
  std::array<std::uint8_t, kF10Size> copy{};
  // The query runs without the lock, so OnNotify is not held up behind it. Any result but 1 leaves
  // the record blank until a notification brings it.
  if (link->QryCommodityF10(key.c_str(), copy.data()) == 1) {
    std::lock_guard<std::mutex> guard(lock_);
    // The key is compared again because the lock was released during the query; an answer for a
    // key replaced meanwhile is thrown away.
    if (key_ == key.substr(0, 20)) record_ = copy;
  }
  Redraw();
}

void CommodityInfoCtrl::OnNotify(std::uint8_t kind, const void* data) {
  if (kind != 2 || !data) return;
  // The record names its commodity; one for another key is not ours, and a
  // notification never asks the server again.
  const auto* arrived = static_cast<const korvane::TCommodityF10*>(data);
  const std::string key(arrived->CommodityKey, strnlen(arrived->CommodityKey, sizeof(arrived->CommodityKey)));
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The empty test matters before the first Load: key_ is empty then too, and a record without a
    // key would match it.
    if (key.empty() || key != key_) return;
    std::memcpy(record_.data(), data, kF10Size);
  }
  // This is ClientLink's thread, so the paint is put off instead of being done here, and it is
  // asked for after the lock is released.
  RedrawLater();
}

std::string CommodityInfoCtrl::key() {
  std::lock_guard<std::mutex> guard(lock_);
  return key_;
}

std::array<std::uint8_t, kF10Size> CommodityInfoCtrl::record() {
  std::lock_guard<std::mutex> guard(lock_);
  return record_;
}

std::wstring CommodityInfoCtrl::RowText(const std::uint8_t* record, int row) {
  if (row < 0 || row >= 16) return L"";
  const F10Row& r = kF10Rows[row];
  // The slot size bounds the read, so a text that fills its slot without a closing zero does not
  // run into the next one.
  std::wstring text = korvane::common::DecodeName(reinterpret_cast<const char*>(record) + r.offset, std::size_t(r.size));
  if (text.size() > 1024) text.resize(1024);
  return text;
}

void CommodityInfoCtrl::OnDraw(void* renderTarget, char) {
  D2dPainter p(renderTarget);
  const auto record = this->record();  // painted from a copy
  float w = 0, h = 0;
  VLCtrl::GetSize(w, h);
  p.FillRect({0, 0, w, h}, SkinSlot(39));
  platform::gfx::TextFormat* format = QuoteSkinConfig::Instance().Format(0);
  float top = 0;
  for (int row = 0; row < 16; ++row) {
    // Rows differ in height, so each top is the sum of the heights above it: rows 0 to 3 take 25
    // each and row 4 runs from 100 to 150.
    const float bottom = top + float(kF10Rows[row].height);
    p.FillRect({0, top, 200, bottom}, SkinSlot(38));
    p.DrawLine({0, top}, {w, top}, SkinSlot(40));
    p.DrawLine({0.5f, top}, {0.5f, bottom}, SkinSlot(40));
    p.DrawLine({200, top}, {200, bottom}, SkinSlot(40));
    p.DrawLine({w - 0.5f, top}, {w - 0.5f, bottom}, SkinSlot(40));
    // The sixteen labels are consecutive language texts, 329 to 344, in the order of kF10Rows;
    // moving a row means moving its label too.
    p.DrawText(Text(329 + row), format, {20, top, 200, bottom}, 4, SkinSlot(41));
    p.DrawText(RowText(record.data(), row), format, {220, top, w, bottom}, 4, SkinSlot(41), true);
    top = bottom;
  }
}

void CommodityInfoCtrl::OnKeyDown(uint64_t vkey, uint64_t, char) {
  if (vkey == 0x79 && frame_) frame_->Toggle();  // F10 hides the window again
}

// ---- The F10 window -------------------------------------------------------------------

CommodityInfoFrm* CommodityInfoFrm::Instance() {
  if (g_info) return g_info;
  korvane::IMainShellApi* shell = Context().mainShell;
  korvane::IBaseFrm* frame = MakeFrame(shell ? shell->GetMainForm() : nullptr);
  if (!frame) return nullptr;
  g_info = new CommodityInfoFrm(frame);
  // The shell cannot be null here: without it MakeFrame got no owner and gave no frame.
  shell->AddFrameEventSink(g_info);
  return g_info;
}

CommodityInfoFrm::~CommodityInfoFrm() {
  // The event sink goes first, so no frame event reaches a window that is already being taken
  // apart.
  if (korvane::IMainShellApi* shell = Context().mainShell) shell->RemoveFrameEventSink(this);
  if (frame_) frame_->Destroy();  // takes the content out; the control is ours
  ctrl_.reset();
}

void CommodityInfoFrm::SetBackground() { SetFrameBackground(frame_); }

// Can be called again: the control is kept, while colour, place and size are set anew, so a window
// the user moved returns to the centre of the monitor.
bool CommodityInfoFrm::CreateCtrl() {
  if (!ctrl_) ctrl_ = std::make_unique<CommodityInfoCtrl>(this);
  SetBackground();
  const bool given = frame_->SetClient(ctrl_.get());
  // This rectangle stands in for the monitor if the call below leaves it untouched.
  D2D_RECT_F monitor{0, 0, 1200, 650};
  GetCursorMonitorRect(monitor);
  const float mw = monitor.right - monitor.left, mh = monitor.bottom - monitor.top;
  const int x = int((mw - 1200) * 0.5f + monitor.left);
  // On a 1920 by 1080 monitor at the origin the window lands at 360, 215. On one only 600 high the
  // centre would give -25, so y is held at the monitor's top edge.
  const int y = std::max(int(monitor.top), int((mh - 650) * 0.5f + monitor.top));
  frame_->SetPos(x, y);
  frame_->SetSize(1200, 650);
  return given;
}

// OpenCommodityInfo comes through here as well, so asking for F10 while the window is shown hides
// it.
void CommodityInfoFrm::Toggle() {
  if (frame_->IsShow()) {
    frame_->Hide();
    return;
  }
  frame_->Show();
  if (ctrl_) ctrl_->SetFocus();
}

void CommodityInfoFrm::ShowContract(const char* contractText, char commodityType) {
  if (!contractText || !ctrl_) return;
  std::string key(contractText, strnlen(contractText, 20));
  if (commodityType == 'Z') {
    const std::size_t bar = key.find('|');
    // The character after the first bar is the commodity type: ABC|Z|XY is asked for as ABC|F|XY.
    // The title below keeps the text as it was passed in.
    if (bar != std::string::npos && bar + 1 < key.size()) key[bar + 1] = 'F';
  }
  ctrl_->Load(key);
  std::string title = std::string(contractText, strnlen(contractText, 100)) + " - F10";
  if (title.size() > 100) title.resize(100);
  std::wstring wide(title.begin(), title.end());
  wide = korvane::common::DecodeName(title.c_str());
  frame_->SetTitle(wide.c_str());
}

int CommodityInfoFrm::OnFrameEvent(int event, int64_t, int64_t) {
  // Event 1 reloads the skin. ApplyActive has to come before SetBackground, which reads its colour
  // from the skin; other events are left alone, and the result is 0 either way.
  if (event != 1) return 0;
  QuoteSkinConfig::Instance().ApplyActive();
  SetBackground();
  if (frame_->IsShow()) frame_->Show();
  if (ctrl_) ctrl_->Redraw();
  return 0;
}

void OpenCommodityInfoOf(const korvane::TContractEntry* contract) {
  if (!contract || !contract->Commodity) return;
  const korvane::TCommodityCore& commodity = contract->Commodity->Core;
  std::string key(commodity.CommodityNo, strnlen(commodity.CommodityNo, 20));
  char type = commodity.CommodityType;
  // A contract number containing SUMO switches the key to the option type: ABC|F|XY becomes
  // ABC|O|XY. The type passed on changes with it, since a 'Z' left there would make ShowContract
  // write 'F' over the 'O'.
  if (std::string_view(contract->ContractNo, strnlen(contract->ContractNo, sizeof(contract->ContractNo)))
          .find("SUMO") != std::string_view::npos) {
    const std::size_t bar = key.find('|');
    if (bar != std::string::npos && bar + 1 < key.size()) key[bar + 1] = 'O';
    type = 'O';
  }
  OpenCommodityInfo(key.c_str(), type);
}

void OpenCommodityInfo(const char* contractText, char commodityType) {
  CommodityInfoFrm* info = CommodityInfoFrm::Instance();
  if (!info) return;
  // CreateCtrl has to come before ShowContract, which does nothing while there is no control.
  info->CreateCtrl();
  info->Toggle();
  info->ShowContract(contractText, commodityType);
}

// ---- The review report ----------------------------------------------------------------

ReviewReportCtrl::ReviewReportCtrl() : menu_(std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0)) {}
// Defined here because the header only declares VCMenu, and the unique_ptr needs the full type to
// delete it.
ReviewReportCtrl::~ReviewReportCtrl() = default;

// Two label and value columns share twenty rows of 20 pixels. The left one skips rows 6 and 14,
// the right one fills rows 8, 12, 13 and 15 to 19. Labels are 524 + row on the left and 536 + row
// on the right, so the right column's row 8 is text 544, just after the left's last, 543.
void ReviewReportCtrl::OnDraw(void* renderTarget, char) {
  D2dPainter p(renderTarget);
  float w = 0, h = 0;
  VLCtrl::GetSize(w, h);
  p.FillRect({0, 0, w, h}, SkinSlot(39));
  const float mid = float(int(w / 2));
  platform::gfx::TextFormat* labels = QuoteSkinConfig::Instance().Format(8);
  platform::gfx::TextFormat* values = QuoteSkinConfig::Instance().Format(12);
  for (int row = 0; row < 20; ++row) {
    const float top = float(row * 20), bottom = top + 20;
    p.FillRect({0, top, 180, bottom}, SkinSlot(38));
    p.FillRect({mid, top, mid + 180, bottom}, SkinSlot(38));
    p.DrawLine({0, top}, {w, top}, SkinSlot(40));
    for (float x : {0.5f, 180.f, mid, mid + 180, w - 0.5f}) p.DrawLine({x, top}, {x, bottom}, SkinSlot(40));
    if (row == 19) p.DrawLine({0, bottom - 0.5f}, {w, bottom - 0.5f}, SkinSlot(40));
    if (row != 6 && row != 14) {
      p.DrawText(Text(524 + row), labels, {20, top, 180, bottom}, 4, SkinSlot(41));
      p.DrawText(ReviewStatText(report_, row, false), values, {200, top, mid, bottom}, 4, SkinSlot(41), true);
    }
    if (row == 8 || row == 12 || row == 13 || (row >= 15 && row <= 19)) {
      p.DrawText(Text(536 + row), labels, {mid + 20, top, mid + 180, bottom}, 4, SkinSlot(41));
      p.DrawText(ReviewStatText(report_, row, true), values, {mid + 200, top, w, bottom}, 4, SkinSlot(41), true);
    }
  }
}

void ReviewReportCtrl::OnMouseUp(unsigned short keys, int x, int y) {
  // Bit 2 is the right button; other releases open no menu.
  if (!(keys & 2)) return;
  // The menu object is reused, so it is emptied first; otherwise each click would add another save
  // entry.
  menu_->Clear();
  menu_->InsertMenu(-1, Text(573), 1);
  menu_->SetOnCommand(this, static_cast<VCOnMenuCommand>(&ReviewReportCtrl::MenuCommand));
  int sx = x, sy = y;
  CtrlToScreen(this, sx, sy);
  menu_->Show(sx, sy);
}

void ReviewReportCtrl::MenuCommand(void*, unsigned int id) {
  if (id == 1) Save();
}

void ReviewReportCtrl::Save() {
  // The window keeps no review control: the one holding the session now
  // writes it with its orders; without a session the statistic alone.
  if (ReviewTrainingCtrl* owner = ReviewSessionOwner()) {
    owner->WriteReport(&report_);
    return;
  }
  korvane::IMainShellApi* shell = Context().mainShell;
  SaveReport(shell ? shell->GetMainForm() : nullptr, &report_, nullptr, L"");
}

// The first call's owner is kept for the life of the holder; an owner passed later is ignored.
ReviewReport* ReviewReport::Open(VLForm* owner) {
  if (g_report) return g_report;
  korvane::IBaseFrm* frame = MakeFrame(owner);
  if (!frame) return nullptr;
  g_report = new ReviewReport(frame, owner);
  return g_report;
}

ReviewReport::~ReviewReport() {
  // The frame goes before the control, because it still holds the control as its client.
  if (frame_) frame_->Destroy();
  ctrl_.reset();
}

void ReviewReport::CreateCtrl() {
  if (!ctrl_) ctrl_ = std::make_unique<ReviewReportCtrl>();
  SetFrameBackground(frame_);
  frame_->SetClient(ctrl_.get());
  float x = 0, y = 0;
  if (owner_) {
    int fx = 0, fy = 0;
    owner_->GetPos(fx, fy);
    x = float(fx), y = float(fy);
  }
  // The window opens 30 pixels right of and below its owner: an owner at 100, 50 puts it at 130,
  // 80.
  frame_->SetPos(int(x) + 30, int(y) + 30);
  frame_->SetSize(650, 490);
  frame_->SetMinSize(650, 480);
  frame_->SetTitle(Text(523));
}

void ReviewReport::Show() { frame_->Show(); }

void ReviewReport::SetReport(const korvane::TReviewStat& stat) {
  // A statistic given before CreateCtrl is dropped, which is why ShowReviewReport creates the
  // control first.
  if (!ctrl_) return;
  ctrl_->SetReport(stat);
  ctrl_->Redraw();
}

void ShowReviewReport(VLForm* owner, const korvane::TReviewStat& stat) {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!owner && shell) owner = shell->GetMainForm();
  ReviewReport* report = ReviewReport::Open(owner);
  if (!report) return;
  report->CreateCtrl();
  report->Show();
  report->SetReport(stat);
}

// Deleting the F10 window uses the shell and ClientLink from Context(), so this must run while
// both are still there. The pointers are cleared so that a later request builds new windows.
void FreeInfoWindows() {
  delete g_info;
  g_info = nullptr;
  delete g_report;
  g_report = nullptr;
}

}  // namespace quoteboard
