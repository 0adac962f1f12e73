/*
 * Holds the live record of spread-order options and keeps it in step with the pop-up's controls
 * and the settings file. LoadConfig fills the record from the file once, and ApplyOptions takes it
 * from the chip strip; both then run ShowRecord, which fills the controls, and SaveConfig, which
 * reads the controls back into record and file. Edits by the user reach the record when SaveConfig
 * runs, for example after OnFocusLost hides the form. Three more values live in a server block
 * that is read, patched and sent back.
 */
#include "PriorityTypeCtrl.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "AutoOrder.h"
#include "ControlThemes.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Palette.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "Utilities.h"
#include "platform/Profile.h"

namespace autoorder {

namespace {

constexpr const char kSpreadSection[] = "Spread";
// Just large enough for the last value shown: the integer at offset 87 ends at byte 91.
constexpr std::size_t kSpreadBlockSize = 91;
constexpr int kSpreadWheelMax = 99999;
constexpr std::uint8_t kSpreadAlignLeft = 8;
constexpr float kSpreadGroupWidth = 418;

// The leading decimal integer of a text (0 for none), as the edits count.
int SpreadTextValue(const std::wstring& text) {
  wchar_t* end = nullptr;
  // Windows has a 32-bit long, so a too large number is held at 2147483647 and the cast loses
  // nothing; 12ab gives 12.
  const long v = std::wcstol(text.c_str(), &end, 10);
  return int(v);
}

std::int32_t SpreadBlockValue(const unsigned char* block, int offset) {
  std::int32_t v = 0;
  // The offsets are not multiples of four, so the bytes are copied instead of read through an
  // integer pointer.
  std::memcpy(&v, block + offset, sizeof v);
  return v;
}

}  // namespace

// Null for an empty slot, and also when the slot holds a window of another class.
PriorityTypeCtrl* SpreadOptionsPopup() { return dynamic_cast<PriorityTypeCtrl*>(SlotOf(Window::kPriorityType)); }

PriorityTypeCtrl::PriorityTypeCtrl(VLForm* owner, const std::string& folder)
    : BasePopDlg(owner), link_(GetServices().clientLink) {
  settingsPath_ = FolderOrProgramFolder(folder) + "/config/SettingsStore.pri";
  // The controls must exist before the slot is set, since ApplyOptions and SaveConfig use them
  // without null checks.
  Build();
  ShowTitleIcon(true);
  SetFormStyle(2);
  SetSpreadOptionsPopup(this);
}

PriorityTypeCtrl::~PriorityTypeCtrl() {
  if (GetSpreadOptionsPopup() == this) SetSpreadOptionsPopup(nullptr);
}

std::wstring PriorityTypeCtrl::TextOf(const VCEdit* edit) {
  wchar_t text[64] = {};
  if (edit != nullptr) edit->GetText(text, 63);
  return text;
}

// ---- Construction ----

void PriorityTypeCtrl::Build() {
  VLCtrl* content = titleCtrl_;
  // Handlers are stored as an object and a member pointer of VCCallback. With several base classes
  // that part of the object can lie at another address than this, so both are cast.
  auto* self = static_cast<VCCallback*>(this);
  const auto focusLost = static_cast<VCOnNotify>(&PriorityTypeCtrl::OnFocusLost);
  auto group = [&](float y, float h) {
    auto* g = PlaceIn(content, new VCFrameCtrl(), 1, y, kSpreadGroupWidth, h);
    g->SetFrameWeight(1);
    return g;
  };
  auto label = [&](VLCtrl* parent, unsigned text, float x, float y, float w) {
    auto* l = new CFStaticCtrl();
    l->SetText(GetLangText(text));
    l->SetAlign(kSpreadAlignLeft);
    l->SetFont(ThemeTextFormats::GetText13());
    ui_.labels.push_back(l);
    return PlaceIn(parent, l, x, y, w, 25);
  };
  auto edit = [&](Edit which, VLCtrl* parent, float x, float y) {
    auto* e = new CFEditCtrl(static_cast<IEditCtrlSpi*>(this));
    e->SetInputMode(kEditDigits);
    e->SetMaxLength(5);
    e->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    e->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&PriorityTypeCtrl::OnWheel));
    e->SetOnKillFocus(self, focusLost);
    ui_.edits[which] = PlaceIn(parent, e, x, y, 40, 25);
  };
  auto box = [&](Box which, VLCtrl* parent, unsigned text, float x, float y, float w) {
    auto* b = new CFCheckBoxCtrl();
    b->SetText(GetLangText(text));
    b->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    b->SetOnKillFocus(self, focusLost);
    ui_.boxes[which] = PlaceIn(parent, b, x, y, w, 25);
  };
  auto list = [&](int id, VLCtrl* parent, std::initializer_list<unsigned> texts, float x, float y, float w) {
    auto* l = new CFComboBoxCtrl(id, static_cast<ComboBoxSpi*>(this));
    for (unsigned t : texts) l->AddItem(GetLangText(t));
    l->SetListWidth(int(w));
    return PlaceIn(parent, l, x, y, w, 25);
  };
  auto time = [&](VLCtrl* parent, float x, float y) {
    auto* t = PlaceIn(parent, new CFTimeEditCtrl(false, true, 1), x, y, 70, 25);
    t->SetOnKillFocus(self, focusLost);
    return t;
  };

  // Group 1: cancel, cover, split, fishing.
  VCFrameCtrl* g1 = ui_.groups[0] = group(1, 130);
  // ShowPopup puts the focus on this frame, so its loss is reported even when the user has touched
  // no control.
  g1->SetUseFocus(1);
  g1->SetOnKillFocus(self, focusLost);
  ui_.autoCancel = list(kAutoCancelList, g1, {1438, 1439, 1440, 1441}, 10, 10, 120);
  edit(kCancelIntervalEdit, g1, 135, 10);
  label(g1, 195, 175, 10, 180);
  box(kCoverBox, g1, 268, 10, 40, 95);
  edit(kCoverIntervalEdit, g1, 105, 40);
  label(g1, 269, 145, 40, 90);
  ui_.priceType = list(kPriceTypeList, g1, {5, 6, 7, 8}, 235, 40, 80);
  ui_.overPrice = PlaceSpin(g1, 325, 40, 60, 0, 0, 0);
  ui_.overPrice->SetOnKillFocus(self, focusLost);
  box(kSplitBox, g1, 266, 10, 70, 300);
  box(kFishingBox, g1, 1976, 10, 100, 100);
  edit(kIncTickEdit, g1, 110, 100);
  label(g1, 1978, 150, 100, 60);
  edit(kDecTickEdit, g1, 210, 100);
  label(g1, 1979, 250, 100, 60);
  edit(kValidRangeEdit, g1, 310, 100);
  label(g1, 9, 350, 100, 25);

  // Group 2: long-valid and the four time windows.
  VCFrameCtrl* g2 = ui_.groups[1] = group(130, 90);
  box(kLongTimeBox, g2, 1966, 10, 0, 400);
  box(kValidTimeBox, g2, 270, 10, 30, 75);
  const float windowX[4] = {85, 260, 85, 260};
  const float windowY[4] = {30, 30, 60, 60};
  // The windows stand in two rows of two, each end 75 right of its begin: the last one has its
  // edits at 260 and 335 in the lower row.
  for (int i = 0; i < 4; ++i) {
    ui_.begin[i] = time(g2, windowX[i], windowY[i]);
    ui_.end[i] = time(g2, windowX[i] + 75, windowY[i]);
  }

  // Group 3: the server's values and the quote-click rules.
  VCFrameCtrl* g3 = ui_.groups[2] = group(219, 155);
  g3->SetUseFocus(1);
  g3->SetOnKillFocus(self, focusLost);
  // ApplyTheme gives the frame the background colour, so the dividing line is drawn by this
  // handler.
  g3->SetOnDrawAfter(self, static_cast<VCOnDraw>(&PriorityTypeCtrl::OnGroup3Drawn));
  label(g3, 1954, 10, 5, 120);
  // The three edits fed from the server block must stay consecutive in the enum and in the order
  // of kSpreadBlockOffsets, as ShowRecord and SaveConfig reach them by kTrigLimitEdit + i.
  edit(kTrigLimitEdit, g3, 130, 5);
  label(g3, 1955, 170, 5, 120);
  label(g3, 1882, 10, 35, 120);
  edit(kCancelCountEdit, g3, 120, 35);
  label(g3, 1883, 160, 35, 220);
  label(g3, 1964, 10, 65, 120);
  edit(kQuoteQtyEdit, g3, 130, 65);
  label(g3, 1965, 170, 65, 200);
  box(kSameDirectBox, g3, 277, 10, 95, 380);
  box(kLockQtyBox, g3, 1063, 10, 125, 380);
}

// ---- Messages ----

void PriorityTypeCtrl::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  if (id == kMsgUserInfo) {
    for (Window kind : {Window::kArbitragePanel, Window::kOptionPanel})
      if (auto* panel = Slot<PanelRole>(kind)) panel->FillUserList();
  } else if (id == kMsgAdvancedConfig) {
    LoadConfig();
  }
}

// ---- Settings ----

void PriorityTypeCtrl::LoadConfig() {
  // Further messages of this kind change nothing, so rereading the file cannot overwrite later
  // edits.
  if (loaded_) return;
  loaded_ = true;
  const std::string& f = settingsPath_;
  auto get = [&](const char* key, int fallback) { return platform::ProfileGetInt(f, kSpreadSection, key, fallback); };
  TSpreadOptions& r = options_;
  r.AutoCancelMode = std::uint8_t(get("bAutoCancelOrder", 0));
  r.CancelInterval = get("iCancelTimeInterval", 0);
  r.AutoCover = std::uint8_t(get("bAutoCoverOrder", 0));
  r.CoverInterval = get("iCoverTimeInterval", 0);
  r.SplitOrder = std::uint8_t(get("bSplitOrder", 0));
  r.PriceType = get("iPriceType", 0);
  r.OverPriceTicks = get("iOverPriceDot", 0);
  r.ValidTime = std::uint8_t(get("bValidTime", 0));
  for (int i = 0; i < 4; ++i) {
    r.BeginTime[i] = get(("tBeginTime" + std::to_string(i)).c_str(), 0);
    r.EndTime[i] = get(("tEndTime" + std::to_string(i)).c_str(), 0);
  }
  r.LongTime = std::uint8_t(get("bLongTime", 0));
  r.Fishing = std::uint8_t(get("bFishing", 0));
  r.IncTick = std::uint32_t(get("uIncTick", 5));
  r.DecTick = std::uint32_t(get("uDecTick", 5));
  r.ValidRange = std::uint32_t(get("uValidRange", 100));
  r.SameDirect = std::uint8_t(get("bGetSameDirect", 0));
  r.LockSpreadQty = std::uint8_t(get("bLockSpreadQty", 1));
  // Passing the own record shows it and writes it back, so keys missing from the file are stored
  // with their fallbacks, such as 5 for uIncTick.
  ApplyOptions(&options_);
  ApplyTheme();
}

bool PriorityTypeCtrl::ApplyOptions(TSpreadOptions* options) {
  if (options == nullptr) return false;
  // The list still shows the former item here, as ShowRecord runs later. If it shows 2 and the
  // strip switches the option off, 2 is remembered; when the strip then writes 1 to switch it on,
  // the remembered 2 replaces it. With 0 remembered the given mode stays.
  if (options->AutoCancelMode == 0) rememberedCancel_ = ui_.autoCancel->GetCurSel();
  else if (rememberedCancel_ != 0) options->AutoCancelMode = std::uint8_t(rememberedCancel_);
  // The tip hands back this very record: a self-copy is no copy.
  if (options != &options_) options_ = *options;
  // Zeroed first, so without a link the three server rows show 0.
  unsigned char block[kSpreadBlockSize] = {};
  if (link_ != nullptr) link_->GetConfigBlock(4, block);
  // This order matters: SaveConfig reads the controls back into the record, so saving first would
  // overwrite the new options with the old ones.
  ShowRecord(block);
  SaveConfig();
  return true;
}

void PriorityTypeCtrl::ShowRecord(const unsigned char* block) {
  const TSpreadOptions& r = options_;
  auto number = [](CFEditCtrl* e, long long v) { e->SetText(std::to_wstring(v).c_str()); };
  ui_.autoCancel->SetCurSel(r.AutoCancelMode);
  number(ui_.edits[kCancelIntervalEdit], r.CancelInterval);
  ui_.boxes[kCoverBox]->SetChecked(r.AutoCover != 0);
  number(ui_.edits[kCoverIntervalEdit], r.CoverInterval);
  ui_.priceType->SetCurSel(r.PriceType);
  ui_.overPrice->SetValue(r.OverPriceTicks);
  ui_.boxes[kSplitBox]->SetChecked(r.SplitOrder != 0);
  ui_.boxes[kValidTimeBox]->SetChecked(r.ValidTime != 0);
  for (int i = 0; i < 4; ++i) {
    ui_.begin[i]->SetTimeValue(r.BeginTime[i]);
    ui_.end[i]->SetTimeValue(r.EndTime[i]);
  }
  ui_.boxes[kLongTimeBox]->SetChecked(r.LongTime != 0);
  ui_.boxes[kFishingBox]->SetChecked(r.Fishing != 0);
  number(ui_.edits[kIncTickEdit], r.IncTick);
  number(ui_.edits[kDecTickEdit], r.DecTick);
  number(ui_.edits[kValidRangeEdit], r.ValidRange);
  ui_.boxes[kSameDirectBox]->SetChecked(r.SameDirect != 0);
  ui_.boxes[kLockQtyBox]->SetChecked(r.LockSpreadQty != 0);
  for (int i = 0; i < 3; ++i) number(ui_.edits[kTrigLimitEdit + i], SpreadBlockValue(block, kSpreadBlockOffsets[i]));
  RedrawLater();
}

void PriorityTypeCtrl::SaveConfig() {
  const std::string& f = settingsPath_;
  auto put = [&](const std::string& key, const std::wstring& value) {
    platform::ProfileWriteString(f, kSpreadSection, key, WStringToGbk(value).c_str());
  };
  auto flag = [&](const char* key, CFCheckBoxCtrl* b, std::uint8_t& field) {
    field = b->GetChecked() != 0 ? 1 : 0;
    put(key, field != 0 ? L"1" : L"0");
  };
  // A text that is no number is written as typed and counts 0.
  auto typed = [&](const char* key, CFEditCtrl* e, std::int32_t& field) {
    const std::wstring text = TextOf(e);
    field = SpreadTextValue(text);
    put(key, text);
  };
  TSpreadOptions& r = options_;
  r.AutoCancelMode = std::uint8_t(ui_.autoCancel->GetCurSel());
  put("bAutoCancelOrder", std::to_wstring(ui_.autoCancel->GetCurSel()));
  typed("iCancelTimeInterval", ui_.edits[kCancelIntervalEdit], r.CancelInterval);
  flag("bAutoCoverOrder", ui_.boxes[kCoverBox], r.AutoCover);
  typed("iCoverTimeInterval", ui_.edits[kCoverIntervalEdit], r.CoverInterval);
  r.PriceType = ui_.priceType->GetCurSel();
  put("iPriceType", std::to_wstring(r.PriceType));
  {
    const std::wstring text = TextOf(ui_.overPrice);
    r.OverPriceTicks = SpreadTextValue(text);
    put("iOverPriceDot", text);
  }
  flag("bSplitOrder", ui_.boxes[kSplitBox], r.SplitOrder);
  flag("bValidTime", ui_.boxes[kValidTimeBox], r.ValidTime);
  flag("bLongTime", ui_.boxes[kLongTimeBox], r.LongTime);
  for (int i = 0; i < 4; ++i) {
    r.BeginTime[i] = ui_.begin[i]->GetTimeValue();
    r.EndTime[i] = ui_.end[i]->GetTimeValue();
    put("tBeginTime" + std::to_string(i), std::to_wstring(r.BeginTime[i]));
    put("tEndTime" + std::to_string(i), std::to_wstring(r.EndTime[i]));
  }
  flag("bFishing", ui_.boxes[kFishingBox], r.Fishing);
  // Unlike typed, text that counts as 0 is stored as 0: an empty edit writes 0 here, but an empty
  // value there.
  auto ticks = [&](const char* key, CFEditCtrl* e, std::uint32_t& field) {
    const std::wstring text = TextOf(e);
    field = std::uint32_t(SpreadTextValue(text));
    put(key, field == 0 ? L"0" : text);
  };
  ticks("uIncTick", ui_.edits[kIncTickEdit], r.IncTick);
  ticks("uDecTick", ui_.edits[kDecTickEdit], r.DecTick);
  ticks("uValidRange", ui_.edits[kValidRangeEdit], r.ValidRange);
  flag("bGetSameDirect", ui_.boxes[kSameDirectBox], r.SameDirect);
  flag("bLockSpreadQty", ui_.boxes[kLockQtyBox], r.LockSpreadQty);

  unsigned char block[kSpreadBlockSize] = {};
  // Read afresh so that the bytes outside the three values go back as the link gave them; if
  // reading fails or there is no link, nothing is sent.
  if (link_ != nullptr && link_->GetConfigBlock(4, block) != 0) {
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
      const std::int32_t shown = SpreadTextValue(TextOf(ui_.edits[kTrigLimitEdit + i]));
      // Skipping equal values leaves changed false when nothing was edited, and the block is then
      // not sent. With i = 1 the cancel-count edit is compared with the integer at offset 87.
      if (shown == SpreadBlockValue(block, kSpreadBlockOffsets[i])) continue;
      std::memcpy(block + kSpreadBlockOffsets[i], &shown, sizeof shown);
      changed = true;
    }
    if (changed) link_->SetConfigBlock(4, block);
  }
  if (auto* panel = Slot<PanelRole>(Window::kArbitragePanel)) panel->ReloadOptions();
}

// ---- Showing ----

void PriorityTypeCtrl::ShowPopup() {
  ui_.groups[0]->SetFocus();
  Show();
}

void PriorityTypeCtrl::HidePopup() {
  ui_.groups[0]->KillFocus();
  // The class's own Hide calls HidePopup, so the base version is named to avoid endless recursion.
  VLForm::Hide();
}

// ---- Handlers ----

void PriorityTypeCtrl::OnSelChange(int id, int index) {
  // Item 3 of the price list disables the tick edit. The interval edit is enabled for cancel item
  // 1 alone, in line with the strip, where modes 2 and 3 have descriptions with no interval filled
  // in.
  if (id == kPriceTypeList) ui_.overPrice->SetEnabled(index != 3 ? 1 : 0);
  else if (id == kAutoCancelList) ui_.edits[kCancelIntervalEdit]->SetEnabled(index == 1 ? 1 : 0);
  RedrawLater();
}

void PriorityTypeCtrl::OnEditChange(void* sender, const wchar_t* text) {
  if (sender != ui_.edits[kIncTickEdit] && sender != ui_.edits[kDecTickEdit]) return;
  // Clearing the edit puts 1 in it at once. Since 1 passes the test, a change notice caused by
  // this SetText would stop here.
  if (SpreadTextValue(text != nullptr ? text : L"") <= 0) static_cast<CFEditCtrl*>(sender)->SetText(L"1");
}

void PriorityTypeCtrl::OnWheel(void* sender, unsigned short, short delta) {
  auto* e = static_cast<CFEditCtrl*>(sender);
  if (delta == 0) return;
  // One step per notice, whatever the size of delta. The sum is 64-bit, so it cannot overflow; a
  // step up from 99999 or down from 0 leaves the text as it is.
  const long long next = (long long)SpreadTextValue(TextOf(e)) + (delta > 0 ? 1 : -1);
  if (next < 0 || next > kSpreadWheelMax) return;
  e->SetText(std::to_wstring(next).c_str());
  e->RedrawLater();
}

void PriorityTypeCtrl::OnFocusLost(void*) {
  // While the form's window is still active, the focus has just moved between its own controls.
  if (IsShow() == 0 || IsActiveWindow() != 0) return;
  POINT cursor{};
  if (ComGetCursorPos(&cursor)) {
    int x = 0, y = 0;
    unsigned w = 0, h = 0;
    GetPos(x, y);
    GetSize(w, h);
    // The right and bottom edges lie outside: at x 100 and width 420 the pointer counts as inside
    // from 100 to 519. When the pointer cannot be read, the pop-up closes.
    if (cursor.x >= x && cursor.x < x + int(w) && cursor.y >= y && cursor.y < y + int(h)) return;
  }
  HidePopup();
  // HidePopup saves nothing itself; the hidden controls still hold their texts for this call.
  SaveConfig();
}

void PriorityTypeCtrl::OnGroup3Drawn(void*, void* renderTarget) {
  float w = 0, h = 0;
  ui_.groups[2]->GetSize(w, h);
  D2dPainter painter(renderTarget);
  painter.DrawLine(MakePoint2F(2, 2), MakePoint2F(w - 2, 2), ThemeColors::Color(2), 1, false);
}

// ---- Colours ----

void PriorityTypeCtrl::ApplyTheme() {
  D3DCOLORVALUE back{};
  GetBkColor(back);
  titleCtrl_->SetBgColor(back);
  for (VCFrameCtrl* g : ui_.groups) {
    g->SetBackColor(back, VC_CTRL_STATUS(4));
    g->SetFrameColor(back, VC_CTRL_STATUS(4));
  }
  CFComboBoxCtrl* lists[] = {ui_.autoCancel, ui_.priceType};
  ApplyComboBoxTheme(lists, 2);
  ApplyStaticTheme(ui_.labels.data(), int(ui_.labels.size()));
  // An array of CFEditCtrl pointers does not convert to one of VCEdit pointers, so each is
  // converted singly.
  VCEdit* edits[kEditCount];
  for (int i = 0; i < kEditCount; ++i) edits[i] = ui_.edits[i];
  ApplyEditTheme(edits, kEditCount);
  VCSpinEdit* spins[] = {ui_.overPrice};
  ApplySpinEditTheme(spins, 1);
  ApplyCheckBoxTheme(ui_.boxes, kBoxCount);
  CFTimeEditCtrl* times[8];
  for (int i = 0; i < 4; ++i) times[i] = ui_.begin[i], times[4 + i] = ui_.end[i];
  ApplyTimeEditTheme(times, 8);
  RedrawLater();
}

void RegisterSpreadOptionsPopup() {
  SetWindowFactory(Window::kPriorityType, [](const WindowArgs& args) -> WindowRole* {
    auto* popup = new PriorityTypeCtrl(args.owner);
    // Zero or negative sizes fall back to 420 by 377. The constructor has already put the pop-up
    // in its slot.
    popup->SetSize(args.width > 0 ? args.width : kSpreadOptionsWidth,
                   args.height > 0 ? args.height : kSpreadOptionsHeight);
    return popup;
  });
}

}  // namespace autoorder
