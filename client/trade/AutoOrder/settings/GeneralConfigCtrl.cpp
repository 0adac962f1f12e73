#include "GeneralConfigCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <string>

#include "CFCheckBoxCtrl.h"
#include "CFStaticCtrl.h"
#include "Commands.h"
#include "ConfigBaseCtrl.h"
#include "ConfigBaseScrollCtrl.h"
#include "ControlThemes.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Log.h"
#include "Palette.h"
#include "SettingsPanels.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/SettingsStoreApi.h"
#include "platform/Profile.h"

namespace autoorder {

namespace {

using korvane::TBaseQuoteCfg;
using korvane::TMessageTipCfg;

// Block sizes as ClientLink hands them out, and the server's share of block 5.
constexpr std::size_t kTradeBlockSize = 92;
constexpr std::size_t kQuoteBlockSize = 154;
constexpr std::size_t kQuoteServerBytes = sizeof(TBaseQuoteCfg);
constexpr std::size_t kTipBlockSize = sizeof(TMessageTipCfg);
static_assert(kQuoteServerBytes == 82 && kTipBlockSize == 11);

// ClientLink's own fields of block 0.
constexpr int kSaveClickTraderPos = 61;
constexpr int kSearchRangeOffset = 88;

// A quote field's offset, checked against the offset the page is laid out by.
template <std::size_t Offset, std::size_t Expected>
constexpr int CheckedOffset() {
  static_assert(Offset == Expected, "quote settings field moved");
  return int(Offset);
}
#define KV_QUOTE(field, expected) CheckedOffset<offsetof(TBaseQuoteCfg, field), expected>(), int(sizeof(TBaseQuoteCfg::field))

constexpr int kSearchRangeValues[6] = {4, 2, 6, 5, 3, 7};
const wchar_t* const kExtraCycles[] = {L"0", L"300", L"600", L"900", L"1200", L"2400", L"3600", L"4800"};

// Row steps and the layout's fixed places.
constexpr double kFirstRow = 46, kComboStep = 41, kCheckStep = 34;
constexpr float kSectionX = 88, kSectionWidth = 880, kControlX = 122;
constexpr float kLabelLeft = 88, kLabelRight = 210;
constexpr int kMarkerLanguage = 0, kMarkerOption5 = 1, kMarkerTopMode = 2, kMarkerSearch = 3;

std::vector<std::wstring> PageTexts(std::initializer_list<unsigned> numbers) {
  std::vector<std::wstring> out;
  for (unsigned n : numbers) out.emplace_back(GetLangText(n));
  return out;
}

std::vector<std::wstring> PageTextRange(unsigned first, unsigned last) {
  std::vector<std::wstring> out;
  for (unsigned n = first; n <= last; ++n) out.emplace_back(GetLangText(n));
  return out;
}

// The leading decimal number of a text, 0 when it has none.
int PageDecimal(const wchar_t* text) {
  if (text == nullptr) return 0;
  const long v = std::wcstol(text, nullptr, 10);
  return int(std::clamp<long>(v, -2147483647L, 2147483647L));
}

std::wstring PageEditText(const VCPanel* edit, unsigned room) {
  std::wstring text(room + 1, L'\0');
  const unsigned n = edit->GetText(text.data(), room + 1);
  text.resize(std::min(n, room));
  return text;
}

std::string PagePackageCode() {
  korvane::IClientLink* link = GetServices().clientLink;
  char record[584] = {};
  if (link != nullptr) link->GetPackageInfo(record);
  return std::string(record, strnlen(record, 11));
}

std::int32_t PageReadI32(const std::uint8_t* block, int offset) {
  std::int32_t v = 0;
  std::memcpy(&v, block + offset, sizeof v);
  return v;
}

void PageWriteI32(std::uint8_t* block, int offset, std::int32_t v) { std::memcpy(block + offset, &v, sizeof v); }

}  // namespace

int ReadProductSetting(const char* key) { return platform::ProfileGetInt(ProductSettingsFile(), "korvane", key, 0); }

bool WriteProductSetting(const char* key, const char* value) {
  const bool written = platform::ProfileWriteString(ProductSettingsFile(), "korvane", key, value);
  if (!written) AutoOrderLog().Line(("cannot write " + std::string(key) + " to " + ProductSettingsFile()).c_str());
  return written;
}

// ---- Construction and layout ---------------------------------------------------

GeneralConfigCtrl::GeneralConfigCtrl() {
  Build();
  LoadSettings();
  ApplyTheme();
  loaded_ = true;
}

GeneralConfigCtrl::~GeneralConfigCtrl() {
  SaveSettings();
  if (korvane::IMainShellApi* shell = GetServices().mainShell) {
    if (VLForm* main = shell->GetMainForm()) main->Redraw();
    shell->SaveOptions(nullptr);
  }
}

void GeneralConfigCtrl::BeginPanel(bool newSection) {
  if (newSection) {
    ++section_;
    tops_[size_t(section_)] = sectionTop_;
    panelTop_ = sectionTop_;
  }
  panel_ = new VCBaseCtrl();
  AddChild(panel_);
  panel_->SetPos(kSectionX, float(panelTop_));
  panels_.push_back(panel_);
  WheelScrollsPage(panel_);
  row_ = 0;
}

void GeneralConfigCtrl::EndPanel(double extra) {
  const double height = row_ + extra;
  panel_->SetSize(kSectionWidth, float(height));
  panelTop_ += height;
  sectionTop_ = panelTop_;
}

double GeneralConfigCtrl::NextRow(double step) { return row_ += step; }

void GeneralConfigCtrl::AddLabel(unsigned text, double rowY) {
  const float y = float(panelTop_ + rowY);
  labels_.push_back({text, {kLabelLeft, y, kLabelRight, y + 25}});
}

CFComboBoxCtrl* GeneralConfigCtrl::AddCombo(double step, unsigned label, int id, std::vector<std::wstring> items,
                                            bool notify) {
  const double y = NextRow(step);
  auto* combo = new CFComboBoxCtrl(id, notify ? this : nullptr);
  panel_->AddChild(combo);
  combo->SetPos(kControlX, float(y));
  combo->SetSize(160, 25);
  combo->SetUseFocus(0);
  for (const std::wstring& item : items) combo->AddItem(item.c_str());
  combos_.push_back({combo, id, std::move(items)});
  WheelScrollsPage(combo);
  if (label != 0) AddLabel(label, y);
  return combo;
}

CFCheckBoxCtrl* GeneralConfigCtrl::AddCheck(double step, unsigned text) {
  const double y = NextRow(step);
  auto* box = new CFCheckBoxCtrl();
  panel_->AddChild(box);
  box->SetPos(0, float(y));
  box->SetText(GetLangText(text));
  box->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  box->SetSize(MeasureText(GetLangText(text), ThemeTextFormats::GetText13(), 1024, 25).width + 25, 18);
  box->SetUseFocus(0);
  checks_.push_back(box);
  WheelScrollsPage(box);
  return box;
}

CFButton* GeneralConfigCtrl::AddButton(double step, unsigned text) {
  const double y = NextRow(step);
  auto* button = new CFButton(this);
  panel_->AddChild(button);
  button->SetPos(0, float(y));
  button->SetSize(200, 25);
  button->SetText(GetLangText(text));
  button->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_NORMAL);
  buttons_.push_back(button);
  buttonTexts_.push_back(text);
  WheelScrollsPage(button);
  return button;
}

CFEditCtrl* GeneralConfigCtrl::AddNumberEdit(VCBaseCtrl* panel, float x, float y, unsigned maxLength) {
  auto* edit = new CFEditCtrl(this);
  panel->AddChild(edit);
  edit->SetPos(x, y);
  edit->SetSize(40, 23);
  edit->SetMaxLength(maxLength);
  edit->SetInputMode(kEditDigits);
  edit->SetTextMargin({2, 0, 2, 0});
  edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  edit->SetOnMouseWheel(this, static_cast<VCOnMouseWheel>(&GeneralConfigCtrl::OnEditMouseWheel));
  return edit;
}

CFStaticCtrl* GeneralConfigCtrl::AddStatic(const wchar_t* text, float x, float y, float w, float h, bool bold) {
  auto* label = new CFStaticCtrl();
  panel_->AddChild(label);
  label->SetPos(x, y);
  label->SetSize(w, h);
  label->SetText(text);
  label->SetFont(bold ? ThemeTextFormats::GetBold13() : ThemeTextFormats::GetText13());
  statics_.push_back(label);
  WheelScrollsPage(label);
  return label;
}

void GeneralConfigCtrl::Bind(Store store, int offset, int width, Shape shape, VLCtrl* control, const char* key) {
  fields_.push_back({store, offset, width, shape, key, control});
}

void GeneralConfigCtrl::WheelScrollsPage(VCBaseCtrl* control) {
  control->SetOnMouseWheel(this, static_cast<VCOnMouseWheel>(&GeneralConfigCtrl::OnChildMouseWheel));
}

void GeneralConfigCtrl::Build() {
  using S = Shape;
  packageTwo_ = PagePackageCode().rfind('2', 0) == 0;
  const auto quoteCheck = [this](double step, unsigned text, int offset, int width, Shape shape = Shape::kCheck) {
    Bind(Store::kQuote, offset, width, shape, AddCheck(step, text));
  };
  const auto quoteCombo = [this](double step, unsigned label, int id, std::vector<std::wstring> items, Shape shape,
                                 int offset, int width, bool notify = true) {
    Bind(Store::kQuote, offset, width, shape, AddCombo(step, label, id, std::move(items), notify));
  };
  const auto markerAt = [this](int which) {
    const float y = float(panelTop_ + row_);
    markerRects_[size_t(which)] = {380, y, 580, y + 25};
  };

  // 0: language, display options, top mode.
  BeginPanel(true);
  Bind(Store::kProduct, -1, 0, S::kLanguage, AddCombo(kFirstRow, 1351, 0, {L"简体中文", L"繁體中文", L"English"}, true),
       "language");
  markerAt(kMarkerLanguage);
  Bind(Store::kOption, 3, 0, S::kIndex, AddCombo(kComboStep, 1365, 10, PageTexts({2044, 2045}), true));
  Bind(Store::kOption, 5, 0, S::kIndex, AddCombo(kComboStep, 1366, 14, PageTexts({1836, 1837}), true));
  markerAt(kMarkerOption5);
  Bind(Store::kProduct, -1, 0, S::kIndex, AddCombo(kComboStep, 1849, 21, PageTexts({1850, 1851, 1852}), true), "topmode");
  markerAt(kMarkerTopMode);
  EndPanel(55);

  // 1: the seven trade-sound switches (message-tip bytes 4 to 10), then the
  // alarm clock.
  BeginPanel(true);
  for (int i = 0; i < 7; ++i)
    Bind(Store::kTips, 4 + i, 1, S::kCheck, AddCheck(i == 0 ? kFirstRow : kCheckStep, unsigned(616 + i)));
  BuildSoundRows();
  AddButton(kCheckStep, 751);
  EndPanel(48);

  // 2: message tips, bytes 3 down to 0.
  BeginPanel(true);
  for (int i = 0; i < 4; ++i)
    Bind(Store::kTips, 3 - i, 1, S::kCheck, AddCheck(i == 0 ? kFirstRow : kCheckStep, unsigned(1801 + i)));
  EndPanel(48);

  // 3: quote display.
  BeginPanel(true);
  quoteCheck(kFirstRow, 634, KV_QUOTE(bHignLightUpDownLimit, 45));
  quoteCheck(kCheckStep, 635, KV_QUOTE(bShowHoriLine, 46));
  quoteCheck(kCheckStep, 636, KV_QUOTE(bShowVertLine, 47));
  quoteCheck(kCheckStep, 740, KV_QUOTE(bSortInCommodity, 75));
  quoteCombo(kCheckStep, 612, 1, PageTexts({601, 600}), S::kZeroOne, KV_QUOTE(cQuoteColorRef, 0));
  quoteCombo(kComboStep, 613, 2, PageTexts({602, 603}), S::kZeroOne, KV_QUOTE(cQuoteDBClickEnterOper, 1));
  quoteCombo(kComboStep, 614, 3, PageTexts({604, 605}), S::kZeroOne, KV_QUOTE(cQuoteEnterOper, 3));
  quoteCombo(kComboStep, 637, 12, PageTexts({600, 640, 641}), S::kIndex, KV_QUOTE(cQuoteReferType, 48));
  if (!packageTwo_) {
    allExchange_ = AddCheck(kComboStep, 756);
  } else {
    // Such packages always see every exchange: the box stays, unseen.
    allExchange_ = new CFCheckBoxCtrl();
    panel_->AddChild(allExchange_);
    allExchange_->SetUseFocus(0);
    allExchange_->Hide();
    checks_.push_back(allExchange_);
  }
  Bind(Store::kProduct, -1, 0, S::kCheck, allExchange_, "allexchange");
  EndPanel(55);

  // 4: charts, three panels.
  BeginPanel(true);
  quoteCombo(kFirstRow, 615, 4, PageTexts({1089, 607}), S::kZeroOne, KV_QUOTE(cMouseWheelOper, 9));
  noteRects_[0] = {375, float(panelTop_ + row_), 575, float(panelTop_ + row_ + 25)};
  quoteCombo(kComboStep, 629, 15, PageTexts({632, 631}), S::kZeroOne, KV_QUOTE(cMouseDragOper, 41));
  noteRects_[1] = {375, float(panelTop_ + row_), 575, float(panelTop_ + row_ + 25)};
  quoteCombo(kComboStep, 623, 5, PageTexts({624, 625}), S::kZeroOne, KV_QUOTE(cKlineYAxis, 10));
  quoteCombo(kComboStep, 1998, 6, PageTextRange(1989, 1997), S::kIndex, KV_QUOTE(RightPixelValue, 17));
  quoteCombo(kComboStep, 638, 13, PageTexts({642, 643, 647}), S::kIndex, KV_QUOTE(cKLineReferType, 49));
  quoteCombo(kComboStep, 722, 17, PageTextRange(717, 721), S::kIndex, KV_QUOTE(cLastPriceLineType, 60));
  quoteCombo(kComboStep, 727, 19, PageTextRange(728, 731), S::kIndex, KV_QUOTE(cKLineAxisScale, 63));
  quoteCombo(kComboStep, 724, 18, PageTexts({726, 725}), S::kIndex, KV_QUOTE(cKLineYAxisRange, 64));
  quoteCombo(kComboStep, 732, 20, std::vector<std::wstring>(std::begin(kExtraCycles), std::end(kExtraCycles)),
             S::kItemText, KV_QUOTE(nExtraCycle, 65));
  quoteCheck(kComboStep, 723, KV_QUOTE(bShowKlineXAxis, 62));
  quoteCheck(kCheckStep, 733, KV_QUOTE(bShowKlineYAxis, 70));
  quoteCheck(kCheckStep, 609, KV_QUOTE(bShowDateSplitLine, 14));
  quoteCheck(kCheckStep, 628, KV_QUOTE(bShowKLinePrice, 16));
  EndPanel(34);
  BeginPanel(false);
  quoteCheck(0, 735, KV_QUOTE(bSolidLine, 73));
  quoteCheck(kCheckStep, 608, KV_QUOTE(bShowPosLine, 12));
  quoteCheck(kCheckStep, 630, KV_QUOTE(bShowParLine, 42));
  quoteCheck(kCheckStep, 2006, KV_QUOTE(bShowPriceAlertLine, 61));
  quoteCheck(kCheckStep, 626, KV_QUOTE(bShowBandHighLow, 19), S::kCheckIsOne);
  bandEdit_ = AddNumberEdit(panel_, 150, float(row_), 5);
  Bind(Store::kQuote, KV_QUOTE(nBandRangeRatio, 20), S::kNumber, bandEdit_);
  AddStatic(L"%", 195, float(row_), 25, 20, true);
  quoteCheck(kCheckStep, 2003, KV_QUOTE(bSaveCrossToLarge, 52));
  quoteCheck(kCheckStep, 2004, KV_QUOTE(bSaveCrossToSmall, 53));
  quoteCheck(kCheckStep, 2007, KV_QUOTE(bStartCrossLine, 69));
  quoteCheck(kCheckStep, 2008, KV_QUOTE(bMouseDragHold, 71));
  quoteCheck(kCheckStep, 734, KV_QUOTE(bCrossCursorHollow, 72));
  quoteCheck(kCheckStep, 742, KV_QUOTE(bMouseKeyBoardSingle, 77));
  EndPanel(34);
  BeginPanel(false);
  quoteCheck(0, 749, KV_QUOTE(bShowUpDownLine, 81));
  quoteCheck(kCheckStep, 750, KV_QUOTE(bShowTimeOut, 79));
  quoteCheck(kCheckStep, 1999, KV_QUOTE(bFilterInvalidTime, 13));
  EndPanel(44);

  // 5: moving averages.
  BeginPanel(true);
  quoteCombo(kFirstRow, 711, 16, PageTexts({714, 715, 716}), S::kIndex, KV_QUOTE(cAverageType, 55));
  AddLabel(712, NextRow(kCheckStep));
  averageEdit_ = AddNumberEdit(panel_, kControlX, float(row_), 4);
  Bind(Store::kQuote, KV_QUOTE(nAverageCycle, 56), S::kNumber, averageEdit_);
  quoteCheck(kCheckStep, 713, KV_QUOTE(bBoldLastPrice, 54));
  quoteCheck(kCheckStep, 1983, KV_QUOTE(bShowEnergyColumn, 28));
  quoteCheck(kCheckStep, 668, KV_QUOTE(bTLineColorVol, 43));
  EndPanel(44);

  // 6: font sizes and panel styles.
  BeginPanel(true);
  quoteCombo(kFirstRow, 1980, 7, PageTextRange(1984, 1987), S::kIndex, KV_QUOTE(nFontLevel1, 29));
  quoteCombo(kCheckStep, 1981, 8, PageTextRange(1984, 1987), S::kIndex, KV_QUOTE(nFontLevel2, 33));
  quoteCombo(kCheckStep, 1982, 9, PageTextRange(1984, 1987), S::kIndex, KV_QUOTE(nFontTick, 37));
  quoteCombo(kCheckStep, 745, 23, PageTexts({746, 747, 748}), S::kIndex, KV_QUOTE(cPanelStyle, 78), false);
  quoteCombo(kCheckStep, 2040, 11, PageTexts({2042, 2043}), S::kIndex, KV_QUOTE(bBottomNewTick, 44));
  quoteCombo(kCheckStep, 736, 24, PageTexts({737, 738, 1800}), S::kIndex, KV_QUOTE(cPanelTickStyle, 74), false);
  NextRow(kComboStep);
  AddStatic(GetLangText(261), 0, float(row_), 120, 25, false);
  thresholdEdit_ = AddNumberEdit(panel_, kControlX, float(row_ + 2), 4);
  thresholdEdit_->SetVAlign(VC_V_ALIGN_CENTER);
  Bind(Store::kQuote, KV_QUOTE(nThresholdRate, 24), S::kNumber, thresholdEdit_);
  AddStatic(GetLangText(262), 172, float(row_), 120, 25, false);
  quoteCheck(kComboStep, 2002, KV_QUOTE(bShowPanelCum, 51));
  quoteCheck(kComboStep, 1885, KV_QUOTE(bPanelColumnar, 8));
  EndPanel(51);

  // 7: the valid-cycle panel's button; below it the room of the macro-code
  // block (grid 44 below the button, its edits 216 below the grid's top, the
  // hint 41 lower).
  BeginPanel(true);
  AddButton(kFirstRow, 648);
  BuildMacroBlock(row_);
  NextRow(44);
  NextRow(216);
  NextRow(41);
  EndPanel(44);

  // 8: search range and code switching.
  BeginPanel(true);
  Bind(Store::kTrade, kSearchRangeOffset, 4, S::kSearchRange, AddCombo(kFirstRow, 2039, 22, PageTextRange(1874, 1879), true));
  markerAt(kMarkerSearch);
  quoteCheck(kComboStep, 639, KV_QUOTE(bShowBackSpread, 50));
  Bind(Store::kTrade, kSaveClickTraderPos, 1, S::kCheck, AddCheck(kCheckStep, 1368));
  quoteCheck(kCheckStep, 741, KV_QUOTE(bCodeAutoSwitch, 76));
  AddButton(kCheckStep, 743);
  EndPanel(44);

  contentHeight_ = std::max(500.0, tops_[8] + 500);
}

#undef KV_QUOTE

double GeneralConfigCtrl::SectionTop(int section) const {
  return section >= 0 && section < kSectionCount ? tops_[size_t(section)] : 0;
}

int GeneralConfigCtrl::SectionAt(double t) const {
  for (int k = 0; k < kSectionCount; ++k) {
    const double end = k + 1 < kSectionCount ? tops_[size_t(k + 1)] : contentHeight_;
    if (tops_[size_t(k)] <= t && t < end) return k;
  }
  return -1;
}

// ---- Loading and saving ----------------------------------------------------------

const std::vector<std::wstring>* GeneralConfigCtrl::ItemsOf(const CFComboBoxCtrl* combo) const {
  for (const ComboItems& c : combos_)
    if (c.combo == combo) return &c.texts;
  return nullptr;
}

void GeneralConfigCtrl::LoadField(const Field& field, const std::uint8_t* block) {
  int value = 0;
  if (field.store == Store::kProduct) {
    korvane::IClientLink* link = GetServices().clientLink;
    if (std::strcmp(field.key, "allexchange") == 0) value = link != nullptr ? link->IsAllExchange() : 0;
    else value = ReadProductSetting(field.key);
  } else if (field.store == Store::kOption) {
    korvane::IMainShellApi* shell = GetServices().mainShell;
    value = shell != nullptr ? shell->GetOption(field.offset) : 0;
  } else {
    value = field.width == 4 ? PageReadI32(block, field.offset) : int(std::int8_t(block[field.offset]));
    if (field.width == 1 && (field.shape == Shape::kCheck || field.shape == Shape::kCheckIsOne))
      value = block[field.offset];
  }
  auto* combo = dynamic_cast<CFComboBoxCtrl*>(field.control);
  switch (field.shape) {
    case Shape::kCheck:
      static_cast<CFCheckBoxCtrl*>(field.control)->SetChecked(value != 0 ? 1 : 0);
      break;
    case Shape::kCheckIsOne:
      static_cast<CFCheckBoxCtrl*>(field.control)->SetChecked(value == 1 ? 1 : 0);
      break;
    case Shape::kZeroOne:
      combo->SetCurSel(value == 0 ? 0 : 1);
      break;
    case Shape::kIndex:
      combo->SetCurSel(value);
      break;
    case Shape::kItemText: {
      const std::wstring text = std::to_wstring(value);
      const std::vector<std::wstring>& items = *ItemsOf(combo);
      const auto it = std::find(items.begin(), items.end(), text);
      // A value the list has not stays shown as it is, no item chosen, and
      // is kept when the page saves.
      if (it != items.end()) combo->SetCurSel(int(it - items.begin()));
      else combo->SetText(text.c_str());
      break;
    }
    case Shape::kSearchRange:
      for (int i = 0; i < 6; ++i)
        if (kSearchRangeValues[i] == value) combo->SetCurSel(i);
      break;
    case Shape::kLanguage:
      combo->SetCurSel(value == 1028 ? 1 : value == 1033 ? 2 : 0);
      break;
    case Shape::kNumber:
      static_cast<CFEditCtrl*>(field.control)->SetText(std::to_wstring(value).c_str());
      break;
  }
}

void GeneralConfigCtrl::LoadSettings() {
  for (Store store : {Store::kProduct, Store::kOption}) {
    for (const Field& f : fields_)
      if (f.store == store) LoadField(f, nullptr);
  }
  korvane::IClientLink* link = GetServices().clientLink;
  std::uint8_t tips[kMaxKeptBlock] = {};
  CopyConfigBlock(3, tips);
  for (const Field& f : fields_)
    if (f.store == Store::kTips) LoadField(f, tips);
  std::uint8_t quote[kQuoteBlockSize] = {};
  if (link != nullptr) link->GetConfigBlock(5, quote);
  for (const Field& f : fields_)
    if (f.store == Store::kQuote) LoadField(f, quote);
  std::uint8_t trade[kTradeBlockSize] = {};
  if (link != nullptr) link->GetConfigBlock(0, trade);
  for (const Field& f : fields_)
    if (f.store == Store::kTrade) LoadField(f, trade);
  LoadSoundMacroRows();
}

void GeneralConfigCtrl::SaveField(const Field& field, std::uint8_t* block) const {
  int value = 0;
  bool keep = false;
  auto* combo = dynamic_cast<CFComboBoxCtrl*>(field.control);
  switch (field.shape) {
    case Shape::kCheck:
    case Shape::kCheckIsOne:
      value = static_cast<CFCheckBoxCtrl*>(field.control)->GetChecked() != 0 ? 1 : 0;
      break;
    case Shape::kZeroOne:
    case Shape::kIndex:
      value = combo->GetCurSel();
      break;
    case Shape::kItemText: {
      const std::wstring text = combo->GetCurText();
      keep = text.empty();
      value = PageDecimal(text.c_str());
      break;
    }
    case Shape::kSearchRange: {
      const int i = combo->GetCurSel();
      value = i >= 0 && i < 6 ? kSearchRangeValues[i] : 4;
      break;
    }
    case Shape::kLanguage: {
      static const char* const kIds[] = {"2052", "1028", "1033"};
      const int i = combo->GetCurSel();
      WriteProductSetting(field.key, i >= 0 && i < 3 ? kIds[i] : "2052");
      return;
    }
    case Shape::kNumber: {
      value = PageDecimal(PageEditText(static_cast<CFEditCtrl*>(field.control), 51).c_str());
      if (field.control == thresholdEdit_ && value > 1000) value = 1000;
      break;
    }
  }
  if (keep) return;
  switch (field.store) {
    case Store::kProduct:
      WriteProductSetting(field.key, std::to_string(value).c_str());
      break;
    case Store::kOption:
      if (korvane::IMainShellApi* shell = GetServices().mainShell) shell->SetOption(field.offset, value);
      break;
    default:
      if (field.width == 4) PageWriteI32(block, field.offset, value);
      else block[field.offset] = std::uint8_t(value);
      break;
  }
}

bool GeneralConfigCtrl::SaveSettings() {
  // The product keys and MainShell's options, in the page's order.
  for (const Field& f : fields_)
    if (f.store == Store::kProduct && std::strcmp(f.key, "topmode") != 0) SaveField(f, nullptr);
  for (const Field& f : fields_)
    if (f.store == Store::kOption) SaveField(f, nullptr);
  for (const Field& f : fields_)
    if (f.store == Store::kProduct && std::strcmp(f.key, "topmode") == 0) SaveField(f, nullptr);
  SaveSoundRows();
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr) return true;

  std::uint8_t tips[kMaxKeptBlock] = {};
  CopyConfigBlock(3, tips);
  for (const Field& f : fields_)
    if (f.store == Store::kTips) SaveField(f, tips);
  link->SetConfigBlock(3, tips);

  // A block ClientLink did not answer, or whose server part never arrived
  // (all zero: the threshold rate alone is never 0 once stored), would send
  // zeros over the server's settings.
  std::uint8_t quote[kQuoteBlockSize] = {};
  const bool quoteRead = link->GetConfigBlock(5, quote) == 1 &&
                         std::any_of(quote, quote + kQuoteServerBytes, [](std::uint8_t b) { return b != 0; });
  for (const Field& f : fields_)
    if (f.store == Store::kQuote) SaveField(f, quote);
  if (quoteRead) link->SetConfigBlock(5, quote);
  else AutoOrderLog().Line("the quote settings block was never received: not sent");

  std::uint8_t trade[kTradeBlockSize] = {};
  const bool tradeRead = link->GetConfigBlock(0, trade) == 1;
  const std::int32_t oldRange = PageReadI32(trade, kSearchRangeOffset);
  const std::uint8_t oldSave = trade[kSaveClickTraderPos];
  for (const Field& f : fields_)
    if (f.store == Store::kTrade) SaveField(f, trade);
  if (PageReadI32(trade, kSearchRangeOffset) != oldRange || trade[kSaveClickTraderPos] != oldSave) {
    if (tradeRead) link->SetConfigBlock(0, trade);
    else AutoOrderLog().Line("the trade settings block was never received: not sent");
  }
  return true;
}

// ---- Input ------------------------------------------------------------------------

void GeneralConfigCtrl::DoMsgMouseWheel(unsigned short, short delta) {
  float px = 0, py = 0;
  GetPos(px, py);
  double y = py;
  VLCtrl* parent = GetParentCtrl();
  float pw = 0, ph = 0;
  if (parent != nullptr) parent->GetSize(pw, ph);
  if (delta < 0) y -= 50;
  if (delta > 0) y += 50;
  if (delta != 0) {
    SetFocus();
    if (y > 0) y = 0;
    if (ph - y > contentHeight_) y = ph - contentHeight_;
    VCBaseCtrl::SetPos(0, float(y));
    if (auto* view = dynamic_cast<ConfigBaseScrollCtrl*>(parent)) view->SetPos(-y);
  }
  const int k = SectionAt(std::trunc(-y));
  if (k < 0) return;
  if (auto* frame = dynamic_cast<ConfigBaseCtrl*>(parent != nullptr ? parent->GetParentCtrl() : nullptr))
    frame->SetCurSel(k < 3 ? 0 : 1, k < 3 ? k : k - 3);
}

void GeneralConfigCtrl::OnChildMouseWheel(void*, unsigned short keys, short delta) { DoMsgMouseWheel(keys, delta); }

void GeneralConfigCtrl::OnSelChange(int id, int) {
  if (!loaded_) return;
  if (id == 0) markers_[kMarkerLanguage] = true;
  if (id == 14) markers_[kMarkerOption5] = true;
  if (id == 21) markers_[kMarkerTopMode] = true;
  if (id == 22) markers_[kMarkerSearch] = true;
  RedrawLater();
}

void GeneralConfigCtrl::OnEditChange(void* sender, const wchar_t* text) {
  int low = 0, high = 0;
  if (sender == static_cast<VLCtrl*>(bandEdit_)) low = 1, high = 100;
  else if (sender == static_cast<VLCtrl*>(averageEdit_)) low = 0, high = 1440;
  else if (sender == static_cast<VLCtrl*>(thresholdEdit_)) low = 1, high = 1000;
  else return;
  const int v = PageDecimal(text);
  auto* edit = static_cast<CFEditCtrl*>(static_cast<VLCtrl*>(sender));
  if (v < low) edit->SetText(std::to_wstring(low).c_str());
  else if (v > high) edit->SetText(std::to_wstring(high).c_str());
}

void GeneralConfigCtrl::OnEditMouseWheel(void* sender, unsigned short, short delta) {
  if (delta == 0) return;
  auto* control = static_cast<VLCtrl*>(static_cast<VCBaseCtrl*>(sender));
  if (control != bandEdit_ && control != averageEdit_ && control != thresholdEdit_) return;
  auto* edit = static_cast<CFEditCtrl*>(control);
  const int v = PageDecimal(PageEditText(edit, 21).c_str()) + (delta >= 1 ? 1 : -1);
  edit->SetText(std::to_wstring(v).c_str());
}

void GeneralConfigCtrl::OnButtonKeyDown(VLCtrl*, unsigned char&, unsigned int&) {}

void GeneralConfigCtrl::OnButtonClick(VLCtrl* sender, unsigned short, int, int) {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (static_cast<VLCtrl*>(buttons_[i]) != sender) continue;
    const unsigned text = buttonTexts_[i];
    if (text == 751 || text == 743 || text == 648) OpenPanel(text);
    if (text == 1034) OnCodeButton();
    return;
  }
  OnSoundButton(sender);
}

void GeneralConfigCtrl::OpenPanel(unsigned text) {
  korvane::IFuncFactory* factory = GetServices().funcPanels;
  VLForm* owner = GetOwnerForm();
  korvane::IBaseFrm* frame = factory != nullptr ? factory->CreateBaseFrm(owner, korvane::kFrameModal) : nullptr;
  if (frame == nullptr) {
    AutoOrderLog().Once("the settings panels", " need FuncPanels' frames: not opened");
    return;
  }
  int x = 0, y = 0;
  unsigned w = 0, h = 0;
  if (owner != nullptr) {
    owner->GetPos(x, y);
    owner->GetSize(w, h);
  }
  frame->SetTitle(GetLangText(text));
  SettingsPanel* panel = nullptr;
  if (text == 751) panel = new TAlarmClockCtrl(frame);
  else if (text == 743) panel = new TMainCtrl(frame);
  else panel = new TF8Ctrl(frame);
  frame->SetClient(panel);
  const bool cycles = text == 648;
  frame->SetSize(cycles ? 360 : 340, cycles ? 220 : 270);
  frame->SetPos(std::max(0, x + int(w) / 2 - 180), std::max(0, y + int(h) / 2 - (cycles ? 110 : 150)));
  frame->Show();
  // The panel goes before its frame: the main-commodity list is handed
  // back as the panel is destroyed.
  frame->RemoveClient();
  delete panel;
  frame->Destroy();
}

// ---- Read-outs -------------------------------------------------------------------

CFComboBoxCtrl* GeneralConfigCtrl::ComboById(int id) const {
  for (const ComboItems& c : combos_)
    if (c.id == id) return c.combo;
  return nullptr;
}

VLCtrl* GeneralConfigCtrl::ControlOf(Store store, int offset) const {
  for (const Field& f : fields_)
    if (f.store == store && f.offset == offset) return f.control;
  return nullptr;
}

VLCtrl* GeneralConfigCtrl::ProductControl(const char* key) const {
  for (const Field& f : fields_)
    if (f.store == Store::kProduct && std::strcmp(f.key, key) == 0) return f.control;
  return nullptr;
}

CFButton* GeneralConfigCtrl::PanelButton(unsigned text) const {
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttonTexts_[i] == text) return buttons_[i];
  return nullptr;
}

// ---- Drawing and theme -------------------------------------------------------------

void GeneralConfigCtrl::MsgSize(float, float) {}

void GeneralConfigCtrl::MsgDraw(void* renderTarget) {
  VCPanel::MsgDraw(renderTarget);
  D2dPainter painter(renderTarget);
  static constexpr unsigned kHeadings[kSectionCount] = {1350, 1352, 1360, 610, 611, 710, 1988, 1960, 1825};
  for (int k = 0; k < kSectionCount; ++k) {
    const float top = float(tops_[size_t(k)]);
    const D2D_RECT_F box = k == 0 ? D2D_RECT_F{16, 0, 70, 36} : D2D_RECT_F{16, top, 70, top + 20};
    const wchar_t* text = GetLangText(kHeadings[k]);
    painter.DrawText(text, std::wcslen(text), ThemeTextFormats::GetBold13(), box, 0x09, headingColour_, false);
    const float middle = (box.top + box.bottom) / 2;
    painter.DrawLine({box.right + 6, middle}, {864, middle}, lineColour_, 1, false);
  }
  for (const Label& label : labels_) {
    const wchar_t* text = GetLangText(label.text);
    painter.DrawText(text, std::wcslen(text), ThemeTextFormats::GetText13(), label.rect, 0x08, labelColour_, false);
  }
  const wchar_t* note = GetLangText(633);
  for (const D2D_RECT_F& rect : noteRects_)
    painter.DrawText(note, std::wcslen(note), ThemeTextFormats::GetText13(), rect, 0x08, labelColour_, false);
  const wchar_t* marker = GetLangText(1367);
  for (size_t i = 0; i < markers_.size(); ++i) {
    if (markers_[i])
      painter.DrawText(marker, std::wcslen(marker), ThemeTextFormats::Get(6), markerRects_[i], 0x08, markerColour_,
                       false);
  }
}

void GeneralConfigCtrl::ApplyTheme() {
  D3DCOLORVALUE back{}, text{};
  autoorder::GetBkColor(back);
  autoorder::GetTextColor(text);
  VCPanel::SetBackColor(back, VC_STATUS_ALL);
  for (VCBaseCtrl* panel : panels_) panel->SetBackColor(back);
  ApplyStaticTheme(statics_.data(), int(statics_.size()));
  ApplyCheckBoxTheme(checks_.data(), int(checks_.size()));
  std::vector<VCPanel*> buttons(buttons_.begin(), buttons_.end());
  ApplyButtonColors(buttons.data(), int(buttons.size()));
  std::vector<CFComboBoxCtrl*> combos;
  for (const ComboItems& c : combos_) combos.push_back(c.combo);
  ApplyComboBoxTheme(combos.data(), int(combos.size()));
  VCEdit* edits[] = {bandEdit_, averageEdit_, thresholdEdit_};
  ApplyEditTheme(edits, 3);
  ApplySoundMacroTheme();
  headingColour_ = labelColour_ = text;
  markerColour_ = MakeColorF(0xFC4A2D, 1.0f);
  lineColour_ = ThemeColors::Color(5);
  lineColour_.a = 0.5f;
  RedrawLater();
}

}  // namespace autoorder
