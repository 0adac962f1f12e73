/*
 * Runs the quote panel: it takes a contract or a spread key, asks ClientLink for its data under
 * the panel's own page key, and turns mouse, menu and key input into view changes and commands.
 * Pushes arrive on ClientLink's reader thread, where they are checked against the page key, copied
 * into data_ under lock_ and marked in dirty_. What needs the UI thread goes through the relay to
 * OnMessage. After a contract change with tab 1 or 2 open, the first 5507 or 5508 push is not
 * stored but makes the panel ask for its view again.
 */
#include "PanelControl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BoardContext.h"
#include "BoardLog.h"
#include "ContractPicker.h"
#include "ContractText.h"
#include "GridUtils.h"
#include "PageKey.h"
#include "PlateManager.h"
#include "QuoteSettings.h"
#include "RelayIds.h"
#include "SmallControls.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/LangPackApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/vorn/VCMenu.h"
#include "platform/FieldText.h"

namespace quoteboard {
namespace {

// OnDealTicks writes this header and OnMessage reads it back at the same byte offsets, 0, 8 and
// 12; the two must change together.
constexpr std::uint32_t kTickRowsHeader = 16;  // u64 opening number, i32 flag, u32 count


// A server text (UTF-16) as narrow text; the server sends digits, signs and
// '*', anything else becomes '?'.
std::string Narrow(const char16_t* text, std::size_t size) {
  std::string out;
  for (std::size_t i = 0; i < size && text[i]; ++i) out += text[i] < 0x80 ? char(text[i]) : '?';
  return out;
}

// Reads one byte of the settings block by its offset, from a fresh copy, so a changed setting
// counts from the next call.
std::uint8_t SettingByte(int offset) {
  const korvane::QuoteSettingsBlock block = QuoteSettings();
  return reinterpret_cast<const std::uint8_t*>(&block)[offset];
}

}  // namespace

PanelControl::PanelControl() : tickStat_(this), contextMenu_(std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0)) {
  // 1033 is the Windows language id of US English. The metrics are shared, so the wider values
  // hold for the other panels too, and they have to be set before width_ is read below.
  if (Context().langPack && Context().langPack->GetLangId() == 1033) {
    SharedPanelMetrics().defaultWidth = 400;
    SharedPanelMetrics().c = 50;
  }
  width_ = SharedPanelMetrics().defaultWidth;
  // The key is a counter, never this object's address: a freed panel's
  // address is reused at once, and its page must not be taken for ours.
  pageKey_ = NextPageKey();
  if (korvane::IClientLink* link = Context().clientLink) {
    link->RegisterSpi(korvane::kSpiQuoteDataCenter, static_cast<korvane::IQuoteDataCenterSpi*>(this));
    link->CreatePage(PageId('P', pageKey_).data());
  }
  RelayAddReceiver(this);
}

PanelControl::~PanelControl() {
  // The tip is a window of its own and has to be closed before the panel that opened it goes.
  HideTip();
  if (korvane::IClientLink* link = Context().clientLink) {
    // ClientLink waits for a push under way; none reaches us afterwards.
    link->UnregisterSpi(korvane::kSpiQuoteDataCenter, static_cast<korvane::IQuoteDataCenterSpi*>(this));
    link->FreePage(PageId('P', pageKey_).data());
  }
  // The relay receiver goes last: until UnregisterSpi has returned, a push may still post to it.
  RelayRemoveReceiver(this);
}

// ---- Facade ---------------------------------------------------------------------

void PanelControl::SetRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  width_ = w;
  SetPos(float(x), float(y));
  SetCtrlSize(this, float(w), float(h));
  Invalidate();
}

void PanelControl::OnResized() { Layout(); }

// Rebuilds rects_ from the settings, the control's size and the view state. Anything that changes
// the tab, the levels, the detail area or the font steps must lead here, or clicks are tested
// against old rectangles.
void PanelControl::Layout() {
  const korvane::QuoteSettingsBlock block = QuoteSettings();
  const auto* b = reinterpret_cast<const std::uint8_t*>(&block);
  std::int32_t steps[3];
  // The three steps lie at odd byte offsets, so they are copied out instead of being read through
  // an integer pointer.
  std::memcpy(&steps[0], b + 29, 4);
  std::memcpy(&steps[1], b + 33, 4);
  std::memcpy(&steps[2], b + 37, 4);
  // Writes the shared metrics that LayoutPanel takes below, so it has to come first.
  ApplySizeSteps(steps[0], steps[1], steps[2], SharedPanelMetrics(), fonts_.data());
  detailRows_ = DetailRowsFor(b[78], zceContract_);
  float w = 0, h = 0;
  GetSize(w, h);
  PanelShape s{int(w), int(h), levels_, tab_, showDetail_, detailRows_, linkEnabled_};
  rects_ = LayoutPanel(s, SharedPanelMetrics());
}

// Sets the three redraw marks and nothing more; a caller that wants to see the change at once also
// calls Repaint.
void PanelControl::Invalidate() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  dirty_[0] = dirty_[1] = dirty_[2] = true;
}

void PanelControl::Repaint() { RedrawLater(); }

void PanelControl::ResetViews() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  data_.priceRows.clear();
  data_.tickStat.fill(0);
  data_.chosenRow = {};
  // Tabs 1 and 2 show data that must be asked for. The mark makes the next 5507 or 5508 push
  // trigger that request instead of being stored; a folded panel or another tab needs none.
  requestPending_ = !folded_ && (tab_ == 1 || tab_ == 2);
}

// False means nothing changed: no contract, or the one already shown. Coming back from a spread
// key counts as a change even when contract_ is the same pointer.
bool PanelControl::SetContract(const korvane::TContractEntry* contract, bool) {
  if (!contract || (contract == contract_ && !keyMode_)) return false;
  contract_ = contract;
  const std::string code = platform::FieldText(contract->ContractNo, sizeof(contract->ContractNo));
  korvane::IClientLink* link = Context().clientLink;
  if (link) {
    // The request is a zeroed record of 122 bytes: the contract in the first 101, the page key in
    // the other 21. Copying at most 100 and 20 characters leaves a closing zero after each.
    char record[122] = {};
    std::strncpy(record, code.c_str(), 100);
    std::strncpy(record + 101, pageKey_.c_str(), 20);
    link->GetDealStat(record);
  }
  keyMode_ = false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    data_.tickCount = 0;
  }
  selectedRow_ = -1;
  // A ZCE spread the link lists no definition for shows no extra rows.
  korvane::TSpreadDefEntry spread{};
  // A number starting with ZCE| counts unless it is a spread and the link answers with 0
  // definitions. Without a link the question cannot be asked, so such a spread still counts.
  zceContract_ = code.rfind("ZCE|", 0) == 0 &&
                 !(IsSpreadCommodity(contract) && link && link->GetSpreadDefs(code.c_str(), &spread, 1, false, 'S') == 0);
  if (folded_) {
    PanelData d = CopyData();
    // The folded width is worked out from the panel's data, so it is set again for the new
    // contract and the owner is told to make room.
    width_ = FoldedWidth(d);
    if (spi_) spi_->OnLayoutChanged();
  }
  Layout();
  Invalidate();
  ResetViews();
  return true;
}

bool PanelControl::SetContractId(const char* key, bool) {
  if (!key) return false;
  const std::string text = platform::FieldText(key, 100);
  if (keyMode_ && text == contractKey_) return false;
  contractKey_ = text;
  korvane::IClientLink* link = Context().clientLink;
  // These stand when no definition is found: prices are then formatted with precision 0 and
  // denominator 1 instead of the previous spread's values.
  spreadPrecision_ = 0;
  spreadDenominator_ = 1;
  if (link) {
    char record[122] = {};
    std::strncpy(record, contractKey_.c_str(), 100);
    std::strncpy(record + 101, pageKey_.c_str(), 20);
    link->GetDealStat(record);
    korvane::TSpreadDefEntry spread{};
    if (link->GetSpreadDefs(contractKey_.c_str(), &spread, 1, false, 'S') > 0) {
      spreadPrecision_ = spread.Precision;
      spreadDenominator_ = spread.PriceDenominator;
    }
  }
  // From here on contractKey_ names what is shown and contract_ is left as it was; the price,
  // quantity and click code tests keyMode_ to choose between them.
  keyMode_ = true;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    data_.tickCount = 0;
  }
  zceContract_ = false;
  Invalidate();
  ResetViews();
  return true;
}

// With `dialog` the user chooses. Without it the panel takes the first row of the SELF1 plate, and
// the result is false when that plate is missing or empty, or when its first row is already shown.
bool PanelControl::PickContract(std::uint64_t, bool dialog) {
  if (dialog) {
    // QuoteBoard's contract picker, run modally over the panel's form; a
    // cancelled choice leaves the panel as it is.
    PickerResult result{};
    ContractPicker picker(&result, GetOwnerForm(), 0, 1);
    if (!picker.HasDialog()) {
      LogOnce("panel-pick", "PickContract: FuncPanels gives no contract-choice dialog");
      return false;
    }
    picker.Show();
    picker.DoModal();
    if (!result.contract) return false;
    SetContract(result.contract, false);
    if (spi_) spi_->OnPanelChanged(1);
    return true;
  }
  auto& classes = PlateManager::Instance().classes();
  for (PlateInfo* plate : classes[1]) {
    if (!plate || plate->KeyText() != "SELF1") continue;
    if (plate->Rows.empty()) return false;
    const PlateRow& row = plate->Rows.front();
    // A spread row is taken by its code and a contract row by its pointer, which decides the mode
    // the panel goes into.
    if (row.IsSpread) return SetContractId(row.SpreadCode, false);
    return SetContract(static_cast<const korvane::TContractEntry*>(row.Contract), false);
  }
  return false;
}

// Gives the text kept by SetContractId; SetContract does not touch it. The caller must provide 101
// bytes.
void PanelControl::GetContractId(char* out101) {
  if (!out101) return;
  std::memset(out101, 0, 101);
  std::strncpy(out101, contractKey_.c_str(), 100);
}

void PanelControl::GetPageKey(char* out21) {
  if (!out21) return;
  std::memset(out21, 0, 21);
  std::strncpy(out21, pageKey_.c_str(), 20);
}

void PanelControl::OnMenuCommand(void*, std::uint32_t command) {
  // Command 1 belongs to the entry that carries the sub-menu and does nothing itself. Without
  // linking the whole menu is dead.
  if (!linkEnabled_ || command == 1 || command > 7) return;
  switch (command) {
    case 0: PickContract(0, true); break;
    case 3: linked_ = !linked_, Repaint(); break;
    case 2: Action(4); break;
    // The sub-menu counts the other way round: command 4 is action 3, 5 is 2, 6 is 1 and 7 is 0.
    default: Action(7 - int(command)); break;  // 4..7: actions 3..0
  }
}

void PanelControl::Action(int action) {
  if (linkEnabled_ && sink_) sink_->OnPanelAction(action);
}

// ---- Data from ClientLink's reader thread ---------------------------------------

bool PanelControl::ForThisPage(const char* key) const { return key && pageKey_ == platform::FieldText(key, 20); }

void PanelControl::OnDealStat(const char* key, const void* record) {
  if (!ForThisPage(key) || !record) return;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    std::memcpy(&data_.snapshot, record, sizeof(data_.snapshot));
    // A new snapshot marks parts 0 and 1; part 2 is left to the tick and hub pushes.
    dirty_[0] = dirty_[1] = true;
  }
  RedrawLater();
}

void PanelControl::OnDealTicks(const char* key, const void* ticks, std::uint32_t n, bool gathered, bool flag,
                               std::int32_t) {
  // No ticks with a count of 0 is a valid batch and empties the list; a null pointer with a count
  // is refused.
  if (!ForThisPage(key) || (!ticks && n)) return;
  const auto* list = static_cast<const korvane::TDealTick*>(ticks);
  if (!gathered) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // A batch lists the newest tick first: past 50 the oldest drop out.
    const int count = int(std::min<std::uint32_t>(n, kPanelTickMax));
    std::copy(list, list + count, data_.ticks.begin());
    data_.tickCount = count;
    // Larger batches do not feed the big orders, even though their first 50 ticks were stored
    // above.
    if (SettingByte(74) != 0 && n <= std::uint32_t(kPanelTickMax)) {
      auto& big = data_.bigOrders;
      int& bigCount = data_.bigOrderCount;
      if (bigCount == 0) {
        // The first fill copies in batch order, so big[0] is the newest big order. The branch
        // below relies on that.
        for (std::uint32_t i = 0; i < n && bigCount < kPanelBigOrderMax; ++i)
          if (list[i].BigOrder) big[std::size_t(bigCount++)] = list[i];
      } else {
        // Walks from the oldest tick to the newest and puts each one later than big[0] in front.
        // With 10:05 and 10:01 held, a batch of 10:07, 10:06 and 10:05 gives 10:07, 10:06, 10:05,
        // 10:01. Equal stamps are skipped, so ticks repeated from an earlier batch are not entered
        // twice.
        for (int i = int(n) - 1; i >= 0; --i) {
          if (!list[i].BigOrder || list[i].DateTimeStamp <= big[0].DateTimeStamp) continue;
          // Makes room at the front by moving the entries one place back, last one first because
          // the ranges overlap. When the list is full the oldest entry is overwritten.
          std::copy_backward(big.begin(), big.begin() + std::min(bigCount, kPanelBigOrderMax - 1),
                             big.begin() + std::min(bigCount, kPanelBigOrderMax - 1) + 1);
          big[0] = list[i];
          bigCount = std::min(bigCount + 1, kPanelBigOrderMax);
        }
      }
    }
  } else if (const std::uint64_t generation = tickStat_.openGeneration()) {
    // The dialog's rows are built on the UI thread, for the dialog that is
    // open now only: it may be closed before they arrive.
    std::vector<unsigned char> block(kTickRowsHeader + std::size_t(n) * sizeof(korvane::TDealTick));
    // The flag is turned round here: true is sent as 0 and false as 1. OnMessage hands on the
    // turned value.
    const std::int32_t last = flag ? 0 : 1;
    std::memcpy(block.data(), &generation, 8);
    std::memcpy(block.data() + 8, &last, 4);
    std::memcpy(block.data() + 12, &n, 4);
    if (n) std::memcpy(block.data() + kTickRowsHeader, list, std::size_t(n) * sizeof(korvane::TDealTick));
    RelayPost(kMsgPanelTickRows, this, block.data(), std::uint32_t(block.size()));
  }
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    dirty_[2] = true;
  }
  RedrawLater();
}

void PanelControl::OnHubData5507(const char* key, const void* items, std::uint32_t n) {
  if (!ForThisPage(key) || (!items && n)) return;
  bool post = false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The first push after ResetViews is thrown away and answered with a fresh request for the
    // tab. The mark is cleared under the lock, so one reset leads to one request.
    if (requestPending_) {
      requestPending_ = false;
      post = true;
    } else {
      const auto* rows = static_cast<const korvane::TPriceLevel*>(items);
      data_.priceRows.assign(rows, rows + n);
      // Taken before the sort, while rows[0] is still the first row the server sent; afterwards it
      // would be the highest price.
      if (n >= 2) data_.chosenRow = rows[0];
      // Highest price first; a stable sort keeps rows of equal price in the order they came.
      std::stable_sort(data_.priceRows.begin(), data_.priceRows.end(),
                       [](const korvane::TPriceLevel& a, const korvane::TPriceLevel& b) { return a.Price > b.Price; });
      dirty_[2] = true;
    }
  }
  // Posted after the lock is released. The request goes out on the UI thread, where the tab and
  // the fold state belong.
  if (post) RelayPost(kMsgPanelRefresh, this, nullptr, 0);
  else RedrawLater();
}

void PanelControl::OnHubData5508(const char* key, const void* record) {
  if (!ForThisPage(key) || !record) return;
  bool post = false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Shares the mark with OnHubData5507: whichever push comes first uses it up, and the other
    // kind is then stored.
    if (requestPending_) {
      requestPending_ = false;
      post = true;
    } else {
      // QuoteHub's record is 145 bytes; the panel's three more stay 0.
      std::memcpy(data_.tickStat.data(), record, sizeof(korvane::TDealSummary));
      dirty_[0] = dirty_[1] = dirty_[2] = true;
    }
  }
  if (post) RelayPost(kMsgPanelRefresh, this, nullptr, 0);
  else RedrawLater();
}

bool PanelControl::requestPending() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return requestPending_;
}

// Hands out a full copy, so the caller can work through it without holding the lock against the
// reader thread.
PanelData PanelControl::CopyData() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return data_;
}

std::int32_t PanelControl::TradingDate() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return data_.snapshot.TradingDay;
}

// The server sends the quantity as text; strtoll reads the leading digits, so 1250 gives 1250 and
// an empty text or a '*' gives 0. A spread key has no total and also gives 0.
std::int64_t PanelControl::GetTotalQty() {
  if (keyMode_) return 0;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const std::string text = Narrow(data_.snapshot.Texts[korvane::kStatTotalQty], 21);
  return std::strtoll(text.c_str(), nullptr, 10);
}

// A spread key or a contract whose commodity or exchange is not linked answers false.
bool PanelControl::IsDomesticFutures() const {
  if (keyMode_ || !contract_ || !contract_->Commodity || !contract_->Commodity->Exchange) return false;
  return IsChinaFuturesExchange(contract_->Commodity->Exchange->Info.ExchangeNo);
}

// The buffer must hold 21 characters. It starts out empty and stays so when neither a key nor a
// contract is set.
void PanelControl::FormatTickPrice(double price, wchar_t* out21) const {
  out21[0] = 0;
  korvane::IClientLink* link = Context().clientLink;
  if (keyMode_) FormatPriceW(link, price, spreadPrecision_, spreadDenominator_, out21, false);
  else if (contract_) FormatPriceByCommodity(link, price, contract_->Commodity, out21);
}

// ---- UI thread --------------------------------------------------------------------

void PanelControl::SendView(char view, std::uint8_t flag) {
  if (korvane::IClientLink* link = Context().clientLink)
    link->SendQuoteHub5506(static_cast<std::uint8_t>(view), pageKey_.c_str(), flag);
}

void PanelControl::OnMessage(unsigned int id, const void* block) {
  if (id == kMsgPanelRefresh) {
    // The fold state and the tab are read now, not when the message was posted, so a tab changed
    // in between gets its own request.
    if (folded_) return;
    if (tab_ == 1) SendView('1', 0);
    else if (tab_ == 2) SendView('2', largeOnly_ ? 1 : 0);
    return;
  }
  if (id == kMsgPanelTickRows && block) {
    // The relay gives no length: the block carries its own count.
    const auto* bytes = static_cast<const unsigned char*>(block);
    std::uint64_t generation;
    std::int32_t flag;
    std::uint32_t count;
    std::memcpy(&generation, bytes, 8);
    std::memcpy(&flag, bytes + 8, 4);
    std::memcpy(&count, bytes + 12, 4);
    // The rows are copied into aligned storage of their own; the block is plain bytes with no
    // promise about alignment.
    std::vector<korvane::TDealTick> ticks(count);
    if (count) std::memcpy(ticks.data(), bytes + kTickRowsHeader, count * sizeof(korvane::TDealTick));
    tickStat_.PassTicks(generation, ticks.data(), int(count), flag);
  }
}

void PanelControl::ClickTab(int tab) {
  tab_ = tab;
  // The view is named by its tab digit, so tab 2 asks for '2'; the flag for large orders goes with
  // that tab alone.
  SendView(char('0' + tab), tab == 2 && largeOnly_ ? 1 : 0);
  if (spi_) spi_->OnTabChanged();
  // The tab is part of the shape LayoutPanel works from, so the rectangles are made again before
  // the repaint.
  Layout();
  Invalidate();
  Repaint();
}

void PanelControl::OpenLevelsMenu() {
  // Not kept or deleted here: the pop-up deletes itself once it is closed.
  auto* menu = new QMenuForm(GetOwnerForm(), this);
  menu->SetColumnWidth(92);
  menu->SetCheckStyle(1);
  const int texts[] = {66, 67, 68, 113};
  // The item ids 0 to 3 are the cases of OnMenuItem: one, five and ten levels, then fold. The
  // check mark shows the current number of levels.
  for (int i = 0; i < 4; ++i)
    menu->AddItem(i, Text(texts[i]), nullptr, (i == 0 && levels_ == 1) || (i == 1 && levels_ == 5) ||
                                                  (i == 2 && levels_ == 10),
                  false);
  int x = int(rects_.levelsButton.right), y = int(rects_.levelsButton.bottom);
  CtrlToScreen(this, x, y);
  menu->Popup(x, y, 3);
}

void PanelControl::OnMenuItem(const QMenuItem* item) {
  if (!item) return;
  switch (item->Id) {
    case 0: levels_ = 1; break;
    // Five and ten levels are taken on tab 0 alone; on another tab the choice changes nothing,
    // though the owner is still told.
    case 1: if (tab_ == 0) levels_ = 5; break;
    case 2: if (tab_ == 0) levels_ = 10; break;
    case 3: {
      folded_ = true;
      PanelData d = CopyData();
      width_ = FoldedWidth(d);
      break;
    }
    default: return;
  }
  if (spi_) spi_->OnLayoutChanged();
}

void PanelControl::DepthClick(int x, int y) {
  selectedRow_ = -1;
  PanelShape s{0, 0, levels_, tab_, showDetail_, detailRows_, linkEnabled_};
  float w = 0, h = 0;
  GetSize(w, h);
  s.W = int(w);
  s.H = int(h);
  int side = 0, select = -1;
  const int index = DepthHit(s, rects_, SharedPanelMetrics(), x, y, &side, &select);
  // The selection is kept even when the index names no level and nothing is sent.
  selectedRow_ = select;
  // The margins of the five- and ten-level views give an index past the
  // last level shown: that names no level, so nothing is sent.
  const int shown = rects_.oneLevel ? 1 : levels_;
  if (index >= 0 && index <= 9 && index < shown) {
    korvane::TDealStat snapshot;
    {
      std::lock_guard<std::recursive_mutex> guard(lock_);
      // Copied in one go, so that price and quantity come from the same push.
      snapshot = data_.snapshot;
    }
    // Each side has ten rows in a single array: side 1 with index 2 is row 12.
    const korvane::TDealStatRow& row = snapshot.Rows[side * 10 + index];
    const std::string code =
        keyMode_ || !contract_ ? contractKey_ : platform::FieldText(contract_->ContractNo, sizeof(contract_->ContractNo));
    char text[256];
    std::snprintf(text, sizeof(text), "contractid=%s;src=panel;price=%s;qty=%s", code.c_str(),
                  Narrow(row.Price, 21).c_str(), Narrow(row.Cumulative, 21).c_str());
    if (korvane::IMainShellApi* shell = Context().mainShell)
      shell->SendCommand(reinterpret_cast<void*>(client_), "QuoteFrames", "PanelDepth", text);
  }
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    dirty_[1] = true;
  }
  Repaint();
}

// The right and bottom edges are left out, so two rectangles that touch do not both claim a point.
// StrictlyIn leaves out all four edges, and a click exactly on the line between two tabs chooses
// neither.
static bool PointIn(const D2D_RECT_F& r, int x, int y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }
static bool StrictlyIn(const D2D_RECT_F& r, int x, int y) { return r.left < x && x < r.right && r.top < y && y < r.bottom; }

void PanelControl::OnMouseDown(unsigned short keys, int x, int y) {
  SetFocus();
  // Any button brings the frame to the front; below this block the left button alone goes on.
  if (spi_ && !spi_->IsFrameActive()) {
    spi_->ActivateFrame(1);
    if (korvane::IMainShellApi* shell = Context().mainShell) {
      void* window = reinterpret_cast<void*>(client_);
      shell->SendGroupCommand(shell->GetLinkGroup(window), window, "QuoteFrames", "SetActiveWindow", "false");
    }
  }
  if (!(keys & 1)) return;
  float w = 0, h = 0;
  GetSize(w, h);
  // The strip is cut into four equal cells: 400 pixels give cells of 100. The first three are the
  // tabs and the fourth, from 300 on, opens the tick window.
  const float cell = float(int(w * 0.25f));
  const D2D_RECT_F strip = rects_.tabStrip;
  bool matched = true;
  if (folded_) {
    if (PointIn(rects_.unfold, x, y)) {
      folded_ = false;
      width_ = SharedPanelMetrics().defaultWidth;
      if (spi_) spi_->OnLayoutChanged();
    } else {
      matched = false;
    }
  } else if (PointIn(rects_.levelsButton, x, y)) {
    OpenLevelsMenu();
  } else if (PointIn({strip.left + 3 * cell, strip.top, strip.left + 4 * cell, strip.bottom}, x, y)) {
    // Open comes before the view request below: gathered ticks are passed on only while
    // openGeneration is not 0.
    tickStat_.Open(GetOwnerForm());
    std::wstring title;
    if (keyMode_) {
      title.assign(contractKey_.begin(), contractKey_.end());
    } else if (contract_) {
      wchar_t name[101] = {};
      if (GetContractNameW(contract_->ContractNo, name)) title = name;
      else title.assign(contract_->ContractNo, contract_->ContractNo + strnlen(contract_->ContractNo, 101));
    }
    title += Text(349);
    if (title.size() > 120) title.resize(120);
    tickStat_.SetTitle(title.c_str());
    tickStat_.Begin();
    if (tab_ == 1) SendView('1', 0);
    else if (tab_ == 2) SendView('2', 0);
    Invalidate();
    Repaint();
  } else {
    int tab = -1;
    for (int i = 0; i < 3; ++i)
      if (StrictlyIn({strip.left + i * cell, strip.top, strip.left + (i + 1) * cell, strip.bottom}, x, y)) tab = i;
    if (tab >= 0) {
      ClickTab(tab);
    } else if (tab_ == 2 && StrictlyIn(rects_.checkBox, x, y)) {
      largeOnly_ = !largeOnly_;
      SendView('2', largeOnly_ ? 1 : 0);
      Invalidate();
      Repaint();
    } else {
      matched = false;
    }
  }
  if (!matched) {
    // Rule 6: the link mark, else the splitter.
    if (linkEnabled_ && PointIn(rects_.linkMark, x, y)) {
      linked_ = !linked_;
      // The splitter answers within 4 pixels either side of Q: with Q at 300, from 296 to 304. The
      // capture lets the drag go on when the pointer leaves the panel, and OnMouseUp releases it.
      Repaint();
    } else if (!dragging_ && std::abs(y - rects_.Q) < 5) {
      SetCapture();
      ComSetCursor(2);
      dragging_ = true;
    }
  }
  // Runs after the handled clicks too, so a click elsewhere in an open panel clears the selected
  // row unless DepthHit finds one.
  if (!folded_) DepthClick(x, y);
}

void PanelControl::OnMouseMove(unsigned short, int x, int y) {
  mouseX_ = x;
  mouseY_ = y;
  const bool hover = StrictlyIn(folded_ ? rects_.unfold : rects_.levelsButton, x, y);
  // Repaints when the state changes, not on each move over the button.
  if (hover != hover_) {
    hover_ = hover;
    {
      std::lock_guard<std::recursive_mutex> guard(lock_);
      dirty_[0] = true;
    }
    Repaint();
  }
  if (linkEnabled_ && PointIn(rects_.linkMark, x, y)) {
    // One tip per visit: it is made when the pointer comes onto the mark, with the text for the
    // link state at that moment, and closed when the pointer moves off.
    if (!tip_) {
      tip_ = new QTipWindow();
      int sx = int(rects_.linkMark.right), sy = int(rects_.linkMark.bottom);
      CtrlToScreen(this, sx, sy);
      tip_->ShowTip(sx, sy, Text(linked_ ? 245 : 249));
    }
  } else {
    HideTip();
  }
  if (dragging_) {
    // Dragging only records where the pointer is; the layout changes on release.
    dragY_ = y;
    Repaint();
  } else {
    ComSetCursor(std::abs(y - rects_.Q) < 5 ? 2 : 0);
  }
  if (tab_ == 1 && StrictlyIn(rects_.tab1Area, x, y)) {
    Invalidate();
    Repaint();
  }
}

// May be called with no tip open. The pointer is dropped after Close and not deleted here.
void PanelControl::HideTip() {
  if (!tip_) return;
  tip_->Close();
  tip_ = nullptr;
}

void PanelControl::OnMouseLeave() {
  // -1 lies outside the panel, so no place counts as being under the pointer.
  mouseX_ = mouseY_ = -1;
  HideTip();
  if (hover_) {
    hover_ = false;
    Repaint();
  }
}

void PanelControl::OnMouseUp(unsigned short keys, int x, int y) {
  if (keys & 1) {
    KillCapture();
    if (dragging_) {
      // The splitter has two states, not a free position. With Q at 300, letting go at 306 shows
      // the detail and at 294 hides it; from 295 to 305 it stays as it was.
      if (y > rects_.Q + 5) showDetail_ = true;
      else if (y < rects_.Q - 5) showDetail_ = false;
      Layout();
      dragY_ = -1;
      dragging_ = false;
      if (spi_) spi_->OnPanelChanged(1);
      Repaint();
    }
  } else if ((keys & 2) && linkEnabled_) {
    int sx = x, sy = y;
    CtrlToScreen(this, sx, sy);
    ShowContextMenu(sx, sy);
  }
}

void PanelControl::ShowContextMenu(int x, int y) {
  VCMenu& menu = *contextMenu_;
  menu.Clear();
  menu.InsertMenu(-1, Text(5), 0);
  // Position and command differ: the link entry stands at position 1 and sends 3, while the entry
  // at position 3 sends 1 and carries the sub-menu. A new entry above them shifts the positions
  // used below.
  menu.InsertMenu(-1, Text(245), 3, 0, 1);
  menu.SetChecked(1, linked_ ? 1 : 0);
  menu.InsertMenu(-1, L"-", 100);
  menu.InsertMenu(-1, Text(239), 1);
  menu.InsertMenu(-1, Text(244), 2);
  if (VCMenu* sub = menu.CreateSubMenu(3)) {
    sub->InsertMenu(-1, Text(240), 4);
    sub->InsertMenu(-1, Text(241), 5);
    sub->InsertMenu(-1, Text(242), 6);
    sub->InsertMenu(-1, Text(243), 7);
    // Both menus report to the same handler, so their command numbers must not overlap.
    sub->SetOnCommand(this, static_cast<VCOnMenuCommand>(&PanelControl::ContextCommand));
  }
  menu.SetOnCommand(this, static_cast<VCOnMenuCommand>(&PanelControl::ContextCommand));
  menu.Show(x, y);
}

void PanelControl::ContextCommand(void*, unsigned int id) { OnMenuCommand(nullptr, id); }

void PanelControl::OnMouseDbClk(unsigned short, int, int) {
  // Action 5 comes from the double click alone; the menu gives 0 to 4.
  if (linkEnabled_) Action(5);
}

void PanelControl::OnKeyDown(uint64_t vkey, uint64_t, char) {
  char text[16];
  // The key is passed to the shell as a decimal number: F10, 0x79, goes out as 121.
  std::snprintf(text, sizeof(text), "%u", unsigned(vkey));
  if (korvane::IMainShellApi* shell = Context().mainShell)
    shell->SendCommand(reinterpret_cast<void*>(client_), "QuoteFrames", "OnKeyDown", text);
}

}  // namespace quoteboard
