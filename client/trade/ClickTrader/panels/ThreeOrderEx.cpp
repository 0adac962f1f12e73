/*
 * Adds the special order kinds to the click panel. SetKind stores the kind, moves the grid tops
 * and runs Layout, in which the base class places its controls first and this class then shifts
 * them and shows the captions and boxes the kind needs. The orderKind and stockRow values steer
 * nearly everything: row heights, visible boxes, the title band and, through FillKindFields, the
 * order type and the quantities or trigger price of the request. The shifts are relative to where
 * the base put things, so each layout override has to call its base before it moves anything.
 */
#include "ThreeOrderEx.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <cwchar>

#include "Edits.h"
#include "Factories.h"
#include "Globals.h"
#include "Helpers.h"
#include "MouseLogic.h"
#include "OrderText.h"
#include "Painter.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"
#include "Theme.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCEdit.h"
#include "korvane/vorn/VCTextPanel.h"
#include <platform/Codepage.h>

namespace clicktrader {

namespace {

using korvane::kit::TLabel;

// The iceberg order's two quantities, as the gateways read them.
constexpr std::size_t kIcebergFirst = 289;
constexpr std::size_t kIcebergSecond = 285;
// The iceberg quantities are written by raw offset, so a change to the request's layout has to
// stop the build here instead of sending them in the wrong bytes.
static_assert(offsetof(korvane::TOrderInsertReq, ReqQty3) == kIcebergFirst);
static_assert(offsetof(korvane::TOrderInsertReq, ReqQty2) == kIcebergSecond);

std::wstring ExText(int n) { return TMouseLang::GetText("SelfDefine", n); }

// Node texts of kinds 0..5.
constexpr int kKindTexts[6] = {116, 131, 130, 133, 132, 136};

// A template because number, spin and fraction edits are all read through it. A null control or an
// untouched buffer gives an empty string, which the number parsers below turn into 0.
template <class Ctrl>
std::wstring ExEditText(const Ctrl* ctrl) {
  wchar_t buf[128] = {};
  if (ctrl != nullptr) ctrl->GetText(buf, 128);
  return buf;
}

// Clamps to 0..99999999, so the cast to 32 bits cannot overflow: "-5" gives 0, "100000000" gives
// 99999999, and empty text or letters give 0. Digits before other characters still count, so "12x"
// is 12.
std::int32_t ExQuantity(const korvane::kit::TNumberEdit* edit) {
  const long value = std::wcstol(ExEditText(edit).c_str(), nullptr, 10);
  return static_cast<std::int32_t>(value < 0 ? 0 : value > 99999999 ? 99999999 : value);
}

}  // namespace

// The base constructor has already made pricePanel_ and the main boxes, which the new controls
// join. With a band of 30 the tops become 243 and 181; other panel ids set the band to 0 and keep
// 213 and 151.
ThreeOrderEx::ThreeOrderEx(int panelId) : ThreeBtnOrder(panelId) {
  if (panelId != kClientOrderWindow && panelId != kClientSelfOrder) bandHeight_ = 0;
  priceGridTop_ = bandHeight_ + 213;
  buttonRowTop_ = bandHeight_ + 151;
  const int captionSize = GetMouseGlobals().languageId == 1033 ? 12 : 13;
  kindCaption_ = NewLabel(pricePanel_, ExText(134).c_str(), captionSize, 400);
  triggerCaption_ = NewLabel(pricePanel_, ExText(135).c_str(), captionSize, 400);
  firstQtyCaption_ = NewLabel(pricePanel_, ExText(174).c_str(), captionSize, 400);
  firstQty_ = new korvane::kit::TNumberEdit();
  pricePanel_->AddChild(firstQty_);
  firstQty_->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_NORMAL);
  secondQtyCaption_ = NewLabel(pricePanel_, ExText(175).c_str(), captionSize, 400);
  secondQty_ = new korvane::kit::TNumberEdit();
  pricePanel_->AddChild(secondQty_);
  secondQty_->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_NORMAL);
  triggerSpin_ = new korvane::kit::TSpinEdit(14);
  pricePanel_->AddChild(triggerSpin_);
  triggerSpin_->SetBackColor(Theme(WhiteColor), VC_STATUS_ALL);
  triggerSpin_->Edit->RangeCheck = 3;
  triggerSpin_->Edit->AllowDecimal = true;
  // OnTriggerStep gets this pointer back as void* and casts it straight to ThreeOrderEx, so it has
  // to be stored as exactly that type; the class has several bases whose addresses can differ.
  triggerSpin_->Owner = this;
  triggerSpin_->OnStep = &ThreeOrderEx::OnTriggerStep;
  triggerSpin_->Edit->SetOnSetFocus(static_cast<VCCallback*>(this),
                                    static_cast<VCOnNotify>(&ThreeOrderEx::OnTriggerFocus));
  triggerFract_ = new korvane::kit::TFractEdit();
  pricePanel_->AddChild(triggerFract_);
  triggerFract_->SetFontSize(14);
  for (VCBaseCtrl* c : {static_cast<VCBaseCtrl*>(kindCaption_), static_cast<VCBaseCtrl*>(triggerCaption_),
                        static_cast<VCBaseCtrl*>(firstQtyCaption_), static_cast<VCBaseCtrl*>(firstQty_),
                        static_cast<VCBaseCtrl*>(secondQtyCaption_), static_cast<VCBaseCtrl*>(secondQty_),
                        static_cast<VCBaseCtrl*>(triggerSpin_), static_cast<VCBaseCtrl*>(triggerFract_)})
    c->Hide();
  // The main boxes are listed before the second row's, and the hidden boxes are listed too, so
  // SetKind does not have to rebuild the list.
  AddNavControl(contractBox_);
  AddNavControl(priceSpin_->Edit);
  AddNavControl(fract_->IntPart);
  AddNavControl(quantity_->Edit);
  AddNavControl(triggerSpin_->Edit);
  AddNavControl(triggerFract_->IntPart);
  AddNavControl(firstQty_);
  AddNavControl(secondQty_);
  // Has to stay last, since it colours the controls created above.
  ApplyTheme();
}

ThreeOrderEx::~ThreeOrderEx() = default;

// Compares with the texts of the current language table, so the node must carry a text from that
// same table. The array index is the kind: the text numbered 130 gives 2.
int ThreeOrderEx::KindOfNodeText(const std::wstring& text) {
  for (int kind = 0; kind < 6; ++kind)
    if (text == ExText(kKindTexts[kind])) return kind;
  return -1;
}

void ThreeOrderEx::SetKind(int kind, const std::wstring& nodeText) {
  // Also drops the -1 that KindOfNodeText returns for an unknown node; the panel then keeps its
  // present kind.
  if (kind < 0 || kind > 5) return;
  orderKind = kind;
  if (kind != 0) {
    // Kept apart from the order description the panel's title line shows.
    kindTitle_ = nodeText;
    // Only iceberg and limit stop have a second row. With a band of 30 their tops are 213 + 30 +
    // 35 = 278 and 151 + 30 + 35 = 216; the other special kinds get 243 and 181.
    const int extra = kind == 2 || kind == 4 ? secondRow_ : 0;
    priceGridTop_ = bandHeight_ + 213 + extra;
    buttonRowTop_ = bandHeight_ + 151 + extra;
    // Everything is hidden first because LayoutSecondRow mostly shows what the new kind needs; a
    // box of the former kind would otherwise stay visible. The price caption goes as well, since a
    // caption of this class takes its place.
    for (VCBaseCtrl* c : {static_cast<VCBaseCtrl*>(kindCaption_), static_cast<VCBaseCtrl*>(triggerCaption_),
                          static_cast<VCBaseCtrl*>(firstQtyCaption_), static_cast<VCBaseCtrl*>(firstQty_),
                          static_cast<VCBaseCtrl*>(secondQtyCaption_), static_cast<VCBaseCtrl*>(secondQty_),
                          static_cast<VCBaseCtrl*>(triggerSpin_), static_cast<VCBaseCtrl*>(triggerFract_),
                          static_cast<VCBaseCtrl*>(priceCaption_)})
      c->Hide();
    // A market stop has no box of its own for the trigger: the main price box holds it, so the
    // last price goes there.
    if (kind == 3) PrefillPrice(false);
    if (kind == 4) PrefillPrice(true);
  } else {
    kindTitle_.clear();
    priceGridTop_ = 213;
    buttonRowTop_ = 151;
    priceCaption_->Show();
    for (VCBaseCtrl* c : {static_cast<VCBaseCtrl*>(kindCaption_), static_cast<VCBaseCtrl*>(triggerCaption_),
                          static_cast<VCBaseCtrl*>(firstQtyCaption_), static_cast<VCBaseCtrl*>(firstQty_),
                          static_cast<VCBaseCtrl*>(secondQtyCaption_), static_cast<VCBaseCtrl*>(secondQty_),
                          static_cast<VCBaseCtrl*>(triggerSpin_), static_cast<VCBaseCtrl*>(triggerFract_)})
      c->Hide();
  }
  RefreshButtonPrices();
  Layout();
}

// Writes to the spin box or the fraction box, whichever the contract's price format uses, and
// replaces what was there.
void ThreeOrderEx::PrefillPrice(bool trigger) {
  double last = 0;
  if (!QuotePrice(4, last)) return;  // no quote yet: the focus fills it later
  const std::string text = PriceToText(last, priceFormat, false);
  korvane::kit::TSpinEdit* spin = trigger ? triggerSpin_ : priceSpin_;
  korvane::kit::TFractEdit* fract = trigger ? triggerFract_ : fract_;
  if (priceFormat.fraction) {
    // A last price of 103.25 with denominator 32 gives whole 103 and numerator lround(0.25 * 32) =
    // 8.
    const int whole = static_cast<int>(last);
    fract->SetDenominator(static_cast<int>(priceFormat.denominator));
    fract->SetInteger(whole);
    fract->SetNumerator(static_cast<int>(std::lround((last - whole) * priceFormat.denominator)));
  } else {
    spin->SetText(platform::ToWide(text).c_str());
  }
}

void ThreeOrderEx::OnTriggerFocus(void*) {
  const double value = std::wcstod(ExEditText(triggerSpin_->Edit).c_str(), nullptr);
  // A price already in the box is kept; only an empty, unreadable or zero text is filled from the
  // quote.
  if (std::fabs(value) > 1e-10) return;
  PrefillPrice(true);
  triggerSpin_->RedrawLater();
}

void ThreeOrderEx::OnTriggerStep(void* owner, korvane::kit::TSpinEdit* spin, int, int delta) {
  auto* panel = static_cast<ThreeOrderEx*>(owner);
  // In a fraction format a step leaves the text alone, and only the button prices are refreshed.
  if (!panel->priceFormat.fraction) StepPrice(panel->priceFormat, spin->Edit, delta, &panel->ContractData());
  panel->RefreshButtonPrices();
}

// Kind 0 falls to the default and leaves the request as it came. The other kinds set the order
// type, and iceberg and the two stops add their own values.
void ThreeOrderEx::FillKindFields(korvane::TOrderInsertReq& request) {
  switch (orderKind) {
    case 1: request.OrderType = 'A'; break;
    case 2: {
      request.OrderType = '9';
      const std::int32_t first = ExQuantity(firstQty_), second = ExQuantity(secondQty_);
      auto* bytes = reinterpret_cast<unsigned char*>(&request);
      // Neither offset is a multiple of four, so the values are copied bytewise instead of being
      // stored through an int pointer. The first box goes to the higher offset, 289, and the
      // second to 285.
      std::memcpy(bytes + kIcebergFirst, &first, 4);
      std::memcpy(bytes + kIcebergSecond, &second, 4);
      break;
    }
    case 3:
      request.OrderType = '3';
      // The trigger comes from the main price box here, while kind 4 reads the separate trigger
      // box; both follow the price format when choosing between fraction and spin edit.
      request.TriggerPrice = ParsePriceText(priceFormat.fraction ? ExEditText(fract_) : ExEditText(priceSpin_->Edit),
                                            priceFormat);
      break;
    case 4:
      request.OrderType = '4';
      request.TriggerPrice = ParsePriceText(
          priceFormat.fraction ? ExEditText(triggerFract_) : ExEditText(triggerSpin_->Edit), priceFormat);
      break;
    case 5: request.OrderType = 'B'; break;
    default: break;
  }
}

// ---- Layout and drawing ------------------------------------------------------------

bool ThreeOrderEx::StockRowShown() const { return stockRow && orderKind == 0; }

// Tells whether the price panel has to be high enough for two rows.
bool ThreeOrderEx::TallRow() const { return orderKind == 2 || orderKind == 4 || StockRowShown(); }

// At a band of 30 the stock row drops the buttons by 30, without a band by 35; iceberg and limit
// stop use 35 in either case.
float ThreeOrderEx::RowsDrop() const {
  if (orderKind == 2 || orderKind == 4) return static_cast<float>(secondRow_);
  // The stock row's trigger row takes the band the raised contract row
  // leaves; a panel without a band makes room as the tall kinds do.
  if (StockRowShown()) return static_cast<float>(bandHeight_ > 0 ? bandHeight_ : secondRow_);
  return 0;
}

void ThreeOrderEx::Layout() {
  // Set again only for the stock row, so without this reset a panel leaving that row would keep
  // its lower rows pushed down.
  lowerRows_ = 0;
  if (orderKind == 0 && !stockRow) {
    // Out of the stock row (another contract or price type): its trigger
    // row goes with it.
    for (VCBaseCtrl* c : {static_cast<VCBaseCtrl*>(triggerCaption_), static_cast<VCBaseCtrl*>(triggerSpin_),
                          static_cast<VCBaseCtrl*>(triggerFract_)})
      if (c != nullptr) c->Hide();
    // Should the base call the virtual LayoutControls or LayoutButtonAreas, this class's versions
    // run, but with no stock row at kind 0 they neither raise nor drop anything.
    ThreeBtnOrder::Layout();
    return;
  }
  float w = 0, h = 0;
  GetSize(w, h);
  const float y = static_cast<float>(bandHeight_ + 10);
  // At kind 0 the grid tops are the plain panel's: the stock row's figures,
  // title, quote box and message list follow its lowered buttons.
  if (StockRowShown()) lowerRows_ = bandHeight_ + static_cast<int>(RowsDrop());
  // The order matters: LayoutSecondRow reads the price caption's place, which LayoutControls has
  // to settle first.
  LayoutControls(0, y, w, h);
  LayoutSecondRow();
  LayoutButtonAreas(y);
  // A 30 by 30 square centred on the height and reaching 8 past the right edge: at height 400 it
  // spans 185 to 215.
  arrowArea_ = {w - 22, std::floor((h - 30) / 2), w + 8, std::floor((h - 30) / 2) + 30};
  RedrawLater();
}

// All moves here start from the positions the base call leaves. Running them twice after one base
// call would shift the rows twice.
void ThreeOrderEx::LayoutControls(float x, float y, float width, float height) {
  ThreeBtnOrder::LayoutControls(x, y, width, height);
  // Set on each layout because the stock row and the limit stop share this caption with different
  // texts.
  triggerCaption_->SetText(ExText(StockRowShown() ? 315 : 135).c_str());
  if (StockRowShown()) {
    // The whole contract row goes up into the band: caption, box and the
    // two limit labels (their marks, the search and lock glyphs follow in
    // LayoutButtonAreas).
    const float up = static_cast<float>(bandHeight_);
    for (VLCtrl* c : {static_cast<VLCtrl*>(contractCaption_), static_cast<VLCtrl*>(contractBox_),
                      static_cast<VLCtrl*>(limitUp_), static_cast<VLCtrl*>(limitDown_)}) {
      float cx = 0, cy = 0;
      c->GetPos(cx, cy);
      c->SetPos(cx, cy - up);
    }
  }
  const float down = RowsDrop();
  // The trigger boxes sit at 34 and are 25 high, so they end at 59 and need the 60; a single row
  // fits in 25.
  pricePanel_->SetSize(310, TallRow() ? 60 : 25);
  auto lower = [down](VLCtrl* c) {
    float cx = 0, cy = 0;
    c->GetPos(cx, cy);
    c->SetPos(cx, cy + down);
  };
  if (down != 0) {
    // The options area is a plain rectangle, not a control, so it has to be moved by hand along
    // with the two panels.
    optionsArea_.top += down;
    optionsArea_.bottom += down;
    lower(buttonPanel_);
    lower(viewPanel_);
  }
  for (VCBaseCtrl* c : {static_cast<VCBaseCtrl*>(triggerSpin_), static_cast<VCBaseCtrl*>(triggerFract_)}) {
    c->SetPos(43, 34);
    c->SetSize(117, 25);
  }
  // With the stock row and a band of 30, lowerRows_ is 60 and the list starts at 213 + 60 + 44 =
  // 317. For iceberg the drop is already in the grid top: 278 + 0 + 44 = 322.
  const float top = static_cast<float>(priceGridTop_ + lowerRows_ + 44);
  notices_->SetPos(x + 10, top);
  notices_->SetSize(std::max(width - 27, 0.0f), std::max(height - top - 42, 0.0f));
  // Comes after the normal placement so that the reduced form can override it.
  LayoutCompactNotices(x, width, height);
  viewPanel_->SetSize(333, 20);
  for (int i = 0; i < 5; ++i) {
    viewButtons_[i]->SetPos(static_cast<float>(61 * i), 0);
    viewButtons_[i]->SetSize(58, 20);
  }
}

// Uses the price caption as the measure for the captions, even when it is hidden: the first row
// takes its position and size, the second starts 10 below its bottom edge.
void ThreeOrderEx::LayoutSecondRow() {
  float x = 0, y = 0, w = 0, h = 0;
  priceCaption_->GetPos(x, y);
  priceCaption_->GetSize(w, h);
  const float below = y + h + 10;
  auto place = [](VCBaseCtrl* c, float px, float py, float pw, float ph) {
    c->SetPos(px, py);
    c->SetSize(pw, ph);
    c->Show();
  };
  // Both trigger boxes occupy the same rectangle, so exactly one may be visible; hiding the other
  // also covers a contract change that switches the price format.
  VCBaseCtrl* trigger = priceFormat.fraction ? static_cast<VCBaseCtrl*>(triggerFract_)
                                             : static_cast<VCBaseCtrl*>(triggerSpin_);
  VCBaseCtrl* other = priceFormat.fraction ? static_cast<VCBaseCtrl*>(triggerSpin_)
                                           : static_cast<VCBaseCtrl*>(triggerFract_);
  switch (orderKind) {
    case 1:
    case 5: place(kindCaption_, x + 3, y, w, h); break;
    case 2:
      place(kindCaption_, x + 3, y, w, h);
      place(firstQtyCaption_, x, below, w, h);
      place(firstQty_, x + w + 4, below, 117, h);
      place(secondQtyCaption_, 165, below, w, h);
      place(secondQty_, 165 + w + 4, below, 97, h);
      break;
    // The trigger caption stands in the first row here because the main price box beside it holds
    // the trigger price.
    case 3: place(triggerCaption_, x, y, w, h); break;
    case 4:
    case 0:  // the stock row
      if (orderKind == 4) place(kindCaption_, x + 3, y, w, h);
      place(triggerCaption_, x, below, w, h);
      trigger->Show();
      other->Hide();
      break;
    default: break;
  }
}

void ThreeOrderEx::LayoutButtonAreas(float y) {
  ThreeBtnOrder::LayoutButtonAreas(y);
  if (StockRowShown()) {
    const float up = static_cast<float>(bandHeight_);
    // The marks and glyph areas belong to the contract row that LayoutControls raised, so they go
    // up by the same band height, or drawing and mouse hits would miss the row.
    for (D2D_RECT_F* area : {&searchArea_, &lockArea_, &marginArea_, &upMarkArea_, &downMarkArea_}) {
      area->top -= up;
      area->bottom -= up;
    }
  }
  // At kind 0 the rectangle keeps its last value, which does no harm in MsgDraw because that
  // returns before using it.
  if (orderKind != 0) band_ = {static_cast<float>(gridLeft_), 0, 316, static_cast<float>(bandHeight_)};
}

// Draws the band after the base so that it lies on top. At a height of 30 the line under the title
// runs from 27 to 29.
void ThreeOrderEx::MsgDraw(void* renderTarget) {
  ThreeBtnOrder::MsgDraw(renderTarget);
  if (orderKind == 0 || bandHeight_ == 0) return;
  korvane::kit::TPainter painter(renderTarget);
  korvane::kit::MouseIconFont* font = korvane::kit::GetMouseIconFont();
  painter.DrawText(kindTitle_.c_str(), band_, PageTheme(PageText), font->Text13B, 0, 2);
  painter.FillRect({band_.left, band_.bottom - 3, band_.right, band_.bottom - 1}, Theme(FrameColor));
}

void ThreeOrderEx::ApplyTheme() {
  ThreeBtnOrder::ApplyTheme();
  if (kindCaption_ == nullptr) return;  // the base's call during construction
  // The limit-down label belongs to the base but is coloured again here, so this has to follow the
  // base call.
  for (TLabel* l : {kindCaption_, triggerCaption_, firstQtyCaption_, secondQtyCaption_, limitDown_}) {
    l->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
    l->SetLabelBack(PageTheme(PageBack));
  }
  for (korvane::kit::TNumberEdit* e : {firstQty_, secondQty_}) {
    e->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
    e->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
    e->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
    e->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_HOVER);
  }
  ApplySpinColors(triggerSpin_);
  triggerSpin_->Edit->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
  ApplyFractColors(triggerFract_);
}

}  // namespace clicktrader
