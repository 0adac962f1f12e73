// The general settings page's trade-sound rows (section 1: play button,
// path edit and browse button per event, stored in the sound settings
// file) and its macro-code block (section 7: MacroKeys' quick macros, a
// new code given to the one picked).
#include <algorithm>
#include <cstring>
#include <cwctype>

#include "CFEditCtrl.h"
#include "CFStaticCtrl.h"
#include "GeneralConfigCtrl.h"
#include "Globals.h"
#include "Palette.h"
#include "PriceAlertList.h"
#include "SettingsPanels.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "korvane/MacroKeysApi.h"
#include "platform/Profile.h"

namespace autoorder {

namespace {

const wchar_t* const kEventSounds[GeneralConfigCtrl::kSoundRows] = {
    L"Ready.wav", L"Part.wav", L"Fill.wav", L"Delete.wav", L"Fail.wav", L"TradeDisConn.wav", L"ServerMsg.wav"};
constexpr int kMacroKinds[] = {1, 2, 3, 7, 8};
constexpr int kMacroBuffer = 100;
constexpr std::size_t kMacroCodeBytes = 30;

std::wstring SoundKey(int i) { return L"Sound_" + std::to_wstring(i); }

unsigned MacroKindText(int kind) {
  switch (kind) {
    case 1: return 1092;
    case 2:
    case 3:
    case 4: return 1958;
    case 7: return 1959;
    case 8: return 1873;
    default: return 0;
  }
}

korvane::IQuickData* QuickData() { return static_cast<korvane::IQuickData*>(GetServices().macroKeys); }

}  // namespace

void GeneralConfigCtrl::BuildSoundRows() {
  soundPanel_ = new VCBaseCtrl();
  panel_->AddChild(soundPanel_);
  soundPanel_->SetPos(120, 0);
  soundPanel_->SetSize(220, 272);
  WheelScrollsPage(soundPanel_);
  auto iconButton = [this](VCBaseCtrl* parent, float x, float y) {
    auto* button = new CFButton(this);
    parent->AddChild(button);
    button->SetPos(x, y);
    button->SetSize(18, 18);
    button->SetFrameWeight(0);
    button->SetOnDrawAfter(static_cast<VCCallback*>(this), static_cast<VCOnDraw>(&GeneralConfigCtrl::DrawIconButton));
    WheelScrollsPage(button);
    return button;
  };
  for (int i = 0; i < kSoundRows; ++i) {
    const float y = float(46 + 34 * i);
    SoundRow& row = soundRows_[std::size_t(i)];
    row.play = iconButton(panel_, 100, y);
    row.path = new CFEditCtrl(nullptr);
    soundPanel_->AddChild(row.path);
    row.path->SetPos(0, y - 2);
    row.path->SetSize(200, 23);
    row.path->SetTextMargin({2, 0, 2, 0});
    row.path->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
    WheelScrollsPage(row.path);
    row.browse = iconButton(soundPanel_, 200, y);
  }
}

void GeneralConfigCtrl::BuildMacroBlock(double buttonY) {
  const float top = float(buttonY + 44);
  macroGrid_ = new CFGridCtrl(this);
  panel_->AddChild(macroGrid_);
  macroGrid_->SetPos(0, top);
  macroGrid_->SetSize(360, 200);
  macroGrid_->SetRowHeight(25);
  macroGrid_->ShowHead();
  macroGrid_->SetFixColCount(1);
  const unsigned heads[3] = {1961, 1962, 1963};
  const unsigned widths[3] = {180, 90, 90};
  for (unsigned c = 0; c < 3; ++c) {
    VC_COLUMN_INFO info{};
    info.id = int(c);
    info.width = widths[c];
    info.headAlign = info.cellAlign = c == 0 ? VC_H_ALIGN_LEFT : VC_H_ALIGN_CENTER;
    macroGrid_->InsertColumn(c, GetLangText(heads[c]), info);
  }
  macroGrid_->SetColDragMode(VC_COLUMN_DRAG_NONE);
  const float editY = top + 216;
  macroName_ = new CFEditCtrl(nullptr);
  panel_->AddChild(macroName_);
  macroName_->SetPos(0, editY);
  macroName_->SetSize(180, 25);
  macroName_->SetMaxLength(21);
  macroName_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  macroName_->SetEnabled(0);
  macroCode_ = new CFEditCtrl(nullptr);
  panel_->AddChild(macroCode_);
  macroCode_->SetPos(181, editY);
  macroCode_->SetSize(90, 25);
  macroCode_->SetMaxLength(21);
  macroCode_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  macroCode_->SetCharCase(VC_CHAR_CASE_UPPER);
  macroButton_ = new CFButton(this);
  panel_->AddChild(macroButton_);
  macroButton_->SetPos(272, editY);
  macroButton_->SetSize(90, 25);
  macroButton_->SetText(GetLangText(1034));
  macroButton_->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_NORMAL);
  buttons_.push_back(macroButton_);
  buttonTexts_.push_back(1034);
  macroHint_ = AddStatic(GetLangText(278), 0, editY + 41, 300, 25, false);
  for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{macroName_, macroCode_, macroButton_}) WheelScrollsPage(c);
}

void GeneralConfigCtrl::LoadSoundMacroRows() {
  const std::string file = SoundSettingsFile();
  for (int i = 0; i < kSoundRows; ++i) {
    std::wstring path = platform::ProfileGetStringW(file, L"Sound", SoundKey(i), L"");
    if (path.size() > 1024) path.resize(1024);
    soundRows_[std::size_t(i)].path->SetText(path.c_str());
  }
  korvane::IQuickData* macros = QuickData();
  if (macros == nullptr) return;
  D3DCOLORVALUE text{};
  autoorder::GetTextColor(text);
  std::vector<korvane::TMacroRecord> buffer(kMacroBuffer);
  int row = 0;
  for (int kind : kMacroKinds) {
    for (auto& r : buffer) {
      std::memset(&r, 0, sizeof r);
      r.Kind = 5;
    }
    const int n = std::clamp(macros->GetMacroCount(kind), 0, kMacroBuffer);
    if (n == 0) continue;
    macros->GetMacros(kind, buffer.data(), n);
    for (int i = 0; i < n; ++i) {
      const korvane::TMacroRecord& r = buffer[std::size_t(i)];
      const std::wstring name = Utf8ToWString(std::string(r.Name, strnlen(r.Name, sizeof r.Name)));
      const std::wstring code = Utf8ToWString(std::string(r.ShownKey, strnlen(r.ShownKey, sizeof r.ShownKey)));
      macroGrid_->InsertRow(row, name.c_str(), text);
      macroGrid_->SetCellText(row, 1, code.c_str(), text);
      if (const unsigned kindText = MacroKindText(r.Kind)) macroGrid_->SetCellText(row, 2, GetLangText(kindText), text);
      macroMap_.emplace(name, r);  // the first of a name is kept
      ++row;
    }
  }
}

void GeneralConfigCtrl::SaveSoundRows() {
  const std::string file = SoundSettingsFile();
  for (int i = 0; i < kSoundRows; ++i) {
    const std::wstring path = PanelEditText(soundRows_[std::size_t(i)].path, 1024);
    platform::ProfileWriteStringW(file, L"Sound", SoundKey(i), path.c_str());
  }
}

bool GeneralConfigCtrl::OnSoundButton(VLCtrl* sender) {
  for (int i = 0; i < kSoundRows; ++i) {
    SoundRow& row = soundRows_[std::size_t(i)];
    if (sender == row.play) {
      const std::wstring sound = PlayableSound(PanelEditText(row.path, 1024), SharedSound(kEventSounds[i]));
      if (!sound.empty()) PlaySettingsSound(sound);
      return true;
    }
    if (sender == row.browse) {
      const std::wstring path = ChooseSoundFile(GetOwnerForm());
      if (path.empty()) return true;
      row.path->SetText(path.c_str());
      const std::string file = SoundSettingsFile();
      platform::ProfileWriteStringW(file, L"Sound", SoundKey(i), path.c_str());
      platform::ProfileWriteStringW(file, L"Sound", L"Sound_Last", FolderOfPath(path).c_str());
      return true;
    }
  }
  return false;
}

void GeneralConfigCtrl::OnCodeButton() {
  const std::wstring name = PanelEditText(macroName_, 201);
  const auto found = macroMap_.find(name);
  if (found == macroMap_.end()) return;
  korvane::IQuickData* macros = QuickData();
  if (macros == nullptr) return;
  std::wstring code = PanelEditText(macroCode_, 31);
  for (wchar_t& c : code) c = wchar_t(std::towupper(c));
  korvane::TMacroRecord record = found->second;
  const std::string bytes = CutUtf8(WStringToUtf8(code), kMacroCodeBytes);
  std::memset(record.ShownKey, 0, sizeof record.ShownKey);
  std::memcpy(record.ShownKey, bytes.data(), bytes.size());
  const int r = macros->UpdateMacro(&record);
  if (r == 2 || r == 3) {
    if (GetServices().messageBox != nullptr) ShowMsgBox(GetOwnerForm(), r == 2 ? 279 : 280, 0);
    return;
  }
  if (r != 0) return;
  const int row = macroGrid_->FindRow(name.c_str());
  D3DCOLORVALUE text{};
  autoorder::GetTextColor(text);
  const std::wstring shown = Utf8ToWString(bytes);
  macroGrid_->SetCellText(row, 1, shown.c_str(), text);
  macroCode_->SetText(shown.c_str());
  macroGrid_->Redraw();
}

void GeneralConfigCtrl::OnGridClick(VLCtrl* grid, bool, int row, int, unsigned short) {
  if (grid != macroGrid_ || row < 0) return;
  wchar_t name[101] = {}, code[101] = {};
  macroGrid_->GetCellText(row, 0, name, 101);
  macroGrid_->GetCellText(row, 1, code, 101);
  macroName_->SetText(name);
  macroCode_->SetText(code);
}

void GeneralConfigCtrl::DrawIconButton(void* sender, void* renderTarget) {
  auto* button = static_cast<VCBaseCtrl*>(static_cast<VLCtrl*>(sender));
  bool play = false;
  for (const SoundRow& row : soundRows_) play = play || static_cast<VCBaseCtrl*>(row.play) == button;
  DrawSoundGlyph(button, renderTarget, play ? wchar_t(0xE646) : wchar_t(0xE6C0));
}

void GeneralConfigCtrl::ApplySoundMacroTheme() {
  D3DCOLORVALUE back{};
  autoorder::GetBkColor(back);
  soundPanel_->SetBackColor(back);
  std::vector<VCPanel*> icons;
  std::vector<VCEdit*> edits = {macroName_, macroCode_};
  for (const SoundRow& row : soundRows_) {
    icons.push_back(row.play);
    icons.push_back(row.browse);
    edits.push_back(row.path);
  }
  ApplySoundButtonColors(icons.data(), int(icons.size()));
  ApplyEditTheme(edits.data(), int(edits.size()));
  VCGridCtrl* grids[] = {macroGrid_};
  ApplyGridTheme(grids, 1);
  macroHint_->SetTextColor(ThemeColors::Color(91));
}

}  // namespace autoorder
