/*
 * Runs the price alert window: it edits alerts, lists them and their messages, and serves the
 * charts' price-line operations. User actions do not change the list directly; they send requests
 * through ClientLink, whose answers arrive on its reader thread. Those callbacks store data under
 * locks and post a window message, and OnUserMsg then updates the controls on the UI thread. The
 * field table kFields links each condition edit to its record field and grid column, so reading,
 * showing and loading go through the same rows. Linked windows pass contracts in as command texts,
 * which are kept and applied later by message.
 */
#include "PriceAlertWin.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>

#include "AutoOrder.h"
#include "ContractCodes.h"
#include "ControlThemes.h"
#include "Globals.h"
#include "Log.h"
#include "Numbers.h"
#include "Palette.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "Utilities.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/VornApi.h"
#include "korvane/MainShellApi.h"
#include "platform/Profile.h"

namespace autoorder {

namespace {

using korvane::kAlertUnsetInt;
using korvane::kAlertUnsetPrice;
using korvane::TPriceAlert;

// Tolerance for comparing prices and testing tick multiples. It absorbs binary rounding error and
// is far below the 0.01 step of the ratio edits.
constexpr double kEps = 1e-10;
constexpr wchar_t kTitleGlyph = 0xE608;
constexpr wchar_t kPlayGlyph = 0xE646;
constexpr wchar_t kBrowseGlyph = 0xE6C0;
constexpr int kFullWidth = 1040, kFullHeight = 575, kSimpleWidth = 580, kSimpleHeight = 380;

enum class AlertValueKind { kPrice, kRatio, kInt };

// One condition edit: how its text is parsed, its label's text number, the byte offset of its
// value in TPriceAlert, its grid column id, and its place on the panel, where side 0 is the left
// half and side 1 the right.
struct FieldInfo {
  AlertValueKind kind;
  unsigned label;
  std::size_t offset;
  int column;
  int group, row, side;
};

#define AO_FIELD(name) offsetof(TPriceAlert, name)
// The row order is a contract: kFields, ui_.edits and ui_.percent share one index, which is also
// used as int(AlertField). SaveAlert reads the index ranges 0-3, 4-11, 12-13 and 14-17 between its
// order checks, so moving a row would make a check run before its fields were read.
const FieldInfo kFields[kAlertFieldCount] = {
    {AlertValueKind::kPrice, 1530, AO_FIELD(UpperPrice1), 2, 0, 0, 0},
    {AlertValueKind::kPrice, 1531, AO_FIELD(LowerPrice1), 3, 0, 0, 1},
    {AlertValueKind::kPrice, 1532, AO_FIELD(UpperPrice2), 4, 0, 1, 0},
    {AlertValueKind::kPrice, 1533, AO_FIELD(LowerPrice2), 5, 0, 1, 1},
    {AlertValueKind::kRatio, 1534, AO_FIELD(RiseRatio), 6, 1, 0, 0},
    {AlertValueKind::kRatio, 1535, AO_FIELD(FallRatio), 7, 1, 0, 1},
    {AlertValueKind::kInt, 1536, AO_FIELD(LastVolume), 8, 1, 1, 0},
    {AlertValueKind::kInt, 1537, AO_FIELD(TotalVolume), 9, 1, 1, 1},
    {AlertValueKind::kInt, 1538, AO_FIELD(OpenIntAbove), 10, 1, 2, 0},
    {AlertValueKind::kInt, 1539, AO_FIELD(OpenIntBelow), 11, 1, 2, 1},
    {AlertValueKind::kRatio, 1573, AO_FIELD(Field110Above), 17, 2, 0, 0},
    {AlertValueKind::kRatio, 1574, AO_FIELD(Field110Below), 18, 2, 0, 1},
    {AlertValueKind::kPrice, 1575, AO_FIELD(Field19Above), 19, 2, 1, 0},
    {AlertValueKind::kPrice, 1576, AO_FIELD(Field19Below), 20, 2, 1, 1},
    {AlertValueKind::kPrice, 1577, AO_FIELD(Field17Above), 21, 3, 0, 0},
    {AlertValueKind::kPrice, 1578, AO_FIELD(Field17Below), 22, 3, 0, 1},
    {AlertValueKind::kInt, 1579, AO_FIELD(Field20Above), 23, 3, 1, 0},
    {AlertValueKind::kInt, 1580, AO_FIELD(Field18Above), 24, 3, 1, 1},
};
#undef AO_FIELD

// Group positions and sizes in the condition content panel.
const float kGroups[4][4] = {{0, 0, 450, 70}, {0, 70, 450, 105}, {0, 175, 450, 105}, {0, 245, 450, 60}};

// The packed record's fields by offset (unaligned: copied, never referenced).
double GetD(const TPriceAlert& a, std::size_t offset) {
  double v;
  std::memcpy(&v, reinterpret_cast<const char*>(&a) + offset, sizeof v);
  return v;
}
void SetD(TPriceAlert& a, std::size_t offset, double v) {
  std::memcpy(reinterpret_cast<char*>(&a) + offset, &v, sizeof v);
}
std::int32_t GetI(const TPriceAlert& a, std::size_t offset) {
  std::int32_t v;
  std::memcpy(&v, reinterpret_cast<const char*>(&a) + offset, sizeof v);
  return v;
}
void SetI(TPriceAlert& a, std::size_t offset, std::int32_t v) {
  std::memcpy(reinterpret_cast<char*>(&a) + offset, &v, sizeof v);
}
// Offsets of the four prices, so that the chart operations can pick a slot at run time and reach
// it through GetD and SetD.
constexpr std::size_t kLower1 = offsetof(TPriceAlert, LowerPrice1), kLower2 = offsetof(TPriceAlert, LowerPrice2);
constexpr std::size_t kUpper1 = offsetof(TPriceAlert, UpperPrice1), kUpper2 = offsetof(TPriceAlert, UpperPrice2);

std::wstring AlertEditText(VCEdit* edit) {
  wchar_t buf[64] = {};
  edit->GetText(buf, 64);
  return buf;
}

std::string Narrow(const std::wstring& text) { return WStringToUtf8(text); }

// The format attribute stands on a declaration of its own because GCC does not accept it in this
// position on a definition.
std::wstring Wide(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::wstring Wide(const char* format, ...) {
  char buf[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return Utf8ToWString(buf);
}

// "%.Nlf" of the contract's precision.
std::wstring PriceText(double v, int precision) {
  char format[16];
  // The precision is clamped to 0..10 and written into the format: precision 2 yields "%.2lf", so
  // 3.14159 becomes 3.14. A negative precision counts as 0.
  std::snprintf(format, sizeof format, "%%.%dlf", precision < 0 ? 0 : precision > 10 ? 10 : precision);
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return Utf8ToWString(buf);
}

// Null stands for no link, an empty id, no hit, or a hit whose number differs from the id. The
// last test makes this an exact lookup whatever entry the call delivers. Callers only read the
// entry and do not free it.
const korvane::TContractEntry* FindContract(korvane::IClientLink* link, const std::string& id) {
  if (link == nullptr || id.empty()) return nullptr;
  const korvane::TContractEntry* entry = nullptr;
  if (link->GetContracts("", id.c_str(), &entry, 1, false) <= 0) return nullptr;
  if (entry == nullptr || std::strncmp(entry->ContractNo, id.c_str(), sizeof entry->ContractNo) != 0) return nullptr;
  return entry;
}

bool FindSpreadDef(korvane::IClientLink* link, const std::string& id, char kind, korvane::TSpreadDefEntry& out) {
  return link != nullptr && !id.empty() && link->GetSpreadDefs(id.c_str(), &out, 1, false, kind) > 0;
}

// Both halves must hold: the cover mode is C or T, and the type is S or M. ApplyLinkedContract
// shows text 1528 for such a contract, and RoundPlacedPrice refuses a price line on it with
// message 1546.
bool IsSpreadCoverRefused(const korvane::TCommodityCore& c) {
  return (c.CoverMode == 'C' || c.CoverMode == 'T') && (c.CommodityType == 'S' || c.CommodityType == 'M');
}

template <class T>
void AddTo(VLCtrl* parent, T* child, float x, float y, float w, float h) {
  child->SetPos(x, y);
  child->SetSize(w, h);
  parent->AddChild(child);
}

// The error_code overload reports an unreadable path as false instead of throwing into the UI
// code.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// A zero-terminated UTF-16 text of at most `units` units.
std::wstring U16(const char16_t* text, std::size_t units) {
  // Joins surrogate pairs into one wchar_t, which holds a whole code point on this platform: D83D
  // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner is passed
  // through as it is. The bound on units protects against a field without a terminating zero.
  std::wstring out;
  for (std::size_t i = 0; i < units && text[i] != 0; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(wchar_t(c));
  }
  return out;
}

// The save's refusals (an unlisted contract, no or an invalid condition)
// carry the window's own title; its order checks the common one.
void SaveRefusal(VLForm* owner, unsigned number) {
  // Without a message box service the refusal is silent; the callers return without saving either
  // way.
  korvane::TMessageBox* box = GetServices().messageBox;
  if (box != nullptr) box->Show(owner, GetLangText(number), GetLangText(1600), nullptr, korvane::kBoxOk, nullptr, 0);
}

// The receiver was registered as a VLCtrlZone*, so the void* must be cast back to exactly that
// type before dynamic_cast finds the window. Casting straight to PriceAlertWin could give a wrong
// address, since the class has several bases.
void LinkCallback(void*, void* receiver, const char* sender, const char* command, const char* text) {
  auto* zone = static_cast<VLCtrlZone*>(receiver);
  if (auto* window = dynamic_cast<PriceAlertWin*>(zone)) window->OnLinkCommand(sender, command, text);
}

}  // namespace

PriceAlertWin::PriceAlertWin(VLForm* owner, const std::string& folder)
    : BasePopDlg(owner), link_(GetServices().clientLink) {
  const std::string root = FolderOrProgramFolder(folder);
  settingsPath_ = root + "/config/SettingsStore.pri";
  soundPath_ = root + "/config/DavevudiDezid.Sound.pri";
  // Must run before Build, which takes the order and widths of the alert columns from columnList_.
  // LoadSettings in turn has to wait until Build has made the controls it fills.
  LoadColumnConfig();
  std::wstring title = GetLangText(1500);
  title += L"[Shift+F2] ";
  title += GetLangText(1547);
  SetTitle(title.c_str());
  // The desktop names the window by its caption (its task list, a window
  // manager's title bar): the same text as the title it draws.
  SetCaption(title.c_str());
  SetTitleIcon(kTitleGlyph, 0);
  Build();
  LoadSettings();
  building_ = false;
  if (auto* shell = GetServices().mainShell) shell->SetLinkReceiver(static_cast<VLCtrlZone*>(this), 0, &LinkCallback);
  // Registering comes last because ClientLink's callbacks come from another thread: by then the
  // controls and settings they lead to are complete.
  if (link_ != nullptr) {
    link_->RegisterSpi(korvane::kSpiPriceAlert, static_cast<korvane::IClientPriceAlertSpi*>(this));
    link_->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(this));
  }
}

// Callbacks are taken off first, so that none is left registered for a window being destroyed.
// SaveSettings reads the check boxes and the grid, so it has to run here, while the controls still
// exist.
PriceAlertWin::~PriceAlertWin() {
  if (link_ != nullptr) {
    link_->UnregisterSpi(korvane::kSpiPriceAlert, static_cast<korvane::IClientPriceAlertSpi*>(this));
    link_->UnregisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(this));
  }
  if (auto* shell = GetServices().mainShell) shell->RemoveLinkReceiver(static_cast<VLCtrlZone*>(this));
  list_.Clear();
  SaveSettings();
}

// ---- Construction ----

void PriceAlertWin::LoadColumnConfig() {
  columnList_.clear();
  const std::string text = platform::ProfileGetString(settingsPath_, "PriceAlert", "ListId", "");
  if (text.empty()) return;
  std::vector<std::string> parts = SplitText(text, '|');
  // 34 parts are 17 id and width pairs, 50 parts are 25. With another count the list stays empty
  // and Build uses columns 1 to 24 in order at width 80.
  if (parts.size() != 34 && parts.size() != 50) return;
  std::vector<std::pair<int, int>> pairs;
  bool seen[25] = {};
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    char* end = nullptr;
    const long id = std::strtol(parts[i].c_str(), &end, 10);
    // A number counts only when at least one digit was read and nothing follows it, so an empty
    // part and "80x" are both rejected.
    const bool idOk = end != parts[i].c_str() && *end == 0;
    const long width = std::strtol(parts[i + 1].c_str(), &end, 10);
    const bool widthOk = end != parts[i + 1].c_str() && *end == 0;
    // Column 0 comes first; every id once, widths in reason.
    const bool first = i == 0;
    // The order of the tests matters: seen[id] is reached only after id is known to lie in 0..24.
    // The last test demands id 0 in the first pair and nowhere else. One bad pair discards the
    // whole text.
    if (!idOk || !widthOk || width < 1 || width > 2000 || id < 0 || id > 24 || seen[id] || (first != (id == 0))) {
      AutoOrderLog().Line("price alert columns: ListId ignored, the default columns are used");
      return;
    }
    seen[id] = true;
    pairs.emplace_back(int(id), int(width));
  }
  // A shorter list (one written before columns 17-24 existed) gains the
  // columns it lacks at width 80, in id order.
  for (int n = 1; n <= 24; ++n)
    if (!seen[n]) pairs.emplace_back(n, 80);
  // Assigned only after every pair has passed, so columnList_ is either empty or holds 25 pairs
  // with each id once. Build relies on this when it tests for size 25.
  columnList_ = pairs;
}

void PriceAlertWin::Build() {
  VLCtrl* client = titleCtrl_;
  auto label = [&](VLCtrl* parent, unsigned text, float x, float y, float w, std::uint8_t align) {
    auto* l = new CFStaticCtrl();
    l->SetText(GetLangText(text));
    l->SetAlign(align);
    AddTo(parent, l, x, y, w, 25);
    // Build makes exactly 33 labels: 1 for the contract, 18 field names, 8 percentages beside
    // prices, 4 percent signs beside ratios and 2 in the options. A further label would still show
    // but would not be recoloured by ApplyTheme, so the array and this bound must grow together
    // with the labels.
    if (labelCount_ < 33) labels_[labelCount_++] = l;
    return l;
  };
  constexpr std::uint8_t kRight = 0x2 | 0x10, kLeft = 0x0 | 0x10, kCentre = 0x1 | 0x10;

  // Contract panel.
  panels_[0] = new CFStaticCtrl();
  AddTo(client, panels_[0], 20, 40, 450, 35);
  label(panels_[0], 1529, 0, 0, 80, kRight)->SetFont(ThemeTextFormats::Get(7));
  ui_.contract = new CFComboPopCode(1, this, 1);
  AddTo(panels_[0], ui_.contract, 80, 0, 200, 25);
  ui_.contract->SetOnKillFocus(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&PriceAlertWin::OnContractKillFocus));

  // Condition area: the scroll bar over a content panel of four groups.
  ui_.scroll = new ConfigBaseScrollCtrl(8);
  AddTo(client, ui_.scroll, 20, 75, 460, 175);
  ui_.content = new CFStaticCtrl();
  AddTo(ui_.scroll, ui_.content, 0, 0, 452, 305);
  // The range equals the content panel's height. The view is 175 high, so the panel can move up by
  // 305 - 175 = 130. The step of 35 is one row of edits.
  ui_.scroll->SetRange(305);
  ui_.scroll->SetPos(0);
  ui_.scroll->SetStep(35);
  ui_.scroll->SetTarget(ui_.content);
  for (int g = 0; g < 4; ++g) {
    panels_[1 + g] = new CFStaticCtrl();
    AddTo(ui_.content, panels_[1 + g], kGroups[g][0], kGroups[g][1], kGroups[g][2], kGroups[g][3]);
  }
  auto* self = static_cast<VCCallback*>(this);
  for (int f = 0; f < kAlertFieldCount; ++f) {
    const FieldInfo& info = kFields[f];
    VLCtrl* group = panels_[1 + info.group];
    // OpenIntBelow, with row 2 and side 1, gets x = 230 and y = 70 inside its group, and its edit
    // starts at x = 310.
    const float x = info.side == 0 ? 0 : 230, y = float(info.row * 35);
    label(group, info.label, x, y, 80, kRight);
    // Only price edits report their text changes to the window, because only they have a
    // percentage label to update. The other edits have no entry in ui_.percent, which is why its
    // users test for null.
    auto* edit = new CFEditCtrl(info.kind == AlertValueKind::kPrice ? static_cast<IEditCtrlSpi*>(this) : nullptr);
    edit->SetMaxLength(15);
    edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    if (info.kind == AlertValueKind::kInt) edit->SetInputMode(1);
    edit->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&PriceAlertWin::OnEditWheel));
    if (info.kind == AlertValueKind::kPrice)
      edit->SetOnSetFocus(self, static_cast<VCOnNotify>(&PriceAlertWin::OnEditFocus));
    AddTo(group, edit, x + 80, y, 90, 25);
    ui_.edits[f] = edit;
    if (info.kind == AlertValueKind::kPrice) {
      ui_.percent[f] = label(group, 0, x + 175, y, 60, kLeft);
      ui_.percent[f]->SetText(L"0.00%");
    } else if (info.kind == AlertValueKind::kRatio) {
      label(group, 0, x + 175, y, 40, kLeft)->SetText(L"%");
    }
  }
  ui_.content->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&PriceAlertWin::OnContentWheel));

  // Options panel.
  panels_[5] = new CFStaticCtrl();
  AddTo(client, panels_[5], 20, 250, 450, 135);
  VLCtrl* options = panels_[5];
  auto check = [&](unsigned text, float x, float y, float w) {
    auto* box = new CFCheckBoxCtrl();
    box->SetText(GetLangText(text));
    box->SetOnClick(self, static_cast<VCOnMouse>(&PriceAlertWin::OnCheckClick));
    AddTo(options, box, x, y, w, 25);
    return box;
  };
  ui_.limitUp = check(1513, 60, 0, 115);
  label(options, 1581, 230, 0, 80, kRight);
  ui_.remark = new VCEdit();
  ui_.remark->SetMaxLength(25);
  ui_.remark->SetImmEnable(1);
  ui_.remark->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  AddTo(options, ui_.remark, 310, 0, 90, 25);
  ui_.limitDown = check(1514, 60, 35, 115);
  label(options, 1516, 230, 35, 80, kRight);
  ui_.repeat = new CFComboBoxCtrl(1, this);
  ui_.repeat->AddItem(GetLangText(1522));
  ui_.repeat->AddItem(GetLangText(1521));
  ui_.repeat->SetListWidth(90);
  ui_.repeat->SetCurSel(0);
  AddTo(options, ui_.repeat, 310, 35, 90, 25);
  ui_.sound = check(1515, 60, 70, 90);
  auto iconButton = [&](wchar_t glyph, float x) {
    auto* b = new CFButton(this);
    wchar_t text[2] = {glyph, 0};
    b->SetText(text);
    b->SetFont(L"iconfont", 18, DWRITE_FONT_WEIGHT(400));
    b->SetFrameWeight(0);
    AddTo(options, b, x, 73, 18, 18);
    return b;
  };
  ui_.play = iconButton(kPlayGlyph, 150);
  ui_.soundFile = new CFEditCtrl(nullptr);
  ui_.soundFile->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  AddTo(options, ui_.soundFile, 170, 70, 230, 25);
  ui_.browse = iconButton(kBrowseGlyph, 400);
  auto textButton = [&](VLCtrl* parent, unsigned text, float x, float y, float w) {
    auto* b = new VCButton();
    b->SetText(GetLangText(text));
    b->SetFrameWeight(0);
    b->SetTabStop(0);
    b->SetOnClick(self, static_cast<VCOnMouse>(&PriceAlertWin::OnTextButton));
    AddTo(parent, b, x, y, w, 20);
    return b;
  };
  ui_.save = textButton(options, 1517, 160, 105, 80);
  ui_.remove = textButton(options, 1518, 250, 105, 80);
  ui_.removeAll = textButton(options, 1549, 340, 105, 80);

  // Message list.
  ui_.messages = new CFGridCtrl(this);
  ui_.messages->SetRowHeight(24);
  ui_.messages->ShowHead();
  ui_.messages->SetMultiSelect(1);
  // Column 0 holds the message key, by which rows are found, replaced and deleted; column 1 holds
  // the time the grid is sorted by; column 2 holds the text that decides the colour.
  const unsigned messageHeads[3] = {1502, 1524, 1525};
  for (int c = 0; c < 3; ++c) {
    VC_COLUMN_INFO info{};
    info.id = c;
    info.width = 180;
    info.headAlign = info.cellAlign = c == 0 ? VC_H_ALIGN_LEFT : VC_H_ALIGN_CENTER;
    ui_.messages->InsertColumn(unsigned(c), GetLangText(messageHeads[c]), info);
  }
  ui_.messages->SetColDragMode(VC_COLUMN_DRAG_NONE);
  AddTo(client, ui_.messages, 480, 40, 540, 300);
  ui_.colorRemark = new CFCheckBoxCtrl();
  ui_.colorRemark->SetText(GetLangText(1548));
  ui_.colorRemark->SetOnClick(self, static_cast<VCOnMouse>(&PriceAlertWin::OnCheckClick));
  AddTo(client, ui_.colorRemark, 798, 345, 74, 25);
  ui_.removeMessages = textButton(client, 1526, 882, 345, 64);
  ui_.removeAllMessages = textButton(client, 1527, 956, 345, 64);

  // Alert list.
  ui_.alerts = new CFGridCtrl(this);
  ui_.alerts->SetRowHeight(24);
  ui_.alerts->ShowHead();
  ui_.alerts->SetMultiSelect(1);
  ui_.alerts->ShowScroll(0);
  VC_COLUMN_INFO first{};
  first.id = 0;
  first.width = 130;
  first.type = 1;
  first.headAlign = first.cellAlign = VC_H_ALIGN_LEFT;
  ui_.alerts->InsertColumn(0, GetLangText(1502), first);
  // Turns a column id into the text number of its heading: ids 2 to 15 give 1503 to 1516, and ids
  // 17 to 24 give 1562 to 1569. Ids 1 and 16 lie outside these runs and have numbers of their own.
  auto headOf = [](int id) -> unsigned {
    if (id == 1) return 1209;
    if (id <= 15) return unsigned(1501 + id);
    if (id == 16) return 1545;
    return unsigned(1562 + id - 17);
  };
  for (int c = 1; c <= 24; ++c) {
    VC_COLUMN_INFO info{};
    // Here c is the position in the grid and info.id the meaning of the column. Saved columns can
    // stand in another order, so cells are written and read by id and the heading is chosen by id
    // as well.
    info.id = columnList_.size() == 25 ? columnList_[std::size_t(c)].first : c;
    info.width = columnList_.size() == 25 ? unsigned(columnList_[std::size_t(c)].second) : 80;
    info.headAlign = info.cellAlign = VC_H_ALIGN_CENTER;
    ui_.alerts->InsertColumn(unsigned(c), GetLangText(headOf(info.id)), info);
  }
  ui_.alerts->SetFixColCount(1);
  ui_.alerts->SetColDragMode(VC_COLUMN_DRAG_MODE(2));
  AddTo(client, ui_.alerts, 20, 385, 1000, 160);
}

void PriceAlertWin::LoadSettings() {
  const std::string& f = settingsPath_;
  ui_.sound->SetChecked(platform::ProfileGetInt(f, "PriceAlert", "bAlertSound", 0) != 0 ? 1 : 0);
  simple_ = platform::ProfileGetInt(f, "PriceAlert", "bSimpleWin", 0) != 0;
  // Colouring is on when the key is missing; the sound, simple window and repeat settings default
  // to 0.
  colorRemark_ = platform::ProfileGetInt(f, "PriceAlert", "bColorRemark", 1) != 0;
  ui_.colorRemark->SetChecked(colorRemark_ ? 1 : 0);
  ui_.repeat->SetCurSel(platform::ProfileGetInt(f, "PriceAlert", "bAlertContinue", 0) != 0 ? 1 : 0);
  const std::wstring sound = platform::ProfileGetStringW(soundPath_, L"Sound", L"Sound_Alert", L"");
  ui_.soundFile->SetText(sound.substr(0, 1024).c_str());
}

// Reads order and widths back from the grid itself, so columns the user dragged or resized are
// saved as they now stand.
std::vector<std::pair<int, int>> PriceAlertWin::Columns() {
  std::vector<std::pair<int, int>> out;
  for (unsigned c = 0; c < ui_.alerts->GetColCount(); ++c) {
    VC_COLUMN_INFO info{};
    ui_.alerts->GetColumnInfo(c, info);
    out.emplace_back(info.id, int(info.width));
  }
  return out;
}

void PriceAlertWin::SaveSettings() {
  const std::string& f = settingsPath_;
  std::error_code ec;
  // The folder may not exist yet. A failure only lands in ec and does not stop the writes below.
  std::filesystem::create_directories(std::filesystem::path(f).parent_path(), ec);
  auto put = [&](const char* key, int v) { platform::ProfileWriteString(f, "PriceAlert", key, std::to_string(v).c_str()); };
  put("bAlertSound", ui_.sound->GetChecked() != 0 ? 1 : 0);
  put("bAlertContinue", ui_.repeat->GetCurSel());
  put("bSimpleWin", simple_ ? 1 : 0);
  put("bColorRemark", colorRemark_ ? 1 : 0);
  std::string list;
  // Written as id|width|id|width without a trailing bar. The grid's 25 columns give 50 parts, the
  // longer form LoadColumnConfig accepts.
  for (const auto& [id, width] : Columns()) {
    if (!list.empty()) list += "|";
    list += std::to_string(id) + "|" + std::to_string(width);
  }
  platform::ProfileWriteString(f, "PriceAlert", "ListId", list.c_str());
}

// ---- Showing ----

void PriceAlertWin::ShowInMode() {
  unsigned w = 0, h = 0;
  GetSize(w, h);
  VLCtrl* areas[] = {panels_[0], ui_.scroll, panels_[5], ui_.alerts};
  // The width shows which layout is in place, so the controls are moved only when the mode really
  // changed. Repeated calls leave the layout alone and just show the window.
  if (simple_ && w != kSimpleWidth) {
    ui_.messages->SetPos(20, 40);
    ui_.colorRemark->SetPos(338, 345);
    ui_.removeMessages->SetPos(422, 345);
    ui_.removeAllMessages->SetPos(496, 345);
    for (VLCtrl* c : areas) c->Hide();
    SetSize(kSimpleWidth, kSimpleHeight);
  } else if (!simple_ && w != kFullWidth) {
    ui_.messages->SetPos(480, 40);
    ui_.colorRemark->SetPos(798, 345);
    ui_.removeMessages->SetPos(882, 345);
    ui_.removeAllMessages->SetPos(956, 345);
    for (VLCtrl* c : areas) c->Show();
    SetSize(kFullWidth, kFullHeight);
  }
  int x = 0, y = 0;
  VLForm::GetPos(x, y);
  korvane::IMainShellApi* shell = GetServices().mainShell;
  VLForm* main = shell != nullptr ? shell->GetMainForm() : nullptr;
  // Position (100, 100) is where RegisterPriceAlertWindow puts a new window and serves as the mark
  // for "not placed yet". Such a window is centred over the main form: with a form at x = 0 and
  // 1920 wide, the full window goes to (1920 - 1040) / 2 = 440. A minimised main form is not used
  // for centring.
  if (x == 100 && y == 100 && main != nullptr && main->IsMin() == 0) {
    int mx = 0, my = 0;
    unsigned mw = 0, mh = 0;
    main->GetPos(mx, my);
    main->GetSize(mw, mh);
    // The size is read again because SetSize above may have changed it since the start of the
    // method.
    GetSize(w, h);
    VLForm::SetPos(mx + (int(mw) - int(w)) / 2, my + (int(mh) - int(h)) / 2);
  }
  if (owner_ != nullptr)
    Show();
  else
    ShowTop(8, nullptr);
}

void PriceAlertWin::Toggle() {
  if (IsShow() != 0) {
    HideDlg();
    return;
  }
  // Posted, not called: the contract last linked while the window was hidden is applied once the
  // message is handled. OnLinkCommand stored its text without applying it.
  PostUserMsg(kAlertMsgShowLinked, 0, 0);
  ShowInMode();
}

void PriceAlertWin::ToggleSimpleWin() {
  // The mode is saved before the window is rearranged, so the next start opens in the mode chosen
  // last.
  simple_ = !simple_;
  SaveSettings();
  ShowInMode();
}

// The meeting point of the threads: ClientLink's callbacks change lists and queues, then post one
// of these numbers, and the controls are touched here.
void PriceAlertWin::OnUserMsg(unsigned int id, uint64_t p1, uint64_t) {
  switch (id) {
    case kAlertMsgLinked:
    case kAlertMsgShowLinked:
      ApplyLinkedContract();
      break;
    case kAlertMsgShow: {
      VLForm* main = GetServices().mainShell != nullptr ? GetServices().mainShell->GetMainForm() : nullptr;
      // With an owner and a minimised main form the window is not brought up; in other cases it is
      // shown in its current mode.
      if (!(owner_ != nullptr && main != nullptr && main->IsMin() != 0)) ShowInMode();
      break;
    }
    case kAlertMsgChanged:
      RefreshAlertList();
      if (auto* shell = GetServices().mainShell)
        shell->SendCommand(static_cast<VLCtrlZone*>(this), "LineOrder", "E", "");
      break;
    case kAlertMsgQueued:
      DrainQueue();
      break;
    case kAlertMsgFilled:
      // p1 is the index of the edit OnEditFocus filled. It is checked against the field count
      // because it arrives as a plain message value and is used as an array index.
      if (p1 < std::uint64_t(kAlertFieldCount)) ui_.edits[p1]->SetAutoSel(0);
      break;
    default:
      break;
  }
}

// ---- Theme ----

void PriceAlertWin::ApplyTheme() {
  D3DCOLORVALUE back{}, text{};
  GetBkColor(back);
  GetTextColor(text);
  titleCtrl_->SetBgColor(back);
  for (CFStaticCtrl* p : panels_) if (p != nullptr) p->SetBkColor(back);
  ui_.content->SetBkColor(back);
  ApplyStaticTheme(labels_, labelCount_);
  CFCheckBoxCtrl* boxes[] = {ui_.limitUp, ui_.limitDown, ui_.sound, ui_.colorRemark};
  ApplyCheckBoxTheme(boxes, 4);
  std::vector<VCEdit*> edits(ui_.edits, ui_.edits + kAlertFieldCount);
  edits.push_back(ui_.remark);
  edits.push_back(ui_.soundFile);
  ApplyEditTheme(edits.data(), int(edits.size()));
  VCPanel* buttons[] = {ui_.save, ui_.remove, ui_.removeAll, ui_.removeMessages, ui_.removeAllMessages};
  ApplyButtonTheme(buttons, 5);
  CFComboBoxCtrl* combos[] = {ui_.repeat};
  ApplyComboBoxTheme(combos, 1);
  ConfigBaseScrollCtrl* bars[] = {ui_.scroll};
  ApplyScrollBarTheme(bars, 1);
  VCGridCtrl* grids[] = {ui_.messages, ui_.alerts};
  ApplyGridTheme(grids, 2);
  VCFrameCtrl* frames[] = {ui_.play, ui_.browse};
  ApplyFrameCtrlTheme(frames, 2);
  CFComboPopCode* codes[] = {ui_.contract};
  ApplyCodeEditTheme(codes, 1);
  // Grid cells are written together with a colour, so after a theme change both grids have to be
  // written again: the alerts from the list, the messages from their own cells.
  RefreshAlertList();
  RecolourMessages();
  RedrawFull();
}

// ---- The contract ----

bool PriceAlertWin::IsSpread(const std::string& id, bool) {
  korvane::TSpreadDefEntry def{};
  return FindSpreadDef(link_, id, 'S', def) || FindSpreadDef(link_, id, 'E', def);
}

void PriceAlertWin::SetContract(const std::string& contractId, const std::string& display) {
  {
    // Contract and reference price change together under the lock, because OnAlertNtf5A21 compares
    // one and writes the other on the reader thread. Setting the price to 0 marks it as unknown,
    // so the previous contract's price is not offered for the new one.
    std::lock_guard<std::mutex> guard(referenceLock_);
    contractId_ = contractId.substr(0, 100);
    display_ = display.substr(0, 100);
    reference_ = 0;
  }
  if (link_ != nullptr) {
    char key[101] = {};
    // The buffer is zero-filled and one byte longer than the copy, so the key is terminated. The
    // send happens after the lock is released, so that an answer can take the lock at once.
    std::strncpy(key, contractId_.c_str(), 100);
    link_->SendPriceAlert5A20(key);
  }
  korvane::TSpreadDefEntry def{};
  if (!contractId_.empty() && FindSpreadDef(link_, contractId_, 'N', def)) {
    tick_ = def.PriceTick;
    precision_ = def.Precision;
  } else if (!display_.empty()) {
    const korvane::TContractEntry* c = FindContract(link_, contractId_);
    // Three cases: without contract data the tick is 1 with 2 decimals; a price denominator below
    // 2 uses the commodity's own tick and precision; a denominator of 2 or more uses 0.0001 with 4
    // decimals. The wheel step and the text of filled prices follow from these values.
    if (c == nullptr || c->Commodity == nullptr) {
      tick_ = 1.0, precision_ = 2;
    } else if (c->Commodity->Core.Denominator < 2) {
      tick_ = c->Commodity->Core.TickSize;
      precision_ = c->Commodity->Core.Precision;
    } else {
      tick_ = 0.0001, precision_ = 4;
    }
  } else {
    tick_ = 1.0, precision_ = 2;
  }
  const std::vector<std::string> parts = SplitText(contractId_, '|');
  // An id of five or more parts, or one holding '&', has its rise and fall ratio edits disabled.
  // An id of four parts without '&' keeps them enabled.
  const bool noRatio = parts.size() > 4 || contractId_.find('&') != std::string::npos;
  for (AlertField f : {AlertField::kRiseRatio, AlertField::kFallRatio}) ui_.edits[int(f)]->SetEnabled(noRatio ? 0 : 1);
}

void PriceAlertWin::ClearConditionEdits() {
  for (CFEditCtrl* e : ui_.edits) e->SetText(L"");
  for (CFStaticCtrl* p : ui_.percent) if (p != nullptr) p->SetText(L"0.00%");
}

void PriceAlertWin::OnCodeSelected(int controlId, std::wstring code) {
  if (controlId != 1) return;
  const std::string text = WideToMbString(code.c_str(), 936);
  std::string id, display;
  if (!text.empty()) {
    // A text with '|' is already a contract id and is used as it stands; other texts are codes
    // that CodeToContractKey must turn into an id. When it cannot, id and display both stay empty
    // and the window ends up without a contract.
    if (text.find('|') != std::string::npos) {
      id = text;
      display = Narrow(ContractDisplayName(link_, id.c_str()));
    } else {
      char key[kCodeSize] = {};
      if (CodeToContractKey(text, key)) id = key, display = text;
    }
    if (id.empty()) display.clear();
  }
  // Choosing the contract already shown changes nothing, so conditions typed for it are not wiped.
  if (display == display_) return;
  SetContract(id, display);
  ClearConditionEdits();
}

void PriceAlertWin::OnContractKillFocus(void*) {
  const std::string text = WideToMbString(AlertEditText(ui_.contract).c_str(), 936);
  // Leaving the field with its text unchanged must not reset the contract, which would drop the
  // reference price. Unlike a choice from the list, a changed text sets the contract but keeps the
  // typed conditions.
  if (!text.empty() && text == display_) return;
  std::string id, display;
  if (!text.empty()) {
    char key[kCodeSize] = {};
    if (CodeToContractKey(text, key)) id = key, display = text;
  }
  SetContract(id, display);
}

void PriceAlertWin::OnLinkCommand(const char* sender, const char* command, const char* text) {
  if (sender == nullptr || command == nullptr || std::strcmp(sender, "QuoteFrames") != 0) return;
  if (std::strcmp(command, "PriceAlert") == 0) {
    // Only the latest text is kept: when several commands arrive before the posted message is
    // handled, the last one is applied.
    linkedText_ = Utf8ToWString(text != nullptr ? text : "");
    PostUserMsg(kAlertMsgLinked, 0, 0);
    if (IsShow() != 0)
      HideDlg();
    else
      ShowInMode();
  } else if (std::strcmp(command, "LButtonDown") == 0 || std::strcmp(command, "SetContract") == 0) {
    linkedText_ = Utf8ToWString(text != nullptr ? text : "");
    // While the window is hidden the text is just remembered; Toggle posts the message that
    // applies it.
    if (IsShow() != 0) PostUserMsg(kAlertMsgShowLinked, 0, 0);
  }
}

void PriceAlertWin::ApplyLinkedContract() {
  TextPairs pairs;
  // The text is a list of name=value pairs separated by ';'. The value of the first pair is taken
  // as the contract id, whatever its name is. A text that does not split leaves the window as it
  // was.
  if (!SplitPairs(Narrow(linkedText_), ';', '=', pairs) || pairs.empty()) return;
  const std::string id = pairs[0].second;
  const std::vector<std::string> parts = SplitText(id, '|');
  std::string display;
  korvane::TSpreadDefEntry def{};
  if (FindSpreadDef(link_, id, 'N', def)) {
    display = Narrow(ContractDisplayName(link_, id.c_str()));
    ui_.contract->SetText(Utf8ToWString(display).c_str());
  } else {
    const korvane::TContractEntry* c = FindContract(link_, id);
    // A commodity's sum line names no contract to alert on.
    if (c != nullptr && parts.size() == 3 && (parts[2] == "SUM" || parts[2] == "SUMO")) {
      ui_.contract->SetText(L"");
      return;
    }
    // An unlisted or refused contract puts text 1528 in the contract field and clears the
    // contract, its tick and the typed conditions, so that nothing from the previous contract can
    // be saved.
    if (c == nullptr || (c->Commodity != nullptr && IsSpreadCoverRefused(c->Commodity->Core))) {
      ui_.contract->SetText(GetLangText(1528));
      SetContract("", "");
      ClearConditionEdits();
      return;
    }
    ContractIdToCode(id, display);
    if (!display.empty()) ui_.contract->SetText(Utf8ToWString(display).c_str());
  }
  SetContract(id, display);
  ClearConditionEdits();
}

// ---- Editor aids ----

int PriceAlertWin::FieldOf(const void* edit) const {
  // Events deliver the sender as void*. With several base classes the same edit can have different
  // addresses as a CFEditCtrl and as a VCBaseCtrl, so both are compared. The result -1 means the
  // sender is not a condition edit.
  for (int f = 0; f < kAlertFieldCount; ++f)
    if (static_cast<const void*>(static_cast<VCBaseCtrl*>(ui_.edits[f])) == edit ||
        static_cast<const void*>(ui_.edits[f]) == edit)
      return f;
  return -1;
}

void PriceAlertWin::OnEditChange(void* sender, const wchar_t* text) {
  const int f = FieldOf(sender);
  if (f < 0 || ui_.percent[f] == nullptr) return;
  double r = 0;
  {
    std::lock_guard<std::mutex> guard(referenceLock_);
    r = reference_;
  }
  std::wstring shown = L"0.00%";
  // With a reference of 50, typing 55 gives (55 - 50) / 50 * 100 = 10 and shows 10.00%, while
  // typing 120 gives 140 and shows >100%. A reference of 0 means unknown; it is tested first,
  // which also avoids dividing by zero.
  if (text != nullptr && *text != 0 && r != 0) {
    const double v = std::atof(Narrow(text).c_str());
    const double p = (v - r) / r * 100;
    if (p == 100) shown = L"100%";
    else if (p == -100) shown = L"-100%";
    else if (p > 100) shown = L">100%";
    else if (p < -100) shown = L"<-100%";
    else shown = Wide("%.2lf%%", p);
  }
  ui_.percent[f]->SetText(shown.c_str());
}

void PriceAlertWin::OnEditFocus(void* sender) {
  const int f = FieldOf(sender);
  // Only an empty edit is filled, so a price the user has typed survives when the focus returns.
  if (f < 0 || !AlertEditText(ui_.edits[f]).empty()) return;
  double r = 0;
  {
    std::lock_guard<std::mutex> guard(referenceLock_);
    if (contractId_.empty() && !IsSpread(contractId_, false)) {
      reference_ = 0;
      return;
    }
    r = reference_;
  }
  if (r == 0) {
    ui_.edits[f]->SetText(L"");
    return;
  }
  ui_.edits[f]->SetText(PriceText(r, precision_).c_str());
  OnEditChange(static_cast<VCBaseCtrl*>(ui_.edits[f]), AlertEditText(ui_.edits[f]).c_str());
  ui_.edits[f]->SelectAll();
  // The click that brought the focus keeps that selection instead of placing
  // the caret, so the price typed next replaces the filled one; later clicks
  // place the caret again.
  ui_.edits[f]->SetAutoSel(1);
  PostUserMsg(kAlertMsgFilled, std::uint64_t(f), 0);
}

void PriceAlertWin::OnEditWheel(void* sender, unsigned short, short delta) {
  const int f = FieldOf(sender);
  if (f < 0) return;
  CFEditCtrl* edit = ui_.edits[f];
  // A delta of 1 or more steps up and everything else steps down. The size of the delta does not
  // matter: one call is one step.
  const bool up = delta >= 1;
  const std::string text = Narrow(AlertEditText(edit));
  const AlertValueKind kind = kFields[f].kind;
  if (kind == AlertValueKind::kInt) {
    // An empty edit reads as 0, so the first step up gives 1 and a step down is refused. A step
    // beyond the limit leaves the text unchanged instead of clamping it: LastVolume stops at 999,
    // the other numbers at 999999999.
    const long long hi = f == int(AlertField::kLastVolume) ? 999 : 999999999;
    long long v = std::atoll(text.c_str()) + (up ? 1 : -1);
    if (v < 0 || v > hi) return;
    edit->SetText(Wide("%lld", v).c_str());
    return;
  }
  double v = std::atof(text.c_str());
  if (kind == AlertValueKind::kRatio) {
    v += up ? 0.01 : -0.01;
    // The tolerance matters because 0.01 has no exact binary form: repeated steps may land
    // slightly beyond 9.99, which should still be accepted as the last value.
    if (v < -9.99 - kEps || v > 9.99 + kEps) return;
    edit->SetText(Wide("%.2lf", v).c_str());
    return;
  }
  double r = 0;
  {
    std::lock_guard<std::mutex> guard(referenceLock_);
    r = reference_;
  }
  // The contract's tick is used only when a reference price is known: from 3500.0 with tick 0.2, a
  // step up gives 3500.2. Without a reference the step is 1.
  const double step = r != 0 ? tick_ : 1;
  v += up ? step : -step;
  if (v < -9999999.99 || v > 9999999.99) return;
  edit->SetText(PriceText(v, precision_).c_str());
  OnEditChange(static_cast<VCBaseCtrl*>(edit), AlertEditText(edit).c_str());
}

// The wheel over the condition area outside its edits scrolls it a row at a
// time; the bar's drag calls this with delta 0 after moving the panel.
void PriceAlertWin::OnContentWheel(void*, unsigned short, short delta) {
  if (delta == 0) return;
  float x = 0, y = 0, w = 0, h = 0, viewW = 0, viewH = 0;
  ui_.content->GetPos(x, y);
  ui_.content->GetSize(w, h);
  ui_.scroll->GetSize(viewW, viewH);
  // Top positions run from 0 down to view height minus content height, here 175 - 305 = -130. From
  // -105 a further step would give -140, which is held at -130. If the content fits the view,
  // lowest is 0 and nothing moves.
  const float lowest = std::min(0.0f, viewH - h);
  float top = y + (delta > 0 ? 35.0f : -35.0f);
  top = std::max(lowest, std::min(0.0f, top));
  ui_.content->SetPos(0, top);
  // The bar counts downwards from 0, the panel's top goes negative, so the bar gets the opposite
  // sign.
  ui_.scroll->SetPos(-top);
  ui_.scroll->RedrawLater();
}

// ---- Controls' events ----

void PriceAlertWin::OnSelChange(int id, int) {
  // Not while the window sets its own list up from the settings.
  if (id == 1 && !building_) SaveSettings();
}

// Clicks on the limit-up and limit-down boxes match neither branch: their state is read when
// SaveAlert runs. The colour box writes just its own key and recolours the rows already shown.
void PriceAlertWin::OnCheckClick(void* sender, unsigned short, int, int) {
  if (sender == static_cast<VCBaseCtrl*>(ui_.sound)) {
    SaveSettings();
  } else if (sender == static_cast<VCBaseCtrl*>(ui_.colorRemark)) {
    colorRemark_ = ui_.colorRemark->GetChecked() != 0;
    platform::ProfileWriteString(settingsPath_, "PriceAlert", "bColorRemark", colorRemark_ ? "1" : "0");
    RecolourMessages();
  }
}

void PriceAlertWin::OnButtonClick(VLCtrl* sender, unsigned short, int, int) {
  if (sender == static_cast<VLCtrl*>(ui_.play)) PlayAlertSound();
  else if (sender == static_cast<VLCtrl*>(ui_.browse)) BrowseSound();
}

void PriceAlertWin::OnTextButton(void* sender, unsigned short, int, int) {
  if (sender == static_cast<VCBaseCtrl*>(ui_.save)) SaveAlert();
  else if (sender == static_cast<VCBaseCtrl*>(ui_.remove)) DeleteSelectedAlerts();
  else if (sender == static_cast<VCBaseCtrl*>(ui_.removeAll)) DeleteAllAlerts();
  else if (sender == static_cast<VCBaseCtrl*>(ui_.removeMessages)) RemoveSelectedMessages();
  else if (sender == static_cast<VCBaseCtrl*>(ui_.removeAllMessages)) RemoveAllMessages();
}

// ---- Saving and deleting ----

void PriceAlertWin::SaveAlert() {
  korvane::TSpreadDefEntry def{};
  const bool spread = FindSpreadDef(link_, contractId_, 'S', def) || FindSpreadDef(link_, contractId_, 'E', def);
  // A spread passes without a contract entry because it is known by its definition; an ordinary id
  // has to be in ClientLink's contract table.
  if (!spread && FindContract(link_, contractId_) == nullptr) {
    SaveRefusal(this, 1601);
    return;
  }
  TPriceAlert a = NewPriceAlert(contractId_.c_str());
  if (display_.empty()) {
    SaveRefusal(this, 1601);
    return;
  }
  bool conditions = false;
  std::vector<int> invalid;
  double typed[kAlertFieldCount];
  bool set[kAlertFieldCount] = {};
  // Reads one edit into the record. An empty edit leaves the unset constant from NewPriceAlert and
  // is no error. typed and set keep the value and its validity for the order checks.
  auto read = [&](int f) {
    const std::string text = Narrow(AlertEditText(ui_.edits[f]));
    if (text.empty()) return;
    const FieldInfo& info = kFields[f];
    if (info.kind == AlertValueKind::kInt) {
      const int v = std::atoi(text.c_str());
      typed[f] = v;
      // atoi also yields 0 for text that is no number, so such input and a typed 0 are both
      // refused here.
      if (v == 0) return invalid.push_back(f);
      SetI(a, info.offset, v);
    } else {
      const double v = std::atof(text.c_str());
      typed[f] = v;
      // A price of 0 is invalid for a contract but allowed for a spread, whose price can be zero
      // or negative. Ratios of 0 are accepted.
      if (info.kind == AlertValueKind::kPrice && v == 0 && !spread) return invalid.push_back(f);
      SetD(a, info.offset, v);
    }
    set[f] = true;
    conditions = true;
  };
  // Compares a lower bound with each listed upper bound, but only where both were typed and valid.
  // Lower 100 with upper 90 shows the message, empties the lower edit and ends the save; equal
  // values pass.
  auto order = [&](AlertField low, std::initializer_list<AlertField> highs, unsigned message) {
    for (AlertField high : highs) {
      if (set[int(low)] && set[int(high)] && typed[int(low)] > typed[int(high)]) {
        ShowMsgBox(this, message, 0);
        ui_.edits[int(low)]->SetText(L"");
        return false;
      }
    }
    return true;
  };
  // Each group of fields is read just before its own order check, so a wrong pair is reported
  // before the later edits are looked at, and nothing has been sent by then.
  for (int f = 0; f < 4; ++f) read(f);
  if (!order(AlertField::kLowerPrice1, {AlertField::kUpperPrice1, AlertField::kUpperPrice2}, 1945) ||
      !order(AlertField::kLowerPrice2, {AlertField::kUpperPrice1, AlertField::kUpperPrice2}, 1945))
    return;
  for (int f = 4; f < 12; ++f) read(f);
  if (!order(AlertField::kField110Below, {AlertField::kField110Above}, 1570)) return;
  for (int f = 12; f < 14; ++f) read(f);
  if (!order(AlertField::kField19Below, {AlertField::kField19Above}, 1571)) return;
  for (int f = 14; f < 18; ++f) read(f);
  if (!order(AlertField::kField17Below, {AlertField::kField17Above}, 1572)) return;
  // A limit flag is a condition of its own, so an alert without any price or number can still be
  // saved.
  if (ui_.limitUp->GetChecked() != 0) a.LimitUp = 1, conditions = true;
  if (ui_.limitDown->GetChecked() != 0) a.LimitDown = 1, conditions = true;
  a.PlaySound = ui_.sound->GetChecked() != 0 ? 1 : 0;
  // List item 0 means repeat always and item 1 means once. RefreshAlertList shows these as "1+"
  // and "1", and LoadRow maps them back to the same items.
  a.RepeatCount = ui_.repeat->GetCurSel() == 0 ? korvane::kAlertRepeatAlways : 1;
  a.Enabled = 1;
  char now[21] = {};
  GetLocalTimeText(now, true);
  // A time text longer than five characters loses its first five, a shorter one is used whole. The
  // record was zeroed, so the copy stays terminated.
  std::strncpy(a.CreateTime, std::strlen(now) > 5 ? now + 5 : now, sizeof a.CreateTime - 1);
  // 25 characters of at most 4 UTF-8 bytes each make 100 bytes, so the cut to 100 does not shorten
  // a remark of that length.
  const std::string remark = CutUtf8(Narrow(AlertEditText(ui_.remark).substr(0, 25)), 100);
  std::strncpy(a.Remark, remark.c_str(), sizeof a.Remark - 1);
  // Invalid edits were collected while reading, so one message covers them all and they are
  // emptied together. One invalid field stops the save even when other conditions are good.
  if (!conditions || !invalid.empty()) {
    SaveRefusal(this, 1602);
    for (int f : invalid) ui_.edits[f]->SetText(L"");
    return;
  }
  // Only a request: the grid changes when OnPriceAlerts merges the answer and posts
  // kAlertMsgChanged.
  if (link_ != nullptr) link_->PriceAlertAdd(&a);
}

std::vector<int> PriceAlertWin::SelectedRows(CFGridCtrl* grid) {
  std::vector<int> rows;
  VC_GRID_CELL cells[512];
  const unsigned n = grid->GetSelectCells(cells, 512);
  for (unsigned i = 0; i < n; ++i) {
    const int row = int(cells[i].row);
    // Several selected cells can lie in the same row. Each row is returned once, in the order of
    // its first cell, so callers do not send the same request twice.
    if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
  }
  return rows;
}

// rowContracts_ runs parallel to the grid rows and is rebuilt with them by RefreshAlertList. A row
// outside it, such as -1 for no current row, gives an empty id, which the callers treat as nothing
// to do.
std::string PriceAlertWin::RowContract(int row) const {
  return row >= 0 && std::size_t(row) < rowContracts_.size() ? rowContracts_[std::size_t(row)] : std::string();
}

void PriceAlertWin::DeleteSelectedAlerts() {
  // Row numbers stay valid during the loop because neither grid nor list is changed here: a
  // removal comes back through OnPriceAlertsDeleted and is shown by a posted message.
  for (int row : SelectedRows(ui_.alerts)) {
    const std::string id = RowContract(row);
    TPriceAlert a;
    if (id.empty() || !list_.Find(id.c_str(), a)) continue;
    if (link_ != nullptr) link_->PriceAlertDel(a.ContractNo);
  }
  PostUserMsg(kAlertMsgChanged, 0, 0);
}

void PriceAlertWin::DeleteAllAlerts() {
  ui_.alerts->SelectAll();
  DeleteSelectedAlerts();
}

void PriceAlertWin::RemoveSelectedMessages() {
  for (int row : SelectedRows(ui_.messages)) {
    wchar_t key[201] = {};
    if (!ui_.messages->GetCellText(row, 0, key, 201)) continue;
    if (link_ != nullptr) link_->DeleteAlertMessages(key);
  }
}

void PriceAlertWin::RemoveAllMessages() {
  if (link_ != nullptr) link_->DeleteAlertMessages(L"");
}

// ---- The alert grid ----

void PriceAlertWin::OnGridClick(VLCtrl* grid, bool inHead, int row, int column, unsigned short) {
  if (inHead || row < 0 || column < 0) return;
  if (grid == static_cast<VLCtrl*>(ui_.alerts)) {
    if (row >= ui_.alerts->GetRowCount()) return;
    VC_COLUMN_INFO info{};
    ui_.alerts->GetColumnInfo(unsigned(column), info);
    if (info.id == 0) {
      TPriceAlert a;
      const std::string id = RowContract(row);
      if (!id.empty() && list_.Find(id.c_str(), a)) {
        // The new state is the opposite of the tick shown in the grid. The rest of the record is
        // sent back as the list holds it, so switching an alert on or off leaves its conditions
        // alone.
        a.Enabled = ui_.alerts->GetCellFlag(row, 0) != 0 ? 0 : 1;
        if (a.RepeatCount == 0) a.RepeatCount = 1;
        if (link_ != nullptr) link_->PriceAlertAdd(&a);
      }
    }
    LoadRow(row);
  } else if (grid == static_cast<VLCtrl*>(ui_.messages)) {
    if (row >= ui_.messages->GetRowCount()) return;
    wchar_t key[201] = {};
    if (!ui_.messages->GetCellText(row, 0, key, 201)) return;
    // The key is the contract's shown name, a blank and the condition; the
    // name itself may hold blanks ("铜 2605"), so the row whose name the key
    // begins with (followed by a blank) is the one, not the key's first word.
    const std::wstring text = key;
    if (text.find(L' ') == std::wstring::npos) return;
    ui_.alerts->ClearSelect();
    int found = -1;
    std::size_t longest = 0;
    for (int r = 0; r < ui_.alerts->GetRowCount(); ++r) {
      wchar_t cell[101] = {};
      if (!ui_.alerts->GetCellText(r, 0, cell, 101) || cell[0] == 0) continue;
      const std::wstring name = cell;
      // Several names can begin the same key: with rows "铜" and "铜 2605", a key starting "铜 2605 "
      // matches both. The longest match wins, so the more exact contract is selected. The size
      // test also guarantees that the character after the name exists.
      if (text.size() > name.size() && text.compare(0, name.size(), name) == 0 && text[name.size()] == L' ' &&
          name.size() > longest) {
        found = r;
        longest = name.size();
      }
    }
    if (found >= 0) {
      ui_.alerts->SelectCell(found, 0);
      // 24 is the row height set in Build, so row 10 scrolls to 240. A change of that height has
      // to be made here and in RefreshAlertList too.
      ui_.alerts->SetScrollPos(1, unsigned(found * 24), 1);
    }
  }
}

void PriceAlertWin::LoadRow(int row) {
  const std::string id = RowContract(row);
  TPriceAlert a;
  if (id.empty() || !list_.Find(id.c_str(), a)) return;
  std::string name;
  for (const TPriceAlertItem& item : list_.Snapshot())
    if (std::strncmp(item.Alert.ContractNo, id.c_str(), 101) == 0) name = item.Name;
  ui_.contract->SetText(Utf8ToWString(name).c_str());
  // Compared before SetContract overwrites contractId_. Other windows are told only when the
  // contract really changes, so repeated clicks on a row send no further broadcasts.
  const bool changed = id != contractId_;
  SetContract(id, name);
  if (changed) {
    if (auto* shell = GetServices().mainShell) {
      const std::string text = "contractid=" + id;
      shell->BroadcastCommand(static_cast<VLCtrlZone*>(this), "PriceAlert", "PosContract", text.c_str());
    }
  }
  for (unsigned c = 1; c < ui_.alerts->GetColCount(); ++c) {
    VC_COLUMN_INFO info{};
    ui_.alerts->GetColumnInfo(c, info);
    // Cells are kept by column id: a column the trader moved keeps its own.
    const int colId = info.id;
    wchar_t cell[101] = {};
    ui_.alerts->GetCellText(row, colId, cell, 101);
    std::wstring text = cell;
    // The grid shows "-" for an unset value, and in the edits that has to become an empty text,
    // which SaveAlert reads as no condition.
    if (text == L"-") text.clear();
    if (colId >= 12 && colId <= 14) {
      CFCheckBoxCtrl* box = colId == 12 ? ui_.limitUp : colId == 13 ? ui_.limitDown : ui_.sound;
      box->SetChecked(text != L"N" ? 1 : 0);
    } else if (colId == 15) {
      const int item = text == L"1+" ? 0 : 1;
      // Calling OnSelChange here stores the loaded repeat choice in the settings, as if the user
      // had picked it; the comparison avoids rewriting the file when nothing changed.
      if (ui_.repeat->GetCurSel() != item) {
        ui_.repeat->SetCurSel(item);
        OnSelChange(1, item);
      }
    } else if (colId == 16) {
      ui_.remark->SetText(text.c_str());
    } else {
      for (int f = 0; f < kAlertFieldCount; ++f) {
        if (kFields[f].column != colId) continue;
        ui_.edits[f]->SetText(text.c_str());
        if (ui_.percent[f] != nullptr) OnEditChange(static_cast<VCBaseCtrl*>(ui_.edits[f]), text.c_str());
      }
    }
  }
}

void PriceAlertWin::RefreshAlertList() {
  CFGridCtrl* grid = ui_.alerts;
  const int before = grid->GetRowCount();
  const float scroll = grid->GetScrollPos(1);
  int curRow = -1, curCol = -1;
  grid->GetCurrCell(curRow, curCol);
  // The current row is remembered by contract, not by number, because rows can shift when alerts
  // were added or removed. If the contract is gone, no row is selected again.
  const std::string current = RowContract(curRow);
  D3DCOLORVALUE text{};
  GetTextColor(text);
  grid->DeleteAllRows();
  rowContracts_.clear();
  const std::vector<TPriceAlertItem> items = list_.Snapshot();
  for (std::size_t i = 0; i < items.size(); ++i) {
    TPriceAlert a = items[i].Alert;
    const int row = int(i);
    bool found = false;
    std::wstring name = ContractDisplayName(link_, a.ContractNo, &found);
    // The display name is looked up afresh at each refresh; the name stored with the item serves
    // only when the lookup finds nothing.
    if (!found || name.empty()) name = Utf8ToWString(items[i].Name);
    grid->InsertRow(row, name.c_str(), text);
    grid->SetCellFlag(row, 0, a.Enabled != 0);
    rowContracts_.push_back(a.ContractNo);
    for (int id = 1; id <= 24; ++id) {
      std::wstring cell = L"-";
      auto dbl = [&](double v, const char* format) {
        // An unset value leaves the "-" the cell started with, so the sentinel number is not shown
        // to the user.
        if (v != kAlertUnsetPrice) cell = Wide(format, v);
      };
      auto num = [&](std::int32_t v) {
        if (v != kAlertUnsetInt) cell = Wide("%d", v);
      };
      // strnlen bounds the text by its field, so a text that fills the field without a terminating
      // zero is still read correctly.
      if (id == 1) cell = Utf8ToWString(std::string(a.CreateTime, strnlen(a.CreateTime, sizeof a.CreateTime)));
      else if (id == 12) cell = a.LimitUp ? L"Y" : L"N";
      else if (id == 13) cell = a.LimitDown ? L"Y" : L"N";
      else if (id == 14) cell = a.PlaySound ? L"Y" : L"N";
      else if (id == 15) cell = a.RepeatCount == 1 ? L"1" : L"1+";
      else if (id == 16) cell = Utf8ToWString(std::string(a.Remark, strnlen(a.Remark, sizeof a.Remark)));
      else {
        for (const FieldInfo& info : kFields) {
          if (info.column != id) continue;
          if (info.kind == AlertValueKind::kPrice)
            dbl(GetD(a, info.offset), "%g");
          else if (info.kind == AlertValueKind::kRatio)
            dbl(GetD(a, info.offset), "%.2lf");
          else
            num(GetI(a, info.offset));
        }
      }
      if (cell.empty() && (id == 1 || id == 16)) cell = L"-";
      if (cell.size() > 31) cell.resize(31);
      grid->SetCellText(row, id, cell.c_str(), text);
    }
  }
  for (std::size_t i = 0; i < rowContracts_.size(); ++i) {
    if (!current.empty() && rowContracts_[i] == current) {
      grid->SelectCell(int(i), 0);
      break;
    }
  }
  if (IsShow() != 0) {
    // When rows were added the grid scrolls to its end, where new items are appended: 10 rows give
    // position 240. Otherwise the earlier scroll position is put back, because rebuilding the rows
    // would lose the reader's place.
    if (grid->GetRowCount() > before)
      grid->SetScrollPos(1, unsigned(grid->GetRowCount() * 24), 0);
    else
      grid->SetScrollPos(1, unsigned(scroll), 0);
  }
  grid->RedrawLater();
}

// ---- The message grid ----

D3DCOLORVALUE PriceAlertWin::MessageColour(const std::wstring& text) const {
  D3DCOLORVALUE colour{};
  GetTextColor(colour);
  // Messages containing ">=" get theme colour 59, the others 60. With colouring off the window's
  // text colour is used for both.
  if (colorRemark_) colour = ThemeColors::Color(text.find(L">=") != std::wstring::npos ? 59 : 60);
  return colour;
}

void PriceAlertWin::AddMessageRow(const std::wstring& key, const std::wstring& time, const std::wstring& text) {
  const D3DCOLORVALUE colour = MessageColour(text);
  CFGridCtrl* grid = ui_.messages;
  // A message with a known key replaces the row it already has, so there is one row per key. A new
  // key goes in at the top until DrainQueue sorts by time.
  int row = grid->FindRow(key.c_str());
  if (row < 0) {
    grid->InsertRow(0, key.c_str(), colour);
    row = 0;
  } else {
    grid->SetCellText(row, 0, key.c_str(), colour);
  }
  grid->SetCellText(row, 1, time.c_str(), colour);
  grid->SetCellText(row, 2, text.c_str(), colour);
  grid->RedrawLater();
}

void PriceAlertWin::RecolourMessages() {
  CFGridCtrl* grid = ui_.messages;
  for (int r = 0; r < grid->GetRowCount(); ++r) {
    wchar_t cells[3][101] = {};
    for (int c = 0; c < 3; ++c) grid->GetCellText(r, c, cells[c], 101);
    const D3DCOLORVALUE colour = MessageColour(cells[2]);
    for (int c = 0; c < 3; ++c) grid->SetCellText(r, c, cells[c], colour);
  }
  grid->RedrawLater();
}

void PriceAlertWin::DrainQueue() {
  std::deque<Queued> work;
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    // Taking the whole queue in one swap keeps the lock short: the reader thread does not wait for
    // grid work. Each delivery posts its own message, so a later one may find the queue already
    // empty and simply does nothing.
    work.swap(queue_);
  }
  bool show = false;
  for (const Queued& q : work) {
    if (q.removal) {
      // A removal holding a single empty key stands for all messages. Entries behind it in the
      // queue are still processed, so messages that arrived after the clearing stay.
      if (q.messages.size() == 1 && q.messages[0].Key[0] == 0) {
        ui_.messages->DeleteAllRows();
        continue;
      }
      for (const korvane::TAlertMessage& m : q.messages) {
        const int row = ui_.messages->FindRow(U16(m.Key, 201).c_str());
        if (row >= 0) ui_.messages->DeleteRow(row);
      }
      continue;
    }
    for (const korvane::TAlertMessage& m : q.messages)
      AddMessageRow(U16(m.Key, 201), U16(m.Time, 201),
                    U16(m.Text, 201));
    ui_.messages->SortByColumn(1);
    show = show || q.maybeShow;
  }
  ui_.messages->RedrawLater();
  // Called directly, not posted, since this already runs on the UI thread. Going through
  // kAlertMsgShow keeps the test for a minimised main form. One showing is enough for the whole
  // batch.
  if (show && IsShow() == 0) OnUserMsg(kAlertMsgShow, 0, 0);
}

// ---- Sound ----

void PriceAlertWin::PlayAlertSound() {
  const std::wstring file = AlertEditText(ui_.soundFile);
  const std::string path = Narrow(file);
  // The chosen file plays only when it exists and its path contains ".wav", compared with case.
  // Otherwise the sound shipped in the program folder is tried, and if that is absent too, nothing
  // plays.
  if (FileExists(path) && file.find(L".wav") != std::wstring::npos) {
    PlaySoundFile(file.c_str());
    return;
  }
  char exe[1024] = {};
  GetExeDirA(exe, sizeof exe);
  const std::string shipped = std::string(exe) + "/server/config/SharedServices/Blocked.wav";
  if (FileExists(shipped)) PlaySoundFile(Utf8ToWString(shipped).c_str());
}

void PriceAlertWin::BrowseSound() {
  korvane::TOpenFile* chooser = GetServices().openFile;
  if (chooser == nullptr) return;
  std::wstring last = platform::ProfileGetStringW(soundPath_, L"Sound", L"Sound_Last", L"");
  std::error_code ec;
  if (!std::filesystem::exists(Narrow(last), ec)) last.clear();
  wchar_t out[1025] = {};
  std::wcsncpy(out, last.c_str(), 1024);
  chooser->Show(out, 1025, this, L"", L".wav");
  const std::wstring chosen = out;
  // The buffer starts with the last folder and the chooser writes its result into it. An unchanged
  // or empty text therefore means nothing was chosen, and the settings stay as they are.
  if (chosen.empty() || chosen == last) return;
  ui_.soundFile->SetText(chosen.c_str());
  std::filesystem::create_directories(std::filesystem::path(soundPath_).parent_path(), ec);
  platform::ProfileWriteStringW(soundPath_, L"Sound", L"Sound_Alert", chosen.c_str());
  const std::size_t slash = chosen.rfind(L'/');
  // The folder keeps its trailing slash: "/a/b.wav" gives "/a/". Without a slash an empty folder
  // is stored.
  const std::wstring folder = slash == std::wstring::npos ? L"" : chosen.substr(0, slash + 1);
  platform::ProfileWriteStringW(soundPath_, L"Sound", L"Sound_Last", folder.c_str());
}

// ---- Callbacks (ClientLink's reader thread) ----

void PriceAlertWin::OnAlertNtf5A21(const void* body) {
  if (body == nullptr) return;
  korvane::TReferencePrice price;
  std::memcpy(&price, body, sizeof price);
  price.ContractNo[100] = 0;
  std::lock_guard<std::mutex> guard(referenceLock_);
  // A price for another contract is dropped. This matters when the user has already moved on and
  // an answer for the previous contract still arrives.
  if (contractId_ == price.ContractNo) reference_ = price.Price;
}

void PriceAlertWin::OnPriceAlerts(const void* records, std::uint16_t count) {
  // Set even when the answer holds no alerts. From here on, newly arriving messages may bring up
  // the window, see OnAlertMessages.
  received_ = true;
  std::vector<TPriceAlert> copy(count);
  if (records != nullptr && count > 0) std::memcpy(copy.data(), records, sizeof(TPriceAlert) * count);
  list_.Merge(copy.data(), int(copy.size()), link_);
  PostUserMsg(kAlertMsgChanged, 0, 0);
}

void PriceAlertWin::OnPriceAlertsDeleted(const void* records, std::uint16_t count) {
  const char* keys = static_cast<const char*>(records);
  for (int i = 0; keys != nullptr && i < int(count); ++i) {
    char key[101] = {};
    // Keys lie one after another in fields of 101 bytes, so key 2 starts at byte 202. Copying 100
    // bytes into a zeroed buffer leaves the terminator in place.
    std::memcpy(key, keys + std::size_t(i) * 101, 100);
    list_.Remove(key);
  }
  PostUserMsg(kAlertMsgChanged, 0, 0);
}

void PriceAlertWin::OnAlertMessages(const void* records, std::uint16_t count) {
  Queued q;
  q.messages.resize(count);
  if (records != nullptr && count > 0) std::memcpy(q.messages.data(), records, sizeof(korvane::TAlertMessage) * count);
  // The last unit of each text is forced to zero, which ends the texts whatever was delivered.
  for (auto& m : q.messages) m.Key[200] = m.Text[200] = m.Time[200] = 0;
  // Messages that arrive before the first alert answer fill the grid without bringing up a hidden
  // window.
  q.maybeShow = count > 0 && received_;
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    queue_.push_back(std::move(q));
  }
  PostUserMsg(kAlertMsgQueued, 0, 0);
}

void PriceAlertWin::OnAlertMessagesRemoved(const void* keys, std::uint16_t count) {
  Queued q;
  // Removals go through the same queue as additions, so DrainQueue applies them in the order of
  // arrival. With separate queues a message could be removed before it was added and then stay.
  q.removal = true;
  const char16_t* k = static_cast<const char16_t*>(keys);
  for (int i = 0; k != nullptr && i < int(count); ++i) {
    korvane::TAlertMessage m{};
    std::memcpy(m.Key, k + std::size_t(i) * 201, sizeof m.Key);
    m.Key[200] = 0;
    q.messages.push_back(m);
  }
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    queue_.push_back(std::move(q));
  }
  PostUserMsg(kAlertMsgQueued, 0, 0);
}

void PriceAlertWin::OnStateChange(std::uint8_t state) {
  if (state != korvane::kStateReady || link_ == nullptr) return;
  bool expected = false;
  // The exchange lets one caller through, even if two threads came at once. Later ready states,
  // such as after a reconnect, do not send the queries again.
  if (!queried_.compare_exchange_strong(expected, true)) return;
  link_->QryAlertMessages();
  link_->PriceAlertQry();
}

// ---- The charts' price-line operations ----

int PriceAlertWin::Ask(VLForm* owner, unsigned number, bool question) {
  return ShowMsgBox(owner, number, question ? korvane::kBoxOkCancel : korvane::kBoxOk);
}

// Brings a price from a chart line onto the contract's tick. The callers look at endFalse, not at
// the result: true means they must stop and return false.
bool PriceAlertWin::RoundPlacedPrice(const char* id, double& price, VLForm* owner, bool moving, bool& endFalse) {
  endFalse = false;
  auto round = [&](int denominator, double tick, int precision) {
    // With tick 0.2 a price of 10.4 is left exactly as it is, while 10.33 goes to RoundToTick.
    // Prices with a denominator above 1 are not rounded, and a tick of 0 skips the division-based
    // test.
    if (denominator <= 1 && tick != 0 && !IsMultipleOf(price, tick, kEps)) price = RoundToTick(price, precision, tick);
  };
  if (const korvane::TContractEntry* c = FindContract(link_, id)) {
    if (c->Commodity != nullptr) {
      const korvane::TCommodityCore& core = c->Commodity->Core;
      if (IsSpreadCoverRefused(core)) {
        Ask(owner, 1546, false);
        endFalse = true;
        return false;
      }
      round(core.Denominator, core.TickSize, core.Precision);
    }
    return true;
  }
  korvane::TSpreadDefEntry def{};
  if (FindSpreadDef(link_, id, 'N', def)) {
    round(def.PriceDenominator, def.PriceTick, def.Precision);
    return true;
  }
  // An id that is neither a contract nor a spread stops the placing of a new line. Moving an
  // existing line goes on with the price unrounded.
  if (!moving) endFalse = true;
  return moving;
}

bool PriceAlertWin::AddPriceAlert(const char* contractId, double price, double currentPrice, VLForm* owner) {
  bool endFalse = false;
  RoundPlacedPrice(contractId, price, owner, false, endFalse);
  if (endFalse) return false;
  TPriceAlert a = NewPriceAlert(contractId);
  // When the contract already has an alert, Find replaces the blank record with it, so its other
  // conditions are sent along and kept. Otherwise the blank one from NewPriceAlert remains.
  const bool exists = list_.Find(contractId, a);
  // Tested after rounding, because rounding can move the price onto the current one. An alert
  // there would be neither above nor below the market.
  if (IsEqualDouble(price, currentPrice, kEps)) {
    Ask(owner, 1541, false);
    return false;
  }
  // With a current price of 100, a line at 95 is a lower alert: it takes LowerPrice1, or
  // LowerPrice2 when the first is in use. When both are taken the user is asked, and on consent
  // the second is replaced.
  const bool below = currentPrice > price;
  const std::size_t first = below ? kLower1 : kUpper1, second = below ? kLower2 : kUpper2;
  if (GetD(a, first) == kAlertUnsetPrice) {
    SetD(a, first, price);
  } else if (GetD(a, second) == kAlertUnsetPrice) {
    SetD(a, second, price);
  } else {
    if (Ask(owner, below ? 1543 : 1544, true) != korvane::kBoxFirst) return false;
    SetD(a, second, price);
  }
  // A new alert takes sound and repeat from the window's controls; an existing one keeps its own.
  if (!exists) {
    a.PlaySound = ui_.sound->GetChecked() != 0 ? 1 : 0;
    a.RepeatCount = ui_.repeat->GetCurSel() == 0 ? korvane::kAlertRepeatAlways : 1;
  }
  if (a.RepeatCount == 0) a.RepeatCount = 1;
  a.Enabled = 1;
  char now[21] = {};
  GetLocalTimeText(now, true);
  // The record may be an existing one, so its old text is cleared first. strncpy does not write
  // the last byte, which therefore has to be zero beforehand.
  std::memset(a.CreateTime, 0, sizeof a.CreateTime);
  std::strncpy(a.CreateTime, std::strlen(now) > 5 ? now + 5 : now, sizeof a.CreateTime - 1);
  const std::string remark = CutUtf8(Narrow(AlertEditText(ui_.remark).substr(0, 51)), 100);
  std::memset(a.Remark, 0, sizeof a.Remark);
  std::strncpy(a.Remark, remark.c_str(), sizeof a.Remark - 1);
  if (link_ != nullptr) link_->PriceAlertAdd(&a);
  return true;
}

bool PriceAlertWin::RemovePriceAlert(const char* contractId, double price) {
  TPriceAlert a;
  // A contract without an alert has nothing to remove: nothing is sent.
  if (!list_.Find(contractId, a)) return true;
  // The second slots are searched before the first ones, and the search ends at the first match.
  // If both slots hold the same price, one call removes one of them. Testing for the unset
  // constant keeps an empty slot from matching.
  for (std::size_t at : {kLower2, kLower1, kUpper2, kUpper1}) {
    if (GetD(a, at) != kAlertUnsetPrice && IsEqualDouble(GetD(a, at), price, kEps)) {
      SetD(a, at, kAlertUnsetPrice);
      break;
    }
  }
  if (link_ == nullptr) return true;
  // A record left without any condition is deleted at the server instead of being kept as an alert
  // that cannot fire; otherwise the changed record replaces the old one.
  if (NoConditionRemains(a))
    link_->PriceAlertDel(a.ContractNo);
  else
    link_->PriceAlertAdd(&a);
  return true;
}

bool PriceAlertWin::MovePriceAlert(const char* contractId, double oldPrice, double newPrice, double currentPrice,
                                   VLForm* owner) {
  TPriceAlert a = NewPriceAlert(contractId);
  list_.Find(contractId, a);
  bool endFalse = false;
  RoundPlacedPrice(contractId, newPrice, owner, true, endFalse);
  if (endFalse) return false;
  if (IsEqualDouble(newPrice, currentPrice, kEps)) {
    Ask(owner, 1541, false);
    return false;
  }
  // The order carries meaning: positions 0 and 1 are the lower prices, 2 and 3 the upper ones, and
  // "matched < 2" below relies on it.
  const std::size_t order[] = {kLower2, kLower1, kUpper2, kUpper1};
  int matched = -1;
  for (int i = 0; i < 4; ++i) {
    if (GetD(a, order[i]) != kAlertUnsetPrice && IsEqualDouble(GetD(a, order[i]), oldPrice, kEps)) {
      matched = i;
      break;
    }
  }
  if (matched < 0) {
    Ask(owner, 1542, false);
    return false;
  }
  const bool lower = matched < 2;
  // A lower alert at 95 with a current price of 100 that is dragged to 105 has crossed the market.
  // It must become an upper alert and so needs a free upper slot, or consent to replace
  // UpperPrice2. Dragged to 97 it stays in its own slot.
  const bool crossed = lower ? newPrice >= currentPrice : newPrice <= currentPrice;
  if (crossed) {
    const std::size_t first = lower ? kUpper1 : kLower1, second = lower ? kUpper2 : kLower2;
    if (GetD(a, first) == kAlertUnsetPrice) {
      SetD(a, first, newPrice);
    } else if (GetD(a, second) == kAlertUnsetPrice) {
      SetD(a, second, newPrice);
    } else {
      if (Ask(owner, lower ? 1544 : 1543, true) != korvane::kBoxFirst) return false;
      SetD(a, second, newPrice);
    }
    // The old slot is emptied only after the new price has found its place. If the user declines,
    // the method has already returned and nothing was sent.
    SetD(a, order[matched], kAlertUnsetPrice);
  } else {
    SetD(a, order[matched], newPrice);
  }
  if (a.RepeatCount == 0) a.RepeatCount = 1;
  if (link_ != nullptr) link_->PriceAlertAdd(&a);
  return true;
}

int PriceAlertWin::GetPriceAlert(const char* contractId, korvane::TPriceAlert* out) {
  TPriceAlert a;
  // Returns 0 and leaves out untouched for null arguments or a contract without an alert;
  // otherwise 1 with a copy, which later list changes do not reach.
  if (contractId == nullptr || out == nullptr || !list_.Find(contractId, a)) return 0;
  *out = a;
  return 1;
}

void RegisterPriceAlertWindow() {
  SetWindowFactory(Window::kPriceAlert, [](const WindowArgs& args) -> WindowRole* {
    auto* window = new PriceAlertWin(args.owner);
    // This position is the mark by which ShowInMode recognises a window not yet placed, so the two
    // must be changed together.
    window->VLForm::SetPos(100, 100);
    window->ApplyTheme();
    return window;
  });
}

}  // namespace autoorder
