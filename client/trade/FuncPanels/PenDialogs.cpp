// The drawing-tool palette, its tool-bar setting, and the pen and shape
// settings dialogs.
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "ChartDialogs.h"
#include "korvane/MainShellApi.h"
#include "platform/gfx/Gfx.h"

namespace funcpanels {

namespace gfx = platform::gfx;

// The list is built on the first call and stays the same for the process, so a position in it can
// serve as a key. Palette cells, the cells of the tool-bar setting and its ticked_ flags are all
// indexed by that position, not by the tool number.
const std::vector<int>& OfferedTools() {
  static const std::vector<int> tools = [] {
    std::vector<int> t;
    for (int tool : korvane::kDrawToolOrder)
      if (tool != korvane::kDrawToolNeverSaved) t.push_back(tool);
    return t;
  }();
  return tools;
}

// The tool number is both the position in kNames and the offset of the text id: tool 17 asks for
// text 1517 with the fallback "Icon". A name inserted in the middle would shift all later tools.
// Numbers outside 0 to 33 give an empty string.
std::wstring ToolName(int tool) {
  static const wchar_t* const kNames[34] = {
      L"Horizontal line", L"Vertical line", L"Line",         L"Segment",         L"Arrow",
      L"Parallel channel", L"Triangle",     L"Rectangle",    L"Golden section",  L"Percentage lines",
      L"Cycle lines",     L"Fibonacci zones", L"Speed lines", L"Gann fan",       L"Regression channel",
      L"Arc",             L"Half circles",  L"Icon",         L"Text",            L"Eraser",
      L"Default pen",     L"Clear drawings", L"",            L"Ray",             L"Polyline",
      L"Sine wave",       L"Angle line",    L"Circle",       L"Ellipse",         L"Wave ruler",
      L"Equal distance",  L"Fibonacci extension", L"Time ruler", L"Price ruler"};
  return tool >= 0 && tool < 34 ? Text(1500 + tool, kNames[tool]) : std::wstring();
}

// The size counts 16-bit units, not bytes. Reading stops at the first zero unit or after the given
// number of units, so a field filled to its end needs no terminator.
std::wstring FromField(const void* field, size_t units) {
  // Fields of packed records may sit at odd offsets: read unit by unit.
  const auto* bytes = static_cast<const unsigned char*>(field);
  std::wstring text;
  for (size_t i = 0; i < units; ++i) {
    char16_t unit;
    std::memcpy(&unit, bytes + 2 * i, 2);
    if (unit == 0) break;
    text.push_back(wchar_t(unit));
  }
  return text;
}

// Writes the whole field: the text, cut to one unit less than the field holds, then zeros to the
// end. An 8-unit field takes at most 7 characters, so FromField finds a terminator and nothing of
// an earlier, longer text remains.
void ToField(const std::wstring& text, void* field, size_t units) {
  if (units == 0) return;
  auto* bytes = static_cast<unsigned char*>(field);
  const size_t n = std::min(text.size(), units - 1);
  for (size_t i = 0; i < units; ++i) {
    // wchar_t can be wider than the 16-bit units of the field. A character above 0xFFFF becomes a
    // question mark, which keeps one unit for each character and so keeps the cut at n correct.
    const char16_t unit = i < n ? char16_t(text[i] <= 0xFFFF ? text[i] : L'?') : u'\0';
    std::memcpy(bytes + 2 * i, &unit, 2);
  }
}

// ---- PenRows -------------------------------------------------------------------

namespace {
// The field text colour as 0xRRGGBB (pen samples draw in it).
std::uint32_t TextRgb() {
  // The components are floats from 0 to 1 and the casts cut rather than round: 0.5 gives 127, 1.0
  // gives 255.
  const D3DCOLORVALUE c = Colours().fieldText;
  return (std::uint32_t(c.r * 255) << 16) | (std::uint32_t(c.g * 255) << 8) | std::uint32_t(c.b * 255);
}
}  // namespace

// Lays out three rows, 34 apart, and returns the y below them: called with y = 14 it returns 116.
// A label width of 0 leaves the labels out and gives the controls the full width. The callbacks
// set here hold this object's address, so it must stay in place for as long as the controls can
// call them.
float PenRows::Place(DialogForm* form, VLCtrl* parent, float x, float y, float width, float labelWidth) {
  const float cx = x + labelWidth, cw = width - labelWidth;
  const float rowHeight = 30;
  if (labelWidth > 0) {
    form->PlaceLabel(parent, x, y, labelWidth, 28, Text(1440, L"Width"), true);
    form->PlaceLabel(parent, x, y + rowHeight + 4, labelWidth, 28, Text(1441, L"Colour"), true);
    form->PlaceLabel(parent, x, y + 2 * (rowHeight + 4), labelWidth, 28, Text(1442, L"Style"), true);
  }
  widths_ = form->Keep(parent, new CellGrid(kPenWidths, kPenWidths, cw / kPenWidths, rowHeight));
  widths_->SetPos(cx, y);
  widths_->SetSize(cw, rowHeight);
  widths_->paint = [](gfx::RenderTarget* rt, int i, const D2D_RECT_F& r) {
    // Cell i stands for width i + 1, drawn in style 0 so that the samples differ in width alone.
    // The style row below does the reverse and draws every style at width 1.
    DrawPenLine(rt, {r.left + 6, r.top, r.right - 6, r.bottom}, i + 1, 0, TextRgb());
  };
  widths_->onPick = [this](int i) {
    // The pick is marked before onChange runs, so that a listener asking for the pen finds the new
    // choice.
    widths_->SetPicked(i);
    if (onChange) onChange();
  };
  colour_ = form->Keep(parent, new ColourWell());
  colour_->SetPos(cx + 2, y + rowHeight + 4);
  colour_->SetSize(cw - 4, 28);
  colour_->onChange = [this] {
    if (onChange) onChange();
  };
  styles_ = form->Keep(parent, new CellGrid(kLineStyles, kLineStyles, cw / kLineStyles, rowHeight));
  styles_->SetPos(cx, y + 2 * (rowHeight + 4));
  styles_->SetSize(cw, rowHeight);
  styles_->paint = [](gfx::RenderTarget* rt, int i, const D2D_RECT_F& r) {
    DrawPenLine(rt, {r.left + 5, r.top, r.right - 5, r.bottom}, 1, i, TextRgb());
  };
  styles_->onPick = [this](int i) {
    styles_->SetPicked(i);
    if (onChange) onChange();
  };
  // Gives all three rows a defined choice, for a dialog whose caller never sets a pen.
  Set(1, 0, 0);
  return y + 3 * (rowHeight + 4);
}

void PenRows::Set(int width, std::uint32_t colour, int style) {
  // Widths count from 1 and cells from 0: width 3 marks cell 2. The clamps come first because the
  // values arrive from callers unchecked.
  widths_->SetPicked(ClampWidth(width) - 1);
  colour_->SetColour(colour);
  styles_->SetPicked(ClampLineStyle(style));
}

// ---- The palette ---------------------------------------------------------------

namespace {
constexpr float kToolCell = 38;
constexpr int kToolColumns = 4;
// Four cells of 38 make 152; with the margin of 12 on either side and the last 2 the form is 178
// wide.
constexpr int kPaletteWidth = int(kToolColumns * kToolCell) + 24 + 2;
DrawToolsDlg* g_palette = nullptr;  // UI thread only; never freed
}  // namespace

// Every call passes through Adopt, so a palette last used by another owner is reset before the new
// caller gets the pointer.
DrawToolsDlg* DrawToolsDlg::Get(VLForm* owner) {
  if (g_palette == nullptr) g_palette = new DrawToolsDlg();
  g_palette->Adopt(owner);
  return g_palette;
}

// Lets a caller ask for the palette without creating it, which Get would do.
bool DrawToolsDlg::Exists() { return g_palette != nullptr; }

// The form starts with height 0, since its height depends on the number of offered tools and on
// where the pen rows end. It is set at the end, once both are known.
DrawToolsDlg::DrawToolsDlg() : DialogForm(nullptr, kPaletteWidth, 0) {
  DialogForm::SetTitle(Text(1410, L"Drawing tools"));
  Box* body = Body();
  // Rounds up, so that a partly filled last row still gets its height: 10 tools give (10 + 3) / 4
  // = 3 rows.
  const int rows = (int(OfferedTools().size()) + kToolColumns - 1) / kToolColumns;
  tools_ = Keep(body, new CellGrid(kToolColumns, int(OfferedTools().size()), kToolCell, kToolCell));
  tools_->SetPos(12, 10);
  tools_->SetSize(kToolColumns * kToolCell, float(rows) * kToolCell);
  tools_->paint = [](gfx::RenderTarget* rt, int i, const D2D_RECT_F& r) {
    const wchar_t glyph[2] = {korvane::DrawToolGlyph(OfferedTools()[size_t(i)]), 0};
    rt->DrawText(glyph, CentredIcon(18), r, gfx::SolidBrush(Colours().fieldText), gfx::kDrawTextClip);
  };
  tools_->onPick = [this](int i) { Pick(i); };
  float y = 10 + float(rows) * kToolCell + 10;
  y = pen_.Place(this, body, 12, y, kToolColumns * kToolCell, 0);
  pen_.onChange = [this] { PenChanged(); };
  deleteAll_ = PlaceButton(body, 12, y + 6, kToolColumns * kToolCell, 28, Text(1411, L"Delete all drawings"), false,
                           static_cast<VCOnMouse>(&DrawToolsDlg::OnDeleteAll));
  const float height = kTitleHeight + y + 6 + 28 + 12 + 1;
  SetSize(unsigned(kPaletteWidth), unsigned(height));
  OnSize(unsigned(kPaletteWidth), unsigned(height));
}

// callerOwner_ is the form the palette belongs to, while owner_ is only the context handed to the
// callback. The same owner coming back changes nothing, so its callback and the palette's position
// survive repeated Get calls. A new owner must set its callback again, because the old one would
// report to the former owner.
void DrawToolsDlg::Adopt(VLForm* owner) {
  if (owner == callerOwner_) return;
  if (IsShow()) Hide();  // closed for the former owner
  owner_ = nullptr;
  callback_ = nullptr;
  callerOwner_ = owner;
  placed_ = false;
}

void DrawToolsDlg::ToggleShow() {
  if (!OnUiThread("IDrawTools::ToggleShow")) return;
  if (IsShow()) {
    Hide();
    return;
  }
  // Placing happens on the first show for an owner only. Later shows leave the position as it is,
  // so a palette the user has moved comes back where it was.
  if (!placed_) {
    // At the owner's left edge, a little below its top; else centred.
    if (callerOwner_ != nullptr) {
      int x = 0, y = 0;
      callerOwner_->GetPos(x, y);
      // An owner at (100, 50) puts the palette at (108, 130).
      SetPos(x + 8, y + 80);
    } else {
      PlaceCentred(nullptr);
    }
    placed_ = true;
  }
  DialogForm::Show();
  FocusBody();  // Esc hides it
}

// Keeps selected_ and the marked cell in step. A tool that is not offered, -1 included, clears
// both, so selected_ holds either -1 or an offered tool.
void DrawToolsDlg::SetSelectedTool(int tool) {
  const auto& offered = OfferedTools();
  const auto it = std::find(offered.begin(), offered.end(), tool);
  selected_ = it != offered.end() ? tool : -1;
  tools_->SetPicked(it != offered.end() ? int(it - offered.begin()) : -1);
}

void DrawToolsDlg::SetPenDefaults(int width, int colour, int lineType) {
  // The cast comes before the mask, so a negative int is handled as plain bits: 0xFF112233 becomes
  // 0x112233.
  pen_.Set(width, std::uint32_t(colour) & 0xFFFFFF, lineType);
}

void DrawToolsDlg::SetValues(const int* values, int count) {
  // Kept as given; nothing in the palette reads them.
  values_.clear();
  // At most 64 values are copied, whatever count says. A null pointer or a count of 0 or less
  // leaves the list empty.
  if (values != nullptr && count > 0) values_.assign(values, values + std::min(count, 64));
}

void DrawToolsDlg::SetCallback(void* owner, korvane::DrawToolsCallback callback) {
  callback_ = callback;
  // Clearing the callback clears its context as well, so no pointer to a departed owner is kept.
  owner_ = callback != nullptr ? owner : nullptr;
}

void DrawToolsDlg::Pick(int index) {
  const int tool = OfferedTools()[size_t(index)];
  SetSelectedTool(tool == selected_ ? -1 : tool);  // a second click lets the tool go
  // Tool 17 is the icon tool of ToolName. A second click on it has set selected_ to -1 by now, so
  // the picker opens when the tool is taken up and not when it is let go.
  if (selected_ == 17) ChooseIcon();
}

// The picker gets this palette as its callback context. That pointer stays valid however late the
// icon is chosen, because the palette is never freed.
void DrawToolsDlg::ChooseIcon() {
  auto* picker = new SelectIconDlg(this);
  // The lambda captures nothing so that it can convert to a plain function pointer; the palette
  // travels through the void pointer instead.
  picker->SetCallback(this, [](void* owner, korvane::ISelectIcon* p) {
    static_cast<DrawToolsDlg*>(owner)->icon_ = p->GetIcon();
  });
  POINT at{};
  ComGetCursorPos(&at);
  picker->ShowAt(at.x, at.y);
}

void DrawToolsDlg::PenChanged() {
  // The call carries no pen values, so the receiver has to ask the palette for them.
  if (callback_ != nullptr) callback_(owner_, 1);
}

void DrawToolsDlg::OnDeleteAll(void*, unsigned short, int, int) {
  korvane::IMainShellApi* shell = Ctx().shell;
  // A missing shell counts as group 0 and so ends in the same refusal as a shell without an active
  // group.
  const int group = shell != nullptr ? shell->GetActiveLinkGroup() : 0;
  if (group <= 0) {
    // Group 0 would reach every chart of every page.
    LogError("delete all drawings: no active link group, nothing sent");
    return;
  }
  shell->SendGroupCommand(group, nullptr, "DrawTools", "DeleteAll", "");
}

void DrawToolsDlg::OnCloseMark() { Hide(); }

// Closing only hides the form, since g_palette still points to it and the next Get hands out the
// same object.
char DrawToolsDlg::OnCloseQuery() {
  Hide();
  return 0;  // kept for the process
}

// ---- Tool-bar setting -------------------------------------------------------------

namespace {
constexpr int kSettingColumns = 3;
constexpr float kSettingCellW = 186, kSettingCellH = 30;
}  // namespace

// The height is fixed for eleven rows of three cells, room for 33 tools. The list itself takes its
// row count from OfferedTools, so a longer tool list needs this number raised too.
DrawToolsSettingDlg::DrawToolsSettingDlg(VLForm* owner)
    : DialogForm(owner, int(kSettingColumns * kSettingCellW) + 24 + 2,
                 int(kTitleHeight + 12 + 11 * kSettingCellH + 14 + 28 + 14 + 1)) {
  DialogForm::SetTitle(Text(1412, L"Tool bar drawing tools"));
  const size_t n = OfferedTools().size();
  // ticked_ runs parallel to OfferedTools: flag i belongs to offered tool i. The painter, GetTools
  // and SetShownTools index both with the same number and rely on equal lengths.
  ticked_.assign(n, false);
  const int rows = int((n + kSettingColumns - 1) / kSettingColumns);
  list_ = Keep(Body(), new CellGrid(kSettingColumns, int(n), kSettingCellW, kSettingCellH));
  list_->SetPos(12, 12);
  list_->SetSize(kSettingColumns * kSettingCellW, float(rows) * kSettingCellH);
  list_->paint = [this](gfx::RenderTarget* rt, int i, const D2D_RECT_F& r) {
    const Palette& p = Colours();
    const int tool = OfferedTools()[size_t(i)];
    const float cy = (r.top + r.bottom) / 2;
    const D2D_RECT_F box{r.left + 8, cy - 7, r.left + 22, cy + 7};
    if (ticked_[size_t(i)]) {
      rt->FillRectangle(box, gfx::SolidBrush(p.accent));
      rt->DrawLine({box.left + 3, cy}, {box.left + 6, cy + 3.5f}, gfx::SolidBrush(p.accentText), 1.6f);
      rt->DrawLine({box.left + 6, cy + 3.5f}, {box.right - 3, cy - 4}, gfx::SolidBrush(p.accentText), 1.6f);
    } else {
      rt->DrawRectangle(box, gfx::SolidBrush(p.frame), 1.2f);
    }
    const wchar_t glyph[2] = {korvane::DrawToolGlyph(tool), 0};
    rt->DrawText(glyph, CentredIcon(16), {r.left + 28, r.top, r.left + 50, r.bottom}, gfx::SolidBrush(p.fieldText),
                 gfx::kDrawTextClip);
    rt->DrawText(ToolName(tool), LeadingText(kUiFontSize), {r.left + 56, r.top, r.right - 4, r.bottom},
                 gfx::SolidBrush(p.fieldText), gfx::kDrawTextClip);
  };
  list_->onPick = [this](int i) {
    // The painter reads ticked_ afresh for each cell, so flipping the flag and redrawing is
    // enough. Callers learn of the change through GetTools, usually from the callback that OnOk
    // runs.
    ticked_[size_t(i)] = !ticked_[size_t(i)];
    list_->Redraw();
  };
  const float y = 12 + float(rows) * kSettingCellH + 14;
  const float right = kSettingColumns * kSettingCellW + 12;
  ok_ = PlaceButton(Body(), right - 2 * 84 - 10, y, 84, 28, Text(1000, L"OK"), true,
                    static_cast<VCOnMouse>(&DrawToolsSettingDlg::OnOk));
  PlaceButton(Body(), right - 84, y, 84, 28, Text(1001, L"Cancel"), false,
              static_cast<VCOnMouse>(&DrawToolsSettingDlg::OnCancel));
}

// A tool that is not offered counts as not ticked.
bool DrawToolsSettingDlg::Ticked(int tool) const {
  const auto& offered = OfferedTools();
  const auto it = std::find(offered.begin(), offered.end(), tool);
  return it != offered.end() && ticked_[size_t(it - offered.begin())];
}

// Blocks until the dialog closes and returns true only when OnOk ended it with 1. The dialog
// serves for one run: after this returns, the caller may read the result at once but must not keep
// the pointer.
bool DrawToolsSettingDlg::Show() {
  if (!OnUiThread("IDrawToolsSetting::Show") || Running()) return false;
  PlaceCentred(nullptr);
  FocusBody();
  const bool confirmed = RunModal() == 1;
  FreeLater();  // the caller may still read it until the loop turns
  return confirmed;
}

void DrawToolsSettingDlg::SetCallback(void* owner, korvane::DrawToolsSettingCallback callback) {
  callback_ = callback;
  owner_ = callback != nullptr ? owner : nullptr;
}

// The pointer must be to a std::vector of DrawToolEntry; the cast cannot check that. The old
// content is dropped, and unticked tools are listed too, with Shown at 0, so the result has one
// entry for each offered tool in the offered order.
void DrawToolsSettingDlg::GetTools(void* list) {
  if (list == nullptr) return;
  auto* out = static_cast<std::vector<korvane::DrawToolEntry>*>(list);
  out->clear();
  const auto& offered = OfferedTools();
  for (size_t i = 0; i < offered.size(); ++i) {
    korvane::DrawToolEntry e{};
    e.ToolType = offered[i];
    e.Shown = ticked_[i] ? 1 : 0;
    e.Glyph = std::int16_t(korvane::DrawToolGlyph(offered[i]));
    out->push_back(e);
  }
}

// Replaces the whole choice instead of adding to it. A null list therefore clears every tick,
// numbers that are not offered are passed over, and a repeated number just sets its flag again.
void DrawToolsSettingDlg::SetShownTools(const int* toolTypes, int count) {
  std::fill(ticked_.begin(), ticked_.end(), false);
  const auto& offered = OfferedTools();
  for (int i = 0; toolTypes != nullptr && i < count; ++i) {
    const auto it = std::find(offered.begin(), offered.end(), toolTypes[i]);
    if (it != offered.end()) ticked_[size_t(it - offered.begin())] = true;
  }
  list_->Redraw();
}

void DrawToolsSettingDlg::OnOk(void*, unsigned short, int, int) {
  // The callback comes before EndModal, so the receiver can call GetTools while the dialog is
  // still running.
  if (callback_ != nullptr) callback_(owner_, this);
  EndModal(1);
}

// ---- Line type -----------------------------------------------------------------

LineTypeDlg::LineTypeDlg(VLForm* owner) : DialogForm(owner, 340, int(kTitleHeight + 14 + 3 * 34 + 14 + 28 + 14 + 1)) {
  DialogForm::SetTitle(Text(1413, L"Default pen"));
  // The rows start at 14 and end at 14 + 3 * 34 = 116, which puts the buttons at 130. The
  // constructor's height adds up the same parts, so a change to the row pitch in PenRows::Place
  // must be repeated there.
  const float y = pen_.Place(this, Body(), 16, 14, 340 - 2 - 32, 64);
  ok_ = PlaceButton(Body(), 340 - 2 - 16 - 2 * 84 - 10, y + 14, 84, 28, Text(1000, L"OK"), true,
                    static_cast<VCOnMouse>(&LineTypeDlg::OnOk));
  PlaceButton(Body(), 340 - 2 - 16 - 84, y + 14, 84, 28, Text(1001, L"Cancel"), false,
              static_cast<VCOnMouse>(&LineTypeDlg::OnCancel));
}

void LineTypeDlg::Init(int width, int colour, std::uint8_t a, std::uint8_t, int lineStyle) {
  pen_.Set(width, std::uint32_t(colour) & 0xFFFFFF, lineStyle);
  byte_ = a;
}

// Follows the same course as the tool-bar setting. A second call during a run is refused before
// FreeLater, which leaves the freeing to the call that is still running.
bool LineTypeDlg::ShowModal() {
  if (!OnUiThread("ILineTypeSel::ShowModal") || Running()) return false;
  PlaceCentred(nullptr);
  FocusBody();
  const bool confirmed = RunModal() == 1;
  FreeLater();
  return confirmed;
}

void LineTypeDlg::SetCallback(void* owner, korvane::LineTypeSelCallback callback) {
  callback_ = callback;
  owner_ = callback != nullptr ? owner : nullptr;
}

void LineTypeDlg::OnOk(void*, unsigned short, int, int) {
  if (callback_ != nullptr) callback_(owner_, this);
  EndModal(1);
}

// ---- Line preference -------------------------------------------------------------

namespace {
constexpr int kPrefWidth = 460, kPrefHeight = 470;
constexpr int kShownRatios = 10;  // two columns of five; further levels pass through unchanged

// For these kinds Build puts everything on one page, with the extra controls below the pen rows
// and no tab buttons. All other kinds get a second page for the extras.
bool OneTabKind(int kind) { return kind == 0 || (kind >= 6 && kind <= 9) || (kind >= 27 && kind <= 29); }

std::wstring RatioText(float ratio) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%.3f", double(ratio));
  std::wstring s(text);
  while (s.size() > 1 && s.back() == L'0' && s[s.size() - 2] != L'.') s.pop_back();
  return s;
}
}  // namespace

// Creates no controls yet, because which ones are needed depends on the record given to Init. The
// two values set here apply when Init gets no record.
LinePreferenceDlg::LinePreferenceDlg(VLForm* owner) : DialogForm(owner, kPrefWidth, kPrefHeight) {
  DialogForm::SetTitle(Text(1414, L"Drawing settings"));
  settings_.Width = 1;
  settings_.ShowPrice = 1;
}

// Has to run before ShowModal, as Build fills the controls from what is stored here. The ratios
// pointer must be to a std::vector of RatioLine; it is copied, so the caller's list may go away
// afterwards.
void LinePreferenceDlg::Init(const korvane::ShapeSettings* record, const void* ratios) {
  if (built_) {
    LogError("ILinePreference::Init after the dialog was laid out: ignored");
    return;
  }
  if (record != nullptr) settings_ = *record;
  // Forces a terminator into the last of the 256 units, in case the record came with the field
  // filled to its end.
  settings_.Text[255] = 0;
  ratios_.clear();
  if (ratios != nullptr) ratios_ = *static_cast<const std::vector<korvane::RatioLine>*>(ratios);
  textValue_ = settings_.Kind == 18 ? FromField(settings_.Text, 256) : std::wstring();
}

void LinePreferenceDlg::Build() {
  // Set first because ShowTab, called at the end of this method, returns at once while it is
  // false. From here on Init is refused as well.
  built_ = true;
  singleTab_ = OneTabKind(settings_.Kind);
  Box* body = Body();
  const float top = singleTab_ ? 12 : 48;
  for (int t = 0; t < 2; ++t) {
    pages_[t] = Place<Box>(body, 0, top, kPrefWidth - 2, kPrefHeight - kTitleHeight - top - 56);
    pages_[t]->SetBgColor(Colours().window);
  }
  if (!singleTab_) {
    tabs_[0] = PlaceButton(body, 16, 12, 100, 28, Text(1415, L"Line"), false,
                           static_cast<VCOnMouse>(&LinePreferenceDlg::OnTab));
    tabs_[1] = PlaceButton(body, 120, 12, 100, 28, Text(1416, L"Labels"), false,
                           static_cast<VCOnMouse>(&LinePreferenceDlg::OnTab));
    for (VCButton* b : tabs_) b->SetSwitchBtn(1);
  }
  float y = pen_.Place(this, pages_[0], 16, 4, kPrefWidth - 2 - 32, 70);
  pen_.Set(settings_.Width, std::uint32_t(settings_.Colour) & 0xFFFFFF, settings_.LineStyle);
  Box* extras = singleTab_ ? pages_[0] : pages_[1];
  // ey is the y at which the next extra control goes. On a single page it starts 8 below the pen
  // rows, at 114; on a page of its own it starts at 4.
  float ey = singleTab_ ? y + 8 : 4;
  // Each call places a box at ey and moves ey down by 32, so the order of the calls is the order
  // on the screen.
  auto check = [&](const std::wstring& text, bool on) {
    auto* box = Place<VCCheckBox>(extras, 16, ey, 200, 28);
    StyleCheck(box);
    box->SetText(text.c_str());
    box->SetChecked(on ? 1 : 0);
    ey += 32;
    return box;
  };
  showPrice_ = check(Text(1417, L"Show prices"), settings_.ShowPrice != 0);
  extend_ = check(Text(1418, L"Extend to the right edge"), settings_.Extend != 0);
  // filled_ stays null for a shape that cannot be filled. text_ and frame_ are likewise null for
  // kinds other than 18, and ReadFields tests for that before using them.
  if (settings_.Fillable != 0) filled_ = check(Text(1419, L"Filled"), settings_.Filled != 0);
  if (settings_.Kind == 18) {
    PlaceLabel(extras, 16, ey, 200, 24, Text(1420, L"Text"), true);
    text_ = Place<VCEdit>(extras, 16, ey + 26, kPrefWidth - 2 - 32, 28);
    StyleField(text_);
    // 255 characters and the terminator just fill the buffer of 256 that ReadFields reads into.
    text_->SetMaxLength(255);
    text_->SetText(textValue_.c_str());
    ey += 60;
    frame_ = check(Text(1421, L"Frame round the text"), settings_.TextFrame != 0);
  }
  if (settings_.HasRatios != 0 && !ratios_.empty()) {
    PlaceLabel(extras, 230, singleTab_ ? y + 8 : 4, 200, 28, Text(1422, L"Levels"), true);
    const float ry = (singleTab_ ? y + 8 : 4) + 30;
    auto* grid = Place<Box>(extras, 230, ry, 208, 5 * 32);
    grid->SetBgColor(Colours().window);
    for (int c = 0; c < 2; ++c) {
      auto* column = Place<Box>(grid, float(c) * 104, 0, 100, 5 * 32);
      column->SetBgColor(Colours().window);
      for (int r = 0; r < 5; ++r) {
        // Levels run down the first column and then down the second: level 7 lands in column 1,
        // row 2. The break leaves the rest of a column empty when the levels run out.
        const size_t i = size_t(c * 5 + r);
        if (i >= ratios_.size() || int(i) >= kShownRatios) break;
        auto* row = Place<Box>(column, 0, float(r) * 32, 100, 28);
        row->SetBgColor(Colours().window);
        auto* box = Place<VCCheckBox>(row, 0, 0, 40, 28);
        StyleCheck(box);
        box->SetChecked(ratios_[i].LineCheck != 0 ? 1 : 0);
        auto* field = Place<VCEdit>(row, 42, 0, 56, 28);
        StyleField(field);
        field->SetMaxLength(12);
        field->SetText(RatioText(ratios_[i].LineRadio).c_str());
        // Box and field are appended together, so entry i of both lists belongs to ratios_[i].
        // ReadFields depends on this.
        ratioChecks_.push_back(box);
        ratioFields_.push_back(field);
      }
    }
  }
  // The form fits what it shows.
  float bottom = std::max(y, ey);
  // The levels stand beside the extras, not below them, so the taller side decides. On a single
  // page they end at 106 + 8 + 30 + 160 = 304.
  if (!ratioFields_.empty()) bottom = std::max(bottom, (singleTab_ ? y + 8 : 4) + 30 + 5 * 32);
  // Both pages get the same height, so switching tabs moves neither the buttons nor the edge of
  // the form.
  for (Box* page : pages_) page->SetSize(kPrefWidth - 2, bottom);
  const float by = top + bottom + 14;
  const unsigned height = unsigned(kTitleHeight + by + 28 + 14 + 1);
  SetSize(unsigned(kPrefWidth), height);
  OnSize(unsigned(kPrefWidth), height);
  ok_ = PlaceButton(body, kPrefWidth - 2 - 16 - 2 * 84 - 10, by, 84, 28, Text(1000, L"OK"), true,
                    static_cast<VCOnMouse>(&LinePreferenceDlg::OnOk));
  PlaceButton(body, kPrefWidth - 2 - 16 - 84, by, 84, 28, Text(1001, L"Cancel"), false,
              static_cast<VCOnMouse>(&LinePreferenceDlg::OnCancel));
  ShowTab(0);
}

void LinePreferenceDlg::ShowTab(int tab) {
  if (!built_) return;
  for (int t = 0; t < 2; ++t) {
    // With a single tab the second page holds nothing, so it stays hidden whichever tab is asked
    // for.
    if (singleTab_ && t == 1) {
      pages_[t]->Hide();
      continue;
    }
    if (t == tab) {
      pages_[t]->Show();
    } else {
      pages_[t]->Hide();
    }
    if (tabs_[t] != nullptr) tabs_[t]->SetSwitchOn(t == tab ? 1 : 0);
  }
  Redraw();
}

void LinePreferenceDlg::OnTab(void* sender, unsigned short, int, int) { ShowTab(sender == tabs_[1] ? 1 : 0); }

bool LinePreferenceDlg::ShowModal() {
  if (!OnUiThread("ILinePreference::ShowModal") || Running()) return false;
  // Laying out waits until now so that Init can still choose the controls.
  if (!built_) Build();
  PlaceCentred(nullptr);
  FocusBody();
  const bool confirmed = RunModal() == 1;
  FreeLater();
  return confirmed;
}

void LinePreferenceDlg::SetCallback(void* owner, korvane::LinePreferenceCallback callback) {
  callback_ = callback;
  owner_ = callback != nullptr ? owner : nullptr;
}

// The levels are read first, and settings_ is touched only once all of them have parsed. After a
// failure some ratios_ entries already hold new values, but no callback has run and the next OK
// reads every field again.
bool LinePreferenceDlg::ReadFields() {
  // Runs over the fields on show, not over ratios_: with 12 levels the last two keep the values
  // Init gave them.
  for (size_t i = 0; i < ratioFields_.size(); ++i) {
    wchar_t text[32] = {};
    ratioFields_[i]->GetText(text, 32);
    wchar_t* end = nullptr;
    const float v = std::wcstof(text, &end);
    // The first test catches a field without any number, the second one with something after the
    // number, such as "0.5x".
    if (end == text || *end != 0) {
      ratioFields_[i]->SetFocus();  // not a number: the dialog stays open
      return false;
    }
    ratios_[i].LineRadio = v;
    ratios_[i].LineCheck = ratioChecks_[i]->GetChecked() ? 1 : 0;
  }
  settings_.Width = pen_.Width();
  settings_.Colour = int(pen_.Colour());
  settings_.LineStyle = pen_.Style();
  settings_.ShowPrice = showPrice_->GetChecked() ? 1 : 0;
  settings_.Extend = extend_->GetChecked() ? 1 : 0;
  if (filled_ != nullptr) settings_.Filled = filled_->GetChecked() ? 1 : 0;
  if (frame_ != nullptr) settings_.TextFrame = frame_->GetChecked() ? 1 : 0;
  if (text_ != nullptr) {
    wchar_t text[256] = {};
    text_->GetText(text, 256);
    textValue_ = text;
  }
  return true;
}

// Replaces the caller's vector, which must be a std::vector of RatioLine, with all levels,
// including those that had no field.
void LinePreferenceDlg::GetRatios(void* out) {
  if (out != nullptr) *static_cast<std::vector<korvane::RatioLine>*>(out) = ratios_;
}

// The cap comes before the cast to int: a huge max such as 0xFFFFFFFF would otherwise turn
// negative.
void LinePreferenceDlg::GetText(wchar_t* out, unsigned int max) { CopyOut(textValue_, out, int(std::min(max, 257u))); }

void LinePreferenceDlg::OnOk(void*, unsigned short, int, int) {
  // A field that does not parse ends the method here, so the dialog goes on running and the
  // callback sees only complete values.
  if (!ReadFields()) return;
  if (callback_ != nullptr) callback_(owner_, this);
  EndModal(1);
}

}  // namespace funcpanels
