/*
 * Lets the trader choose which price events raise a radar alert, for which exchanges or contracts
 * and with which sound, and starts or stops the radar through ClientLink. The constructor builds
 * the controls, fills them from the settings files and registers for ClientLink's events; the
 * destructor writes the settings back. A start gathers the controls into condition_, sends the
 * codes in batches and then the condition. Logins and radar states arrive on the reader thread and
 * pass through queue_ and a posted message to the UI thread, which alone touches the controls.
 * Alert sounds skip that queue and use only soundOn_ and soundFile_.
 */
#include "RadarAlert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string.h>

#include "AutoOrder.h"
#include "ControlThemes.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Log.h"
#include "Palette.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "Utilities.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/LoginDeskApi.h"
#include "platform/Profile.h"

namespace autoorder {

namespace {

constexpr wchar_t kRadarTitleGlyph = 0xE65D;
constexpr const char* kSection = "RadarConfig";
constexpr float kListWidth = 664, kListHeight = 130;
// Must equal the row distance of 25 that FillCells uses, or scrolling would stop between rows.
constexpr int kRowStep = 25;

// The keys of the boxes, in box order.
const char* const kBoxKeys[CRadarAlert::kBoxCount] = {
    "bHighestToday", "bLowestToday", "bHugeBidQty", "bHugeAskQty", "bRiseRate",       "bFallRate",       "bTurnoverRate",
    "bHugeMatchQty", "bLimitUp",     "bLimitDown",  "bBreakLimitUp", "bBreakLimitDown", "bQuickRiseRate", "bQuickFallRate"};
// Matched to kBoxKeys by index. The boxes on by default are 4, 5, 6, 12 and 13, the same five that
// switch a rate in kRates.
const int kBoxDefaults[CRadarAlert::kBoxCount] = {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1};
// The rate lists: key, default, the box that switches it.
struct RateInfo {
  // The index in kRates also picks the list in ui_.rates and the offset in SetRate, so the three
  // must keep one order.
  const char* key;
  int byDefault;
  int box;
};
const RateInfo kRates[CRadarAlert::kRateCount] = {
    {"RiseRate", 1, 4}, {"FallRate", 1, 5}, {"TurnoverRate", 3, 6}, {"QuickRiseRate", 1, 12}, {"QuickFallRate", 1, 13}};
// The record's nine flag bytes (offsets 43-51) from these boxes.
const int kFlagBoxes[9] = {0, 1, 2, 3, 7, 8, 9, 10, 11};

// Text of a fixed-size field: it stops at the first zero byte or at the field's end, so a field
// filled to its last byte is not read past.
std::string RadarField(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

template <class T>
void RadarAddTo(VLCtrl* parent, T* child, float x, float y, float w, float h) {
  child->SetPos(x, y);
  child->SetSize(w, h);
  parent->AddChild(child);
}

// The buffer has one character more than size and starts zeroed, which leaves room for the
// terminator; an empty box gives an empty string.
std::wstring RadarEditText(const VCEdit* edit, std::size_t size) {
  std::vector<wchar_t> buf(size + 1, 0);
  edit->GetText(buf.data(), unsigned(buf.size()));
  return buf.data();
}

// Writes a rate by its index. The value is copied bytewise at the field's offset, which works
// whatever the field's alignment in the record.
void SetRate(korvane::TRadarCondition& c, int rate, std::int32_t v) {
  const std::size_t offsets[CRadarAlert::kRateCount] = {
      offsetof(korvane::TRadarCondition, RiseRate), offsetof(korvane::TRadarCondition, FallRate),
      offsetof(korvane::TRadarCondition, TurnoverRate), offsetof(korvane::TRadarCondition, QuickRiseRate),
      offsetof(korvane::TRadarCondition, QuickFallRate)};
  std::memcpy(reinterpret_cast<char*>(&c) + offsets[rate], &v, sizeof v);
}

}  // namespace

// ---- The exchange list ----

void RadarExchangeList::MsgDraw(void* renderTarget) {
  if (owner_ != nullptr) owner_->DrawExchanges(renderTarget);
}

// Clicks are dropped here while the list is disabled, as it is during a running radar;
// ClickExchanges does not test for that itself.
void RadarExchangeList::MsgClick(unsigned short, int x, int y) {
  if (owner_ != nullptr && GetEnabled() != 0) owner_->ClickExchanges(x, y);
}

// ---- Construction ----

CRadarAlert::CRadarAlert(VLForm* owner, const std::string& folder)
    : BasePopDlg(owner), link_(GetServices().clientLink), folder_(folder) {
  const std::string root = FolderOrProgramFolder(folder);
  configPath_ = root + "/config/DavevudiDezid.RadarConfig.pri";
  exchangePath_ = root + "/config/DavevudiDezid.RadarExchange.pri";
  contractPath_ = root + "/config/DavevudiDezid.RadarContract.pri";
  // The paths above and the controls made here must exist before LoadSettings, which reads the one
  // into the other; ApplyTheme colours the same controls.
  Build();
  ApplyTheme();
  LoadSettings();
  // Registered before the account is read: a quote login from now on comes
  // as an event. One that came before may still wait in the UI queue for
  // LoginDesk, which learns of it there: the account is read once more
  // after it.
  if (link_ != nullptr) {
    link_->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(this));
    link_->RegisterSpi(korvane::kSpiPriceAlert, static_cast<korvane::IClientPriceAlertSpi*>(this));
  }
  ShowQuoteAccount(true);
  Queued reread;
  reread.reread = true;
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    queue_.push_back(reread);
  }
  PostUserMsg(kRadarMsgQueued, 0, 0);
}

CRadarAlert::~CRadarAlert() {
  // Comes first because the values are read from the controls and cells. Both registrations made
  // in the constructor are then taken back with the same interface pointers, since ClientLink
  // would otherwise keep pointers to a destroyed window.
  SaveSettings();
  if (link_ != nullptr) {
    link_->UnregisterSpi(korvane::kSpiPriceAlert, static_cast<korvane::IClientPriceAlertSpi*>(this));
    link_->UnregisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(this));
  }
}

void CRadarAlert::Build() {
  VLCtrl* client = titleCtrl_;
  auto* self = static_cast<VCCallback*>(this);
  auto label = [&](VLCtrl* parent, const wchar_t* text, float x, float y, float w) {
    auto* l = new CFStaticCtrl();
    l->SetText(text);
    l->SetAlign(0x00);
    RadarAddTo(parent, l, x, y, w, 25);
    return l;
  };
  auto panel = [&](float x, float y, float w, float h) {
    auto* p = new CFStaticCtrl();
    RadarAddTo(client, p, x, y, w, h);
    return p;
  };
  auto check = [&](VLCtrl* parent, const wchar_t* text, float x, float y, float w) {
    auto* box = new CFCheckBoxCtrl();
    box->SetText(text);
    box->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    RadarAddTo(parent, box, x, y, w, 25);
    return box;
  };
  auto button = [&](VLCtrl* parent, unsigned text, float x, float y, float w) {
    auto* b = new VCButton();
    b->SetText(GetLangText(text));
    b->SetFrameWeight(0);
    b->SetTabStop(0);
    b->SetOnClick(self, static_cast<VCOnMouse>(&CRadarAlert::OnTextButton));
    RadarAddTo(parent, b, x, y, w, 25);
    return b;
  };

  ui_.accountLabel = label(client, GetLangText(235), 20, 40, 40);
  ui_.account = new CFEditCtrl(nullptr);
  ui_.account->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  ui_.account->SetMaxLength(20);
  RadarAddTo(client, ui_.account, 60, 40, 147, 25);
  // The account is display only: its text comes from LoginDesk through ShowQuoteAccount and is
  // read back when the radar starts.
  ui_.account->SetEnabled(0);
  ui_.state = label(client, GetLangText(1831), 210, 40, 300);

  ui_.exchanges = new RadarExchangeList(this);
  RadarAddTo(client, ui_.exchanges, 20, 85, kListWidth, kListHeight);
  ui_.scroll = new VCScrollBar();
  RadarAddTo(ui_.exchanges, ui_.scroll, 655, 1, 8, 128);
  ui_.scroll->SetScrollInfo(1, 25, 100, 0);
  ui_.scroll->SetAutoShow(1);  // no bar while every row fits
  ui_.scroll->SetOnScroll(self, static_cast<VCOnScroll>(&CRadarAlert::OnScroll));

  ui_.leftPanel = panel(20, 227, 330, 140);
  ui_.rightPanel = panel(370, 227, 330, 140);
  // Boxes 0-7 go to the left panel and 8-13 to the right, in columns of four. Box 13, for example,
  // lands in the right panel's second column (x 130) on row 13 % 4 = 1, so y is 42.
  for (int i = 0; i < kBoxCount; ++i) {
    VLCtrl* parent = i <= 7 ? ui_.leftPanel : ui_.rightPanel;
    const bool first = i <= 3 || (i >= 8 && i <= 11);
    ui_.boxes[i] = check(parent, GetLangText(unsigned(2010 + i)), first ? 0 : 130, float((i % 4) * 30 + 12),
                         first ? 100 : 80);
  }
  // Each rate list stands on the row of the box that switches it: list 4 is in the right panel on
  // row 4 % 3 = 1, y 42, beside box 13. Entry n sits at index n - 1, which loading, saving and
  // starting all rely on.
  for (int j = 0; j < kRateCount; ++j) {
    VLCtrl* parent = j <= 2 ? ui_.leftPanel : ui_.rightPanel;
    auto* list = new CFComboBoxCtrl(j, this);
    for (int n = 1; n <= 10; ++n) list->AddItem(std::to_wstring(n).c_str());
    list->SetListWidth(90);
    list->SetCurSel(0);
    RadarAddTo(parent, list, 210, float((j % 3) * 30 + 12), 90, 23);
    list->SetSize(90, 23);
    ui_.rates[j] = list;
    ui_.percent[j] = label(parent, L"%", 302, float((j % 3) * 30 + 12), 25);
  }

  ui_.optionPanel = panel(20, 367, 664, 105);
  VLCtrl* options = ui_.optionPanel;
  ui_.note = label(options, GetLangText(2030), 0, 5, 400);
  ui_.contractsOnly = check(options, GetLangText(2031), 0, 40, 150);
  ui_.chooseContracts = button(options, 2032, 160, 40, 60);
  ui_.contractsNote = label(options, GetLangText(2035), 230, 40, 300);
  ui_.sound = check(options, GetLangText(2034), 0, 75, 60);
  ui_.sound->SetOnClick(self, static_cast<VCOnMouse>(&CRadarAlert::OnSoundClick));
  ui_.soundPath = new CFEditCtrl(nullptr);
  ui_.soundPath->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  ui_.soundPath->SetMaxLength(1023);
  RadarAddTo(options, ui_.soundPath, 70, 75, 205, 25);
  ui_.browse = button(options, 2032, 282, 75, 60);
  ui_.modeLabel = label(options, GetLangText(2036), 430, 75, 65);
  ui_.mode = new CFComboBoxCtrl(11, this);
  ui_.mode->AddItem(GetLangText(2046));
  ui_.mode->AddItem(GetLangText(2047));
  ui_.mode->SetListWidth(90);
  ui_.mode->SetCurSel(0);
  RadarAddTo(options, ui_.mode, 495, 75, 90, 25);
  ui_.mode->SetSize(90, 25);

  ui_.resultsLink = label(client, GetLangText(2037), 430, 512, 80);
  ui_.resultsLink->SetHyperlink(true);
  ui_.resultsLink->SetOnClick(self, static_cast<VCOnMouse>(&CRadarAlert::OnLinkClick));
  ui_.start = button(client, 2033, 540, 512, 130);
}

// ---- Settings ----

void CRadarAlert::LoadSettings() {
  // The shipped file decides which exchanges are offered, the trader's own file which of them are
  // ticked. FillCells joins the two, so a ticked code that is not in the shipped list gets no
  // cell.
  shipped_ = ReadCodeLines(RadarExchangeFile(folder_), 10);
  ticked_ = ReadCodeLines(exchangePath_, 10);
  watched_.clear();
  for (const std::string& code : ReadCodeLines(contractPath_, 100)) {
    const korvane::TContractEntry* entry = nullptr;
    if (code.empty() || link_ == nullptr) continue;
    if (link_->GetContracts("", code.c_str(), &entry, 1, false) <= 0 || entry == nullptr) continue;
    // A successful lookup is not enough: the record found must carry exactly the stored code,
    // otherwise the code is left out. Without a ClientLink no stored code can be confirmed, and
    // the list stays empty.
    if (RadarField(entry->ContractNo, sizeof entry->ContractNo) != code) continue;
    watched_.push_back(code);
  }
  FillCells();
  const std::string& f = configPath_;
  ui_.mode->SetCurSel(platform::ProfileGetInt(f, kSection, "bMultipleTimes", 0) != 0 ? 1 : 0);
  for (int i = 0; i < kBoxCount; ++i)
    ui_.boxes[i]->SetChecked(platform::ProfileGetInt(f, kSection, kBoxKeys[i], kBoxDefaults[i]) != 0 ? 1 : 0);
  for (int j = 0; j < kRateCount; ++j) {
    int n = platform::ProfileGetInt(f, kSection, kRates[j].key, kRates[j].byDefault);
    // A value no list entry stands for takes the key's default.
    if (n < 1 || n > 10) n = kRates[j].byDefault;
    ui_.rates[j]->SetCurSel(n - 1);
  }
  ui_.contractsOnly->SetChecked(platform::ProfileGetInt(f, kSection, "bCheckCodeOnly", 1) != 0 ? 1 : 0);
  ui_.sound->SetChecked(platform::ProfileGetInt(f, kSection, "bCheckSound", 1) != 0 ? 1 : 0);
  std::string path = platform::ProfileGetString(f, kSection, "SoundPath", "");
  // Cut in GBK bytes before the conversion. A GBK character takes at least one byte, so the text
  // cannot exceed the edit box's 1023 characters.
  if (path.size() > 1023) path.resize(1023);
  ui_.soundPath->SetText(GbkToWString(path).c_str());
  // No click has run OnSoundClick yet, so the box's loaded value is copied to soundOn_ here for
  // the reader thread.
  MirrorSound();
}

// Lays the shipped exchanges out five to a row, in list coordinates without the scroll offset;
// drawing and clicking subtract offset_ themselves. Index 7 is column 2, row 1: left 260 and top
// 37, so its cell spans x 269-390 and y 37-61.
void CRadarAlert::FillCells() {
  cells_.clear();
  for (std::size_t i = 0; i < shipped_.size(); ++i) {
    RadarExchangeItem item;
    item.code = shipped_[i].substr(0, 10);
    const float left = float(i % 5) * 130, top = float(i / 5) * 25 + 12;
    item.rect = MakeRectF(left + 9, top, left + 130, top + 24);
    const korvane::TExchangeEntry* exchange = nullptr;
    // The name is shown only when the record found has exactly this code. Otherwise the label
    // stays empty, but the cell is still kept and can be ticked.
    if (!item.code.empty() && link_ != nullptr && link_->GetExchanges(item.code.c_str(), &exchange, 1, false) > 0 &&
        exchange != nullptr && RadarField(exchange->Info.ExchangeNo, sizeof exchange->Info.ExchangeNo) == item.code) {
      item.label =
          DecodeName(exchange->Info.ExchangeName, sizeof exchange->Info.ExchangeName) + L" " + Utf8ToWString(item.code);
      if (item.label.size() > 100) item.label.resize(100);
    }
    item.ticked = std::find(ticked_.begin(), ticked_.end(), item.code) != ticked_.end();
    cells_.push_back(item);
  }
  ui_.scroll->SetScrollInfo(1, float(cells_.size() / 5) * 25 + 25, 100, 0);
}

// Builds the whole content first and replaces the file in one call. The folder's error code is not
// looked at, because a folder that could not be made shows up as a failed replacement, which is
// logged. An empty list writes an empty file.
bool CRadarAlert::WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string error;
  if (platform::ReplaceFileContents(path, bytes, &error)) return true;
  AutoOrderLog().Line(("radar settings: " + path + " kept as it was: " + error).c_str());
  return false;
}

void CRadarAlert::SaveSettings() {
  std::vector<std::string> ticked;
  // Read from the cells and not from ticked_, because a click changes only the cell; ticked_ is
  // brought up to date only by loading and by starting on exchanges.
  for (const RadarExchangeItem& item : cells_)
    if (item.ticked) ticked.push_back(item.code);
  WriteLines(exchangePath_, ticked);
  WriteLines(contractPath_, watched_);
  const std::string& f = configPath_;
  auto put = [&](const char* key, int v) { platform::ProfileWriteString(f, kSection, key, std::to_string(v).c_str()); };
  put("bMultipleTimes", ui_.mode->GetCurSel() == 1 ? 1 : 0);
  for (int i = 0; i < kBoxCount; ++i) put(kBoxKeys[i], ui_.boxes[i]->GetChecked() != 0 ? 1 : 0);
  // The opposite of the n - 1 in LoadSettings: the file holds the number shown in the list, 1 to
  // 10, not its index.
  for (int j = 0; j < kRateCount; ++j) put(kRates[j].key, ui_.rates[j]->GetCurSel() + 1);
  put("bCheckCodeOnly", ui_.contractsOnly->GetChecked() != 0 ? 1 : 0);
  put("bCheckSound", ui_.sound->GetChecked() != 0 ? 1 : 0);
  platform::ProfileWriteString(f, kSection, "SoundPath", WStringToGbk(RadarEditText(ui_.soundPath, 1023)).c_str());
}

// ---- Showing and colours ----

void CRadarAlert::ShowWin() {
  // ShowDlg is used until it has succeeded once. When it fails, shownOnce_ stays false, the plain
  // Show below runs, and the next call tries ShowDlg again.
  if (!shownOnce_ && ShowDlg()) {
    shownOnce_ = true;
    return;
  }
  Show();
  RedrawLater();
}

void CRadarAlert::ApplyTheme() {
  D3DCOLORVALUE back{}, text{};
  GetBkColor(back);
  GetTextColor(text);
  titleCtrl_->SetBgColor(back);
  for (CFStaticCtrl* p : {ui_.leftPanel, ui_.rightPanel, ui_.optionPanel}) p->SetBkColor(back);
  ui_.scroll->SetBackColor(back, VC_STATUS_ALL);
  std::vector<CFStaticCtrl*> statics = {ui_.accountLabel, ui_.state,     ui_.note,
                                        ui_.contractsNote, ui_.modeLabel, ui_.resultsLink};
  for (CFStaticCtrl* p : ui_.percent) statics.push_back(p);
  // Gives all these labels the common colours, so the note's and the state's own colours must be
  // set after it or they would be overwritten. A stateColour_ of 0 means no radar state has been
  // shown yet.
  ApplyStaticTheme(statics.data(), int(statics.size()));
  ui_.note->SetTextColor(ThemeColors::Color(59));
  if (stateColour_ != 0) ui_.state->SetTextColor(ThemeColors::Color(stateColour_));
  std::vector<CFCheckBoxCtrl*> boxes(ui_.boxes, ui_.boxes + kBoxCount);
  boxes.push_back(ui_.contractsOnly);
  boxes.push_back(ui_.sound);
  ApplyCheckBoxTheme(boxes.data(), int(boxes.size()));
  std::vector<CFComboBoxCtrl*> lists(ui_.rates, ui_.rates + kRateCount);
  lists.push_back(ui_.mode);
  ApplyComboBoxTheme(lists.data(), int(lists.size()));
  VCEdit* edits[] = {ui_.account, ui_.soundPath};
  ApplyEditTheme(edits, 2);
  VCPanel* buttons[] = {ui_.chooseContracts, ui_.browse, ui_.start};
  ApplyButtonTheme(buttons, 3);
  Redraw();
}

// ---- The exchange list ----

bool CRadarAlert::Visible(const RadarExchangeItem& item) const {
  // Only whole rows count as visible. Row 3 spans y 87-111 and is shown at offset 0, while row 4
  // ends at 136, past the limit of 135, and is hidden. At offset 25 row 0 starts at -13 and drops
  // out, and row 4 comes in. Drawing and clicking share this test, so a hidden cell cannot be
  // ticked.
  return !(item.rect.top - float(offset_) < 0 || item.rect.bottom - float(offset_) > 135);
}

void CRadarAlert::DrawExchanges(void* renderTarget) {
  if (renderTarget == nullptr) return;
  D2dPainter painter(renderTarget);
  D3DCOLORVALUE back{}, frame{}, text{};
  GetBkColor(back);
  GetFrameColor(frame);
  GetTextColor(text);
  painter.FillRect(MakeRectF(0, 0, kListWidth, kListHeight), back);
  painter.DrawRect(MakeRectF(0.5f, 0.5f, kListWidth - 0.5f, kListHeight - 0.5f), frame, 1);
  // A disabled list keeps showing its ticks, in grey, so the exchanges stay readable while the
  // radar runs.
  const bool enabled = ui_.exchanges->GetEnabled() != 0;
  const D3DCOLORVALUE grey = MakeColorF(0xC8C8C8);
  for (const RadarExchangeItem& item : cells_) {
    if (!Visible(item)) continue;
    const float dy = float(offset_);
    const D2D_RECT_F r = MakeRectF(item.rect.left, item.rect.top - dy, item.rect.right, item.rect.bottom - dy);
    const D2D_RECT_F box = MakeRectF(r.left + 5.5f, r.top + 6.5f, r.left + 17.5f, r.top + 18.5f);
    if (enabled) {
      if (item.ticked) {
        painter.DrawCheckBox(box, ThemeColors::Color(20), ThemeColors::Color(19));
      } else {
        painter.FillRect(box, ThemeColors::Color(21));
        painter.DrawRect(box, ThemeColors::Color(10), 1);
      }
    } else if (item.ticked) {
      painter.DrawCheckBox(box, grey, ThemeColors::Color(19));
    } else {
      painter.FillRect(box, grey);
    }
    painter.DrawText(item.label.c_str(), item.label.size(), ThemeTextFormats::Get(4),
                     MakeRectF(r.left + 24, r.top, r.right, r.bottom), 0x00, text, false);
  }
}

// The whole cell reacts, label included, not just the drawn box. Left and top edges belong to the
// cell, right and bottom edges do not, so a point falls into one cell at most.
void CRadarAlert::ClickExchanges(int x, int y) {
  for (RadarExchangeItem& item : cells_) {
    if (!Visible(item)) continue;
    const float top = item.rect.top - float(offset_), bottom = item.rect.bottom - float(offset_);
    if (float(x) >= item.rect.left && float(x) < item.rect.right && float(y) >= top && float(y) < bottom) {
      item.ticked = !item.ticked;
      ui_.exchanges->Redraw();
      return;
    }
  }
}

void CRadarAlert::ScrollTo(float position) {
  if (position < 0) position = 0;
  // Rounds down to a full row, so position 60 gives offset 50. The bar itself keeps the exact
  // position.
  offset_ = int(std::floor(position / kRowStep)) * kRowStep;
  // Set only when it differs, so a scroll reported by the bar itself does not set the same
  // position on it again.
  if (ui_.scroll->GetScrollPos() != position) ui_.scroll->SetScrollPos(position);
  ui_.exchanges->Redraw();
}

void CRadarAlert::OnScroll(void*, char, float position) { ScrollTo(position); }

// ---- The quote account ----

void CRadarAlert::ShowQuoteAccount(bool loggedInRule) {
  ui_.account->SetText(L"");
  ui_.state->SetText(GetLangText(1831));
  auto* authent = static_cast<korvane::IAuthent*>(GetServices().loginDesk);
  if (authent == nullptr) return;
  unsigned char account[203] = {};
  authent->GetQuoteAccount(account);
  const std::string user = RadarField(reinterpret_cast<const char*>(account), 100);
  const bool loggedIn = account[202] != 0;
  // The stored password came with it: it never stays in memory.
  explicit_bzero(account, sizeof account);
  if (user.empty()) return;
  ui_.state->SetText(L"");
  if (!loggedInRule || loggedIn) ui_.account->SetText(GbkToWString(user).c_str());
}

void CRadarAlert::ApplyLogin(std::uint8_t kind, std::int32_t error) {
  // Failed logins change nothing. While the radar runs the shown account also stays, since it is
  // the one the running condition was sent for.
  if (error != 0 || running_) return;
  if (kind == 1) {
    ShowQuoteAccount(false);
  } else if (kind == 2) {
    ui_.account->SetText(L"");
    ui_.state->SetText(GetLangText(1831));
  }
  Redraw();
}

void CRadarAlert::ApplyState(const korvane::TRadarState& state) {
  // Only states for the user of the last condition are shown. condition_ keeps that user after a
  // stop, so a state that arrives late still reaches the label.
  if (std::strncmp(state.User, condition_.User, sizeof state.User) != 0) return;
  ui_.state->SetText(GbkToWString(RadarField(state.Text, sizeof state.Text)).c_str());
  std::int32_t code;
  std::memcpy(&code, reinterpret_cast<const char*>(&state) + offsetof(korvane::TRadarState, State), sizeof code);
  // Remembered as well as applied, so that ApplyTheme can restore the state's colour after a theme
  // change.
  stateColour_ = code != 0 ? 59 : 60;
  ui_.state->SetTextColor(ThemeColors::Color(stateColour_));
  ui_.state->Redraw();
}

// ---- Buttons ----

void CRadarAlert::OnTextButton(void* sender, unsigned short, int, int) {
  if (sender == ui_.chooseContracts) ChooseContracts();
  else if (sender == ui_.browse) BrowseSound();
  else if (sender == ui_.start) StartOrStop();
}

void CRadarAlert::OnLinkClick(void*, unsigned short, int, int) { TheAutoOrder().ShowRadarResults(true); }

void CRadarAlert::OnSoundClick(void*, unsigned short, int, int) { MirrorSound(); }

void CRadarAlert::MirrorSound() { soundOn_.store(ui_.sound->GetChecked() != 0); }

void CRadarAlert::ChooseContracts() {
  // The menu lives only for this call. It takes the current list through GetSelectedCodes and
  // hands a confirmed one to OnCodeSelected, so nothing has to be copied back here.
  CodeSelectMenu menu(this, this, folder_);
  if (!menu.Build()) return;
  menu.Run();
}

void CRadarAlert::BrowseSound() {
  korvane::TOpenFile* chooser = GetServices().openFile;
  if (chooser == nullptr) return;
  wchar_t exe[1024] = {};
  GetExeDirW(exe, 1024);
  const std::wstring suffix = std::wstring(exe) + L"/Server/SharedServices/ServerMsg.wav";
  wchar_t out[1024] = {};
  chooser->Show(out, 1024, this, suffix.c_str(), L".wav");
  // A cancelled dialog answers empty: the path stays as it was.
  if (out[0] == 0) return;
  // Changes the box only: the alert sound takes the new path at the next start, when StartOrStop
  // copies it to soundFile_.
  ui_.soundPath->SetText(out);
  ui_.soundPath->Redraw();
}

// Sends the codes in groups of 50: 120 codes make two full batches and one of 20, and an empty
// list sends nothing. Needs a non-null link_, and condition_ already filled, because each batch
// names its user and key.
void CRadarAlert::SendList(const std::vector<std::string>& codes) {
  korvane::TRadarCodeBatch batch{};
  int filled = 0;
  for (const std::string& code : codes) {
    std::strncpy(batch.Codes[filled], code.c_str(), 100);
    if (++filled == 50) {
      link_->SendPriceAlert5A15(condition_.User, condition_.Key, batch.Codes);
      // Without this the last, partly filled batch would still carry codes of the batch before it.
      std::memset(batch.Codes, 0, sizeof batch.Codes);
      filled = 0;
    }
  }
  if (filled > 0) link_->SendPriceAlert5A15(condition_.User, condition_.Key, batch.Codes);
}

void CRadarAlert::StartOrStop() {
  if (link_ == nullptr) return;
  if (running_) {
    link_->SendPriceAlert5A19(condition_.User, condition_.Key);
    running_ = false;
    EnableControls();
    return;
  }
  korvane::TRadarCondition c{};
  c.bMultipleTimes = std::uint8_t(std::max(0, ui_.mode->GetCurSel()));
  // The nine flag bytes follow one another from bHighestToday on, in the order of kFlagBoxes;
  // flags[4], for example, takes box 7. The other five boxes have no flag and act through their
  // rate.
  std::uint8_t* flags = &c.bHighestToday;
  for (int i = 0; i < 9; ++i) flags[i] = ui_.boxes[kFlagBoxes[i]]->GetChecked() != 0 ? 1 : 0;
  // A rate of 0 means its box is not ticked. With box 6 ticked and the third entry chosen,
  // TurnoverRate becomes 3.
  for (int j = 0; j < kRateCount; ++j)
    SetRate(c, j, ui_.boxes[kRates[j].box]->GetChecked() != 0 ? ui_.rates[j]->GetCurSel() + 1 : 0);
  if (ui_.sound->GetChecked() != 0) {
    // The reader thread reads soundFile_ when an alert arrives, so the path is replaced under the
    // lock.
    std::lock_guard<std::mutex> guard(soundLock_);
    soundFile_ = RadarEditText(ui_.soundPath, 1023);
  }
  MirrorSound();
  // Cut to 20 bytes after the conversion to GBK. The copy below adds no terminator; the rest of
  // the field is zero from c's initialisation.
  const std::string user = WStringToGbk(RadarEditText(ui_.account, 100)).substr(0, 20);
  std::memcpy(c.User, user.data(), user.size());
  // Must come before SendList, which takes the user and key from condition_, not from c.
  condition_ = c;
  if (user.empty()) {
    ShowMsgBox(this, 1832, 0);
    return;
  }
  if (ui_.contractsOnly->GetChecked() != 0) {
    if (watched_.empty()) {
      ShowMsgBox(this, 1833, 0);
      return;
    }
    SendList(watched_);
  } else {
    // Brings the list up to date with the clicks made since loading, so the codes sent are the
    // ticks now on screen.
    ticked_.clear();
    for (const RadarExchangeItem& item : cells_)
      if (item.ticked) ticked_.push_back(item.code);
    if (ticked_.empty()) {
      ShowMsgBox(this, 1834, 0);
      return;
    }
    SendList(ticked_);
  }
  // Reached only after the checks passed and all code batches were sent; the early returns above
  // leave running_ false and the controls enabled.
  link_->SendPriceAlert5A17(&condition_);
  running_ = true;
  EnableControls();
}

void CRadarAlert::EnableControls() {
  const char on = running_ ? 0 : 1;
  // The start button is not in this list, since it must stay usable to stop the radar and only
  // changes its text.
  for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{ui_.leftPanel, ui_.rightPanel, ui_.optionPanel,
                                                          ui_.exchanges})
    c->SetEnabled(on);
  ui_.start->SetText(GetLangText(running_ ? 255 : 2033));
  ui_.account->SetEnabled(0);
  // The bar is a child of the list that may just have been disabled; it is enabled again so the
  // ticked exchanges can still be scrolled through while the radar runs.
  ui_.scroll->SetEnabled(1);
  Redraw();
}

// Returns a copy made under the lock, so the caller's string is unaffected by a later start.
std::wstring CRadarAlert::SoundFile() const {
  std::lock_guard<std::mutex> guard(soundLock_);
  return soundFile_;
}

// ---- The contract menu's owner ----

void CRadarAlert::OnCodeSelected(const korvane::SelContractItem* items, int count) {
  // The confirmed list replaces the old one completely, so a count of 0 or null items empties it.
  // Items without a code are skipped, and longer codes are cut to the 100 characters
  // GetSelectedCodes can hand out.
  watched_.clear();
  for (int i = 0; items != nullptr && i < count; ++i) {
    std::string code = ItemContractText(items[i]);
    if (code.empty()) continue;
    if (code.size() > 100) code.resize(100);
    watched_.push_back(code);
  }
}

// Hands the list out in pieces: with 7 codes, start 5 and max 5 it writes two and returns 2, and
// start 7 returns 0. Each slot is cleared in full and at most 100 characters are copied, so its
// last byte stays the terminator.
int CRadarAlert::GetSelectedCodes(int start, char (*codes)[101], int max) {
  if (start < 0 || codes == nullptr || std::size_t(start) >= watched_.size()) return 0;
  int n = 0;
  for (std::size_t i = std::size_t(start); i < watched_.size() && n < max; ++i, ++n) {
    std::memset(codes[n], 0, 101);
    std::strncpy(codes[n], watched_[i].c_str(), 100);
  }
  return n;
}

// ---- ClientLink's callbacks (reader thread) ----

void CRadarAlert::OnQuoteLogin(std::uint8_t kind, std::int32_t error) {
  Queued q;
  q.login = true;
  q.kind = kind;
  q.error = error;
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    queue_.push_back(q);
  }
  PostUserMsg(kRadarMsgQueued, 0, 0);
}

void CRadarAlert::OnAlertNtf5A1C(const void* body) {
  if (body == nullptr) return;
  Queued q;
  // The state is copied because it is handled later on the UI thread, when body need not exist any
  // more. body must point to a complete TRadarState.
  std::memcpy(&q.state, body, sizeof q.state);
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    queue_.push_back(q);
  }
  PostUserMsg(kRadarMsgQueued, 0, 0);
}

// Plays the sound directly on the reader thread, without waiting for the UI queue. That is why the
// box is read through the atomic soundOn_ and the path is copied under the lock, which is no
// longer held while the sound plays.
void CRadarAlert::OnAlertNtf5A1B(const void* body) {
  if (body == nullptr || !soundOn_.load()) return;
  std::wstring file;
  {
    std::lock_guard<std::mutex> guard(soundLock_);
    file = soundFile_;
  }
  if (!file.empty()) PlaySoundFile(file.c_str());
}

// Empties the queue in order of arrival, so one message may handle several entries and a later one
// may find none. Each entry is taken out under the lock but applied outside it, which keeps the
// reader thread from waiting on drawing.
void CRadarAlert::DrainQueue() {
  for (;;) {
    Queued q;
    {
      std::lock_guard<std::mutex> guard(queueLock_);
      if (queue_.empty()) return;
      q = queue_.front();
      queue_.pop_front();
    }
    if (q.reread) {
      // A reread that arrives after a start is dropped, so the account shown stays the one the
      // radar runs with.
      if (!running_) {
        ShowQuoteAccount(true);
        Redraw();
      }
    } else if (q.login) {
      ApplyLogin(q.kind, q.error);
    } else {
      ApplyState(q.state);
    }
  }
}

void CRadarAlert::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  if (id == kRadarMsgQueued) DrainQueue();
}

void RegisterRadarAlertWindow() {
  SetWindowFactory(Window::kRadarAlert, [](const WindowArgs& args) -> WindowRole* {
    auto* window = new CRadarAlert(args.owner);
    // A width, height or title text of 0 in the arguments selects the window's own default, 705 x
    // 556 and text 2038; negative sizes do the same.
    window->SetSize(args.width > 0 ? args.width : 705, args.height > 0 ? args.height : 556);
    window->SetTitleIcon(kRadarTitleGlyph, 0);
    window->SetTitle(GetLangText(args.titleText != 0 ? args.titleText : 2038));
    return window;
  });
}

}  // namespace autoorder
