// The alarm-clock panel and what the settings page's sound rows share with
// it: the sound settings file, the file chooser and the icon buttons.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "CFEditCtrl.h"
#include "CFTimeEditCtrl.h"
#include "Commands.h"
#include "ControlThemes.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Palette.h"
#include "SettingsPanels.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "platform/gfx/Gfx.h"
#include "TradeStateBar.h"
#include "Utilities.h"
#include "WindowSlots.h"
#include "platform/Profile.h"

namespace autoorder {

namespace {

constexpr int kSoundIcon18 = 13;
constexpr wchar_t kSoundPlayGlyph = 0xE646, kSoundBrowseGlyph = 0xE6C0;

// An empty path fails before stat is asked, and a folder whose name ends in .wav fails the
// regular-file test. A link passes when its target is a regular file, because stat follows links.
bool SoundPathIsFile(const std::wstring& path) {
  struct stat st {};
  const std::string bytes = WStringToUtf8(path);
  return !bytes.empty() && stat(bytes.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SoundFolderExists(const std::wstring& path) {
  struct stat st {};
  const std::string bytes = WStringToUtf8(path);
  return !bytes.empty() && stat(bytes.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The function-local static is made on first use, so a player can be set at any point of start-up.
// SetSettingsSoundPlayer and PlaySettingsSound share this one object.
std::function<void(const std::wstring&)>& SoundPlayer() {
  static std::function<void(const std::wstring&)> player;
  return player;
}

}  // namespace

// room counts characters without the terminator: a room of 1023 makes a buffer of 1024. The
// returned count is clamped to room, so the result never exceeds it and carries no extra zero.
std::wstring PanelEditText(const VCPanel* edit, unsigned room) {
  std::wstring text(room + 1, L'\0');
  const unsigned n = edit->GetText(text.data(), room + 1);
  text.resize(std::min(n, room));
  return text;
}

// ---- What the panels share ----------------------------------------------------------

void SettingsPanel::SetSize(float width, float height) {
  width_ = width;
  height_ = height;
  VCBaseCtrl::SetSize(width, height);
}

void SettingsPanel::MsgDraw(void* renderTarget) {
  D3DCOLORVALUE back{};
  GetBkColor(back);
  D2dPainter(renderTarget).FillRect({0, 0, width_, height_}, back);
}

std::string SoundSettingsFile() { return InstallFolder() + "/config/DavevudiDezid.Sound.pri"; }

// The slash stays in the result: "/a/b.wav" gives "/a/". A bare name with no slash gives an empty
// string.
std::wstring FolderOfPath(const std::wstring& path) {
  const std::size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The first candidate that qualifies wins, so the fallback counts only when path is empty, lacks
// ".wav" or is not a file. The match is case-sensitive. An empty result means there is nothing to
// play, and callers must test for it.
std::wstring PlayableSound(const std::wstring& path, const std::wstring& fallback) {
  // Paths are the file system's own bytes: tested and played as they are.
  for (const std::wstring* p : {&path, &fallback})
    if (p->find(L".wav") != std::wstring::npos && SoundPathIsFile(*p)) return *p;
  return L"";
}

std::wstring SharedSound(const wchar_t* name) {
  return Utf8ToWString(InstallFolder()) + L"/server/config/SharedServices/" + name;
}

void SetSettingsSoundPlayer(std::function<void(const std::wstring&)> player) { SoundPlayer() = std::move(player); }

// An empty function counts as no player, so setting one brings back the PlaySoundFile route.
void PlaySettingsSound(const std::wstring& path) {
  if (SoundPlayer()) SoundPlayer()(path);
  else PlaySoundFile(path.c_str());
}

// Returns an empty string when there is no chooser service or when the buffer is still blank after
// Show. The start folder is only read here; the caller stores the new one once it has accepted a
// choice.
std::wstring ChooseSoundFile(VLForm* owner) {
  korvane::TOpenFile* chooser = GetServices().openFile;
  if (chooser == nullptr) return L"";
  std::wstring last = platform::ProfileGetStringW(SoundSettingsFile(), L"Sound", L"Sound_Last", L"");
  if (last.size() > 1023) last.resize(1023);
  // A remembered folder that has since gone, or that no longer names a folder after the cut to
  // 1023 characters, is dropped and the chooser gets an empty start folder.
  if (!SoundFolderExists(last)) last.clear();
  wchar_t chosen[1024] = {};
  chooser->Show(chosen, 1024, owner, last.c_str(), L".wav");
  // The terminator is forced because the buffer is turned into a string by its first zero.
  chosen[1023] = 0;
  return chosen;
}

void DrawSoundGlyph(VCBaseCtrl* button, void* renderTarget, wchar_t glyph) {
  float w = 0, h = 0;
  button->GetSize(w, h);
  auto* panel = dynamic_cast<VCFrameCtrl*>(button);
  D3DCOLORVALUE colour = ThemeColors::Color(20);
  // The button's own fore brush decides the colour. Theme colour 20 remains only for a control
  // that is no VCFrameCtrl or has no brush.
  if (panel != nullptr && panel->GetForeBrush() != nullptr) colour = panel->GetForeBrush()->GetColor();
  D2dPainter(renderTarget).DrawText(&glyph, 1, ThemeTextFormats::Get(kSoundIcon18), {0, 0, w, h}, 0x01, colour, false);
}

// Background and frame both take the panel's back colour, so just the glyph stands out. Null
// entries are skipped.
void ApplySoundButtonColors(VCPanel* const* buttons, int count) {
  D3DCOLORVALUE back{};
  GetBkColor(back);
  D3DCOLORVALUE glyph = ThemeColors::Color(20), hover = glyph;
  hover.a = 0.6f;
  for (int i = 0; i < count; ++i) {
    if (buttons[i] == nullptr) continue;
    buttons[i]->SetBackColor(back, VC_STATUS_ALL);
    buttons[i]->SetFrameColor(back, VC_STATUS_ALL);
    buttons[i]->SetForeColor(glyph, VC_STATUS_ALL);
    // Set after the VC_STATUS_ALL colour, which would otherwise replace it: hovering shows the
    // same colour at 0.6 opacity.
    buttons[i]->SetForeColor(hover, VC_STATUS_HOVER);
  }
}

// ---- The alarm-clock panel ------------------------------------------------------------

TAlarmClockCtrl::TAlarmClockCtrl(korvane::IBaseFrm* host, TradeStateBarCtrl* bar)
    : SettingsPanel(host), bar_(bar != nullptr ? bar : Slot<TradeStateBarCtrl>(Window::kTradeStateBar)) {
  // The record starts zeroed, so without a bar the twelve times are set from zeros and the sound
  // path is empty.
  TAlarmInfo info{};
  if (bar_ != nullptr) bar_->GetAlarmInfo(&info);
  for (int i = 0; i < 12; ++i) {
    auto* edit = new CFTimeEditCtrl(false, true, 1);
    AddChild(edit);
    // Three columns 110 apart and four rows 30 apart, filled row by row: i = 7 is column 1, row 2,
    // at (130, 80). The index is also the slot in AlarmTime, so the order on screen is the stored
    // order.
    edit->SetPos(float(20 + (i % 3) * 110), float(20 + (i / 3) * 30));
    edit->SetSize(70, 25);
    edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
    edit->SetTimeValue(info.AlarmTime[i]);
    times_[std::size_t(i)] = edit;
  }
  auto iconButton = [this](float x, float y) {
    auto* button = new CFButton(this);
    AddChild(button);
    button->SetPos(x, y);
    button->SetSize(18, 18);
    button->SetFrameWeight(0);
    // The button has no text of its own; DrawIconButton paints the glyph after the button's normal
    // drawing.
    button->SetOnDrawAfter(static_cast<VCCallback*>(this), static_cast<VCOnDraw>(&TAlarmClockCtrl::DrawIconButton));
    return button;
  };
  play_ = iconButton(20, 153);
  browse_ = iconButton(288, 153);
  sound_ = new CFEditCtrl(nullptr);
  AddChild(sound_);
  sound_->SetPos(38, 150);
  sound_->SetSize(250, 23);
  sound_->SetTextMargin({2, 0, 2, 0});
  sound_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  std::wstring path;
  // Stops at the first zero or after 1024 units, so a completely filled SoundPath needs no
  // terminator. Units are widened one by one because wchar_t need not be the width of the stored
  // type.
  for (int i = 0; i < 1024 && info.SoundPath[i] != 0; ++i) path += wchar_t(info.SoundPath[i]);
  sound_->SetText(path.c_str());
  save_ = new CFButton(this);
  AddChild(save_);
  save_->SetPos(248, 190);
  save_->SetSize(60, 25);
  save_->SetText(GetLangText(1095));
  save_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);

  D3DCOLORVALUE back{};
  GetBkColor(back);
  SetBackColor(back);
  ApplyTimeEditTheme(times_.data(), 12);
  VCEdit* edits[] = {sound_};
  ApplyEditTheme(edits, 1);
  VCPanel* buttons[] = {save_};
  ApplyButtonColors(buttons, 1);
  VCPanel* icons[] = {play_, browse_};
  ApplySoundButtonColors(icons, 2);
}

TAlarmClockCtrl::~TAlarmClockCtrl() = default;

void TAlarmClockCtrl::DrawIconButton(void* sender, void* renderTarget) {
  // The void pointer is taken to be a VLCtrl, so it is cast back to that type before going on to
  // VCBaseCtrl; the comparison with play_ then happens on one common type.
  auto* button = static_cast<VCBaseCtrl*>(static_cast<VLCtrl*>(sender));
  DrawSoundGlyph(button, renderTarget, button == static_cast<VCBaseCtrl*>(play_) ? kSoundPlayGlyph : kSoundBrowseGlyph);
}

// Only the save button hands the times and path to the bar. Play uses the text now in the field,
// saved or not, and browse changes that text and the remembered folder.
void TAlarmClockCtrl::OnButtonClick(VLCtrl* sender, unsigned short, int, int) {
  if (sender == save_) {
    TAlarmInfo info{};
    for (int i = 0; i < 12; ++i) info.AlarmTime[i] = times_[std::size_t(i)]->GetTimeValue();
    const std::wstring path = PanelEditText(sound_, 1023);
    // At most 1023 units are copied into the zeroed record, so the last unit stays zero and ends
    // the path.
    for (std::size_t i = 0; i < path.size() && i < 1023; ++i) info.SoundPath[i] = char16_t(path[i]);
    if (bar_ != nullptr) bar_->SetAlarmInfo(&info);
    if (host_ != nullptr) host_->Hide();
  } else if (sender == play_) {
    const std::wstring sound = PlayableSound(PanelEditText(sound_, 1023), SharedSound(L"Alarm.wav"));
    if (!sound.empty()) PlaySettingsSound(sound);
  } else if (sender == browse_) {
    const std::wstring path = ChooseSoundFile(GetOwnerForm());
    // No choice leaves both the field and the remembered folder as they were.
    if (path.empty()) return;
    sound_->SetText(path.c_str());
    platform::ProfileWriteStringW(SoundSettingsFile(), L"Sound", L"Sound_Last", FolderOfPath(path).c_str());
  }
}

}  // namespace autoorder
