/*
 * Turns a pressed key's code into a fast order action and carries it out. RunFastKey looks the
 * code up in the window's bindings through a fixed action table, then handles mode, contract,
 * ratio and quick operations itself and passes the order kinds to RunOrder. RunOrder fills one
 * request with contract, account, direction and price, and CheckAndSend tests it, sets offset and
 * ratio, asks the trader if so configured and sends it. The link's configuration blocks are read
 * afresh for each key press, while the open/close mode lives in the shared FastModeCounter.
 */
#include "FastKeyActions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ChurningHotKey.h"
#include "CommodityCopy.h"
#include "ContractCodes.h"
#include "FastOrder.h"
#include "Globals.h"
#include "Numbers.h"
#include "Palette.h"
#include "Texts.h"
#include "Utilities.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/VornLib.h"

namespace autoorder {

namespace {

// Texts of the key road.
constexpr unsigned kKeysNoOffsetText = 1098, kKeysNoAccountText = 120, kKeysNoContractText = 168;
constexpr unsigned kKeysTypeText = 169, kKeysRatioText = 951, kKeysNoPositionText = 958, kKeysOnTickText = 959;
constexpr unsigned kKeysProfitBothText = 961, kKeysBackNoneText = 962, kKeysBackBothText = 963;
constexpr unsigned kKeysCoverBothText = 973, kKeysQuickAskText = 974, kKeysUnknownText = 1601;
constexpr unsigned kKeysGroupText = 1943, kKeysLoginText = 1946, kKeysNotSentText = 1087, kKeysTitleText = 113;
// Bytes of the configuration the road reads.
constexpr std::size_t kCoverOpenPriceTypeAt = 68, kSubmitFastAt = 83, kOverPriceKindAt = 86;
// Two 4-byte tick counts end the answer: buy in bytes 101 to 104, sell in 105 to 108, which gives
// the size of 109.
constexpr std::size_t kOverBuyTicksAt = 101, kOverSellTicksAt = 105, kOverPriceValueSize = 109;
constexpr std::int32_t kCheckVersion = 32, kCheckSent = 0x10, kCheckBackHand = 0x1;
constexpr int kVkControl = 17;
// Prices and ticks are doubles, so they are compared within this margin instead of exactly.
constexpr double kKeysEps = 1e-10;
// CheckContractType refuses a contract whose commodity type is not one of these letters.
constexpr char kFastTypes[] = "PYFOSM";

using Kind = FastKeyKind;

// Order matters when two actions are bound to the same code, since FindFastKeyAction takes the
// first match. The entries come in three runs: 14 here, 31 from the loop and 9 at the end, 54 in
// all.
std::vector<FastKeyAction> BuildActions() {
  std::vector<FastKeyAction> out = {
      {"iOpenCoverAuto", Kind::kModeStep},
      {"iSwitchContractUp", Kind::kSwitch, 1},
      {"iSwitchContractDown", Kind::kSwitch, -1},
      {"RatioInc", Kind::kRatio, 1},
      {"RatioDec", Kind::kRatio, -1},
      {"iWithDrawBuy", Kind::kQuick, 2},
      {"iWithDrawSell", Kind::kQuick, 4},
      {"iWithDrawOpen", Kind::kQuick, 8},
      {"iWithDrawCover", Kind::kQuick, 16},
      {"iWithDrawLast", Kind::kQuick, 64},
      {"iWithDrawearliest", Kind::kQuick, 32},
      {"iWithDrawAll", Kind::kQuick, 1},
      {"iOneKeyClear", Kind::kQuick, 256},
      {"iOneKeyClearCode", Kind::kQuick, 256, 0, FastPrice::kLatest, 0, true},
  };
  // The names keep their spelling: member 1 has no number.
  static const char* const kPendingBuy[] = {"iPendingBuy", "iPending2Buy", "iPending3Buy", "iPending4Buy",
                                            "iPending5Buy"};
  static const char* const kPendingSell[] = {"iPendingSell", "iPending2Sell", "iPending3Sell", "iPending4Sell",
                                             "iPending5Sell"};
  static const char* const kCounterBuy[] = {"iConsiderationBuy", "iConsideration2Buy", "iConsideration3Buy",
                                            "iConsideration4Buy", "iConsideration5Buy"};
  static const char* const kCounterSell[] = {"iConsiderationSell", "iConsideration2Sell", "iConsideration3Sell",
                                             "iConsideration4Sell", "iConsideration5Sell"};
  static const char* const kProfit[] = {"iProfit1", "iProfit2", "iProfit3", "iProfit4", "iProfit5"};
  // The covers carry direction 0 because their side depends on the position held; RunOrder gets it
  // from CloseDirection when the key is pressed.
  const FastKeyAction covers[] = {
      {"MatchCover", Kind::kCover, 0, 0, FastPrice::kCounter, 0},
      {"WorkCover", Kind::kCover, 0, 0, FastPrice::kQueue, 0},
      {"MarketCover", Kind::kCover, 0, 0, FastPrice::kMarket, 0},
      {"OverPriceCover", Kind::kCover, 0, 0, FastPrice::kOverPrice, 0},
      {"InPriceCover", Kind::kCover, 0, 0, FastPrice::kQueue, 1},
  };
  // Each round adds level n of both order ladders, one cover and one profit key. Queue ticks run
  // from 0 down to -4 and counter ticks from 0 up to 4: for n = 3 the pending pair gets -2 and the
  // consideration pair gets 2.
  for (int n = 1; n <= 5; ++n) {
    const int i = n - 1;
    out.push_back({kPendingBuy[i], Kind::kOrder, 0, 'B', FastPrice::kQueue, 1 - n});
    out.push_back({kPendingSell[i], Kind::kOrder, 0, 'S', FastPrice::kQueue, 1 - n});
    out.push_back({kCounterBuy[i], Kind::kOrder, 0, 'B', FastPrice::kCounter, n - 1});
    out.push_back({kCounterSell[i], Kind::kOrder, 0, 'S', FastPrice::kCounter, n - 1});
    out.push_back(covers[i]);
    out.push_back({kProfit[i], Kind::kProfit, n});
    // Value 0 marks the entry whose tick count is not fixed; ProfitPrice then asks ProfitTicks for
    // it.
    if (n == 1) out.push_back({"iProfitN", Kind::kProfit, 0});
  }
  const FastKeyAction last[] = {
      {"iBuyInLine", Kind::kOrder, 0, 'B', FastPrice::kQueue, 1},
      {"iSellInLine", Kind::kOrder, 0, 'S', FastPrice::kQueue, 1},
      {"iBuyAtLatest", Kind::kOrder, 0, 'B', FastPrice::kLatest, 0},
      {"iSellAtLatest", Kind::kOrder, 0, 'S', FastPrice::kLatest, 0},
      {"iOverPriceBuy", Kind::kOrder, 0, 'B', FastPrice::kOverPrice, 0},
      {"iOverPriceSell", Kind::kOrder, 0, 'S', FastPrice::kOverPrice, 0},
      {"iMarketBuy", Kind::kOrder, 0, 'B', FastPrice::kMarket, 0},
      {"iMarketSell", Kind::kOrder, 0, 'S', FastPrice::kMarket, 0},
      {"iBackHand", Kind::kBackHand},
  };
  out.insert(out.end(), std::begin(last), std::end(last));
  return out;
}

// Built once on first use and not changed afterwards, so the pointers FindFastKeyAction hands out
// into this vector stay valid.
const std::vector<FastKeyAction>& Actions() {
  static const std::vector<FastKeyAction> actions = BuildActions();
  return actions;
}

// A ClientLink block (zeros when it has none).
struct FastBlock {
  // GetConfigBlock is given no size, so a block has to fit in these 256 bytes.
  std::uint8_t bytes[256] = {};
  bool read = false;
  std::uint8_t At(std::size_t offset) const { return bytes[offset]; }
  // Low byte first; it reads offset and offset + 1, so offset may be at most 254.
  std::uint16_t U16(std::size_t offset) const { return std::uint16_t(bytes[offset] | (bytes[offset + 1] << 8)); }
};
FastBlock ReadBlock(korvane::IClientLink* link, std::uint8_t type) {
  FastBlock b;
  b.read = link != nullptr && link->GetConfigBlock(type, b.bytes) > 0;
  // A failed call may have left part of a block behind. Clearing it makes every option read as 0,
  // so a caller that doesn't look at read sees its options switched off.
  if (!b.read) std::memset(b.bytes, 0, sizeof b.bytes);
  return b;
}

// The contract's over-price ticks for the direction; 0 when unreadable.
std::int32_t OverPriceTicks(korvane::IClientLink* link, const std::string& contract, char direct) {
  std::uint8_t answer[kOverPriceValueSize + 16] = {};
  if (link == nullptr || contract.empty() || link->GetConfigValue(2, contract.c_str(), answer) <= 0) return 0;
  std::int32_t ticks = 0;
  // Copied bytewise because the offsets are odd and the buffer has no alignment for an int32.
  std::memcpy(&ticks, answer + (direct == 'B' ? kOverBuyTicksAt : kOverSellTicksAt), sizeof ticks);
  return ticks;
}

int KeysBox(VLForm* owner, unsigned number, int style = korvane::kBoxOk) { return ShowMsgBox(owner, number, style); }

// Callers go on with the operation when the answer is 0 and drop it on any other value.
int AskInMainForm(const std::wstring& text, int style) {
  Services& s = GetServices();
  if (s.messageBox == nullptr) return 0;
  VLForm* main = s.mainShell != nullptr ? s.mainShell->GetMainForm() : nullptr;
  return s.messageBox->Show(main, text.c_str(), GetLangText(kKeysTitleText), nullptr, style, nullptr, 0);
}

// The live page's value comes first; the settings file serves only when no page sits in the slot.
int ProfitTicks() {
  if (auto* page = Slot<ChurningHotKeyRole>(Window::kChurningHotKey)) return page->GetProfitN();
  return ReadProfitN(HotKeySettingsFile());
}

// withContract matters for 256 alone, which has one text for the account and another for a single
// contract. Operation 2 gets its text from the default case.
unsigned QuickLabel(std::uint32_t operation, bool withContract) {
  switch (operation) {
    case 1: return 824;
    case 4: return 819;
    case 8: return 820;
    case 16: return 821;
    case 32: return 823;
    case 64: return 822;
    case 256: return withContract ? 950 : 825;
    default: return 818;
  }
}

// The price kind and ticks of an action's price part.
void PricePart(const FastKeyAction& a, char direct, const FastBlock& block4, korvane::IClientLink* link,
               const std::string& contract, korvane::OrderCheckReq& req) {
  // Kind and ticks are set together in each case. The direction comes as a parameter, not from the
  // action, because a cover's own direct is 0 and the over-price ticks differ for buying and
  // selling.
  switch (a.price) {
    case FastPrice::kQueue: req.PriceKind = 2, req.PriceTicks = a.ticks; break;
    case FastPrice::kCounter: req.PriceKind = 1, req.PriceTicks = a.ticks; break;
    case FastPrice::kLatest: req.PriceKind = 0, req.PriceTicks = 0; break;
    case FastPrice::kMarket: req.PriceKind = 3, req.PriceTicks = 0; break;
    case FastPrice::kOverPrice:
      req.PriceKind = block4.read ? block4.At(kOverPriceKindAt) : 0;
      req.PriceTicks = OverPriceTicks(link, contract, direct);
      break;
  }
}

// The direction that closes the position; 0 (the message shown) when the
// reference holds none or holds both sides.
char CloseDirection(const korvane::TContractData& reference, unsigned noneText, unsigned bothText, VLForm* owner) {
  const unsigned longQty = reference.LongQty, shortQty = reference.ShortQty;
  if (shortQty > 0 && longQty == 0) return 'B';
  if (longQty > 0 && shortQty == 0) return 'S';
  // Here the quantities are either both zero or both above zero, so looking at the long side is
  // enough to pick the text. For example, long 3 and short 0 has already returned 'S', while long
  // 3 and short 2 gets bothText.
  KeysBox(owner, longQty == 0 ? noneText : bothText);
  return 0;
}

// The take-profit price of the position (0 with no average); false with
// the message shown.
bool ProfitPrice(const FastKeyAction& a, korvane::IClientLink* link, const std::string& contract,
                 const korvane::TContractData& reference, VLForm* owner, korvane::OrderCheckReq& req) {
  const korvane::TContractEntry* found = nullptr;
  // The name is compared as well as the count, so an answer for another contract is not used for
  // this one's tick.
  if (link == nullptr || link->GetContracts("", contract.c_str(), &found, 1, false) <= 0 || found == nullptr ||
      FixedText(found->ContractNo) != contract) {
    KeysBox(owner, kKeysUnknownText);
    return false;
  }
  const int ticks = a.value == 0 ? ProfitTicks() : a.value;
  const TCommodityCopy commodity = CopyCommodity(found->Commodity);
  const double tick = commodity.Tick();
  const double distance = ticks * tick;
  const char direct = CloseDirection(reference, kKeysNoPositionText, kKeysProfitBothText, owner);
  if (direct == 0) return false;
  req.Order.Direct = direct;
  // Buying closes a short position and selling closes a long one, so the average is taken from the
  // side being closed.
  const double base = direct == 'B' ? double(reference.ShortAvgPrice) : double(reference.LongAvgPrice);
  if (found->Commodity != nullptr && base != 0) {
    // An average price often lies between two ticks and is brought onto the tick grid first. With
    // a tick of 0 there is no grid, and the average stays as it is.
    double price = IsMultipleOf(base, tick, kKeysEps) || IsEqualDouble(0, tick, kKeysEps) ? base
                                                                                         : RoundToTick(base, 0, tick);
    if (IsEqualDouble(price, tick, kKeysEps)) {
      KeysBox(owner, kKeysOnTickText);
      return false;
    }
    // Profit lies below the average for a short position and above it for a long one. With average
    // 100, tick 0.5 and 3 ticks the distance is 1.5: a short is bought back at 98.5, a long is
    // sold at 101.5.
    price = direct == 'B' ? price - distance : price + distance;
    req.Order.OrderPrice = price;
  }
  // Kind 4 goes with a price held in OrderPrice, which no other action fills here; the ticks are
  // therefore 0.
  req.PriceKind = 4;
  req.PriceTicks = 0;
  return true;
}

// Back-hand's price kind by block 0's cover-then-open price type.
void BackHandPrice(const FastBlock& block0, korvane::IClientLink* link, const std::string& contract, char direct,
                   korvane::OrderCheckReq& req) {
  // These values stand when the block can't be read or its price type is above 3.
  req.PriceKind = 0;
  req.PriceTicks = 0;
  if (!block0.read) return;
  switch (block0.U16(kCoverOpenPriceTypeAt)) {
    case 0: req.PriceKind = 2; break;
    case 1: req.PriceKind = 1; break;
    // Over-price here means the counter kind plus the contract's ticks, so 5 configured ticks give
    // kind 1 with 5. PricePart differs: it takes the kind for over-price from block 4.
    case 2: req.PriceKind = 1, req.PriceTicks = OverPriceTicks(link, contract, direct); break;
    case 3: req.PriceKind = 3; break;
    default: break;
  }
}

// Text longer than size - 1 is cut, and the zero fill guarantees the terminator. size must be at
// least 1, or size - 1 would wrap round.
void CopyField(char* out, std::size_t size, const std::string& text) {
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

// Checks, offset, ratio and confirmation of a prepared request, then the send.
bool CheckAndSend(FastOrder& window, const FastKeyAction& a, bool fixedClose, korvane::OrderCheckReq& req) {
  korvane::IClientLink* link = GetServices().clientLink;
  VLForm* owner = window.Form();
  korvane::TOrderInsertReq& order = req.Order;
  const std::string user = FixedText(order.UserNo), sign = FixedText(order.Sign);
  // RunOrder doesn't look at what GetAccount delivered; a missing account is caught here by its
  // empty number.
  if (user.empty()) return KeysBox(owner, kKeysNoAccountText), false;
  const void* record = nullptr;
  if (link == nullptr || link->GetUsers(user.c_str(), sign.c_str(), &record, 1, false) <= 0 || record == nullptr)
    return false;
  const auto* account = static_cast<const korvane::TUserRecord*>(record);
  if (FixedText(account->User) != user) return false;
  if (account->Login == nullptr || account->Login->IsReady == 0) return KeysBox(owner, kKeysLoginText), false;
  const std::string contract = FixedText(order.ContractNo);
  if (!CheckContractType(link, contract, owner)) return false;
  if (!CheckAccountRight(link, contract, sign.c_str(), owner)) return false;

  const bool backHand = a.kind == Kind::kBackHand;
  // The window's NoOffset comes before everything else, so even covers and profit keys go out with
  // 'N' and automatic offset. Back-hand keeps its flag in both branches, as the offset alone would
  // not tell it from a plain close.
  if (window.NoOffset()) {
    order.Offset = 'N';
    req.AutoOffset = 1;
    if (backHand) req.Flags = kCheckBackHand;
  } else if (fixedClose) {
    order.Offset = 'C';
    req.AutoOffset = 0;
  } else if (backHand) {
    order.Offset = 'C';
    req.AutoOffset = 0;
    req.Flags = kCheckBackHand;
  } else {
    // The remainder of a negative number is negative in C++, hence the second step: counter -1
    // gives 2 and so 'C', counter 4 gives 1 and so 'O', counter 3 gives 0 and so 'N' with
    // automatic offset.
    const int mode = ((FastModeCounter() % 3) + 3) % 3;
    order.Offset = mode == 0 ? 'N' : mode == 1 ? 'O' : 'C';
    req.AutoOffset = mode == 0 ? 1 : 0;
  }

  req.Ratio = window.GetRatio();
  // Accepted are ratios above 0 up to and including 100.
  if (!(req.Ratio > 0) || req.Ratio > 100) return KeysBox(owner, kKeysRatioText), false;

  const FastBlock block0 = ReadBlock(link, 0);
  if (block0.At(kSubmitFastAt) != 0) {
    const std::wstring name = ContractDisplayName(link, contract.c_str());
    const std::wstring line =
        FormatChecked(L"%ls %ls %ls %ls", {DirectText(order.Direct).c_str(), name.c_str(),
                                            OffsetText(order.Offset).c_str(),
                                            PriceModeText(req.PriceKind, req.PriceTicks).c_str()});
    const int style = korvane::kBoxOkCancel | (order.Direct == 'B' ? korvane::kBoxBuy : korvane::kBoxSell);
    // A declined question also returns true with nothing sent, so true means the key was dealt
    // with, not that an order left.
    if (AskInMainForm(line, style) != 0) return true;
  }
  // Added with OR to keep a back-hand flag set above: 0x1 becomes 0x11.
  req.Flags |= kCheckSent;
  // A request that never left leaves no order on the way: the trader hears it.
  if (link->InsertOrderCheck(&req) != 0) return KeysBox(owner, kKeysNotSentText), false;
  // Reached only after a successful send, so a refused or declined order leaves the ratio alone.
  // Step 0 is neither of the steps the ratio keys use, 1 and -1.
  if (ReadBlock(link, 1).At(kClearRatioQtyAt) != 0) window.StepRatio(0);
  return true;
}

bool RunOrder(FastOrder& window, const FastKeyAction& a) {
  korvane::IClientLink* link = GetServices().clientLink;
  VLForm* owner = window.Form();
  // One copy serves the whole run, so direction, average price and hedge come from the same state
  // of the position.
  const korvane::TContractData reference = window.Reference();
  korvane::OrderCheckReq req;
  std::memset(&req, 0, sizeof req);
  TOrderReq head;
  head.Init();
  const std::string contract = window.Contract().substr(0, 100);
  CopyField(head.ContractNo, sizeof head.ContractNo, contract);
  head.Hedge = reference.Key.Hedge;
  // Init prepares the larger TOrderReq; only its TOrderInsertReq base part goes into the request.
  // This has to precede the account and order fields below, which it would otherwise overwrite.
  std::memcpy(&req.Order, static_cast<const korvane::TOrderInsertReq*>(&head), sizeof req.Order);
  window.GetAccount(req.Order.UserNo, req.Order.Sign);
  req.Version = kCheckVersion;
  req.Order.OrderWay = 'F';
  req.Order.OrderType = '2';
  req.Order.ValidType = '0';
  req.CtrlDown = ComGetAsyncKeyState(kVkControl) ? 1 : 0;

  const FastBlock block4 = ReadBlock(link, 4);
  // Set for covers and profit keys, whose offset must be a close whatever mode the counter stands
  // at.
  bool fixedClose = false;
  switch (a.kind) {
    case Kind::kOrder:
      req.Order.Direct = a.direct;
      PricePart(a, a.direct, block4, link, contract, req);
      break;
    case Kind::kCover: {
      const char direct = CloseDirection(reference, kKeysNoPositionText, kKeysCoverBothText, owner);
      if (direct == 0) return false;
      req.Order.Direct = direct;
      PricePart(a, direct, block4, link, contract, req);
      fixedClose = true;
      break;
    }
    case Kind::kProfit:
      if (!ProfitPrice(a, link, contract, reference, owner, req)) return false;
      fixedClose = true;
      break;
    case Kind::kBackHand: {
      const char direct = CloseDirection(reference, kKeysBackNoneText, kKeysBackBothText, owner);
      if (direct == 0) return false;
      req.Order.Direct = direct;
      BackHandPrice(ReadBlock(link, 0), link, contract, direct, req);
      break;
    }
    default:
      return false;
  }
  return CheckAndSend(window, a, fixedClose, req);
}

}  // namespace

// Code 0 counts as no key, so actions stored with 0 can't be triggered. The result points into the
// action table and must not be freed.
const FastKeyAction* FindFastKeyAction(const HotKeyMap& bindings, int code) {
  if (code == 0) return nullptr;
  for (const FastKeyAction& a : Actions()) {
    const auto found = bindings.find(a.name);
    if (found != bindings.end() && found->second == code) return &a;
  }
  return nullptr;
}

bool RunFastKey(FastOrder& window, int code) {
  const FastKeyAction* a = FindFastKeyAction(window.HotKeys(), code);
  // A code bound to no action may still be a ratio key of the window, whose answer then becomes
  // the result.
  if (a == nullptr) return window.ApplyRatioKey(code);
  switch (a->kind) {
    case Kind::kModeStep: {
      int& counter = FastModeCounter();
      ++counter;
      if (window.UpdateModeText(counter)) return true;
      // 3 is mode 0 again, so a refused step falls back to 'N' with automatic offset, and the next
      // press tries 4, which is 'O'.
      counter = 3;
      KeysBox(window.Form(), kKeysNoOffsetText);
      return false;
    }
    case Kind::kSwitch:
      if (korvane::IMainShellApi* shell = GetServices().mainShell)
        shell->SendCommand(static_cast<void*>(window.Form()), "FastSwitch", a->value > 0 ? "SwitchUp" : "SwitchDown",
                           "");
      return true;
    case Kind::kRatio:
      window.StepRatio(a->value);
      return true;
    case Kind::kQuick:
      // The outcome is not passed on: the key counts as handled even if the operation was declined
      // or failed.
      FastQuickOperation(window, std::uint32_t(a->value), a->withContract);
      return true;
    default:
      return RunOrder(window, *a);
  }
}

bool FastQuickOperation(FastOrder& window, std::uint32_t operation, bool withContract) {
  char number[21] = {}, sign[21] = {};
  if (!window.GetQuickAccount(number, sign)) return false;
  std::string contract;
  if (withContract) {
    contract = window.Contract().substr(0, 100);
    // Without this stop, an empty contract would make the same QuickOperation call as the key that
    // clears without naming a contract.
    if (contract.empty()) return false;
  }
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr) return false;
  if (ReadBlock(link, 0).At(kSubmitFastAt) != 0) {
    const std::wstring text =
        FormatChecked(GetLangText(kKeysQuickAskText), {GetLangText(QuickLabel(operation, withContract))});
    if (AskInMainForm(text, korvane::kBoxQuestion) != 0) return false;
  }
  if (link->QuickOperation(std::int32_t(operation), number, contract.c_str()) != 0) {
    KeysBox(window.Form(), kKeysNotSentText);
    return false;
  }
  return true;
}

bool CheckContractType(korvane::IClientLink* link, const std::string& contract, VLForm* owner) {
  if (contract.empty()) return KeysBox(owner, kKeysNoContractText), false;
  TCommodityCopy commodity;
  // Type 0 needs its own test because strchr also finds the terminating zero of kFastTypes and
  // would accept it.
  if (!CopyContractCommodity(link, contract.c_str(), commodity) || commodity.Type() == 0 ||
      std::strchr(kFastTypes, commodity.Type()) == nullptr)
    return KeysBox(owner, kKeysTypeText), false;
  return true;
}

bool CheckAccountRight(korvane::IClientLink* link, const std::string& contract, const char* sign, VLForm* owner) {
  TCommodityCopy c;
  // No message here: CheckAndSend runs CheckContractType first, and that one reports a contract
  // whose commodity can't be copied.
  if (!CopyContractCommodity(link, contract.c_str(), c)) return false;
  char member[21] = {};
  // Only a count of 0 brings up the question, and the trader may still go on with OK; any other
  // answer ends the order.
  if (link->GetTrade3153Items(sign, c.ExchangeNo, c.Core.CommodityNo, member, 1, false) == 0 &&
      KeysBox(owner, kKeysGroupText, korvane::kBoxOkCancel) != 0)
    return false;
  return true;
}

}  // namespace autoorder
