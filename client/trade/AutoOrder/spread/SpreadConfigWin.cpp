/*
 * Runs the modal dialog that defines a new spread or edits a stored one. InitNew or SetSpread
 * fills the controls before ShowDlg; a confirm then reads them into one record, gives it a key,
 * checks it and hands it to ClientLink. The key and formula remembered at load time decide whether
 * that confirm keeps the old key or builds a new one. The window factory hands out a handle rather
 * than the dialog itself, and a flag shared by the two tells the handle when the dialog has
 * deleted itself.
 */
#include "SpreadConfigWin.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "ChasePriceSettingWin.h"
#include "ContractCodes.h"
#include "ControlThemes.h"
#include "Globals.h"
#include "Log.h"
#include "Palette.h"
#include "PriceAlertList.h"
#include "SpreadFormula.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"

namespace autoorder {

namespace {

constexpr wchar_t kSpreadConfigIcon = 0xE604;
constexpr unsigned char kSpreadKeyEsc = 0x1B, kSpreadKeyEnter = 0x0D;
// Counted in UTF-8 bytes, not characters: ReadRecord cuts the converted name to this length.
constexpr std::size_t kSpreadNameBytes = 50;
constexpr std::size_t kSpreadFieldChars = 100;
constexpr int kSpreadRatioMin = 0, kSpreadTickMin = -999, kConfigWheelMax = 99999;
// These two belong together: a ratio edit of three characters can show 999 at most. Change one and
// the wheel can step to a number the edit cuts.
constexpr int kSpreadRatioDigits = 3, kSpreadRatioTop = 999;

// Price-list selection <-> stored price code.
constexpr std::uint8_t kSpreadPriceCodes[4] = {1, 2, 0, 3};
// The inverse of kSpreadPriceCodes, so both must change together: list position 2 stores code 0,
// and code 0 selects position 2 again. An unknown code shows the first entry, which is saved as
// code 1.
int SpreadPriceChoice(int code) {
  switch (code) {
    case 0: return 2;
    case 1: return 0;
    case 2: return 1;
    case 3: return 3;
    default: return 0;
  }
}
// Priority-list selection <-> stored priority.
std::uint16_t SpreadPriorityOf(int choice) {
  // Positions 1 to 8 are stored as they are, position 9 as 10, and position 0 as 9. A list without
  // a selection (-1) therefore also gives 9.
  if (choice >= 1 && choice <= 8) return std::uint16_t(choice);
  return choice == 9 ? 10 : 9;
}
// Undoes SpreadPriorityOf: 9 comes back as position 0 and 10 as position 9. An unknown stored
// value also shows position 0, so the next save writes it as 9.
int SpreadPriorityChoice(int priority) {
  if (priority >= 1 && priority <= 8) return priority;
  return priority == 10 ? 9 : 0;
}

std::wstring SpreadEditText(const VCEdit* edit) {
  wchar_t buf[256] = {};
  edit->GetText(buf, 255);
  return buf;
}

// The decimal number of an edit; 0 for a text that is not one.
long SpreadEditNumber(const VCEdit* edit) {
  const std::wstring text = SpreadEditText(edit);
  wchar_t* end = nullptr;
  const long v = std::wcstol(text.c_str(), &end, 10);
  // wcstol leaves end at the start when it read no digits, as for an empty text or a lone minus
  // sign. Trailing characters are ignored: "12x" gives 12.
  return end == text.c_str() ? 0 : v;
}

void SpreadSetNumber(VCEdit* edit, long long value) {
  edit->SetText(std::to_wstring(value).c_str());
}

// Clears the whole field first and copies at most size - 1 bytes, so the result is terminated and
// no old bytes stay behind it. The cut counts bytes and can split a multibyte character, which is
// why ReadRecord shortens the name with CutUtf8 beforehand.
void SpreadCopyText(char* out, std::size_t size, const std::string& text) {
  std::memset(out, 0, size);
  std::strncpy(out, text.c_str(), size - 1);
}

}  // namespace

// An empty formula gives an empty key. Otherwise the key comes from the formula together with the
// leg contracts, so the same formula over other contracts is built anew from those. The formula is
// copied into a buffer whose last byte stays zero, which terminates it even when 100 characters
// are in use.
std::string BuildSpreadKey(const korvane::TSpreadConfig& record) {
  if (record.Formula[0] == 0) return {};
  char formula[101] = {};
  std::memcpy(formula, record.Formula, sizeof formula - 1);
  char out[101] = {};
  FormulaToSpreadKey(formula, record.LegContract, out);
  return std::string(out, strnlen(out, kSpreadFieldChars));
}

// CreateControls must run before Layout, because Layout applies the theme through the control
// pointers. The tag is kept to be passed along with each SpreadConfigAdd and SpreadConfigDel call.
SpreadConfigWin::SpreadConfigWin(VLForm* owner, int tag) : BaseDlg(owner, true), tag_(tag) {
  SetTitleIcon(kSpreadConfigIcon);
  CreateControls();
  Layout();
}

namespace {
SpreadConfigWin* g_runningSpreadConfig = nullptr;
}  // namespace

// Clears the running pointer only if it is this dialog's, so that another dialog's run stays
// visible through Running(). Setting the flag is how the handle learns that its pointer must no
// longer be used.
SpreadConfigWin::~SpreadConfigWin() {
  if (g_runningSpreadConfig == this) g_runningSpreadConfig = nullptr;
  if (gone_ != nullptr) *gone_ = true;
}

SpreadConfigWin* SpreadConfigWin::Running() { return g_runningSpreadConfig; }

// The control ids matter to the callbacks: the code edits and the price lists use the leg index 0
// to 3, which OnCodeSelected and OnSelChange take as an index into the leg rows. The other lists
// have ids 4 to 9 and no listener, so their changes are read only at confirm.
void SpreadConfigWin::CreateControls() {
  VLCtrl* client = titleCtrl_;
  auto* self = static_cast<VCCallback*>(this);
  auto label = [&](VLCtrl* parent, const wchar_t* text, float x, float y, float w) {
    auto* l = PlaceIn(parent, new CFStaticCtrl(), x, y, w, 25);
    l->SetText(text);
    ui_.labels.push_back(l);
    return l;
  };
  auto edit = [&](VLCtrl* parent, float x, float y, float w, int maxLength, int mode) {
    auto* e = PlaceIn(parent, new CFEditCtrl(nullptr), x, y, w, 25);
    e->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    e->SetMaxLength(maxLength);
    e->SetInputMode(mode);
    return e;
  };
  auto button = [&](VLCtrl* parent, unsigned text, float x, float y, float w, float h) {
    auto* b = PlaceIn(parent, new CFButton(this), x, y, w, h);
    b->SetText(GetLangText(text));
    b->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT(400));
    b->SetTabStop(true);
    return b;
  };

  ui_.top = PlaceIn(client, new VCBaseCtrl(), 34, 62, 797, 50);
  label(ui_.top, GetLangText(1002), 0, 0, 72);
  ui_.name = edit(ui_.top, 72, 0, 225, 28, 0);
  ui_.name->SetImmEnable(true);
  label(ui_.top, GetLangText(188), 437, 25, 360);

  for (int i = 0; i < 4; ++i) {
    LegRow& leg = ui_.legs[i];
    // Rows are 35 apart, so the four legs start at 117, 152, 187 and 222, and the last one ends at
    // 247, above the bottom block at 282.
    leg.row = PlaceIn(client, new VCBaseCtrl(), 34, 117 + 35.0f * i, 797, 25);
    leg.name = label(leg.row, GetLangText(1013 + unsigned(i)), 0, 0, 72);
    leg.direction = PlaceIn(leg.row, new CFComboBoxCtrl(4 + i, nullptr), 72, 0, 60, 25);
    leg.direction->SetListWidth(60);
    leg.direction->AddItem(GetLangText(1004));
    leg.direction->AddItem(GetLangText(1005));
    leg.direction->SetCurSel(0);
    leg.code = PlaceIn(leg.row, new CFComboPopCode(i, this, 0), 137, 0, 160, 25);
    leg.code->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    label(leg.row, GetLangText(1003), 307, 0, 40);
    leg.ratio = edit(leg.row, 347, 0, 60, kSpreadRatioDigits, kEditDigits);
    leg.ratio->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&SpreadConfigWin::OnNumberWheel));
    leg.price = PlaceIn(leg.row, new CFComboBoxCtrl(i, this), 437, 0, 90, 25);
    leg.price->SetListWidth(90);
    // The order of these four texts is the order of kSpreadPriceCodes; moving an entry here
    // changes the code that a selection stores.
    for (unsigned t = 1006; t <= 1009; ++t) leg.price->AddItem(GetLangText(t));
    label(leg.row, L"+", 527, 0, 15);
    leg.offset = PlaceIn(leg.row, new VCSpinEdit(), 542, 0, 60, 25);
    leg.offset->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    leg.offset->SetLimitValue(-999, 999);
    leg.offset->SetValue(0);
    label(leg.row, GetLangText(1010), 602, 0, 15);
    leg.flag = PlaceIn(leg.row, new CFCheckBoxCtrl(), 625, 0, 65, 25);
    leg.flag->SetText(GetLangText(1011));
    leg.flag->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    label(leg.row, GetLangText(1012), 697, 0, 40);
    leg.ticks = edit(leg.row, 737, 0, 60, 5, kEditDigits);
    leg.ticks->SetTipText(L"Ticks");
    leg.ticks->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&SpreadConfigWin::OnNumberWheel));
    // OnSelChange enables or disables the row's offset edit, so that edit must exist before a
    // price selection is made.
    leg.price->SetCurSel(0);
  }

  ui_.bottom = PlaceIn(client, new VCBaseCtrl(), 34, 282, 820, 145);
  label(ui_.bottom, GetLangText(21), 0, 0, 72);
  ui_.priority = PlaceIn(ui_.bottom, new CFComboBoxCtrl(8, nullptr), 72, 0, 225, 25);
  ui_.priority->SetListWidth(225);
  // Ten entries, positions 0 to 9, matching what SpreadPriorityOf and SpreadPriorityChoice map.
  for (unsigned t = 22; t <= 31; ++t) ui_.priority->AddItem(GetLangText(t));
  ui_.priority->SetCurSel(0);
  ui_.chase = button(ui_.bottom, 1940, 519, 0, 100, 25);
  label(ui_.bottom, GetLangText(1029), 0, 35, 72);
  ui_.formula = edit(ui_.bottom, 72, 35, 345, 60,
                     kEditDigits | kEditPoint | kEditPlus | kEditMinus | kEditMulDiv | kEditParens | kEditLetters);
  ui_.formula->SetCharCase(VC_CHAR_CASE(1));
  ui_.formula->SetTipText(GetLangText(1030));
  label(ui_.bottom, GetLangText(1031), 0, 70, 72);
  ui_.precision = PlaceIn(ui_.bottom, new CFComboBoxCtrl(9, nullptr), 72, 70, 60, 25);
  ui_.precision->SetListWidth(60);
  // The entries are the digits 0 to 8 in order, so the list position is itself the precision;
  // ReadRecord and SetSpread use it without a table.
  for (int d = 0; d <= 8; ++d) ui_.precision->AddItem(std::to_wstring(d).c_str());
  ui_.precision->SetCurSel(2);
  ui_.confirm = button(ui_.bottom, 1033, 500, 105, 130, 30);
  ui_.cancel = button(ui_.bottom, 1032, 650, 105, 130, 30);
}

void SpreadConfigWin::Layout() { ApplyTheme(); }

// Gathers the controls by kind, because each theme helper takes an array of one control type. A
// control added to the dialog has to join its list here or it keeps its own colors. The handle
// calls this again on a theme change, so it sets colors only and leaves the entered values alone.
void SpreadConfigWin::ApplyTheme() {
  const D3DCOLORVALUE back = PaletteColor(1);
  SetInlineBgColor(back);
  titleCtrl_->SetBgColor(back);
  ui_.top->SetBgColor(back);
  ui_.bottom->SetBgColor(back);
  ApplyStaticTheme(ui_.labels.data(), int(ui_.labels.size()));
  std::vector<VCEdit*> edits = {ui_.name, ui_.formula};
  std::vector<VCSpinEdit*> spins;
  std::vector<CFComboBoxCtrl*> lists = {ui_.priority, ui_.precision};
  std::vector<CFCheckBoxCtrl*> boxes;
  std::vector<CFComboPopCode*> codes;
  for (LegRow& leg : ui_.legs) {
    leg.row->SetBgColor(back);
    edits.push_back(leg.ratio);
    edits.push_back(leg.ticks);
    spins.push_back(leg.offset);
    lists.push_back(leg.direction);
    lists.push_back(leg.price);
    boxes.push_back(leg.flag);
    codes.push_back(leg.code);
  }
  ApplyEditTheme(edits.data(), int(edits.size()));
  ApplySpinEditTheme(spins.data(), int(spins.size()));
  ApplyComboBoxTheme(lists.data(), int(lists.size()));
  ApplyCheckBoxTheme(boxes.data(), int(boxes.size()));
  ApplyCodeEditTheme(codes.data(), int(codes.size()));
  VCPanel* buttons[3] = {ui_.chase, ui_.confirm, ui_.cancel};
  ApplyButtonColors(buttons, 3);
}

// The directions alternate B, S, B, S, and the formula A-B uses only the first two legs. The ratio
// 1 in the unused rows does no harm, since ReadRecord stops at the first row without a code. An
// empty saved key makes the confirm build one.
void SpreadConfigWin::InitNew() {
  savedKey_.clear();
  savedFormula_.clear();
  for (int i = 0; i < 4; ++i) {
    ui_.legs[i].direction->SetCurSel(i % 2);
    ui_.legs[i].ratio->SetText(L"1");
  }
  ui_.formula->SetText(L"A-B");
}

// Switches the dialog to editing: leg codes and name are fixed, while ratios, prices and the other
// per-leg settings stay open. An exchange spread ('E') also has its formula, directions and
// precision locked, and OnConfirm later uses the formula edit's enabled state to tell the two
// kinds apart.
void SpreadConfigWin::SetSpread(const char* key) {
  for (LegRow& leg : ui_.legs) leg.code->SetEnabled(false);
  ui_.name->SetEnabled(false);
  ui_.confirm->SetText(GetLangText(1034));
  editMode_ = true;
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr || key == nullptr) return;
  korvane::TSpreadConfig record{};
  korvane::TSpreadDefEntry def{};
  if (link->GetSpreadDefs(key, &def, 1, false, 'E') != 0) {
    ui_.formula->SetEnabled(false);
    for (LegRow& leg : ui_.legs) leg.direction->SetEnabled(false);
    ui_.precision->SetEnabled(false);
    // An exchange spread may have no local settings yet. The record is then made up from
    // ClientLink's definition, with each leg's price code 1, the first entry of the price list.
    if (link->GetLocalSpreadConfigs(key, &record, 1, false) == 0) {
      std::memset(&record, 0, sizeof record);
      SpreadCopyText(record.SpreadKey, sizeof record.SpreadKey, key);
      SpreadCopyText(record.Formula, sizeof record.Formula, std::string(def.Formula, strnlen(def.Formula, kSpreadFieldChars)));
      record.ByteValue = def.Precision;
      record.LegCount = std::int64_t(def.LegCount);
      for (int i = 0; i < 4; ++i) {
        record.LegDirection[i] = std::int8_t(def.LegDirect[i]);
        record.LegValue[i] = std::int64_t(def.LegQty[i]);
        record.LegCode[i] = 1;
        // Leg pointers are followed only within the definition's leg count and when they are set;
        // the other contracts stay empty from the memset.
        if (std::uint64_t(i) < def.LegCount && def.Legs[i] != nullptr)
          SpreadCopyText(record.LegContract[i], sizeof record.LegContract[i],
                   std::string(def.Legs[i]->ContractNo, strnlen(def.Legs[i]->ContractNo, kSpreadFieldChars)));
      }
    }
  } else {
    ui_.formula->SetEnabled(true);
    if (link->GetSpreadConfigs(key, &record, 1, false) == 0) return;
  }
  // The formula and key as loaded are what OnConfirm compares against. strnlen bounds each read by
  // the field size, because a completely filled field has no terminator.
  savedFormula_.assign(record.Formula, strnlen(record.Formula, sizeof record.Formula));
  savedKey_.assign(record.SpreadKey, strnlen(record.SpreadKey, sizeof record.SpreadKey));
  ui_.name->SetText(Utf8ToWString(std::string(record.SpreadName, strnlen(record.SpreadName, sizeof record.SpreadName)))
                        .c_str());
  // The dialog has four rows, so the stored count is held to 0 to 4 before it is used as a loop
  // limit: 6 becomes 4 and -1 becomes 0.
  const std::int64_t legs = record.LegCount < 0 ? 0 : (record.LegCount > 4 ? 4 : record.LegCount);
  for (int i = 0; i < legs; ++i) {
    LegRow& leg = ui_.legs[i];
    leg.direction->SetCurSel(record.LegDirection[i] == 'B' ? 0 : 1);
    std::string code;
    ContractIdToCode(std::string(record.LegContract[i], strnlen(record.LegContract[i], sizeof record.LegContract[i])),
                     code);
    leg.code->SetText(GbkToWString(code).c_str());
    leg.price->SetCurSel(SpreadPriceChoice(record.LegCode[i]));
    leg.offset->SetValue(record.LegNumber[i]);
    leg.flag->SetChecked(record.LegFlag[i] != 0);
    SpreadSetNumber(leg.ticks, record.LegNumber2[i]);
    SpreadSetNumber(leg.ratio, std::int32_t(std::uint32_t(std::uint64_t(record.LegValue[i]))));
  }
  ui_.priority->SetCurSel(SpreadPriorityChoice(record.ShortValue));
  // Formula and leg codes are GBK in the record, whereas the name is UTF-8; ReadRecord converts
  // back the same way.
  ui_.formula->SetText(GbkToWString(savedFormula_).c_str());
  ui_.precision->SetCurSel(record.ByteValue);
}

// Returns true when the dialog was cancelled, following the modal result that Finish sets: 0 for a
// confirm, 1 for a cancel. The focus starts on the confirm button, so Enter and Esc reach
// OnButtonKeyDown at once.
bool SpreadConfigWin::ShowDlg() {
  ui_.confirm->SetFocus();
  // The dialog may delete itself inside the run: only the saved pointer
  // is used after it.
  SpreadConfigWin* outer = g_runningSpreadConfig;
  g_runningSpreadConfig = this;
  const bool cancelled = BaseDlg::ShowDlg() != 0;
  g_runningSpreadConfig = outer;
  return cancelled;
}

// Reads the rows from the top and stops at the first one without a code, so codes in rows A and C
// with B empty give one leg. SpreadKey is left zero here; OnConfirm must set it before the checks.
void SpreadConfigWin::ReadRecord(korvane::TSpreadConfig& out) const {
  std::memset(&out, 0, sizeof out);
  SpreadCopyText(out.SpreadName, sizeof out.SpreadName, CutUtf8(WStringToUtf8(SpreadEditText(ui_.name)), kSpreadNameBytes));
  int legs = 0;
  for (; legs < 4; ++legs) {
    const LegRow& leg = ui_.legs[legs];
    const std::wstring code = SpreadEditText(leg.code);
    if (code.empty()) break;
    const std::string narrow = WStringToGbk(code);
    char id[kCodeSize] = {};
    // A text that is no known code is kept as typed, so for a new definition the contract lookup
    // in FirstFailure rejects it and can name the leg.
    if (!CodeToContractKey(narrow, id)) SpreadCopyText(id, sizeof id, narrow);
    SpreadCopyText(out.LegContract[legs], sizeof out.LegContract[legs], id);
    out.LegDirection[legs] = leg.direction->GetCurSel() == 1 ? 'S' : 'B';
    const int choice = leg.price->GetCurSel();
    // Without a selection the code of the first entry, 1, is stored.
    out.LegCode[legs] = std::int8_t(choice >= 0 && choice < 4 ? kSpreadPriceCodes[choice] : 1);
    out.LegNumber[legs] = leg.offset->GetValue();
    out.LegFlag[legs] = leg.flag->GetChecked() ? 1 : 0;
    out.LegNumber2[legs] = std::int32_t(SpreadEditNumber(leg.ticks));
    out.LegValue[legs] = SpreadEditNumber(leg.ratio);
  }
  out.LegCount = legs;
  out.ShortValue = SpreadPriorityOf(ui_.priority->GetCurSel());
  out.Flag = 0;
  SpreadCopyText(out.Formula, sizeof out.Formula, WStringToGbk(SpreadEditText(ui_.formula)).substr(0, kSpreadFieldChars));
  const int precision = ui_.precision->GetCurSel();
  out.ByteValue = std::uint8_t(precision < 0 ? 0 : precision);
}

// Returns the text number of the first failed check, or 0. The leg letter is set only together
// with 1041. Name, contracts and leg count are checked only for a new definition, as an edit
// cannot change them. When the definition is new or its key changed, this also writes the rebuilt
// key into the record.
unsigned SpreadConfigWin::FirstFailure(korvane::TSpreadConfig& r, bool keyChanged, char& leg) const {
  korvane::IClientLink* link = GetServices().clientLink;
  const bool full = !editMode_;
  if (full) {
    if (r.SpreadName[0] == 0) return 1036;
    if (r.Formula[0] == 0) return 1038;
    if (r.LegCount < 2) return 1039;
    for (int i = 0; i < r.LegCount; ++i) {
      const korvane::TContractEntry* contract = nullptr;
      if (link == nullptr || link->GetContracts("", r.LegContract[i], &contract, 1, false) == 0 ||
          contract == nullptr) {
        leg = char('A' + i);
        return 1041;
      }
      if (contract->Commodity != nullptr && IsComboCommodity(contract->Commodity->Core.CommodityType)) return 1055;
      // Comparing with the earlier legs alone is enough to find each pair once: leg C is compared
      // with A and B.
      for (int j = 0; j < i; ++j)
        if (std::strncmp(r.LegContract[i], r.LegContract[j], sizeof r.LegContract[i]) == 0) return 1043;
    }
  }
  const std::string formula(r.Formula, strnlen(r.Formula, sizeof r.Formula));
  // A and B need no such test, because a new definition has at least two legs by now.
  if (formula.find('C') != std::string::npos && r.LegContract[2][0] == 0) return 1046;
  if (formula.find('D') != std::string::npos && r.LegContract[3][0] == 0) return 1047;
  {
    SpreadTokens tokens, postfix;
    double value = 0;
    // A trial run with made-up leg prices shows whether the formula can be evaluated: A-B gives
    // 1.1 - 1.2 = -0.1. The four values are nonzero and differ, so A/B or A/(A-B) does not divide
    // by zero here.
    const double legs[4] = {1.1, 1.2, 1.3, 1.4};
    if (!TokenizeFormula(tokens, formula.c_str())) return 1048;
    FormulaToPostfix(tokens, postfix);
    if (!EvaluatePostfix(postfix, value, legs)) return 1048;
  }
  if (r.LegValue[0] == 0 && r.LegValue[1] == 0 && r.LegValue[2] == 0 && r.LegValue[3] == 0) return 1049;
  const int p = r.ShortValue;
  // Priorities 1 to 4 and again 5 to 8 stand for legs A to D. With two legs 3, 4, 7 and 8 point to
  // a leg that is not there; with three legs only 4 and 8 do.
  if (r.LegCount == 2 && (p == 3 || p == 4 || p == 7 || p == 8)) return 1050;
  if (r.LegCount == 3 && (p == 4 || p == 8)) return 1051;
  // The leg given priority must have a quantity: priority 6 gives (6 - 1) % 4 = 1, so leg B's
  // ratio may not be 0. Values 9 and 10 name no leg and skip this test.
  if (p >= 1 && p <= 8 && r.LegValue[(p - 1) % 4] == 0) return 1052;
  // An edit that keeps its key ends here. Going on would find the stored record itself and report
  // it as a duplicate.
  if (!full && !keyChanged) return 0;
  SpreadCopyText(r.SpreadKey, sizeof r.SpreadKey, BuildSpreadKey(r));
  if (link == nullptr) return 0;
  const korvane::TContractEntry* contract = nullptr;
  // The key must not equal the number of an existing contract either.
  if (link->GetContracts("", r.SpreadKey, &contract, 1, false) != 0) return 1053;
  const int count = link->GetSpreadConfigCount();
  if (count <= 0) return 0;
  std::vector<korvane::TSpreadConfig> stored(static_cast<std::size_t>(count));
  const int n = link->GetSpreadConfigs("", stored.data(), count, true);
  // Limited by both counts: n says how many records were reported, count how many the buffer
  // holds.
  for (int i = 0; i < n && i < count; ++i) {
    const korvane::TSpreadConfig& s = stored[std::size_t(i)];
    // Names are compared only for a new definition; an edited spread keeps its name, which its own
    // stored record also has.
    if (full && std::strncmp(s.SpreadName, r.SpreadName, sizeof s.SpreadName) == 0) return 1037;
    if (std::strncmp(s.SpreadKey, r.SpreadKey, sizeof s.SpreadKey) == 0) return 1054;
  }
  return 0;
}

// Returns 0 for acceptance, and the callers treat other values as a refusal. Without a message box
// a plain notice (type 0) counts as accepted, but a question gives 1, so nothing is replaced or
// deleted without an answer.
int SpreadConfigWin::Ask(const std::wstring& text, unsigned title, int type) {
  korvane::TMessageBox* box = GetServices().messageBox;
  if (box == nullptr) {
    AutoOrderLog().Once("spread definition message box", ": FuncPanels is not there; the question is not asked");
    return type == 0 ? 0 : 1;
  }
  return box->Show(this, text.substr(0, 1023).c_str(), GetLangText(title), nullptr, type, nullptr, 0);
}

bool SpreadConfigWin::CheckSpread(korvane::TSpreadConfig& record) {
  char leg = 0;
  // Needs the record's key already filled in, so OnConfirm sets it before calling. For a new
  // definition this is false, and FirstFailure runs the full checks anyway.
  const bool keyChanged = editMode_ && savedKey_ != std::string(record.SpreadKey, strnlen(record.SpreadKey, 101));
  const unsigned failure = FirstFailure(record, keyChanged, leg);
  if (failure == 0) return true;
  std::wstring text;
  // The only message with a variable part: the leg letter goes between two texts.
  if (failure == 1041) text = std::wstring(GetLangText(1088)) + wchar_t(leg) + GetLangText(1041);
  else text = GetLangText(failure);
  Ask(text, 1035, 0);
  return false;
}

// Returns true when the record was handed to ClientLink and the dialog may close; false keeps it
// open with its entries. The steps depend on their order: read the controls, settle the key,
// check, then compare with the stored definitions and ask.
bool SpreadConfigWin::OnConfirm() {
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr) return false;
  korvane::TSpreadConfig record;
  ReadRecord(record);
  const std::string formula(record.Formula, strnlen(record.Formula, sizeof record.Formula));
  const bool formulaChanged = formula != savedFormula_;
  // With an unchanged formula the loaded key is reused as it is, so the save refers to the same
  // spread. A new definition has no saved key and gets one built.
  SpreadCopyText(record.SpreadKey, sizeof record.SpreadKey,
           formulaChanged || savedKey_.empty() ? BuildSpreadKey(record) : savedKey_);
  if (!editMode_) {
    if (!CheckSpread(record)) return false;
    link->SpreadConfigAdd(&record, 1, tag_);
    return true;
  }
  // Edit mode: the fields that can change here are checked as for a new
  // definition, the key's uniqueness only when it changes.
  if (!CheckSpread(record)) return false;
  // Adds at most one text for ratios and one for directions, however many legs differ. The text
  // numbers are parameters because exchange spreads and the trader's own use different wording.
  auto differs = [&](const korvane::TSpreadDefEntry& def, std::wstring& warning, unsigned ratios, unsigned sides) {
    bool ratioDiff = false, sideDiff = false;
    for (int i = 0; i < 4; ++i) {
      if (record.LegValue[i] != std::int64_t(def.LegQty[i])) ratioDiff = true;
      if (char(record.LegDirection[i]) != def.LegDirect[i]) sideDiff = true;
    }
    if (ratioDiff) warning += GetLangText(ratios);
    if (sideDiff) warning += GetLangText(sides);
  };
  korvane::TSpreadDefEntry def{};
  if (link->GetSpreadDefs(record.SpreadKey, &def, 1, false, 'E') != 0) {
    // An enabled formula edit means that the trader's own spread was loaded and its key now equals
    // an exchange spread's; that is refused. A locked one means that the exchange spread itself is
    // being edited.
    if (ui_.formula->GetEnabled()) {
      Ask(GetLangText(129), 1045, 0);
      return false;
    }
    std::wstring warning;
    differs(def, warning, 1056, 1057);
    if (!warning.empty()) {
      warning += GetLangText(1058);
      if (Ask(warning, 1045, 1) != 0) return false;
    }
    // For an exchange spread only the local settings are stored; the exchange's definition is not
    // replaced.
    link->AddLocalSpreadConfig(&record);
    return true;
  }
  korvane::TSpreadDefEntry saved{};
  const bool savedIsUser =
      !savedKey_.empty() && link->GetSpreadDefs(savedKey_.c_str(), &saved, 1, false, 'S') != 0;
  // A changed formula replaces the stored spread instead of updating it, so the question is asked
  // even when ratios and directions are the same.
  if (formulaChanged && !savedKey_.empty()) {
    std::wstring warning = GetLangText(1059);
    if (savedIsUser) differs(saved, warning, 1060, 1061);
    warning += GetLangText(1062);
    if (Ask(warning, 1045, 1) != 0) return false;
    // Deletes under the old key before adding. If both formulas led to the same key, deleting last
    // would remove the record just added.
    link->SpreadConfigDel(savedKey_.c_str(), tag_);
    link->SpreadConfigAdd(&record, 1, tag_);
    return true;
  }
  // Same formula: the user is asked only if ratios or directions differ from the stored
  // definition. Other changes, such as price type or ticks, are saved without a question.
  std::wstring warning;
  if (savedIsUser) differs(saved, warning, 1060, 1061);
  if (!warning.empty()) {
    warning += GetLangText(1062);
    if (Ask(warning, 1045, 1) != 0) return false;
  }
  link->SpreadConfigAdd(&record, 1, tag_);
  return true;
}

void SpreadConfigWin::Finish(int result) {
  // Set before Close, so that clicks and keys arriving while the window closes are ignored and the
  // handle does not delete a dialog that is already on its way out. No member may be touched after
  // Close, since the dialog can be gone by then.
  closing_ = true;
  SetModalResult(result);
  Close();
}

void SpreadConfigWin::OnButtonClick(VLCtrl* sender, unsigned short, int, int) {
  if (closing_) return;
  if (sender == ui_.confirm) {
    // A refused or failed confirm leaves the dialog open for correction.
    if (OnConfirm()) Finish(0);
  } else if (sender == ui_.cancel) {
    Finish(1);
  } else if (sender == ui_.chase) {
    auto* chase = new ChasePriceSettingWin(this);
    chase->SetTitle(GetLangText(1940));
    chase->SetSize(750, 350);
    chase->ShowDlg();
  }
}

void SpreadConfigWin::OnButtonKeyDown(VLCtrl* sender, unsigned char& vkey, unsigned int&) {
  if (closing_) return;
  if (vkey == kSpreadKeyEsc) {
    // Esc cancels from whichever of the buttons has the focus, while Enter acts only on confirm
    // and cancel, not on the chase button.
    Finish(1);
  } else if (vkey == kSpreadKeyEnter && (sender == ui_.confirm || sender == ui_.cancel)) {
    OnButtonClick(sender, 1, 0, 0);
  }
}

// Fills the leg's ticks edit from the configuration of the chosen contract. If the code is unknown
// or ClientLink has no answer, the edit keeps its number.
void SpreadConfigWin::OnCodeSelected(int controlId, std::wstring code) {
  if (controlId < 0 || controlId > 3) return;
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr) return;
  char id[kCodeSize] = {};
  if (!CodeToContractKey(WStringToGbk(code), id)) return;
  unsigned char answer[113] = {};
  if (!link->GetConfigValue(3, id, answer)) return;
  std::int32_t ticks = 0;
  // The number starts at byte 105, which is not aligned for a 32-bit value, so it is copied out
  // rather than read through a pointer.
  std::memcpy(&ticks, answer + 105, sizeof ticks);
  SpreadSetNumber(ui_.legs[controlId].ticks, ticks);
}

void SpreadConfigWin::OnSelChange(int id, int index) {
  if (id < 0 || id > 3) return;
  // With the last price entry chosen the offset cannot be edited; its value is kept and still
  // saved.
  ui_.legs[id].offset->SetEnabled(index != 3);
}

void SpreadConfigWin::OnNumberWheel(void* sender, unsigned short, short delta) {
  if (delta == 0) return;
  for (LegRow& leg : ui_.legs) {
    // The sender is an untyped pointer, so the edit is first converted to VCBaseCtrl: with several
    // base classes, another base could have a different address and the comparison would fail.
    const bool ratio = sender == static_cast<VCBaseCtrl*>(leg.ratio);
    if (!ratio && sender != static_cast<VCBaseCtrl*>(leg.ticks)) continue;
    VCEdit* edit = ratio ? leg.ratio : leg.ticks;
    // The edit cuts a longer text to its length: a ratio stops at 999
    // rather than turning 1000 into "100".
    const long top = ratio ? kSpreadRatioTop : kConfigWheelMax;
    // One step per wheel event, whatever the size of delta. A step out of range is dropped: a
    // ratio of 0 turned down would be -1 and stays 0, while ticks may go down to -999.
    const long next = SpreadEditNumber(edit) + (delta > 0 ? 1 : -1);
    if (next >= (ratio ? kSpreadRatioMin : kSpreadTickMin) && next <= top) SpreadSetNumber(edit, next);
    edit->Redraw();
    return;
  }
}

namespace {

// The plug-in object's handle on one dialog: the dialog deletes itself when
// it closes, so the handle only deletes one that never closed.
class SpreadConfigWindow final : public SpreadConfigRole {
 public:
  // The dialog holds a pointer into this handle from here on, so the handle must not be copied or
  // moved while the two are linked.
  explicit SpreadConfigWindow(SpreadConfigWin* dialog) : dialog_(dialog) { dialog_->SetGoneFlag(&gone_); }
  ~SpreadConfigWindow() override {
    if (gone_) return;
    // Unlinks the flag first, because the dialog's destructor writes through it and may run after
    // this handle is gone. A dialog already closing deletes itself; deleting it here too would
    // free it twice.
    dialog_->SetGoneFlag(nullptr);
    if (!dialog_->Closing()) delete dialog_;
  }
  VLForm* Form() override { return gone_ ? nullptr : dialog_; }
  void ApplyTheme() override {
    if (!gone_) dialog_->ApplyTheme();
  }
  void NewDefinition() override {
    if (!gone_) dialog_->InitNew();
  }
  void LoadDefinition(const char* key) override {
    if (!gone_) dialog_->SetSpread(key);
  }
  int ShowDlg() override { return gone_ ? 0 : (dialog_->ShowDlg() ? 1 : 0); }

 private:
  SpreadConfigWin* dialog_;
  bool gone_ = false;
};

}  // namespace

// Makes the dialog available through the window factory. Without an owner no window is created.
// The mode argument becomes the tag sent with the saves, a width or height of 0 or less takes the
// default, and a title number of 0 leaves the title unset.
void RegisterSpreadConfigWindow() {
  SetWindowFactory(Window::kSpreadConfig, [](const WindowArgs& args) -> WindowRole* {
    if (args.owner == nullptr) return nullptr;
    auto* dialog = new SpreadConfigWin(args.owner, args.mode);
    dialog->SetSize(args.width > 0 ? args.width : kSpreadConfigWidth,
                    args.height > 0 ? args.height : kSpreadConfigHeight);
    if (args.titleText != 0) dialog->SetTitle(GetLangText(args.titleText));
    return new SpreadConfigWindow(dialog);
  });
}

}  // namespace autoorder
