#include "CFTabCtrl.h"

#include "D2dPainter.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"

namespace autoorder {

namespace {
bool IsSeparator(wchar_t c) { return c == L'|' || c == L'\r' || c == L'\n'; }
}  // namespace

CFTabCtrl::CFTabCtrl(CFTabSpi* spi)
    : tab_(ThemeColors::Color(110)),
      selTab_(ThemeColors::Color(111)),
      text_(ThemeColors::Color(7)),
      strip_(ThemeColors::Color(109)),
      spi_(spi) {}

CFTabCtrl::~CFTabCtrl() = default;

std::vector<std::wstring> CFTabCtrl::SplitTitles(const wchar_t* text) {
  std::vector<std::wstring> titles;
  const wchar_t* p = text != nullptr ? text : L"";
  for (;;) {
    const wchar_t* start = p;
    while (*p != 0 && !IsSeparator(*p)) ++p;
    titles.emplace_back(start, std::size_t(p - start));
    while (*p != 0 && IsSeparator(*p)) ++p;
    if (*p == 0) break;
  }
  return titles;
}

// A second call replaces the tabs: appending titles and laying out every
// title again would leave more rectangles than titles.
void CFTabCtrl::SetItems(const wchar_t* titles, int current) {
  current_ = current;
  titles_ = SplitTitles(titles);
  for (std::wstring& t : titles_)
    if (t.size() > kMaxTitle) t.resize(kMaxTitle);
  rects_.clear();
  float w = 0, h = 0;
  GetSize(w, h);
  const int n = int(titles_.size());
  const int room = flush_ ? int(w - n + 1) : int(w - n - 1);
  const int tw = room / n;
  for (int i = 0; i < n; ++i) {
    const float left = float(flush_ ? i * (tw + 1) : i * (tw + 1) + 1);
    float right = left + float(tw);
    if (i == n - 1) right += float(room % n);
    rects_.push_back(MakeRectF(left, flush_ ? 0.0f : 1.0f, right, h - 1));
  }
  Redraw();
}

void CFTabCtrl::SetEqualWidth(bool) { flush_ = true; }

void CFTabCtrl::SetCurSel(int index) {
  current_ = index;
  Redraw();
}

void CFTabCtrl::OnDraw(void* renderTarget, char) {
  if (renderTarget == nullptr) return;
  D2dPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect(MakeRectF(0, 0, w, h), strip_);
  for (std::size_t i = 0; i < rects_.size() && i < titles_.size(); ++i) {
    painter.FillRect(rects_[i], int(i) == current_ ? selTab_ : tab_);
    painter.DrawText(titles_[i].c_str(), titles_[i].size(), ThemeTextFormats::Get(4), rects_[i], 9, text_, false);
  }
}

void CFTabCtrl::OnMouseDown(unsigned short, int x, int y) {
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    if (!PtInRectF(rects_[i], x, y) || int(i) == current_) continue;
    current_ = int(i);
    Redraw();
    if (spi_ != nullptr) spi_->OnTabChange(int(i));
    return;
  }
}

}  // namespace autoorder
