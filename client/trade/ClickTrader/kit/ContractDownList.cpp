/*
 * Finds contracts for typed text and shows them in a scrolling pop-up. Refill indexes the group's
 * contracts by the first character of the commodity code and of the exchange. SelectText searches
 * the code index, narrows the earlier results while the text grows, and falls back to MatchNames
 * when no code fits. The candidate vectors own the items; the result vectors and shown_ only point
 * to them, so they must be cleared together. Mouse, wheel and keys change selected_ and top_, and
 * a mouse pick goes out through OnPick.
 */
#include "ContractDownList.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Globals.h"
#include "GroupLists.h"
#include "Helpers.h"
#include "KitContractKey.h"
#include "KitText.h"
#include "Painter.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/Codepage.h"

namespace clicktrader {
namespace {

// Drops spaces and folds case, so "ca 3m" and "CA3M" compare equal.
std::string Normalised(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool BeginsWith(const std::string& text, const std::string& typed) {
  const std::string a = Normalised(text), b = Normalised(typed);
  // A text shorter than the typed one does not match, and an empty typed text matches everything.
  return a.compare(0, b.size(), b) == 0;
}

// Only digits and capitals pass, and the test is made on the character as typed: the first letter
// has to arrive in upper case to be looked up.
bool Searchable(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// The list's content: draws and takes the mouse for the list.
class ContractDownList::Panel : public VCPanel {
 public:
  explicit Panel(ContractDownList* list) : list_(list) {}

 protected:
  void MsgDraw(void* renderTarget) override { list_->Paint(renderTarget); }
  void MsgMouseDown(unsigned short, int x, int y) override { list_->MouseDown(x, y); }
  void MsgMouseMove(unsigned short, int x, int y) override { list_->MouseMove(x, y); }
  void MsgMouseUp(unsigned short keys, int x, int y) override {
    VCPanel::MsgMouseUp(keys, x, y);
    list_->MouseUp(x, y);
  }
  void MsgMouseWheel(unsigned short, short delta) override { list_->Wheel(delta); }

 private:
  ContractDownList* list_;
};

ContractDownList::ContractDownList(VLForm* owner) : VLForm(owner) {
  content_ = new Panel(this);
  content_->SetPos(0, 0);
  content_->SetBackColor(Colors.White, VC_STATUS_ALL);
  content_->SetUseFocus(0);
  AddInline(content_);
}

ContractDownList::~ContractDownList() = default;

void ContractDownList::SetFilter(const char* group) {
  const std::string key = group != nullptr ? group : "";
  // hasGroup_ tells "no group set yet" from an empty group, so a first call with an empty or null
  // group still builds the indexes.
  if (!hasGroup_ || key != group_) {
    group_ = key;
    hasGroup_ = true;
    Refill();
  }
  FreeAll();
}

// Each accepted contract enters both indexes: one of LME|F|CA is filed under 'C' in codeIndex_ and
// under 'L' in siteIndex_. The entries are ClientLink's own pointers, not copies.
void ContractDownList::Refill() {
  codeIndex_.clear();
  siteIndex_.clear();
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr) return;
  std::vector<std::string> exchanges;
  ListGroupExchanges(group_.c_str(), exchanges);
  for (const std::string& exchange : exchanges) {
    const korvane::TExchangeEntry* record = nullptr;
    if (link->GetExchanges(exchange.c_str(), &record, 1, false) != 1 || record == nullptr) continue;
    if (link->GetCommodityCount(exchange.c_str()) <= 0) continue;
    std::vector<TCommodityItem> commodities;
    ListGroupCommodities(exchange.c_str(), group_.c_str(), commodities);
    for (const TCommodityItem& item : commodities) {
      const std::string code = Field(item.commodity->Core.CommodityNo, sizeof item.commodity->Core.CommodityNo);
      const auto parts = korvane::common::SplitByBar(code);
      if (parts.size() < 3 || parts[1].size() != 1 || parts[2].empty() || parts[0].empty()) continue;
      if (std::strchr("FMPSY", parts[1][0]) == nullptr) continue;
      const int n = link->GetContractCount(code.c_str());
      if (n <= 0) continue;
      std::vector<const korvane::TContractEntry*> contracts(std::size_t(n), nullptr);
      // The reported number is forced into 0 to n, so the loop stays inside the vector whatever
      // comes back.
      const int got = std::clamp(link->GetContracts(code.c_str(), "", contracts.data(), n, true), 0, n);
      for (int i = 0; i < got; ++i) {
        const korvane::TContractEntry* contract = contracts[std::size_t(i)];
        if (contract == nullptr) continue;
        // Of LME copper only the three-month contract is traded from here.
        if (code == "LME|F|CA" && Field(contract->ContractNo, sizeof contract->ContractNo) != "LME|F|CA|3M") continue;
        codeIndex_[parts[2][0]].push_back(contract);
        siteIndex_[parts[0][0]].push_back(contract);
      }
    }
  }
}

// The raw pointers are dropped before the items they point to are destroyed. text_ and
// previousLength_ are left alone; callers that end a search reset those themselves.
void ContractDownList::FreeAll() {
  shown_ = nullptr;
  codeResults_.clear();
  nameResults_.clear();
  codeCandidates_.clear();
  nameCandidates_.clear();
  scrollShown_ = false;
}

void ContractDownList::CollectByCode(char c, const std::string& text) {
  if (!Searchable(c)) return;
  auto found = codeIndex_.find(c);
  if (found == codeIndex_.end()) return;
  std::vector<const korvane::TContractEntry*> collected;
  // Tries the whole text first and cuts it from the end until some commodity key fits. For "CA3M"
  // the patterns are "|CA3M", "|CA3" and "|CA", and the last is found in LME|F|CA. The bar makes
  // the pattern start at a part of the key. The loop stops at the first length that collects
  // anything.
  for (std::size_t i = 0; i < text.size() && collected.empty(); ++i) {
    const std::string pattern = "|" + text.substr(0, text.size() - i);
    for (const korvane::TContractEntry* contract : found->second) {
      const korvane::TCommodityEntry* commodity = contract->Commodity;
      if (commodity == nullptr) continue;
      if (Field(commodity->Core.CommodityNo, sizeof commodity->Core.CommodityNo).find(pattern) != std::string::npos)
        collected.push_back(contract);
    }
  }
  for (const korvane::TContractEntry* contract : collected) {
    auto item = std::make_unique<TContractListItem>();
    item->contract = contract;
    FormatContractItem(*item);
    // The shortened pattern only found the commodity; here the contract's own code has to begin
    // with the full typed text.
    if (item->codeText[0] != '\0' && BeginsWith(item->codeText, text)) codeCandidates_.push_back(std::move(item));
  }
  std::stable_sort(codeCandidates_.begin(), codeCandidates_.end(),
                   [](const auto& a, const auto& b) { return ContractItemBefore(*a, *b); });
}

void ContractDownList::MatchNames() {
  // Code matches take precedence, so the exchange index is consulted only when they are empty.
  if (!codeResults_.empty() || text_.empty()) return;
  // Clearing codeCandidates_ too means that, as the text grows, SelectText skips its narrowing
  // step and this search runs afresh for each longer text.
  shown_ = nullptr;
  codeResults_.clear();
  nameResults_.clear();
  codeCandidates_.clear();
  nameCandidates_.clear();
  const char c = text_[0];
  if (!Searchable(c)) return;
  auto found = siteIndex_.find(c);
  if (found == siteIndex_.end()) return;
  for (const korvane::TContractEntry* contract : found->second) {
    auto item = std::make_unique<TContractListItem>();
    item->contract = contract;
    FormatContractItem(*item);
    if (item->codeText[0] != '\0') nameCandidates_.push_back(std::move(item));
  }
  std::stable_sort(nameCandidates_.begin(), nameCandidates_.end(),
                   [](const auto& a, const auto& b) { return ContractItemBefore(*a, *b); });
  // nameCandidates_ keeps every contract found under that first character, and only those whose
  // display text begins with the typed text become rows.
  for (const auto& item : nameCandidates_)
    if (BeginsWith(item->displayText, text_)) nameResults_.push_back(item.get());
  shown_ = &nameResults_;
}

void ContractDownList::SelectText(const char* typed) {
  const std::string t = typed != nullptr ? typed : "";
  // A login's site lists may come after the login itself: indexes built
  // before them are empty and are built again, or no code could be typed
  // until the next change of login.
  if (hasGroup_ && !t.empty() && codeIndex_.empty() && siteIndex_.empty()) Refill();
  // Text that does not extend the previous one starts a new search: "CA" to "CA3" narrows, while
  // "CA" to "C" or "CB" resets the length and collects again.
  if (t.compare(0, text_.size(), text_) != 0 || text_.empty()) previousLength_ = 0;
  selected_ = 0;
  text_ = t;
  if (t.empty()) {
    FreeAll();
    previousLength_ = 0;
    RedrawLater();
    return;
  }
  if (previousLength_ == 0) {
    FreeAll();
    CollectByCode(t[0], t);
    for (const auto& item : codeCandidates_) codeResults_.push_back(item.get());
    shown_ = &codeResults_;
  } else if (!codeCandidates_.empty()) {
    // Removes only pointers; codeCandidates_ still owns the items. A longer text can never match
    // more than its beginning did, so nothing needs to be collected again.
    std::erase_if(codeResults_, [&](const TContractListItem* item) { return !BeginsWith(item->codeText, t); });
    shown_ = &codeResults_;
  }
  MatchNames();
  previousLength_ = t.size();
  // The scroll position is reset before UpdateScroll, which derives the thumb from it and from the
  // new row count.
  top_ = 0;
  UpdateScroll();
  if (!codeResults_.empty() || !nameCandidates_.empty()) ShowTop(0, nullptr);
  content_->RedrawLater();
}

void ContractDownList::UpdateScroll() {
  unsigned w = 0, h = 0;
  GetSize(w, h);
  const int count = GetCount();
  scrollShown_ = count > rows_;
  if (!scrollShown_) return;
  // Thumb size and position are shares of the inner height. With 6 results, 3 visible rows and a
  // height of 77, the thumb is about 37.5 high; at top_ 3 it runs from about 38.5 to 76.
  const float height = static_cast<float>(rows_ / (count + 0.0001) * (static_cast<float>(h) - 2));
  const float top = static_cast<float>(top_ / (count + 0.0001) * (static_cast<float>(h) - 2) + 1);
  thumb_.top = top;
  thumb_.bottom = top + height;
}

void ContractDownList::MoveSelection(int key) {
  const int count = GetCount();
  if (count == 0) return;
  // 38 is Up and 40 is Down. The view moves only when the selection would leave it: with 3 visible
  // rows and top_ 0, going from row 2 to row 3 sets top_ to 1.
  if (key == 38 && selected_ > 0) {
    --selected_;
    if (selected_ < top_) top_ = selected_;
  } else if (key == 40 && selected_ + 1 < count) {
    ++selected_;
    if (selected_ >= top_ + rows_) top_ = selected_ - rows_ + 1;
  } else {
    return;
  }
  UpdateScroll();
  content_->RedrawLater();
}

// The caller's buffer must hold 260 characters. It is emptied first, so a missing list or an index
// out of range gives an empty text.
void ContractDownList::GetCurText(char* out) const {
  if (out == nullptr) return;
  out[0] = 0;
  if (shown_ == nullptr || selected_ < 0 || selected_ >= GetCount()) return;
  const korvane::TContractEntry* contract = (*shown_)[std::size_t(selected_)]->contract;
  std::snprintf(out, 260, "%s", Field(contract->ContractNo, sizeof contract->ContractNo).c_str());
}

void ContractDownList::Close() {
  // With text_ empty, the next SelectText frees the old items and searches from the start, so the
  // results can stay in place while the form is hidden.
  previousLength_ = 0;
  text_.clear();
  content_->SetUseFocus(0);
  Hide();
}

int ContractDownList::GetCount() const { return shown_ != nullptr ? static_cast<int>(shown_->size()) : 0; }

std::vector<std::string> ContractDownList::ShownCodes() const {
  std::vector<std::string> out;
  if (shown_ != nullptr)
    for (const TContractListItem* item : *shown_) out.push_back(Field(item->contract->ContractNo, 101));
  return out;
}

void ContractDownList::OnSize(unsigned width, unsigned height) {
  content_->SetSize(static_cast<float>(width), static_cast<float>(height));
  // Only the thumb's left and right edges are set here, 188 and 197 for a width of 200;
  // UpdateScroll sets the top and bottom.
  thumb_.left = static_cast<float>(width) - 12;
  thumb_.right = static_cast<float>(width) - 3;
}

void ContractDownList::Paint(void* renderTarget) {
  float w = 0, h = 0;
  content_->GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, Colors.White);
  // The GetCount test also covers a null shown_, which counts as 0, so the rows below can
  // dereference it.
  for (int k = 0; k < rows_ && top_ + k < GetCount(); ++k) {
    const int row = top_ + k;
    const float y = static_cast<float>(rowHeight_ * k + 1);
    D3DCOLORVALUE text = Colors.Text;
    if (row == selected_) {
      painter.FillRect({2, y, w - 1, y + rowHeight_}, Colors.Accent);
      text = Colors.White;
    } else if (hover_ && row == hoverRow_) {
      D3DCOLORVALUE faint = Colors.Accent;
      faint.a = 0.5f;
      painter.FillRect({2, y, w - 1, y + rowHeight_}, faint);
      text = Colors.White;
    }
    const std::wstring display = platform::ToWide((*shown_)[std::size_t(row)]->displayText);
    painter.DrawText(display.c_str(), {4, y, w - 1, y + rowHeight_}, text, korvane::kit::GetMouseIconFont()->Text13, 0, 2);
  }
  painter.DrawRect({0, 0, w, h}, Colors.Line, false);
  if (scrollShown_) painter.FillRect(thumb_, Colors.ScrollBar);
}

int ContractDownList::RowAt(int x, int y) const {
  unsigned w = 0, h = 0;
  GetSize(w, h);
  // Reverses the layout of Paint, where rows of 25 start at y 1: y 30 gives 29 / 25 = 1, the
  // second visible row. y 0 needs the separate test below, since -1 / 25 truncates to 0 and would
  // hit the first row.
  const int row = (y - 1) / rowHeight_ + top_;
  return (y >= 1 && row < GetCount() && 1 < x && x < static_cast<int>(w)) ? row : -1;
}

void ContractDownList::MouseDown(int x, int y) {
  // The thumb is tested before the rows because it lies over their right end; a press on it must
  // not pick a contract.
  if (scrollShown_ && x >= thumb_.left && x <= thumb_.right && y >= thumb_.top && y <= thumb_.bottom) {
    dragging_ = true;
    dragDX_ = x - (thumb_.left + thumb_.right) / 2;
    // The distance from the thumb's centre is kept and subtracted on each move, so the thumb does
    // not jump to the pointer.
    dragDY_ = y - (thumb_.top + thumb_.bottom) / 2;
    content_->SetUseFocus(1);
    content_->SetFocus();
    return;
  }
  const int row = RowAt(x, y);
  if (row < 0) return;
  // Set before GetCurText, which reads the code of the selected row.
  selected_ = row;
  char code[260];
  GetCurText(code);
  if (Owner != nullptr && OnPick != nullptr) OnPick(Owner, this, code);
}

void ContractDownList::DragThumb(float y) {
  unsigned w = 0, h = 0;
  GetSize(w, h);
  const int count = GetCount();
  if (h == 0 || count <= rows_) return;
  const float height = thumb_.bottom - thumb_.top;
  // y is the wanted centre of the thumb; half its height leads to the top edge, which is scaled to
  // a row and rounded. With height 77, 6 results and a thumb of 37.5, y 57.25 gives 38.5 * 6 / 77
  // = 3.
  const int top = static_cast<int>(std::floor((y - height / 2) * count / static_cast<float>(h) + 0.5f));
  top_ = std::clamp(top, 0, count - rows_);
  UpdateScroll();
  content_->RedrawLater();
}

void ContractDownList::MouseMove(int x, int y) {
  if (dragging_) {
    DragThumb(y - dragDY_);
    return;
  }
  const int row = RowAt(x, y);
  hover_ = row >= 0;
  if (hover_) hoverRow_ = row;
  content_->RedrawLater();
}

void ContractDownList::MouseUp(int, int y) {
  if (!dragging_) return;
  // The release position still counts, so the last move is applied before the drag ends.
  DragThumb(y - dragDY_);
  dragging_ = false;
}

void ContractDownList::Wheel(short delta) {
  if (!scrollShown_) return;
  // The guard above means there are more results than visible rows, so the upper limit is
  // positive. Only the sign of delta matters, not its size.
  if (delta < 0) top_ = std::min(top_ + 1, GetCount() - rows_);
  else top_ = std::max(top_ - 1, 0);
  UpdateScroll();
  content_->RedrawLater();
}

}  // namespace clicktrader
