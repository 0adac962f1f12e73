/*
 * Shows the option strategies as a grid of buttons and reports the one clicked. The constructor
 * lays out a button for each entry of kOptionStrategyIds, and OnPick turns the clicked control
 * back into the id at the same index. The choice leaves through the callback, so SetCallback has
 * to come before Show, which blocks until the dialog closes and ignores the modal result.
 */
#include "QuoteDialogs.h"

namespace funcpanels {

namespace {
constexpr int kColumns = 3;
constexpr float kStratButtonW = 150, kStratButtonH = 34, kGap = 8, kStratPad = 14;
// Rounds up so that a partly filled last row counts: 17 strategies would give (17 + 2) / 3 = 6
// rows.
constexpr int kRows = (korvane::kOptionStrategyCount + kColumns - 1) / kColumns;
// 28 + 450 + 16 + 2 = 496; the constructor takes the 2 and the padding off again, leaving 466,
// exactly three buttons and two gaps.
constexpr int kStratWidth = int(2 * kStratPad + kColumns * kStratButtonW + (kColumns - 1) * kGap) + 2;
constexpr int kStratHeight = int(kTitleHeight + 2 * kStratPad + kRows * kStratButtonH + (kRows - 1) * kGap) + 1;
}  // namespace

// Searches by id, so the table's order has no effect on the grid. An id that is not listed gives
// an empty string.
std::wstring OptionStrategyName(int id) {
  struct Name {
    int id;
    int text;
    const wchar_t* fallback;
  };
  static const Name names[] = {
      {16, 1120, L"Free legs"},         {0, 1121, L"Buy call"},           {4, 1122, L"Buy put"},
      {5, 1123, L"Sell call"},          {1, 1124, L"Sell put"},           {10, 1125, L"Long straddle"},
      {8, 1126, L"Short straddle"},     {11, 1127, L"Long strangle"},     {9, 1128, L"Short strangle"},
      {2, 1129, L"Bull call spread"},   {3, 1130, L"Bull put spread"},    {7, 1131, L"Bear put spread"},
      {6, 1132, L"Bear call spread"},   {12, 1133, L"Call ratio spread"}, {13, 1134, L"Put ratio spread"},
      {14, 1135, L"Call backspread"},   {15, 1136, L"Put backspread"},
  };
  for (const Name& n : names)
    if (n.id == id) return Text(n.text, n.fallback);
  return {};
}

OptionStrategyDlg::OptionStrategyDlg(VLForm* owner) : DialogForm(owner, kStratWidth, kStratHeight) {
  DialogForm::SetTitle(Text(1119, L"Option strategies"));
  // One box per row: a control holds at most 16 children.
  Box* row = nullptr;
  for (int i = 0; i < korvane::kOptionStrategyCount; ++i) {
    // True for i = 0, so row is set before the first button is placed. Button 4 lands in row 1,
    // column 1, at x = 158 within its row.
    if (i % kColumns == 0) {
      row = Place<Box>(Body(), kStratPad, kStratPad + float(i / kColumns) * (kStratButtonH + kGap),
                       kStratWidth - 2 - 2 * kStratPad, kStratButtonH);
      row->SetBgColor(Colours().window);
    }
    buttons_[i] = PlaceButton(row, float(i % kColumns) * (kStratButtonW + kGap), 0, kStratButtonW, kStratButtonH,
                              OptionStrategyName(korvane::kOptionStrategyIds[i]), false,
                              static_cast<VCOnMouse>(&OptionStrategyDlg::OnPick));
  }
}

void OptionStrategyDlg::SetCallback(void* context, korvane::OptionStrategyCallback callback) {
  callback_ = callback;
  // Clearing the callback drops the context as well, so no pointer to a departed receiver is kept.
  context_ = callback != nullptr ? context : nullptr;
}

void OptionStrategyDlg::Show() {
  if (!OnUiThread("IOptionStrategyDlg::Show") || Running()) return;
  PlaceCentred(nullptr);
  RunModal();
  // Reached only after a modal run; a refused call returns above and leaves the dialog as it was.
  FreeLater();
}

void OptionStrategyDlg::OnPick(void* sender, unsigned short, int, int) {
  for (int i = 0; i < korvane::kOptionStrategyCount; ++i) {
    if (buttons_[i] != sender) continue;
    // Ends the modal run first; the callback still runs inside this handler, before Show gets to
    // FreeLater.
    EndModal(1);
    if (callback_ != nullptr) callback_(context_, korvane::kOptionStrategyIds[i]);
    return;
  }
}

}  // namespace funcpanels
