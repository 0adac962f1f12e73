// The cloud stop-loss window's order list: the stop orders the server
// holds for the position, learnt from the window's order query and every
// later order push (ClientLink's reader threads, kept under the window's
// lock), listed for the current tab, and the action button and editors
// following the selected order's state.
#include <cstring>
#include <string>

#include "CheckedFormat.h"
#include "CloudStopLossWin.h"
#include "Numbers.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "Utilities.h"

namespace autoorder {

namespace {

constexpr std::uint16_t kCloudRunningGlyph = 0xE610, kCloudPausedGlyph = 0xE60C;
constexpr std::uint32_t kCloudRunningColour = 0x0DBBEF, kCloudPausedColour = 0xF5A623;
constexpr unsigned kCloudPlaceholderTexts[CloudStopLossWin::kModeCount] = {1926, 1911, 1916};
constexpr unsigned kCloudRowText = 1925, kCloudTrailingRowText = 1868, kCloudRunningWord = 1977,
                   kCloudPausedWord = 255;
constexpr std::size_t kCloudRowFormatChars = 127, kCloudRowChars = 255;

// strchr also finds the terminating zero, so without the first test an unset kind would match. The
// two checks below guard against it in the same way.
bool CloudStopKind(char kind) { return kind != '\0' && std::strchr("BEFGHLRS", kind) != nullptr; }

bool CloudKindOfMode(char kind, int mode) {
  // One string of kinds per tab. Together they hold the same eight letters as CloudStopKind, so a
  // new kind has to be added to both and to the switch in OnListChange; otherwise its orders are
  // kept but never listed, or listed without filling the editors.
  static const char* const kinds[CloudStopLossWin::kModeCount] = {"ESGL", "FR", "HB"};
  return kind != '\0' && mode >= 0 && mode < CloudStopLossWin::kModeCount && std::strchr(kinds[mode], kind) != nullptr;
}

bool CloudStateListed(char state) { return state != '\0' && std::strchr("012D", state) != nullptr; }

// Decides whether an order has a row on a tab. Kind 'F' in state 'D' shows on take-profit only;
// any order in a state outside 0, 1, 2 and D, or marked deleted, shows on no tab.
bool CloudListed(const korvane::TOrderData& order, int mode) {
  return CloudStateListed(order.OrderState) && order.IsDeleted != 'Y' &&
         CloudKindOfMode(order.Insert.StrategyType, mode);
}

bool CloudRunning(char state) { return state != 'D' && state != 'N'; }

}  // namespace

// The sides must differ because a stop closes its position: for a 'B' position only orders of
// another side, such as 'S', match. The caller holds lock_, since SetData can change key_ from the
// UI thread.
bool CloudStopLossWin::BelongsLocked(const korvane::TOrderData& order) const {
  const korvane::TOrderInsertReq& o = order.Insert;
  return FixedText(o.ContractNo) == FixedText(key_.ContractNo) && FixedText(o.UserNo) == FixedText(key_.UserNo) &&
         FixedText(o.Sign) == FixedText(key_.Sign) && o.Direct != key_.Direct && CloudStopKind(o.StrategyType);
}

// ---- Reader threads ----

void CloudStopLossWin::OnOrder(const void* records, std::uint16_t count, std::uint32_t sequence, bool last) {
  // A null pointer is accepted with a count of 0, because an empty frame may still be the last one
  // that completes a query.
  if (records == nullptr && count != 0) return;
  const char* bytes = static_cast<const char*>(records);
  std::lock_guard<std::mutex> guard(lock_);
  // Until the query's id is known, a frame with a request id cannot be told from another request's
  // answer, so it is copied and left for SetData to replay. Frames with sequence 0 are plain
  // pushes and are taken at once.
  if (sequence != 0 && querying_) {
    EarlyFrame frame;
    frame.sequence = sequence;
    frame.bytes.assign(bytes, bytes + std::size_t(count) * sizeof(korvane::TOrderData));
    frame.count = count;
    frame.last = last;
    early_.push_back(std::move(frame));
    return;
  }
  // Sequence 0 is ruled out first because orderQueryId_ is also 0 before a query has been made,
  // and every push would then pass for its answer.
  TakeFrameLocked(bytes, count, sequence != 0 && sequence == orderQueryId_, last);
}

void CloudStopLossWin::TakeFrameLocked(const char* bytes, std::uint16_t count, bool query, bool last) {
  if (query) {
    for (std::uint16_t i = 0; i < count; ++i) {
      korvane::TOrderData order;
      std::memcpy(&order, bytes + std::size_t(i) * sizeof order, sizeof order);
      // emplace leaves an id that is already stored untouched, so a push that came before the
      // answer wins: if order 12 was pushed as paused, an answer that still shows it running does
      // not undo that. Pushes below overwrite instead.
      if (BelongsLocked(order)) orders_.emplace(std::uint32_t(order.OrderId), order);
    }
    // The list is rebuilt once for the whole answer and not for each of its frames.
    if (last) PostUserMsg(kCloudMsgOrder, 0, 0);
    return;
  }
  // Every record of a push frame counts, not only its first.
  for (std::uint16_t i = 0; i < count; ++i) {
    korvane::TOrderData order;
    std::memcpy(&order, bytes + std::size_t(i) * sizeof order, sizeof order);
    if (!BelongsLocked(order)) continue;
    const std::uint32_t id = std::uint32_t(order.OrderId);
    orders_[id] = order;
    // The message carries only the id and kind; UpdateListRow reads the record from orders_, so it
    // shows the newest state even when several pushes are waiting.
    PostUserMsg(kCloudMsgOrder, id, std::uint64_t(std::uint8_t(order.Insert.StrategyType)));
  }
}

// When the answer belongs to the window's own insert, its result becomes the order to select, and
// the row is picked when that id is listed. The zero test keeps an answer without a sequence from
// matching when no insert is pending.
void CloudStopLossWin::OnOrderInsert(std::uint32_t result, std::uint32_t sequence, std::uint32_t) {
  if (sequence != 0 && sequence == pendingInsertId_) orderToSelect_ = result;
}

// ---- The list ----

std::wstring CloudStopLossWin::FormatRow(const korvane::TOrderData& order) const {
  const korvane::TOrderInsertReq& o = order.Insert;
  // The first pass writes the number of decimals into the language text, and the second fills the
  // resulting format with the id, state word, price or distance, and quantity. A precision of 2
  // gives two decimals; fractional commodities use 4.
  const int decimals = commodity_.Fractional() ? 4 : commodity_.Core.Precision;
  // Both steps checked: a language text cannot add conversions of its own.
  std::wstring format = korvane::common::FormatChecked(
      GetLangText(o.ReqFlag8 == 'D' ? kCloudTrailingRowText : kCloudRowText), {decimals});
  if (format.size() > kCloudRowFormatChars) format.resize(kCloudRowFormatChars);
  const wchar_t* word = GetLangText(CloudRunning(order.OrderState) ? kCloudRunningWord : kCloudPausedWord);
  std::wstring row = korvane::common::FormatChecked(
      format.c_str(), {static_cast<long long>(std::uint32_t(order.OrderId)), word, o.ReqValue1,
                       static_cast<long long>(std::uint32_t(o.OrderQty))});
  if (row.size() > kCloudRowChars) row.resize(kCloudRowChars);
  return row;
}

// Keeps the rule the other methods rely on: row i is listed_[i], and the placeholder for a new
// stop follows at index listed_.size(). The lock is held throughout and std::mutex is not
// recursive, so nothing that SetCurSel may call back, such as OnListChange, may take lock_.
void CloudStopLossWin::RebuildList() {
  std::lock_guard<std::mutex> guard(lock_);
  ui_.orders->ResetContent();
  listed_.clear();
  for (const auto& [id, order] : orders_) {
    if (!CloudListed(order, mode_)) continue;
    listed_.push_back(order);
    ui_.orders->AddItem(FormatRow(order).c_str());
  }
  ui_.orders->AddItem(GetLangText(kCloudPlaceholderTexts[mode_]));
  int selection = 0;
  if (!listed_.empty()) {
    // orders_ is sorted by id, so the default is the highest one. With ids 5, 9 and 12 that is row
    // 2; an orderToSelect_ of 9 gives row 1. With no orders, row 0 is the placeholder.
    selection = int(listed_.size()) - 1;
    for (std::size_t i = 0; i < listed_.size(); ++i)
      if (orderToSelect_ != 0 && std::uint32_t(listed_[i].OrderId) == orderToSelect_) selection = int(i);
  }
  ui_.orders->SetCurSel(selection);
  ui_.orders->RedrawLater();
}

void CloudStopLossWin::UpdateListRow(std::uint32_t orderId, char kind) {
  // Orders of other tabs need no work now: they are already in orders_ and RebuildList finds them
  // when their tab is opened.
  if (!CloudKindOfMode(kind, mode_)) return;
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = orders_.find(orderId);
  if (found == orders_.end()) return;
  const korvane::TOrderData& stored = found->second;
  int index = -1;
  for (std::size_t i = 0; i < listed_.size(); ++i)
    if (std::uint32_t(listed_[i].OrderId) == orderId) index = int(i);
  if (index >= 0) {
    korvane::TOrderData& shown = listed_[std::size_t(index)];
    shown.OrderState = stored.OrderState;
    if (CloudStateListed(shown.OrderState) && shown.IsDeleted != 'Y') {
      ui_.orders->AddItem(FormatRow(shown).c_str(), index);
      // The button follows the order the list shows selected.
      if (ui_.orders->GetCurSel() == index) SetActionState(shown.OrderState);
    } else {
      // Read before the row goes. Removing row 1 while row 3 is selected moves the selection to 2,
      // on the same order; removing the selected row keeps the index, which now names the next
      // order or the placeholder. listed_ shrinks before SetCurSel so that OnListChange reads
      // matching rows.
      const int selection = ui_.orders->GetCurSel();
      ui_.orders->DeleteItem(index);
      listed_.erase(listed_.begin() + index);
      ui_.orders->SetCurSel(index < selection ? selection - 1 : selection);
    }
  } else if (CloudStateListed(stored.OrderState) && stored.IsDeleted != 'Y') {
    // This index held the placeholder, so the new order takes its row and the placeholder text is
    // added again behind it.
    const int at = int(listed_.size());
    listed_.push_back(stored);
    ui_.orders->AddItem(FormatRow(stored).c_str(), at);
    ui_.orders->AddItem(GetLangText(kCloudPlaceholderTexts[mode_]));
    if (orderId == orderToSelect_) {
      ui_.orders->SetCurSel(at);
      orderToSelect_ = 0;
      SetActionState(stored.OrderState);
    }
  }
  ui_.orders->RedrawLater();
}

void CloudStopLossWin::ShowPairValue(Pair pair, double value) {
  ShowDecimal(pair, value);
  if (pairs_[pair]->FractionShown()) pairs_[pair]->Fraction()->SetValue(value);
}

void CloudStopLossWin::OnListChange(int index) {
  // The placeholder's index equals listed_.size(), so choosing it lands here: the editors keep
  // their values and are opened for a new stop.
  if (index < 0 || std::size_t(index) >= listed_.size()) return SetActionState('N');
  // Copied by value, so the order stays intact whatever the edits' notifications below set off.
  const korvane::TOrderData order = listed_[std::size_t(index)];
  const korvane::TOrderInsertReq& o = order.Insert;
  orderToSelect_ = std::uint32_t(order.OrderId);
  switch (o.StrategyType) {
    case 'E': case 'S':
      // A stop at a price: never left under a checked trailing box, whose
      // replacement would send the price as a distance.
      if (ui_.trailing->GetChecked() != 0) {
        ui_.trailing->SetChecked(0);
        OnTrailingCheck();
      }
      ShowPairValue(kStopPair, o.ReqValue1);
      break;
    case 'F': case 'R': case 'B': case 'H':
      ShowPairValue(kTargetPair, o.ReqValue1);
      break;
    case 'G': case 'L':
      // The stop price is not part of a trailing order, so the old one is emptied. The box is
      // checked before the distance is shown, so the distance edit reports its change with
      // trailing already on.
      pairs_[kStopPair]->Decimal()->SetText(L"", true);
      if (ui_.trailing->GetChecked() == 0) {
        ui_.trailing->SetChecked(1);
        OnTrailingCheck();
      }
      ShowPairValue(kTrailingPair, o.ReqValue1);
      break;
    default:
      return;
  }
  ui_.qty->SetText(std::to_wstring(std::uint32_t(o.OrderQty)).c_str(), true);
  ui_.valid->SetCurSel(o.ValidType == '1' ? 1 : 0);
  // Comes last because EnableEditors reads the trailing box, which the switch above may have
  // changed.
  SetActionState(order.OrderState);
}

// ---- The button and the editors ----

void CloudStopLossWin::SetActionState(char state) {
  // A running order, for example state '1', locks the editors, so it has to be paused before it
  // can be changed. 'D' and 'N' open them.
  const bool running = CloudRunning(state);
  actionGlyph_ = running ? kCloudRunningGlyph : kCloudPausedGlyph;
  actionColour_ = running ? kCloudRunningColour : kCloudPausedColour;
  ui_.action->SetIcon(actionGlyph_);
  ui_.action->SetIconColor(MakeColorF(actionColour_));
  ui_.action->RedrawLater();
  EnableEditors(!running);
}

void CloudStopLossWin::EnableEditors(bool enabled) {
  pairs_[kStopPair]->SetEnabled(enabled);
  pairs_[kTargetPair]->SetEnabled(enabled);
  ui_.qty->SetEnabled(enabled ? 1 : 0);
  ui_.valid->SetEnabled(enabled ? 1 : 0);
  ui_.trailing->SetEnabled(enabled ? 1 : 0);
  // With trailing on, the stop price follows from the distance and is not typed, so the stop pair
  // is closed again after being enabled above. Enabled and checked gives trailing open and stop
  // closed; unchecked gives the reverse; disabled closes both.
  if (ui_.trailing->GetChecked() != 0) {
    pairs_[kTrailingPair]->SetEnabled(enabled);
    pairs_[kStopPair]->SetEnabled(false);
  } else {
    pairs_[kTrailingPair]->SetEnabled(false);
  }
  RedrawLater();
}

}  // namespace autoorder
