// The chart's title row: link button, contract code and name with the
// main-contract mark, the period with its drop mark, the training tag, the
// history date, and at the right the strategy's title or the last price.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BoardContext.h"
#include "ChartFacade.h"
#include "ChartSkin.h"
#include "ContractText.h"
#include "D2dPainter.h"
#include "GridUtils.h"
#include "KLineControl.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteboard {

// Paints from left to right, each part placed from the measured end of the one before, so the
// order of the steps matters. The paint also sets the left and right edges of rcPeriodBox; the
// returns ahead of that step (empty row, no contract, bHisTLine_) leave the box as it was.
void KLineControl::DrawTitle(D2dPainter& painter) {
  if (!painter.target() || layout_.rcTitle.right <= layout_.rcTitle.left || layout_.rcTitle.bottom <= layout_.rcTitle.top) return;
  painter.FillRect(layout_.rcTitle, ChartColour(ChartRole::kInfoBack));
  const bool hasContract = axis_.contract || (axis_.isSpread && axis_.spreadId[0]);
  if (!hasContract) return;
  if (pChart_ && pChart_->IsQuotePlateHost()) DrawLinkIcon(painter);
  char id[101] = {};
  // The contract pointer is read only when the axis is no spread, and the test above has then
  // proved it non-null. Copying at most 100 bytes into 101 zeroed ones keeps the id terminated.
  std::strncpy(id, axis_.isSpread ? axis_.spreadId : axis_.contract->ContractNo, 100);
  const float x0 = layout_.rcTitleText.left + 10;
  std::wstring title;
  wchar_t code[101] = {};
  if (layout_.rcTitleText.right > layout_.rcTitleText.left && GetContractCodeW(id, code)) {
    // Code and name are drawn apart so that the main-contract mark fits between them; `title`
    // collects both texts for measuring the whole later.
    const float width = ChartMeasure(code, ChartFont::kText).width;
    ChartText(painter, code, ChartFont::kText, D2D_RECT_F{x0, layout_.rcTitleText.top, x0 + width, layout_.rcTitleText.bottom}, 4,
              ChartRole::kAxisText);
    float x = x0 + width;
    char mainKey[101] = {};
    if (CheckMainContract(Context().clientLink, id, mainKey) == 1) {
      ChartText(painter, L"\xE743", ChartFont::kIcon, D2D_RECT_F{x, layout_.rcTitleText.top, x + 15, layout_.rcTitleText.bottom}, 4,
                ChartRole::kMark);
      x += 15;
    }
    title = code;
    wchar_t name[101] = {};
    if (GetContractNameW(id, name)) {
      const std::wstring rest = std::wstring(L" / ") + name;
      ChartText(painter, rest, ChartFont::kText, D2D_RECT_F{x, layout_.rcTitleText.top, layout_.rcTitleText.right, layout_.rcTitleText.bottom},
                4, ChartRole::kAxisText);
      title += rest;
    }
  } else {
    // With no code text for the id, or no room for the title, the raw id becomes the title, so the
    // period box below still has a width to start from.
    wchar_t text[101] = {};
    Utf8ToWideBuf(id, text, 101);
    title = text;
    ChartText(painter, title, ChartFont::kText,
              D2D_RECT_F{x0, layout_.rcTitleText.top, layout_.rcTitleText.right, layout_.rcTitleText.bottom}, 4, ChartRole::kAxisText);
  }
  if (bHisTLine_) return;
  // The 50 covers the 10 of indent, the 15 of a mark that `title` does not include, and a gap.
  // With rcTitleText.left at 100 and a title 120 wide, the text ends near 230, or 245 with the
  // mark, and the box runs from 270 to 350.
  layout_.rcPeriodBox.left = layout_.rcTitleText.left + ChartMeasure(title, ChartFont::kText).width + 50;
  // Set afresh on each pass, otherwise the 40 added for the training tag would pile up from paint
  // to paint.
  layout_.rcPeriodBox.right = layout_.rcPeriodBox.left + 80;
  const float square = layout_.rcTitle.bottom - layout_.rcTitle.top;
  if (layout_.rcPeriodBox.right > layout_.rcPeriodBox.left && axis_.kind != 'F' && pChart_) {
    const int period = pChart_->GetPeriodId();
    std::wstring text;
    const int length = pChart_->GetPeriodValue();
    // Ids 198 to 201 are formats that take the period's length, which 201 divides by 60 (120 shows
    // as 2). Ids from 202 are fixed texts; a lower id leaves the text empty and nothing is drawn.
    if (period >= 198 && period <= 201)
      text = FormatLangText(period, {period == 201 ? length / 60 : length});
    else if (period >= 202)
      text = Text(period);
    // Taken before the box may widen, so the period text keeps its place. In a row 24 high with
    // the box at 270 to 350 it ends at 326; the training tag then moves the right edge to 390,
    // fills 326 to 366, and leaves 366 to 390 for the drop mark.
    D2D_RECT_F textBox{layout_.rcPeriodBox.left, layout_.rcPeriodBox.top, layout_.rcPeriodBox.right - square, layout_.rcPeriodBox.bottom};
    ChartText(painter, text, ChartFont::kNote, textBox, 2 | 4, ChartRole::kAxisText);
    if (ReviewRunning()) {
      layout_.rcPeriodBox.right += 40;
      ChartText(painter, Text(522), ChartFont::kNote,
                D2D_RECT_F{layout_.rcPeriodBox.right - 40 - square, layout_.rcPeriodBox.top, layout_.rcPeriodBox.right - square,
                           layout_.rcPeriodBox.bottom},
                2 | 4, ChartRole::kAxisText);
    }
    if (!bQuant_) {
      const float l = layout_.rcPeriodBox.right - square;
      painter.FillTriangle(D2D_RECT_F{l + 5, layout_.rcPeriodBox.top + 6, layout_.rcPeriodBox.right - 7, layout_.rcPeriodBox.bottom - 8}, 3,
                           ChartColour(ChartRole::kDropMark));
    }
  }
  // Read after any widening, so what follows clears the training tag too.
  float right = layout_.rcPeriodBox.right;
  if (axis_.kind == 'D') {
    const std::wstring date = axis_.tradeDates[0] != 0 ? std::to_wstring(axis_.tradeDates[0]) : std::wstring();
    // 60 wide, wider when the font needs it (a date is never cut).
    const float width = std::max(60.0f, ChartMeasure(date, ChartFont::kNote).width + 2);
    // A missing date draws nothing but still takes its 60 plus the gap of 5.
    const D2D_RECT_F dateBox{right + 5, layout_.rcTitle.top, right + 5 + width, layout_.rcTitle.bottom};
    ChartText(painter, date, ChartFont::kNote, dateBox, 4, ChartRole::kCandleFlat);
    right = dateBox.right;
  }
  // Whatever is left of the row; once the parts before it have used up the width, the box is empty
  // and ChartText skips the text.
  const D2D_RECT_F box{right + 10, layout_.rcTitle.top, layout_.rcTitle.right, layout_.rcTitle.bottom};
  if (bQuant_) {
    wchar_t name[51] = {};
    Utf8ToWideBuf(quant_.szStrategyName, name, 51);
    wchar_t text[160];
    std::swprintf(text, 160, L"%ls[%ls %d]", name, Text(283), static_cast<int>(quant_.nStrategyId));
    ChartText(painter, text, ChartFont::kNote, box, 4, ChartRole::kAxisText);
    return;
  }
  if (!pChart_ || pChart_->SidePanelDepth() != 0 || pChart_->SidePanelAlt()) return;
  // The sign of this value colours the whole line, price included; zero takes the axis colour.
  const double change = SnapshotSlotAt(data_.snapshot, 205).value;
  const std::wstring text = axis_.PriceText(SnapshotSlotAt(data_.snapshot, 0).value) + L"   " + axis_.PriceText(change) +
                            L"/" + FormatPriceText(SnapshotSlotAt(data_.snapshot, 214).value, 2, 1) + L"%";
  ChartText(painter, text, ChartFont::kNote, box, 4,
            change > 0 ? ChartRole::kUp : change < 0 ? ChartRole::kDown : ChartRole::kAxisText);
}

// Two brackets open towards each other, joined by a bar when linkage is on and crossed by a slash
// when it is off.
void KLineControl::DrawLinkIcon(D2dPainter& painter) {
  std::uint32_t colour = pChart_ ? pChart_->GetThemeColour() : ChartColour(ChartRole::kAxisText);
  const D2D_RECT_F& b = layout_.rcLinkButton;
  const int l = static_cast<int>(b.left), t = static_cast<int>(b.top), r = static_cast<int>(b.right),
            bottom = static_cast<int>(b.bottom);
  const float c = static_cast<float>(t + 7), f = static_cast<float>(bottom - 7);
  // Midway between the left bracket's edge at l + 9 and the right edge r. For l = 0 and r = 31, m
  // is 20: the brackets span 9 to 18 and 22 to 31, and the bar from 17 to 23 overlaps both.
  const int m = l + (r - l + 9) / 2;
  const auto line = [&](float x1, float y1, float x2, float y2) {
    painter.DrawLine(D2D_POINT_2F{x1, y1}, D2D_POINT_2F{x2, y2}, colour, 1, true);
  };
  line(float(l + 9), c, float(l + 9), f);
  line(float(l + 9), c, float(m - 2), c);
  line(float(l + 9), f, float(m - 2), f);
  line(float(r), c, float(r), f);
  line(float(r), c, float(m + 2), c);
  line(float(r), f, float(m + 2), f);
  if (options_.bLinkage) {
    const float mid = (b.top + b.bottom) / 2;
    line(float(m - 3), mid, float(m + 3), mid);
  } else {
    line(float(m - 3), c - 3, float(m + 3), f + 3);
  }
}

}  // namespace quoteboard
