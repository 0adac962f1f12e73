/*
 * Builds and runs the dialog that appends one bar series to a strategy configuration. A contract
 * reaches the content control's slot by two routes, a row picked in the tree window or a hit
 * picked in the search list, and both end in ChooseContract. The other controls are read only on
 * OK, when BuildSlot fills and validates the slot and Confirm checks the result against the
 * entries already configured. Finish and OnClose share one flag, so the owner is told of the end
 * once, whichever way the dialog goes. The tree and search windows are separate windows that
 * report back here, so their links are cut when the content control is destroyed.
 */
#include "AddContractDlg.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "CtrlGeometry.h"
#include "Globals.h"
#include "NameDecoder.h"
#include "Painter.h"
#include "QuantPalette.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/DataContainer.h"
#include "korvane/LangPackApi.h"
#include "korvane/MacroKeysApi.h"
#include "platform/Codepage.h"
#include "platform/WinTypes.h"

namespace quantdesk {

namespace {

using korvane::kit::TPainter;

// Capacity of each query buffer. Commodities, option series and option strikes are read as a
// single page; only the contract query in FillContractList goes on after a full one.
constexpr int kPage = 1024;
// Confirm appends only while fewer than ten series are configured.
constexpr int kMaxSlots = 10;
constexpr unsigned char kVkBack = 0x08, kVkDelete = 0x2E;

// The order here is the order of the exchange nodes in the tree.
const char* const kFixedExchanges[] = {"SPD",   "ZCE",  "SHFE", "DCE",   "CFFEX", "INE",  "GFEX", "SGE",
                                       "SSE",   "SZSE", "CBOT", "CME",   "COMEX", "NYMEX", "HKEX", "ICUS",
                                       "ICEU",  "LME",  "EUREX", "SGX",  "TOCOM", "BMD",  "KRX",  "OSE",
                                       "TFEX",  "DGCX", "CBOE", "ICSG",  "TAIFEX", "HNX", "FOREX"};
// These come at the very end of the tree, after the delayed markets.
const char* const kLastExchanges[] = {"TVCI", "TVFI"};
const wchar_t* const kPeriods[] = {L"1", L"2", L"3", L"5", L"10", L"15", L"30", L"60", L"120"};

// Lets BuildTree's general pass leave out the exchanges that its two fixed passes handle, so none
// of them appears twice.
bool IsListed(const char* code) {
  for (const char* e : kFixedExchanges)
    if (std::strcmp(e, code) == 0) return true;
  for (const char* e : kLastExchanges)
    if (std::strcmp(e, code) == 0) return true;
  return false;
}

// The part of a number after its n-th '|' (the whole number without one).
const char* AfterBar(const char* text, int n) {
  const char* p = text;
  for (int i = 0; i < n; ++i) {
    const char* bar = std::strchr(p, '|');
    // Too few bars gives back the whole text, not the part reached so far: with n = 3,
    // "ZCE|F|SR|609" gives "609" but "ZCE|F" stays "ZCE|F".
    if (!bar) return text;
    p = bar + 1;
  }
  return p;
}

// The letter after the first '|', 0 without one.
char TypeLetter(const char* number) {
  const char* bar = std::strchr(number, '|');
  return bar ? bar[1] : 0;
}

std::wstring CutWide(std::wstring text, std::size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}

// The field always ends in a zero and longer text is cut. The field is cleared first, so text must
// not point into it.
void CopyNarrow(char* field, std::size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}

// Empty or non-numeric text gives 0, which BuildSlot refuses as a count in mode 'Q'. Values beyond
// 32 bits stop at the limits instead of wrapping.
std::int32_t EditNumber(const VCEdit* edit) {
  const long long v = std::wcstoll(EditText(edit, 10).c_str(), nullptr, 10);
  return std::int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// The time fields stay zero, so the result is midnight of that day.
SYSTEMTIME DateOf(int year, int month, int day) {
  SYSTEMTIME t{};
  t.wYear = std::uint16_t(year);
  t.wMonth = std::uint16_t(month);
  t.wDay = std::uint16_t(day);
  return t;
}

}  // namespace

// Start mode, dates and counts are not part of the key, so the same contract, kind and period with
// another history length still counts as a duplicate. "ZCE|F|SR|609" with kind 'M' and period 5
// gives "ZCE|F|SR|609^M^5".
std::string SlotKey(const korvane::BarSeriesSlot& slot) {
  // One byte longer than the field, so a number that fills the field completely still ends in a
  // zero.
  char contract[sizeof slot.ContractNo + 1] = {};
  std::memcpy(contract, slot.ContractNo, sizeof slot.ContractNo);
  std::int32_t period = 0;
  // Copied bytewise from the field's offset, which works whatever the field's alignment in the
  // structure.
  std::memcpy(&period, reinterpret_cast<const char*>(&slot) + offsetof(korvane::BarSeriesSlot, KLineSlice),
              sizeof period);
  return std::string(contract) + "^" + std::string(1, slot.KLineType) + "^" + std::to_string(period);
}

std::wstring SeriesNodeText(const char* seriesNo, bool english) {
  static const wchar_t* const kMonths[] = {L" JAN", L" FEB", L" MAR", L" APR", L" MAY", L" JUN",
                                           L" JUL", L" AUG", L" SEP", L" OCT", L" NOV", L" DEC"};
  const char* bar = std::strrchr(seriesNo, '|');
  const std::string part = bar ? bar + 1 : seriesNo;
  // Only three or four characters are split into year and month, the last two being the month.
  // "2612" gives " DEC26"; "2613" has no such month and shows just "26". Other lengths, and
  // languages other than English, show the part unchanged.
  if (english && (part.size() == 3 || part.size() == 4)) {
    const std::string year = part.substr(0, part.size() - 2), month = part.substr(part.size() - 2);
    const bool digits = std::all_of(month.begin(), month.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int m = digits ? std::atoi(month.c_str()) : 0;
    const std::wstring y = korvane::common::DecodeName(year.c_str());
    if (m >= 1 && m <= 12) return CutWide(kMonths[m - 1] + y, 50);
    return CutWide(y, 50);
  }
  return CutWide(korvane::common::DecodeName(part.c_str()), 50);
}

std::string MainContractCode(const char* contractNo) {
  // EXCH|T|COMM|MONTH -> EXCH|Z|COMM|MAIN
  std::string code = contractNo;
  const std::size_t first = code.find('|');
  // Each missing part returns an empty string, which FillContractList takes as "this contract has
  // no main contract".
  if (first == std::string::npos || first + 1 >= code.size()) return {};
  const std::size_t second = code.find('|', first + 1);
  if (second == std::string::npos) return {};
  const std::size_t third = code.find('|', second + 1);
  if (third == std::string::npos) return {};
  // Replaces a single letter in place, so the bar positions found above stay valid for the cut
  // below: "ZCE|F|SR|609" becomes "ZCE|Z|SR|MAIN".
  code[first + 1] = 'Z';
  return code.substr(0, third + 1) + "MAIN";
}

// ---- FindEditCtrl ----

bool FindEditCtrl::SetFindText(const std::wstring& text) {
  SetText(text.c_str());
  return true;
}

void FindEditCtrl::MsgKeyChar(wchar_t& ch) {
  // Enter, Escape and the other control characters are keys, not text
  // (Backspace searches from its key-down).
  const bool typed = ch >= 0x20 && ch != 0x7F;
  // The base class handles the character first, because Search reads the text back from the edit.
  QEditCtrl::MsgKeyChar(ch);
  if (typed && owner_) owner_->Search();
}

void FindEditCtrl::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  // Kept because the base handler receives vkey by reference and may change it.
  const unsigned key = vkey;
  QEditCtrl::MsgKeyDown(vkey, flags);
  if (!owner_) return;
  if (key == kVkDelete || key == kVkBack) owner_->Search();
  // Comes after the search, so the key acts on the list of the new results.
  owner_->ListKey(key);
}

void FindEditCtrl::MsgDBClick(unsigned short keys, int x, int y) {
  QEditCtrl::MsgDBClick(keys, x, y);
  if (owner_) owner_->OnDropDown(0);
}

// ---- AddContractCtrl ----

AddContractCtrl::AddContractCtrl(AddContractDlg* dialog) : dialog_(dialog) {
  // Clears padding as well, since the slot is later copied as raw bytes.
  std::memset(&slot, 0, sizeof slot);
  // Holds only until BuildSlot replaces it with the number from the fourth row.
  slot.DataMaxLen = 2000;
  find = new FindEditCtrl(this);
  find->SetCharCase(VC_CHAR_CASE_UPPER);
  find->SetMaxLength(127);
  // The ids 1 and 2 come back as controlId in OnSelect, which reacts to 1 alone.
  kindList = new ComboBoxCtrl(1, this);
  periodList = new ComboBoxCtrl(2, this);
  for (QRadioBox*& box : modeBox) box = new QRadioBox();
  startEdit = new CFTimeEditCtrl(true);
  endEdit = new CFTimeEditCtrl(true);
  countEdit = new QEditCtrl();
  maxLenEdit = new QEditCtrl();
  AddChild(find);
  AddChild(kindList);
  AddChild(periodList);
  for (QRadioBox* box : modeBox) AddChild(box);
  AddChild(startEdit);
  AddChild(endEdit);
  AddChild(countEdit);
  AddChild(maxLenEdit);
  // Needs every control created and added: it sets them all up and then walks the child list to
  // hook the focus handler.
  ResetFields();
  // The tree callback is static and finds its control through this pointer.
  holder.ctrl = this;
}

AddContractCtrl::~AddContractCtrl() {
  if (searchList) {
    // The list's link back is cleared before closing, so the close cannot call into an object that
    // is being destroyed.
    if (searchList->List()) searchList->List()->spi = nullptr;
    searchList->Close();
  }
  // A tree window still open reports to nobody from now on.
  if (holder.tree) holder.tree->SetCallback(nullptr, nullptr);
}

void AddContractCtrl::FillPeriods() {
  for (int i = 0; i < int(std::size(kPeriods)); ++i) periodList->SetItem(i, kPeriods[i], nullptr);
  periodList->selected = 0;
}

void AddContractCtrl::ResetFields() {
  for (ComboBoxCtrl* list : {kindList, periodList}) {
    list->backColour = QuantColour(kRoleLightFill);
    list->frameColour = QuantColour(kRoleListFrame);
  }
  // The order of the four kinds is fixed by BuildSlot, which maps the index to 'T', 'T', 'M' and
  // 'D'.
  for (int i = 0; i < 4; ++i) kindList->SetItem(i, QuantText(75 + i).c_str(), nullptr);
  kindList->selected = 2;
  FillPeriods();
  for (int i = 0; i < 4; ++i) {
    QRadioBox* box = modeBox[i];
    box->SetBackColor(QuantColour(kRoleDialogBack), VC_STATUS_ALL);
    box->SetTextColor(QuantColour(kRoleLabelText), VC_STATUS_ALL);
    box->SetFont(L"SimSun", 12, DWRITE_FONT_WEIGHT_NORMAL);
    box->SetText(QuantText(80 + i).c_str());
    box->groupContext = this;
    box->onGroup = &AddContractCtrl::OnModeBox;
  }
  for (CFTimeEditCtrl* edit : {startEdit, endEdit}) {
    edit->SetBackColor(QuantColour(kRoleLightFill), VC_STATUS_ALL);
    edit->SetFrameColor(QuantColour(kRoleEditFrame), VC_STATUS_ALL);
    edit->SetFrameColor(QuantColour(kRoleHoverFrame), VC_STATUS_HOVER);
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  startEdit->SetDateTime(DateOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
  // A far end date, so that a user who enters only a start date passes the end-before-start check.
  endEdit->SetDateTime(DateOf(2099, 1, 1));
  // The checked box and the start type 'Q' set below must agree; OnModeBox keeps them in step only
  // from the first click on.
  for (int i = 0; i < 4; ++i) modeBox[i]->SetChecked(i == 2 ? 1 : 0);
  for (QEditCtrl* edit : {static_cast<QEditCtrl*>(find), countEdit, maxLenEdit}) SetQEditColours(edit, true);
  countEdit->SetText(L"2000");
  maxLenEdit->SetText(L"200");
  slot.KLineStartType = 'Q';
  // Focus-loss close: every child's kill focus (at most 16).
  VLCtrl* children[16] = {};
  // The constructor adds eleven children, so sixteen leaves room. A control added past that limit
  // would not trigger the focus-loss close.
  const int n = std::clamp(GetChildCtrls(children, 16), 0, 16);
  for (int i = 0; i < n; ++i)
    if (auto* child = dynamic_cast<VCBaseCtrl*>(children[i]))
      child->SetOnKillFocus(this, static_cast<VCOnNotify>(&AddContractCtrl::OnChildKillFocus));
}

void AddContractCtrl::Layout(float w, float h) {
  width_ = w;
  SetSize(w, h);
  // Base controls are sized through VCBaseCtrl, so that the SetSize of that class is the one
  // called.
  auto place = [](VLCtrl* c, float x, float y, float cw, float ch) {
    c->SetPos(x, y);
    if (auto* b = dynamic_cast<VCBaseCtrl*>(c))
      b->SetSize(cw, ch);
    else
      c->SetSize(cw, ch);
    c->Show();
  };
  place(find, 90, 10, 119, 25);
  kindList->SetPos(90, 41);
  kindList->SetSize(119, 25);
  periodList->SetPos(90, 72);
  periodList->SetSize(119, 25);
  kindList->Show();
  periodList->Show();
  place(maxLenEdit, 90, 103, 119, 25);
  place(modeBox[0], 10, 165, 160, 25);
  place(modeBox[1], 10, 196, 80, 25);
  // The date edits hold date and time: wider than the lists, to the right
  // margin.
  place(startEdit, 90, 196, w - 96, 25);
  place(endEdit, 90, 227, w - 96, 25);
  place(modeBox[2], 10, 258, 80, 25);
  place(countEdit, 90, 258, 80, 25);
  place(modeBox[3], 10, 289, 160, 25);
  // Used both for drawing the arrow and for the hit test in OnMouseDown.
  treeGlyph = {w - 21, 10, w, 35};
  // Each entry is a text id with its rectangle; the rows match the controls placed above.
  labels_ = {{72, {10, 10, 90, 35}},     {73, {10, 41, 90, 66}},   {74, {10, 72, 90, 97}},
             {248, {10, 103, 90, 128}},  {79, {10, 142, w - 10, 159}}, {312, {36, 227, 90, 252}},
             {84, {172, 258, w, 283}}};
}

void AddContractCtrl::OnDraw(void* renderTarget, char) {
  QuantGlobals& g = Globals();
  TPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  DrawDialogLabels(painter, this, labels_, g.text12);
  painter.DrawText(L"\xE690", treeGlyph, QuantColour(kRoleArrow), g.icon20, 0, 2);
  // Separates the series rows, which end at 128, from the history modes, whose caption starts at
  // 142.
  painter.DrawLine(10, 136.5f, w - 10, 136.5f, QuantColour(kRoleFrame), 1);
}

void AddContractCtrl::OnMouseDown(unsigned short keys, int x, int y) {
  if ((keys & 1) && PointInRect(treeGlyph, x, y)) OnDropDown(0);
}

void AddContractCtrl::OnModeBox(void* context, QRadioBox* box) {
  auto* self = static_cast<AddContractCtrl*>(context);
  // Same order as modeBox: the index of the clicked box selects the start type.
  static const char kModes[] = {'A', 'D', 'Q', 'N'};
  for (int i = 0; i < 4; ++i) {
    if (self->modeBox[i] != box) continue;
    // Unchecks the other three as well, which is what makes the boxes exclusive.
    for (int k = 0; k < 4; ++k) self->modeBox[k]->SetChecked(k == i ? 1 : 0);
    self->slot.KLineStartType = kModes[i];
  }
  self->Redraw();
}

void AddContractCtrl::OnSelect(int controlId, int index, void*) {
  if (controlId != 1) return;
  // The first kind has no period: the list is reduced to a single "0" and locked, so BuildSlot
  // reads a slice of 0.
  if (index == 0) {
    periodList->ClearItems();
    periodList->SetItem(0, L"0", nullptr);
    periodList->selected = 0;
    periodList->SetEnabled(0);
  } else if (!periodList->Enabled()) {
    // Reached only when coming from the first kind. Changing among the other three leaves the list
    // alone, and so keeps the chosen period.
    periodList->SetEnabled(1);
    periodList->ClearItems();
    FillPeriods();
  }
  Redraw();
}

// The member slot is updated as checks proceed, but *out is written only on success, so a refused
// attempt leaves the caller's slot untouched.
int AddContractCtrl::BuildSlot(korvane::BarSeriesSlot* out) {
  if (std::strlen(slot.ContractNo) < 2) return kNoContract;
  // Indices 0 and 1 both give 'T' and differ only in the slice: index 0 has 0, index 1 with period
  // "5" has 5.
  const int kind = kindList->selected;
  if (kind == 0 || kind == 1)
    slot.KLineType = 'T';
  else if (kind == 2)
    slot.KLineType = 'M';
  else if (kind == 3)
    slot.KLineType = 'D';
  const auto& periods = periodList->Items();
  const int p = periodList->selected;
  // Without a valid selection the slice is 0.
  slot.KLineSlice = p >= 0 && std::size_t(p) < periods.size()
                        ? std::int32_t(std::wcstol(periods[std::size_t(p)].text.c_str(), nullptr, 10))
                        : 0;
  slot.KLineDate = std::uint64_t(startEdit->GetDateTimeValue()) * 1000;
  slot.KLineEndDate = std::uint64_t(endEdit->GetDateTimeValue()) * 1000;
  const std::int32_t count = EditNumber(countEdit);
  slot.KLineCount = std::uint32_t(count);
  // Only the values the chosen mode depends on are checked; the others are stored as they are. An
  // end equal to the start is accepted.
  if (slot.KLineStartType == 'D') {
    if (slot.KLineDate == 0) return kNoStart;
    if (slot.KLineEndDate < slot.KLineDate) return kEndBeforeStart;
  } else if (slot.KLineStartType == 'Q' && count == 0) {
    return kNoCount;
  }
  slot.DataMaxLen = std::uint32_t(EditNumber(maxLenEdit));
  std::memcpy(out, &slot, sizeof slot);
  return kSlotOk;
}

// ---- The tree ----

void AddContractCtrl::OnDropDown(int) {
  korvane::IFuncFactory* funcs = Globals().funcPanels;
  VLForm* form = GetOwnerForm();
  if (!funcs || !form) return;
  // Covers the time in which the new window takes the focus, so that OnChildKillFocus does not
  // cancel the dialog.
  opening = true;
  // An earlier window loses its callback before its pointer is replaced; otherwise it would go on
  // reporting to this control.
  if (holder.tree) holder.tree->SetCallback(nullptr, nullptr);
  holder.tree = funcs->CreateTradeSelContract(form, 0);
  if (holder.tree) {
    BuildTree(holder.tree);
    holder.tree->EndTree();
    FillContractList(holder.tree);
    // Set after the tree and list are filled, so events raised while filling do not reach
    // OnTreeEvent.
    holder.tree->SetCallback(&holder, &AddContractCtrl::OnTreeEvent);
    const POINT at = ScreenBelow(find);
    holder.tree->ShowAt(at.x, at.y);
  }
  opening = false;
}

// Uses the client link without a check; BuildTree returns early when there is none.
void AddContractCtrl::AddCommodities(korvane::ITradeSelContract* tree, const char* exchange, int level) {
  korvane::IClientLink* link = Globals().clientLink;
  std::vector<const korvane::TCommodityEntry*> list(kPage);
  const int n = std::clamp(link->GetCommodities(exchange, nullptr, list.data(), kPage, true), 0, kPage);
  // 1033 is the Windows language id of US English.
  const bool english = Globals().lang && Globals().lang->GetLangId() == 1033;
  for (int i = 0; i < n; ++i) {
    const korvane::TCommodityCore& core = list[std::size_t(i)]->Core;
    char number[sizeof core.CommodityNo + 1] = {};
    std::memcpy(number, core.CommodityNo, sizeof core.CommodityNo);
    if (core.CommodityType == 'D' || core.CommodityType == 'G' || !std::strchr(number, '|')) continue;
    std::wstring text = korvane::common::DecodeName(core.Name, sizeof core.Name);
    static const char kKinds[] = "FOZSMT";
    // The letter's position selects the suffix text: 'O' is at index 1 and gives text 86. For a
    // letter of 0, strchr finds the string's own terminator, which the test of *k rejects.
    if (const char* k = std::strchr(kKinds, TypeLetter(number)); k && *k) text += QuantText(85 + int(k - kKinds));
    tree->AddNode(CutWide(text, 60).c_str(), number, level, false);
    // Options get one more level, with a node for each series; other commodities list their
    // contracts directly.
    if (TypeLetter(number) != 'O') continue;
    std::vector<const korvane::TSeriesEntry*> series(kPage);
    const int m = std::clamp(link->GetOptionSeries(number, nullptr, series.data(), kPage, true), 0, kPage);
    for (int s = 0; s < m; ++s) {
      char seriesNo[sizeof series[0]->SeriesNo + 1] = {};
      std::memcpy(seriesNo, series[std::size_t(s)]->SeriesNo, sizeof series[0]->SeriesNo);
      tree->AddNode(SeriesNodeText(seriesNo, english).c_str(), seriesNo, level + 1, false);
    }
  }
}

void AddContractCtrl::AddExchange(korvane::ITradeSelContract* tree, const korvane::TExchangeEntry* exchange,
                                  int level) {
  char code[sizeof exchange->Info.ExchangeNo + 1] = {};
  std::memcpy(code, exchange->Info.ExchangeNo, sizeof exchange->Info.ExchangeNo);
  const std::wstring text = korvane::common::DecodeName(code) + L"\x3010" +
                            korvane::common::DecodeName(exchange->Info.ExchangeName, sizeof exchange->Info.ExchangeName) +
                            L"\x3011";
  // The code is stored as node data, and FillContractList later reads it back as the parent of a
  // commodity.
  tree->AddNode(CutWide(text, 127).c_str(), code, level, false);
  AddCommodities(tree, code, level + 1);
}

void AddContractCtrl::BuildTree(korvane::ITradeSelContract* tree) {
  korvane::IClientLink* link = Globals().clientLink;
  if (!link) return;
  auto addKnown = [&](const char* code) {
    const korvane::TExchangeEntry* one = nullptr;
    // Exchanges without commodities are left out, so the tree has no empty branches from this
    // list.
    if (link->GetExchanges(code, &one, 1, false) == 1 && one && link->GetCommodityCount(code) > 0)
      AddExchange(tree, one, 1);
  };
  for (const char* code : kFixedExchanges) addKnown(code);
  std::vector<const korvane::TExchangeEntry*> all(128);
  const int n = std::clamp(link->GetExchanges(nullptr, all.data(), 128, true), 0, 128);
  std::vector<const korvane::TExchangeEntry*> delayed;
  for (int i = 0; i < n; ++i) {
    char code[sizeof all[0]->Info.ExchangeNo + 1] = {};
    std::memcpy(code, all[std::size_t(i)]->Info.ExchangeNo, sizeof all[0]->Info.ExchangeNo);
    if (IsListed(code) || link->GetCommodityCount(code) <= 0) continue;
    // A '*' in the code marks an exchange for the delayed group. These are collected first,
    // because their group node must be added before them and only if there are some.
    if (std::strchr(code, '*'))
      delayed.push_back(all[std::size_t(i)]);
    else
      AddExchange(tree, all[std::size_t(i)], 1);
  }
  if (!delayed.empty()) {
    tree->AddNode(QuantText(92).c_str(), holder.delayedMarket, 1, false);
    // One level deeper than the other exchanges, so their commodities are at level 3 and option
    // series at level 4.
    for (const korvane::TExchangeEntry* e : delayed) AddExchange(tree, e, 2);
  }
  for (const char* code : kLastExchanges) addKnown(code);
}

void AddContractCtrl::FillContractList(korvane::ITradeSelContract* tree) {
  korvane::IClientLink* link = Globals().clientLink;
  tree->ClearList();
  if (!link) return;
  char node[101] = {}, parent[101] = {};
  int level = 0;
  // Level 1 holds exchanges and the group node, which have no contracts of their own.
  if (!tree->GetSelectedNode(node, sizeof node, &level) || level == 1) return;
  tree->GetSelectedParent(parent, sizeof parent);
  // A grouping parent means the selected node is itself an exchange, so the list stays empty here
  // too.
  if (std::strcmp(parent, holder.otherExchange) == 0 || std::strcmp(parent, holder.delayedMarket) == 0) return;
  auto tail = [](const char* number) { return CutWide(korvane::common::DecodeName(AfterBar(number, 3)), 100); };
  // An option parent means the node is a series. With the option commodity itself selected, the
  // parent is an exchange code without a bar, and the code goes on to the plain contract query.
  if (TypeLetter(parent) == 'O') {
    std::vector<const korvane::TStrikeEntry*> rows(kPage);
    const int n = std::clamp(link->GetOptionContractsByIndex(node, 0, rows.data(), kPage, true), 0, kPage);
    for (int i = 0; i < n; ++i)
      for (const korvane::TContractEntry* c : {rows[std::size_t(i)]->Call, rows[std::size_t(i)]->Put})
        if (c) tree->AddListRow(tail(c->ContractNo).c_str(), reinterpret_cast<std::uintptr_t>(c), "0");
    return;
  }
  // Matches "SPD" alone or followed by a bar, not a longer code that merely begins with it.
  const bool spread = std::strncmp(parent, "SPD", 3) == 0 && (parent[3] == 0 || parent[3] == '|');
  std::vector<const korvane::TContractEntry*> page(kPage);
  std::string start;
  // A page with fewer than 1024 contracts is the last; a full one leads to another query, started
  // from its last contract.
  for (;;) {
    const int n =
        std::clamp(link->GetContracts(node, start.empty() ? nullptr : start.c_str(), page.data(), kPage, true), 0, kPage);
    for (int i = 0; i < n; ++i) {
      const korvane::TContractEntry* c = page[std::size_t(i)];
      char shown[101] = {};
      CopyNarrow(shown, sizeof shown, c->ContractNo);
      // Only the displayed text changes; the row still carries the pointer to the contract entry.
      if (spread) link->GetContractCodeInfo(c->ContractNo, shown);
      const char* flag = "0";
      const korvane::TContractEntry* found = nullptr;
      if (link->GetContracts(nullptr, c->ContractNo, &found, 1, false) == 1 && found &&
          (!found->Commodity || found->Commodity->Core.CommodityType == 'F')) {
        // The flag is "1" when the commodity's main code currently resolves to this very contract:
        // for "ZCE|F|SR|609", when "ZCE|Z|SR|MAIN" leads to the same number. Commodities of a type
        // other than 'F' keep "0".
        const std::string main = MainContractCode(c->ContractNo);
        const korvane::TContractEntry* real = main.empty() ? nullptr : link->GetVirtualContract(main.c_str());
        if (real && std::strncmp(real->ContractNo, c->ContractNo, sizeof real->ContractNo) == 0) flag = "1";
      }
      tree->AddListRow(tail(shown).c_str(), reinterpret_cast<std::uintptr_t>(c), flag);
    }
    if (n < kPage) break;
    start = page[kPage - 1]->ContractNo;
  }
}

void AddContractCtrl::ChooseContract(const char* code, bool storeRaw) {
  korvane::IClientLink* link = Globals().clientLink;
  char shown[101] = {};
  // The code itself is the fallback text when there is no client link.
  CopyNarrow(shown, sizeof shown, code);
  if (link) link->GetContractCodeInfo(code, shown);
  shown[100] = 0;
  // Shows the name in its own case; the next Search switches back to upper case.
  find->SetCharCase(VC_CHAR_CASE_NORMAL);
  find->SetFindText(CutWide(korvane::common::DecodeName(shown), 100));
  find->Redraw();
  // A tree row stores the contract's own number, while a search hit stores the code that
  // GetContractCodeInfo returned.
  CopyNarrow(slot.ContractNo, sizeof slot.ContractNo, storeRaw ? code : shown);
}

void AddContractCtrl::OnTreeEvent(void* context, korvane::ITradeSelContract* tree, int event, bool*) {
  auto* holder = static_cast<ContractTreeHolder*>(context);
  if (!holder || !holder->ctrl || !tree) return;
  AddContractCtrl* self = holder->ctrl;
  if (event == 0) {
    self->FillContractList(tree);
  } else if (event == 8) {
    korvane::SelContractItem row{};
    if (!tree->GetSelectedRow(&row) || row.Value == 0) return;
    // The row value is the entry pointer passed to AddListRow, so the entry must still exist when
    // the row is picked.
    const auto* contract = reinterpret_cast<const korvane::TContractEntry*>(std::uintptr_t(row.Value));
    self->find->SetText(L"");
    self->ChooseContract(contract->ContractNo, true);
  } else if (event == 10) {
    // Compared first, so that a closing window cannot clear the pointer to a newer one.
    if (holder->tree == tree) holder->tree = nullptr;  // the window closes itself
    self->find->SetFocus();
  }
}

// ---- The search ----

void AddContractCtrl::Search() {
  find->SetCharCase(VC_CHAR_CASE_UPPER);
  const std::string text = platform::FromWide(EditText(find, 127), platform::kCodePageUtf8).substr(0, 127);
  VLForm* form = GetOwnerForm();
  if (!form) return;
  if (!searchList) {
    // Created on the first search and reused for the following ones until OnMenuClose drops it.
    searchList = new QMenuForm(form, this);
    if (QMenuCtrl* list = searchList->List()) {
      list->menuMode = false;
      list->itemWidth = 120;
      list->itemHeight = 250;
    }
  }
  if (QMenuCtrl* list = searchList->List()) {
    // The items point into hits_, so they are removed before those records are freed below.
    list->items.clear();
    list->selected = 0;
    list->firstVisible = 0;
  }
  hits_.clear();
  if (korvane::IQuickData* macros = Globals().macroKeys) {
    korvane::TContainer found(true);
    macros->SearchMacros(text.c_str(), &found);
    for (int i = 0; i < found.Count(); ++i) {
      const auto& r = found.Get<korvane::TMacroRecord>(std::uint32_t(i));
      if (r.Kind != korvane::kMacroContract) continue;
      // The found container ends with this block, so each record is copied. Separate allocations
      // keep the item pointers valid while the vector grows.
      auto copy = std::make_unique<korvane::TMacroRecord>(r);
      // OnMenuItem passes this field on as a C string.
      copy->ContractId[sizeof copy->ContractId - 1] = 0;
      hits_.push_back(std::move(copy));
    }
  }
  for (std::size_t i = 0; i < hits_.size(); ++i)
    searchList->AddItem(int(i), CutWide(korvane::common::DecodeName(hits_[i]->Key, sizeof hits_[i]->Key), 127).c_str(),
                        hits_[i].get());
  const POINT at = ScreenBelow(find);
  searchList->Popup(at.x, at.y);
}

void AddContractCtrl::ListKey(unsigned vkey) {
  if (searchList && searchList->List()) searchList->List()->OnKey(vkey);
}

void AddContractCtrl::OnMenuItem(QMenuItem* item) {
  if (!item || !item->data) return;
  ChooseContract(static_cast<const korvane::TMacroRecord*>(item->data)->ContractId, false);
}

// Without this, the next Search would fill a closed window instead of creating a new one.
void AddContractCtrl::OnMenuClose() { searchList = nullptr; }

// ---- Focus-loss close ----

void AddContractCtrl::OnChildKillFocus(void*) {
  POINT pointer{};
  // With the pointer inside the dialog, edges included, the focus is taken to be moving between
  // its own controls. If the position cannot be read, only the window tests below decide.
  if (ComGetCursorPos(&pointer)) {
    int x = 0, y = 0;
    dialog_->GetPos(x, y);
    unsigned w = 0, h = 0;
    dialog_->GetSize(w, h);
    if (pointer.x >= x && pointer.x <= x + int(w) && pointer.y >= y && pointer.y <= y + int(h)) return;
  }
  if (dialog_->IsActiveWindow() || opening || (searchList && searchList->IsActiveWindow())) return;
  dialog_->Finish(1);
}

// ---- AddContractDlg ----

AddContractDlg::AddContractDlg(VLForm* owner, korvane::StrategyConfig* config, void* callbackOwner, Callback callback)
    : BaseDlg(owner), config_(config), callbackOwner_(callbackOwner), callback_(callback) {
  // 381 for the rows and buttons, and the title bar above them.
  width = 235;
  height = 381 + 30;
  if (TitleBar()) {
    TitleBar()->icon = 0xE604;
    TitleBar()->SetTitle(QuantText(71).c_str());
  }
}

void AddContractDlg::InitCtrls() {
  auto handler = [this](DlgButton* b, DlgButton::Action a) { OnButton(b, a); };
  // The controls are created once; a later call only places and shows them again.
  if (!cancel_) {
    cancel_ = new AddContractButton(QuantText(63).c_str(), handler);
    ok_ = new AddContractButton(QuantText(62).c_str(), handler);
    content_ = new AddContractCtrl(this);
    AddInline(content_);
    AddInline(ok_);
    AddInline(cancel_);
  }
  const float W = float(width), H = float(height);
  cancel_->Place(W - 95, H - 45);
  ok_->Place(40, H - 45);
  content_->SetPos(1, 30);
  // For a width of 235 this gives 233, leaving one unit free on each side, as the content starts
  // at x = 1.
  content_->Layout(float(int(W - 1.5f)), 325);
  content_->Show();
  ok_->Show();
  cancel_->Show();
  Show();
  content_->find->SetFocus();
}

void AddContractDlg::ShowAt(int x, int y) {
  if (BaseDlgCtrl* bar = TitleBar()) {
    bar->SetPos(0, 0);
    bar->SetSize(float(width), float(height));
    bar->Layout();
    bar->Show();
  }
  // The size is set before InitCtrls, which also shows the window.
  SetSize(unsigned(width), unsigned(height));
  SetPos(x, y);
  InitCtrls();
}

bool AddContractDlg::Confirm() {
  korvane::BarSeriesSlot fresh{};
  std::memset(&fresh, 0, sizeof fresh);
  fresh.DataMaxLen = 2000;
  int result = content_->BuildSlot(&fresh);
  if (result == AddContractCtrl::kSlotOk && config_) {
    const std::string key = SlotKey(fresh);
    // The stored count is limited to 50 before it is used as an index. The unary plus makes a
    // temporary, so std::min does not bind a reference to the field itself.
    const std::uint32_t count = std::min<std::uint32_t>(+config_->ContCount, 50);
    for (std::uint32_t i = 0; i < count && result == AddContractCtrl::kSlotOk; ++i)
      if (SlotKey(config_->ContValue[i]) == key) result = AddContractCtrl::kSameOrFull;
    // A full list is refused with the same result as a duplicate, so both show the same message.
    if (result == AddContractCtrl::kSlotOk && count < std::uint32_t(kMaxSlots)) {
      std::memcpy(&config_->ContValue[count], &fresh, sizeof fresh);
      config_->ContCount = count + 1;
      return true;
    }
    result = AddContractCtrl::kSameOrFull;
  } else if (result == AddContractCtrl::kSlotOk) {
    result = -1;  // no configuration: an empty message
  }
  // Indexed by BuildSlot's result codes, so it must follow the order of that enum: 4 gives text
  // 311, 5 gives 313. The -1 set above falls outside and selects text 0.
  static const int kTexts[] = {0, 140, 141, 142, 311, 313};
  ShowDialogMessage(this, result >= 1 && result <= 5 ? kTexts[result] : 0);
  return false;
}

void AddContractDlg::Finish(int flag) {
  if (finished_) return;
  // Set before the callback and EndDialog, so a focus loss they cause, which calls Finish again,
  // has no effect.
  finished_ = true;
  if (callback_) callback_(callbackOwner_, flag);
  EndDialog(flag == 0 ? 0 : 1);
}

void AddContractDlg::OnClose() {
  // The close box: cancelled (BaseDlg ends the dialog afterwards).
  if (finished_) return;
  // Marks the end here too, so that a later Finish does not notify the owner a second time.
  finished_ = true;
  if (callback_) callback_(callbackOwner_, 1);
}

void AddContractDlg::OnButton(DlgButton* button, DlgButton::Action action) {
  if (action == DlgButton::kEscape || button == cancel_) {
    Finish(1);
    return;
  }
  // A refused series leaves the dialog open with its entries, so the user can correct them.
  if (Confirm()) Finish(0);
}

}  // namespace quantdesk
