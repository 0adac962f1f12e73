/*
 * Turns the controls that the base panel built into a single row. The constructor takes them out
 * of their old parents, hangs the shown ones under column captions and parks the others in a
 * hidden panel. The side and the open/close choice have no variable of their own: the text in two
 * read-only boxes is the state, which clicks and linked commands write and which the colours, the
 * title and the order read back. Layout walks columns_ from left to right and asks ChildWidth for
 * the widths. Send checks user, contract and quantity, fills a request, lets FillPrice decide the
 * price and hands the result to SubmitRequest.
 */
#include "HorzOrder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "Choosers.h"
#include "ContractDownList.h"
#include "Edits.h"
#include "Factories.h"
#include "Globals.h"
#include "Helpers.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "Painter.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"
#include "Theme.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCEdit.h"
#include "korvane/vorn/VCTextPanel.h"
#include <platform/Codepage.h>

namespace clicktrader {

// The lock glyph in the contract column's top-right corner; a click on it
// locks or unlocks the panel's contract.
class THorzLockMark final : public VCBaseCtrl {
 public:
  explicit THorzLockMark(THorzOrder* owner) : owner_(owner) {}
  // The mark's own copy of the panel's locked_, read when drawing; ToggleLock keeps the two equal.
  bool locked = false;

 protected:
  void MsgDraw(void* renderTarget) override {
    float w = 0, h = 0;
    GetSize(w, h);
    korvane::kit::TPainter painter(renderTarget);
    korvane::kit::MouseIconFont* font = korvane::kit::GetMouseIconFont();
    D3DCOLORVALUE colour = Theme(AccentColor);
    if (locked) colour.a = 0.5f;
    painter.DrawIcon(locked ? 13 : 32, {0, 0, w, h}, colour, font->Text17, font);
  }
  // The button and the position are ignored, so a release anywhere on the mark toggles the lock.
  void MsgMouseUp(unsigned short, int, int) override { owner_->ToggleLock(); }

 private:
  // Not owned: the panel creates the mark and adds it to its own tree.
  THorzOrder* owner_;
};

namespace {

using korvane::kit::TLabel;

// Offset of a signed byte that picks the quote the over-price type starts from: 0 takes the last
// price, 1 the order's own side of the quote, any other value the opposite side.
constexpr int kHorzOverPriceBaseType = 86;  // block 4, i8
// Shared by the decimal and the fraction box, so the row keeps its width when Layout swaps one for
// the other.
constexpr float kPriceWidth = 126;
// The send button's own word: SelfDefine 100 is the risk page's "Save".
constexpr int kSendText = 489;

std::wstring HorzText(int n) { return TMouseLang::GetText("SelfDefine", n); }

// Reads at most 128 characters; a null control reads as empty. It is a template so that plain edit
// boxes and the fraction control can share it.
template <class Ctrl>
std::wstring HorzEditText(const Ctrl* ctrl) {
  wchar_t buf[128] = {};
  if (ctrl != nullptr) ctrl->GetText(buf, 128);
  return buf;
}

// Clears the whole field, then copies at most N - 1 bytes, so the field ends in a zero whatever
// the length of the text. A field of 11 bytes takes the first 10 bytes of a longer text.
template <size_t N>
void HorzPutField(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Unhooks a control that will be used again: the constructor gives it a new parent afterwards. A
// control without a parent is left as it is.
void HorzDetach(VLCtrl* child) {
  if (VLCtrl* parent = child->GetParentCtrl()) parent->DelChild(child);
}

// The text sits at the top left because the boxes are children of the caption and Layout places
// them lower down inside the same label.
void SetupCaption(TLabel* caption) {
  caption->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT_NORMAL);
  caption->SetHAlign(VC_H_ALIGN_LEFT);
  caption->SetVAlign(VC_V_ALIGN_TOP);
  caption->SetLabelBack(Theme(WhiteColor));
  caption->SetNotify(1);
}

}  // namespace

// The base constructor has already built its controls, so the work here is to move them and add
// the missing ones. A control has to leave its old parent before it gets a new one, and the boxes
// and columns_ must exist before ApplyTheme and the two Show calls at the end.
THorzOrder::THorzOrder() : ThreeBtnOrder(kClientHorzOrder) {
  auto* self = static_cast<VCCallback*>(this);
  // The index carries the meaning: 0 is buy or open, 1 is sell or close. IsBuy, ApplyCommand and
  // Send depend on this order.
  sideTexts_ = {TMouseLang::GetText("OrderButton", 7), TMouseLang::GetText("OrderButton", 8)};
  offsetTexts_ = {TMouseLang::GetText("OffsetType", 0), TMouseLang::GetText("OffsetType", 1)};

  // Off their vertical layout: the base's controls leave their parents.
  for (VLCtrl* c : {static_cast<VLCtrl*>(priceCaption_), static_cast<VLCtrl*>(priceSpin_),
                    static_cast<VLCtrl*>(fract_), static_cast<VLCtrl*>(quantityCaption_),
                    static_cast<VLCtrl*>(quantity_), static_cast<VLCtrl*>(pricePanel_),
                    static_cast<VLCtrl*>(buttonPanel_), static_cast<VLCtrl*>(viewPanel_),
                    static_cast<VLCtrl*>(toolPanel_), static_cast<VLCtrl*>(optionsBox_),
                    static_cast<VLCtrl*>(auction_), static_cast<VLCtrl*>(notices_), static_cast<VLCtrl*>(limitUp_),
                    static_cast<VLCtrl*>(limitDown_), static_cast<VLCtrl*>(contractBox_)})
    HorzDetach(c);
  // Those not shown stay in the tree, hidden, so the base can still set
  // them and they go with the panel.
  parking_ = new VCPanel();
  AddChild(parking_);
  parking_->Hide();
  // Five of the detached controls are missing here on purpose: priceSpin_, fract_,
  // quantityCaption_, quantity_ and contractBox_ get their place in the row below.
  for (VLCtrl* c : {static_cast<VLCtrl*>(priceCaption_), static_cast<VLCtrl*>(pricePanel_),
                    static_cast<VLCtrl*>(buttonPanel_), static_cast<VLCtrl*>(viewPanel_),
                    static_cast<VLCtrl*>(toolPanel_), static_cast<VLCtrl*>(optionsBox_),
                    static_cast<VLCtrl*>(auction_), static_cast<VLCtrl*>(notices_), static_cast<VLCtrl*>(limitUp_),
                    static_cast<VLCtrl*>(limitDown_)})
    parking_->AddChild(c);

  // 1. Contract column.
  contractCaption_->SetText(HorzText(384).c_str());
  // The caption itself was not detached and is still a child of the panel, so only the box needs a
  // new parent.
  contractCaption_->AddChild(contractBox_);
  contractBox_->SetFont(L"SimSun", 20, DWRITE_FONT_WEIGHT_NORMAL);
  contractCaption_->SetOnMouseUp(self, static_cast<VCOnMouse>(&THorzOrder::OnContractCaptionUp));
  // 2. Side column.
  sideCaption_ = NewLabel(this, HorzText(388).c_str(), 15, 400);
  sideBox_ = NewEdit(sideCaption_);
  sideBox_->SetFont(L"SimSun", 20, DWRITE_FONT_WEIGHT_NORMAL);
  // Read-only, so that the box holds only texts set by code. IsBuy compares the whole string, and
  // a typed variation would count as sell.
  sideBox_->SetReadOnly(1);
  sideBox_->SetOnDBClick(self, static_cast<VCOnMouse>(&THorzOrder::OnBoxDbClick));
  sideCaption_->SetOnMouseUp(self, static_cast<VCOnMouse>(&THorzOrder::OnSideCaptionUp));
  // 3. Offset column.
  offsetCaption_ = NewLabel(this, HorzText(389).c_str(), 15, 400);
  offsetBox_ = NewEdit(offsetCaption_);
  offsetBox_->SetFont(L"SimSun", 20, DWRITE_FONT_WEIGHT_NORMAL);
  offsetBox_->SetReadOnly(1);
  // The same handler as for the side box; it tells the two apart by the sender.
  offsetBox_->SetOnDBClick(self, static_cast<VCOnMouse>(&THorzOrder::OnBoxDbClick));
  offsetCaption_->SetOnMouseUp(self, static_cast<VCOnMouse>(&THorzOrder::OnOffsetCaptionUp));
  // 4. Price column.
  priceColumn_ = NewLabel(this, HorzText(386).c_str(), 15, 400);
  // Both price boxes live under the one caption; Layout shows the one that fits the contract's
  // price format.
  priceColumn_->AddChild(priceSpin_);
  priceColumn_->AddChild(fract_);
  priceSpin_->Edit->SetFont(L"SimSun", 20, DWRITE_FONT_WEIGHT_NORMAL);
  priceColumn_->SetOnMouseUp(self, static_cast<VCOnMouse>(&THorzOrder::OnPriceCaptionUp));
  // 5. Quantity column.
  quantityCaption_->SetText(HorzText(385).c_str());
  AddChild(quantityCaption_);
  quantityCaption_->AddChild(quantity_);
  quantity_->Edit->SetFont(L"SimSun", 20, DWRITE_FONT_WEIGHT_NORMAL);
  quantityCaption_->SetOnMouseUp(self, static_cast<VCOnMouse>(&THorzOrder::OnQuantityCaptionUp));
  // 6. Send button.
  send_ = NewTextButton(this, HorzText(kSendText).c_str(), 15);
  send_->SetOnClick(self, static_cast<VCOnMouse>(&THorzOrder::OnSendClick));

  // The order here is the order on screen, since Layout places the captions by walking this list.
  columns_ = {contractCaption_, sideCaption_, offsetCaption_, priceColumn_, quantityCaption_};
  for (TLabel* caption : columns_) SetupCaption(caption);
  // A child of the panel and not of the contract caption: there Layout would treat it as one more
  // box and give it ChildWidth's fallback of 100.
  lockMark_ = new THorzLockMark(this);
  AddChild(lockMark_);

  AddNavControl(contractBox_);
  AddNavControl(priceSpin_->Edit);
  AddNavControl(fract_->IntPart);
  AddNavControl(quantity_->Edit);

  // Must follow the creation of the boxes and the filling of columns_, which the override goes
  // through. The two calls after it put in the starting texts, buy and open, and set their
  // colours.
  ApplyTheme();
  ShowSide(sideTexts_[0]);
  ShowOffset(offsetTexts_[0]);
}

THorzOrder::~THorzOrder() = default;

// With cover mode C or T the order needs an open/close choice. For other contracts Layout hides
// the offset column and Send leaves the request's default Offset alone.
bool THorzOrder::CoverMode() const { return priceFormat.coverMode == 'C' || priceFormat.coverMode == 'T'; }

// Whatever is not the buy text counts as sell, an empty box included.
bool THorzOrder::IsBuy() const { return HorzEditText(sideBox_) == sideTexts_[0]; }

void THorzOrder::ShowSide(const std::wstring& text) {
  sideBox_->SetText(text.c_str());
  Recolour();
}

void THorzOrder::ShowOffset(const std::wstring& text) {
  offsetBox_->SetText(text.c_str());
  Recolour();
}

// Works from the texts in the boxes, so it has to run after they are set. Buy and open are red,
// everything else is green.
void THorzOrder::Recolour() {
  sideBox_->SetTextColor(Theme(IsBuy() ? RedColor : GreenColor), VC_STATUS_ALL);
  offsetBox_->SetTextColor(Theme(HorzEditText(offsetBox_) == offsetTexts_[0] ? RedColor : GreenColor), VC_STATUS_ALL);
  sideBox_->RedrawLater();
  offsetBox_->RedrawLater();
}

void THorzOrder::ApplyTheme() {
  ThreeBtnOrder::ApplyTheme();
  if (sideBox_ == nullptr) return;  // the base's call during construction
  for (korvane::kit::TEdit* box : {sideBox_, offsetBox_}) {
    box->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
    box->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_HOVER);
    box->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  }
  // Only the three captions created in this class; the contract and quantity captions come from
  // the base, and their text colour is left to its ApplyTheme.
  for (TLabel* caption : {sideCaption_, offsetCaption_, priceColumn_})
    caption->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  for (TLabel* caption : columns_) caption->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  Recolour();
}

// A direction or offset outside the known letters leaves its box as it was. Offsets C and T both
// show the close text. The boxes are set directly rather than through ShowSide and ShowOffset, so
// that one Recolour serves both.
void THorzOrder::ApplyCommand(const LinkCommand& command) {
  ThreeBtnOrder::ApplyCommand(command);
  if (command.direction == 'B') sideBox_->SetText(sideTexts_[0].c_str());
  else if (command.direction == 'S') sideBox_->SetText(sideTexts_[1].c_str());
  if (command.offset == 'O') offsetBox_->SetText(offsetTexts_[0].c_str());
  else if (command.offset == 'C' || command.offset == 'T') offsetBox_->SetText(offsetTexts_[1].c_str());
  Recolour();
  if (VLCtrl* parent = GetParentCtrl()) parent->RedrawLater();
  RedrawLater();
}

// ---- Layout and drawing ---------------------------------------------------------------

void THorzOrder::MsgSize(float, float) { Layout(); }

// Widths grow with the edit font and drop the fraction: at size 20 the contract box gets 116
// (116.6), the side box 57 (57.6) and the quantity box 77 (77.6). A hidden child takes no width,
// though Layout still counts the gap beside it.
float THorzOrder::ChildWidth(VLCtrl* child) const {
  if (!child->IsShow()) return 0;
  if (child == contractBox_) return static_cast<float>(static_cast<int>(editSize_ * 5.83));
  if (child == sideBox_) return static_cast<float>(static_cast<int>(editSize_ * 2.88));
  // Asks CoverMode itself instead of relying on the box's own visibility, because Layout hides the
  // caption and not the box.
  if (child == offsetBox_) return CoverMode() ? static_cast<float>(static_cast<int>(editSize_ * 2.88)) : 0;
  if (child == quantity_) return static_cast<float>(static_cast<int>(editSize_ * 3.88));
  if (child == priceSpin_ || child == fract_) return kPriceWidth;
  return 100;
}

// With the default sizes the boxes start at 20 (15 * 1.35 = 20.25) and are 28 high (20 * 1.44 =
// 28.8), and a column is 51 high (23 + 28.8 = 51.8). Each step is cut to a whole number, so the
// controls sit on whole coordinates.
void THorzOrder::Layout() {
  const float editTop = static_cast<float>(static_cast<int>(captionSize_ * captionRatio_));
  const float editHeight = static_cast<float>(static_cast<int>(editSize_ * editRatio_));
  const float columnHeight =
      static_cast<float>(static_cast<int>(static_cast<int>(captionSize_ * captionRatio_ + 3) + editSize_ * editRatio_));
  VCBaseCtrl* shownPrice = priceFormat.fraction ? static_cast<VCBaseCtrl*>(fract_) : static_cast<VCBaseCtrl*>(priceSpin_);
  VCBaseCtrl* hiddenPrice = priceFormat.fraction ? static_cast<VCBaseCtrl*>(priceSpin_) : static_cast<VCBaseCtrl*>(fract_);
  // Visibility is settled before the loop, because ChildWidth and the check for hidden columns
  // read it.
  shownPrice->Show();
  hiddenPrice->Hide();
  CoverMode() ? offsetCaption_->Show() : offsetCaption_->Hide();
  float x = 5;
  for (TLabel* column : columns_) {
    // At most eight children of a column are laid out.
    VLCtrl* children[8] = {};
    const int count = column->GetChildCtrls(children, 8);
    float width = 0, childX = 0;
    for (int i = 0; i < count; ++i) {
      const float w = ChildWidth(children[i]);
      // Sized as a control, so that a box lays out its own parts.
      auto* child = dynamic_cast<VCBaseCtrl*>(children[i]);
      if (child == nullptr) continue;
      child->SetPos(childX, editTop);
      child->SetSize(w, editHeight);
      // The gap of 2 counts from the second child on. The price column is therefore 128 wide with
      // either box shown: 126 for the visible one, 0 for the hidden one and 2 between them.
      width += w + (i > 0 ? 2 : 0);
      childX += w + 2;
    }
    // A hidden column shrinks to nothing, but the step of 10 after it remains. A side column of 57
    // at x = 100 puts the next column at 167, and if that one is hidden the one after it starts at
    // 177.
    if (!column->IsShow()) width = 0;
    column->SetPos(x, 0);
    column->SetSize(width, columnHeight);
    x += width + 10;
  }
  // Read back only now, since the loop has just set the contract column's place and width; the
  // mark goes into its right-hand 18 units.
  float cx = 0, cy = 0, cw = 0, ch = 0;
  contractCaption_->GetPos(cx, cy);
  contractCaption_->GetSize(cw, ch);
  lockMark_->SetPos(cx + cw - 18, cy);
  lockMark_->SetSize(18, 18);
  send_->SetPos(x, editTop);
  send_->SetSize(70, editHeight);
  // The list may not exist yet, so its size is set only when it does.
  if (contractList_ != nullptr) contractList_->SetSize(180, 80);
  RedrawLater();
}

void THorzOrder::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, PageTheme(PageBack));
}

// ---- Clicks -------------------------------------------------------------------------------

void THorzOrder::ToggleLock() {
  // While locked the contract box is disabled. The mark gets its copy before the redraw, so that
  // it paints the new state.
  locked_ = !locked_;
  lockMark_->locked = locked_;
  contractBox_->SetEnabled(locked_ ? 0 : 1);
  lockMark_->RedrawLater();
  RedrawLater();
}

void THorzOrder::OnContractCaptionUp(void*, unsigned short, int, int) { OpenContractSelector(); }

// The top left corner of the caption, 15 by 20 with its edges included, chooses buy and the rest
// chooses sell: a release at (10, 12) gives buy, one at (30, 12) gives sell.
void THorzOrder::OnSideCaptionUp(void*, unsigned short, int x, int y) {
  ShowSide(x >= 0 && x <= 15 && y >= 0 && y <= 20 ? sideTexts_[0] : sideTexts_[1]);
  sideBox_->SetFocus();
  if (VLCtrl* parent = GetParentCtrl()) parent->RedrawLater();
}

// Splits the caption as the side column does: the corner means open, the rest close.
void THorzOrder::OnOffsetCaptionUp(void*, unsigned short, int x, int y) {
  ShowOffset(x >= 0 && x <= 15 && y >= 0 && y <= 20 ? offsetTexts_[0] : offsetTexts_[1]);
  offsetBox_->SetFocus();
}

void THorzOrder::OnPriceCaptionUp(void*, unsigned short, int, int) {
  VLForm* form = GetOwnerForm();
  if (priceView_ == nullptr || form == nullptr) return;
  float x = 0, y = 0, w = 0, h = 0;
  if (!priceSpin_->GetFormPos(x, y)) return;
  priceSpin_->GetSize(w, h);
  int fx = 0, fy = 0;
  form->GetPos(fx, fy);
  // The popup is placed in the form's outer coordinates: the form's position plus the box's
  // position inside it plus the box's height. A form at (100, 200) with the box at (300, 20) and
  // 28 high puts the popup at (400, 248).
  if (priceView_->Popup() != nullptr) priceView_->Popup()->SetPos(fx + static_cast<int>(x), fy + static_cast<int>(y + h));
  priceView_->Show(true);
}

void THorzOrder::OnQuantityCaptionUp(void*, unsigned short, int, int) {
  quantity_->Edit->SetFocus();
  // The quantity box's own click opens the lot chooser below it.
  quantity_->Edit->DoMsgClick(0, 0, 0);
}

// Steps to the next text and wraps at the end: from index 1 of two, (1 + 1) % 2 gives 0. A text
// that is not in the list leads to the first one.
void THorzOrder::OnBoxDbClick(void* sender, unsigned short, int, int) {
  const bool side = sender == sideBox_;
  const std::vector<std::wstring>& texts = side ? sideTexts_ : offsetTexts_;
  const std::wstring now = HorzEditText(side ? sideBox_ : offsetBox_);
  size_t next = 0;
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == now) next = (i + 1) % texts.size();
  side ? ShowSide(texts[next]) : ShowOffset(texts[next]);
}

void THorzOrder::OnSendClick(void*, unsigned short, int, int) { Send(); }

// ---- The order -------------------------------------------------------------------------------

void THorzOrder::FillPrice(korvane::TOrderInsertReq& request) const {
  // A typed price wins. The quotes and the price type count only when the visible box is empty.
  const std::wstring typed = priceFormat.fraction ? HorzEditText(fract_) : HorzEditText(priceSpin_->Edit);
  if (!typed.empty()) {
    request.OrderPrice = ParsePriceText(typed, priceFormat);
    return;
  }
  // An empty box shows the chosen price type as its prompt, and that text is turned back into the
  // type's number here.
  const std::wstring prompt = priceFormat.fraction ? fract_->IntPart->Prompt : priceSpin_->Edit->Prompt;
  const int type = TMouseLang::ParseOrderButtonText(prompt);
  // Send has to set Direct before it calls this method, as the side decides which quote is used.
  const bool buy = request.Direct == 'B';
  const korvane::TContractData& data = ContractData();
  // Without data of this contract these are 0, which the guard refuses.
  const double last = GetQuotePrice(contractRecord, &data, 4);
  const double bid = GetQuotePrice(contractRecord, &data, 17);
  const double ask = GetQuotePrice(contractRecord, &data, 19);
  double tick = priceFormat.tick;
  // For fraction contracts the tick counts in units of the denominator: a tick of 1 with
  // denominator 32 becomes 0.03125. A denominator of 0 leaves the tick as it is.
  if (priceFormat.fraction && priceFormat.denominator != 0) tick /= priceFormat.denominator;
  // The quote a price is built on; without it (0: no data of this
  // contract) no offset is added to it, so the guard refuses the order
  // instead of sending a price of a few ticks.
  double base = last, offset = 0;
  switch (type) {
    // The order's own side of the quote: a buy at the bid, a sell at the ask.
    case 1: base = buy ? bid : ask; break;
    // The opposite side: a buy at the ask, a sell at the bid.
    case 2: base = buy ? ask : bid; break;
    case 3: {
      // Zeroed first, so without a ClientLink the base type reads as 0 and the last price is used.
      std::uint8_t block4[kBlock4Size] = {};
      korvane::IClientLink* link = GetMouseGlobals().clientLink;
      if (link != nullptr) link->GetConfigBlock(4, block4);
      const auto baseType = static_cast<std::int8_t>(block4[kHorzOverPriceBaseType]);
      if (baseType == 0) base = last;
      else if (baseType == 1) base = buy ? bid : ask;
      else base = buy ? ask : bid;
      std::string commodity;
      if (contractRecord != nullptr && contractRecord->Commodity != nullptr)
        commodity = std::string(contractRecord->Commodity->Core.CommodityNo,
                                strnlen(contractRecord->Commodity->Core.CommodityNo,
                                        sizeof contractRecord->Commodity->Core.CommodityNo));
      const std::vector<std::uint8_t> row = GetMouseConfig().FindCommodityConfig(2, commodity);
      std::uint32_t buyTicks = 0, sellTicks = 0;
      // A missing or short row leaves both tick counts at 0, and the price is then the base quote
      // itself.
      if (row.size() >= kList2RecordSize) {
        // Copied byte by byte because 101 and 105 are not aligned for a 32-bit read.
        std::memcpy(&buyTicks, row.data() + 101, 4);
        std::memcpy(&sellTicks, row.data() + 105, 4);
      }
      // A buy goes up and a sell goes down. With base 3500, tick 1 and 5 ticks on both sides, a
      // buy is priced 3505 and a sell 3495.
      offset = buy ? buyTicks * tick : -(sellTicks * tick);
      break;
    }
    case 4:
      // The one type that changes the order type. It returns at once, since the last line of the
      // method would put a quote over the 0.
      request.OrderType = '1';
      request.OrderPrice = 0;
      return;
    case 6:
      // One tick better than the own side: with bid 100, ask 102 and tick 0.5 a buy goes in at
      // 100.5 and a sell at 101.5.
      base = buy ? bid : ask;
      offset = buy ? tick : -tick;
      break;
    default: break;
  }
  // For a paired contract a base of 0 or less is taken as a price like any other; for the rest it
  // means there is no quote.
  request.OrderPrice = !priceFormat.paired && base <= 0 ? 0 : base + offset;
}

void THorzOrder::Send() {
  if (user == nullptr) {
    SendShowLoginCommand();
    return;
  }
  // Comes before the request is built, because the contract number, the cover mode and the price
  // format are read after this point.
  if (!ConfirmTypedContract()) return;
  korvane::TOrderInsertReq request = DefaultOrderRequest();
  HorzPutField(request.UserNo, UserNo());
  HorzPutField(request.Sign, Sign());
  HorzPutField(request.ContractNo, contract);
  request.OrderWay = 'H';
  // The limit type is only the starting value; FillPrice replaces it for the market price type.
  request.OrderType = '2';
  request.ValidType = '0';
  request.Direct = IsBuy() ? 'B' : 'S';
  const std::wstring quantity = HorzEditText(quantity_->Edit);
  // Text without leading digits gives 0 and is refused below, while "12x" is read as 12.
  const long qty = std::wcstol(quantity.c_str(), nullptr, 10);
  if (quantity.empty() || qty <= 0) {
    ShowMouseMsgBox(GetOwnerForm(), HorzText(20).c_str(), HorzText(21).c_str(), 0);
    return;
  }
  // Caps the quantity at 99,999,999, which fits the 32-bit field. A number too large for wcstol
  // comes back as the largest long and ends at the same cap.
  request.OrderQty = static_cast<std::int32_t>(qty > 99999999 ? 99999999 : qty);
  if (CoverMode()) {
    const std::wstring offset = HorzEditText(offsetBox_);
    // A third text, SelfDefine 377, also counts as close. A text that matches none of them keeps
    // the Offset of the default request.
    if (offset == offsetTexts_[0]) request.Offset = 'O';
    else if (offset == offsetTexts_[1] || offset == HorzText(377)) request.Offset = 'C';
  }
  FillPrice(request);
  // If the order does not go through, the quantity stays in the box for another try; it is cleared
  // only after a submission, and only when the setting asks for it.
  if (!SubmitRequest(request, GetOwnerForm())) return;
  if (Byte(GetMouseConfig().GetBlock0(), block0::kClearOrderQty) != 0) quantity_->SetText(L"");
}

std::wstring THorzOrder::GetTitleText() const {
  const korvane::TContractData& d = ContractData();
  if (d.Key.UserNo[0] == '\0' || d.Key.ContractNo[0] == '\0') return {};
  const bool buy = IsBuy();
  const std::uint32_t largest = buy ? d.MaxBuyQty : d.MaxSellQty;
  const std::uint32_t L = d.LongQty, S = d.ShortQty;
  int positionText = 253;
  std::uint32_t value = 0;
  // The smaller side is taken off the larger: 5 long and 2 short gives text 392 with 3, 5 long
  // alone gives 394 with 5. Equal sides of 4 give 396 with 4, and no position keeps text 253 with
  // 0.
  if (S < L) {
    positionText = S != 0 ? 392 : 394;
    value = L - S;
  } else if (L < S) {
    positionText = L != 0 ? 393 : 395;
    value = S - L;
  } else if (L > 0) {
    positionText = 396;
    value = L;
  }
  std::wstring hedgeText;
  if (CoverMode()) hedgeText = TMouseLang::GetText("HedgeType", d.Key.Hedge == 'B' ? 1 : 0);
  wchar_t text[512] = {};
  std::swprintf(text, 512, L"%ls %u  %ls %u %ls", HorzText(buy ? 390 : 391).c_str(), largest,
                HorzText(positionText).c_str(), value, hedgeText.c_str());
  return text;
}

}  // namespace clicktrader
