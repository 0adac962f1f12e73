/*
 * Edits one colour set in a modal form and gives it back only when the user confirms. Show copies
 * the light or dark set out of the caller's block into set_, Fill brings the controls in line with
 * it, and the block is written again only after the modal loop ends with OK. Colours change in
 * set_ as soon as they are picked, while the row height and the switches are read from their
 * controls in OnOk. The row number ties the parts together: kNames gives a row its name and
 * ColourAt its place in the set, so the two must keep the same order.
 */
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "GridDialogs.h"
#include "QuoteDialogs.h"
#include "platform/gfx/Gfx.h"

namespace funcpanels {

namespace gfx = platform::gfx;

namespace {

constexpr int kSkinWidth = 520, kSkinHeight = 470;
constexpr int kUserListColours = 6;  // of the colour list, only entries 0..5 are the user's

struct ColourName {
  int text;
  const wchar_t* fallback;
};
// The set's colours in list order: the 27 main colours, the six indicator
// line colours, then the 14 further colours.
const ColourName kNames[27 + kUserListColours + 14] = {
    {1140, L"Background"},        {1141, L"Grid background"},    {1142, L"Selected row"},
    {1143, L"Grid lines"},        {1144, L"Code text"},          {1145, L"Name text"},
    {1146, L"Volume text"},       {1147, L"Rising price"},       {1148, L"Falling price"},
    {1149, L"Highlighted text"},  {1150, L"Unchanged price"},    {1151, L"Rising cell"},
    {1152, L"Falling cell"},      {1153, L"Chart background"},   {1154, L"Chart text"},
    {1155, L"Axis lines"},        {1156, L"Axis text"},          {1157, L"Panel background"},
    {1158, L"Panel lines"},       {1159, L"Rising bar"},         {1160, L"Falling bar"},
    {1161, L"Cross lines"},       {1162, L"Chart grid"},         {1163, L"Tip background"},
    {1164, L"Alert"},             {1165, L"Tip text"},           {1166, L"Link"},
    {1167, L"Indicator line 1"},  {1168, L"Indicator line 2"},   {1169, L"Indicator line 3"},
    {1170, L"Indicator line 4"},  {1171, L"Indicator line 5"},   {1172, L"Indicator line 6"},
    {1173, L"Time-line price"},   {1174, L"Time-line average"},  {1175, L"Time-line volume"},
    {1176, L"Tick line"},         {1177, L"Tick volume"},        {1178, L"Marker"},
    {1179, L"Panel text"},        {1180, L"Panel labels"},       {1181, L"Panel values"},
    {1182, L"Settlement line"},   {1183, L"Average line"},       {1184, L"Rising value"},
    {1185, L"Falling value"},     {1186, L"Drawing tools"},
};

// A swatch of the selected colour.
class Swatch : public VLCtrl {
 public:
  // Setting this does not repaint; whoever changes it has to call Redraw.
  std::uint32_t rgb = 0;

 protected:
  void OnDraw(void* target, char) override {
    float w, h;
    GetSize(w, h);
    auto* rt = static_cast<gfx::RenderTarget*>(target);
    rt->FillRectangle({0, 0, w, h}, gfx::SolidBrush(Rgb(rgb)));
    // The half-unit inset centres the one-unit stroke on the outermost pixels, so the frame is
    // neither cut off at the edge nor blurred over two pixels.
    rt->DrawRectangle({0.5f, 0.5f, w - 0.5f, h - 0.5f}, gfx::SolidBrush(Colours().frame));
  }
};

// Row 0 with 0x1E90FF reads "#1E90FF   Background" when the fallback name is used. The mask keeps
// the number at six digits.
std::wstring ColourRow(int row, std::uint32_t rgb) {
  wchar_t text[96];
  const std::wstring name = Text(kNames[row].text, kNames[row].fallback);
  std::swprintf(text, 96, L"#%06X   %ls", unsigned(rgb & 0xFFFFFF), name.c_str());
  return text;
}

}  // namespace

// 27 + 6 + 14 = 47 rows.
int SkinColourCount() { return int(std::size(kNames)); }

// Only builds the controls. The list is empty until Show has loaded a set and called Fill.
QuoteSkinDlg::QuoteSkinDlg(VLForm* owner) : DialogForm(owner, kSkinWidth, kSkinHeight) {
  DialogForm::SetTitle(Text(1139, L"Quote colours"));
  Box* body = Body();
  colours_ = Place<RowView>(body, 16, 14, 290, 340);
  colours_->onClick = [this] {
    const auto rows = colours_->Selected();
    if (!rows.empty()) static_cast<Swatch*>(swatch_)->rgb = *ColourAt(rows.front()) & 0xFFFFFF;
    swatch_->Redraw();
  };
  colours_->onDouble = [this] { OnEdit(nullptr, 0, 0, 0); };
  // Show gives the list the focus, so keys meant for the form arrive here and are passed on.
  colours_->onKey = [this](unsigned vkey) { return OnKey(vkey); };
  const float x = 322, w = kSkinWidth - 2 - 16 - 322;
  swatch_ = Place<Swatch>(body, x, 14, 60, 28);
  PlaceButton(body, x + 68, 14, w - 68, 28, Text(1187, L"Change..."), false,
              static_cast<VCOnMouse>(&QuoteSkinDlg::OnEdit));
  PlaceLabel(body, x, 58, w, 22, Text(1188, L"Row height (20 to 50)"), true);
  size_ = Place<VCSpinEdit>(body, x, 82, 90, 28);
  StyleField(size_);
  size_->SetLimitValue(korvane::kSkinSizeMin, korvane::kSkinSizeMax);
  const std::wstring switchText[3] = {Text(1189, L"Flash changes"), Text(1190, L"Grid lines"),
                                      Text(1191, L"Bold prices")};
  for (int i = 0; i < 3; ++i) {
    switches_[i] = Place<VCCheckBox>(body, x, 124 + float(i) * 34, w, 28);
    StyleCheck(switches_[i]);
    switches_[i]->SetText(switchText[i].c_str());
  }
  defaults_ = PlaceButton(body, x, 236, w, 28, Text(1192, L"Restore defaults"), false,
                          static_cast<VCOnMouse>(&QuoteSkinDlg::OnDefaults));
  const float by = kSkinHeight - kTitleHeight - 1 - 44;
  ok_ = PlaceButton(body, kSkinWidth - 2 - 16 - 2 * 84 - 10, by, 84, 28, Text(1000, L"OK"), true,
                    static_cast<VCOnMouse>(&QuoteSkinDlg::OnOk));
  PlaceButton(body, kSkinWidth - 2 - 16 - 84, by, 84, 28, Text(1001, L"Cancel"), false,
              static_cast<VCOnMouse>(&QuoteSkinDlg::OnCancel));
}

// Rows 0 to 26 lie in Colours, 27 to 32 in ColourList and 33 to 46 in Colours2: row 40 is
// Colours2[7]. A row past the end lands on the last entry, but a negative one is not caught, so
// callers must check for it. The pointer leads into set_, so writing through it edits the set.
std::uint32_t* QuoteSkinDlg::ColourAt(int row) {
  if (row < 27) return &set_.Colours[row];
  if (row < 27 + kUserListColours) return &set_.ColourList[row - 27];
  return &set_.Colours2[std::clamp(row - 27 - kUserListColours, 0, 13)];
}

// Changes the set, the list row and the swatch together so that they cannot drift apart. Rows
// outside the list are ignored, and the top byte of the colour is dropped.
void QuoteSkinDlg::SetColourAt(int row, std::uint32_t rgb) {
  if (row < 0 || row >= SkinColourCount()) return;
  *ColourAt(row) = rgb & 0xFFFFFF;
  colours_->SetText(size_t(row), ColourRow(row, rgb));
  static_cast<Swatch*>(swatch_)->rgb = rgb & 0xFFFFFF;
  Redraw();
}

void QuoteSkinDlg::Fill() {
  // Read before Clear empties the list, so that restoring the defaults keeps the user's row
  // selected. The first fill has no selection and takes row 0, which gives the swatch a row to
  // show.
  const std::vector<int> selected = colours_->Selected();
  colours_->Clear();
  for (int row = 0; row < SkinColourCount(); ++row) colours_->Add(ColourRow(row, *ColourAt(row)));
  colours_->Select(selected.empty() ? std::vector<int>{0} : selected);
  static_cast<Swatch*>(swatch_)->rgb = *ColourAt(colours_->Selected().front()) & 0xFFFFFF;
  // A stored size outside the limits is shown as the nearest limit, and OK then stores that limit.
  size_->SetValue(std::clamp(int(set_.SizeSetting), korvane::kSkinSizeMin, korvane::kSkinSizeMax));
  for (int i = 0; i < 3; ++i) switches_[i]->SetChecked(set_.Switches[i] ? 1 : 0);
  defaults_->SetEnabled(hasDefaults_ ? 1 : 0);
  Redraw();
}

// The block is a row of sets, each kSkinSetSize bytes long, and count is its length in bytes. The
// caller must keep it alive until this returns, because the result is written back into it.
bool QuoteSkinDlg::Show(void* sets, int count, bool dark) {
  if (!OnUiThread("IQuoteSkin::Show") || Running()) return false;
  const int index = dark ? korvane::kSkinDarkSet : korvane::kSkinLightSet;
  auto* block = static_cast<std::uint8_t*>(sets);
  // The set at index 1 needs a block of at least two sets, hence the + 1.
  if (block == nullptr || count < (index + 1) * korvane::kSkinSetSize) {
    LogError("IQuoteSkin::Show: a block of %d bytes holds no %s set", count, dark ? "dark" : "light");
    // The dialog serves for one call, so it is freed on this path too.
    FreeLater();
    return false;
  }
  std::memcpy(&set_, block + index * korvane::kSkinSetSize, sizeof set_);
  const int defaults = dark ? korvane::kSkinDarkDefaults : korvane::kSkinLightDefaults;
  // The defaults are optional: a block too short to hold them still opens, with the button for
  // restoring them disabled.
  hasDefaults_ = count >= (defaults + 1) * korvane::kSkinSetSize;
  if (hasDefaults_) std::memcpy(&defaultSet_, block + defaults * korvane::kSkinSetSize, sizeof defaultSet_);
  Fill();
  PlaceCentred(nullptr);
  colours_->SetFocus();
  const bool ok = RunModal() == 1;
  // The only write to the caller's block; after Cancel it is as it was.
  if (ok) std::memcpy(block + index * korvane::kSkinSetSize, &set_, sizeof set_);
  FreeLater();
  return ok;
}

// Takes over the whole default set, row height and switches included. It changes only the copy, so
// Cancel still undoes it.
void QuoteSkinDlg::Defaults() {
  if (!hasDefaults_) return;
  set_ = defaultSet_;
  Fill();
}

void QuoteSkinDlg::OnEdit(void*, unsigned short, int, int) {
  const auto rows = colours_->Selected();
  if (rows.empty()) return;
  const int row = rows.front();
  struct Picked {
    bool ok = false;
    std::uint32_t rgb = 0;
  } picked;
  auto* chooser = new ChooseColorDlg(this);
  chooser->SetColour(*ColourAt(row));
  // The receiver writes to a local through its address, so this relies on Show not returning
  // before the chooser is done. If the receiver is never called, ok stays false and the colour is
  // left alone.
  chooser->SetReceiver(&picked, [](void* owner, korvane::IChooseColor* d) {
    auto* p = static_cast<Picked*>(owner);
    p->ok = true;
    p->rgb = d->GetColour();
  });
  chooser->Show();
  if (picked.ok) SetColourAt(row, picked.rgb);
}

void QuoteSkinDlg::OnOk(void*, unsigned short, int, int) {
  // The controls are read before EndModal because Show copies set_ to the caller as soon as the
  // modal loop returns.
  set_.SizeSetting = std::clamp(size_->GetValue(), korvane::kSkinSizeMin, korvane::kSkinSizeMax);
  for (int i = 0; i < 3; ++i) set_.Switches[i] = switches_[i]->GetChecked() ? 1 : 0;
  EndModal(1);
}

}  // namespace funcpanels
