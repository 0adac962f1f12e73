/*
 * Asks the user to confirm a price change of an order, showing one line with the old price and one
 * with the new. ConfirmFastModify reads a setting in configuration block 0 and, if asking is on,
 * fills a popup's two lines and shows it modally. The buttons report through a helper object to
 * the popup, which writes the answer to a byte owned by the caller and hides its frame to end the
 * modal call. The check box writes the same setting, so ticking it stops later questions.
 */
#include "FastModify.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "BaseProc.h"
#include "CellText.h"
#include "DisplayLang.h"
#include "Format.h"
#include "Globals.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Painter.h"
#include "SmallCtrls.h"
#include "ThemeControls.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/vorn/VCButton.h"

namespace tradeviews {

namespace {

std::wstring FastText(int n) { return GetDisplayLang().SelfDefineText(n); }

// The popup now on screen, or null. ShowModal sets it for the length of the modal call and puts
// the former value back.
TFastModifyOrder* g_shownFastModify = nullptr;  // UI thread

std::wstring FastContractName(const char* contract) {
  char name[101] = {};
  if (korvane::IClientLink* link = TradeLink()) link->GetContractDisplayName(contract, name);
  // Ends the name even if the call filled the whole buffer. Without a link the buffer is still
  // zeroed, so the name comes out empty.
  name[100] = '\0';
  wchar_t wide[102] = {};
  MbToWide(name, wide, 102, 936);
  return wide;
}

std::wstring FastText936(const char* text) {
  wchar_t wide[260] = {};
  MbToWide(text, wide, 260, 936);
  return wide;
}

// The colour of an entry of the table's first skin column; zero when the
// table has too few entries.
D3DCOLORVALUE FastColumnColour(int id) {
  const Rgba c = GetColorTable().GetColor(id, 0, false);
  return D3DCOLORVALUE{c.r, c.g, c.b, c.a};
}

}  // namespace

// The buttons' clicks and the check box's change, to the popup.
class TFastModifyOrder::Clicks : public VCCallback, public korvane::kit::baseproc {
 public:
  explicit Clicks(TFastModifyOrder* popup) : popup_(popup) {}
  void OnClick(void* sender, unsigned short, int, int) { popup_->OnFastModifyButton(static_cast<VCButton*>(sender)); }
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override { popup_->OnMessage(unsigned(msg), w, l); }

 private:
  // Not owned: the popup creates this object and deletes it in its destructor.
  TFastModifyOrder* popup_;
};

TFastModifyOrder::TFastModifyOrder() : TView(1) {
  clicks_ = new Clicks(this);
  check_ = CreateThemeCheck(this, FastText(317).c_str(), false);
  check_->BoxBack = FastColumnColour(0);
  check_->SetTextColor(FastColumnColour(6), VC_STATUS_ALL);
  check_->SetFrameColor(ThemeColour(30, false), VC_STATUS_ALL);
  // Makes the helper the receiver of the check box's change message, which it passes on to the
  // popup's OnMessage.
  check_->Owner = clicks_;
  confirm_ = CreateThemeButton(this, FastText(119).c_str(), false);
  cancel_ = CreateThemeButton(this, FastText(120).c_str(), false);
  for (VCButton* b : {confirm_, cancel_}) {
    b->SetTextColor(FastColumnColour(6), VC_STATUS_ALL);
    // The helper has two bases, so the casts pick the callback part and bind its OnClick to it.
    // Both buttons share the handler, which tells them apart by the sender.
    b->SetOnClick(static_cast<VCCallback*>(clicks_), static_cast<VCOnMouse>(&Clicks::OnClick));
  }
  VCBaseCtrl::SetBackColor(FastColumnColour(0));
  VCBaseCtrl::SetSize(float(kWidth), float(kHeight));
}

TFastModifyOrder::~TFastModifyOrder() {
  first_.clear();
  second_.clear();
  delete clicks_;
}

void TFastModifyOrder::SetOrderTexts(const korvane::TOrderData& row, double newPrice) {
  const korvane::TOrderInsertReq& q = row.Insert;
  const std::string contract = FieldText(q.ContractNo);
  const std::wstring name = FastContractName(contract.c_str());
  const TDisplayLang& lang = GetDisplayLang();
  // Builds the part both lines share, so they differ only in their leading word and the price.
  auto tail = [&](double price) {
    wchar_t text[260] = {};
    FormatPriceText(contract.c_str(), price, text, 260, 0);
    return L" " + lang.DirectText(q.Direct) + L" " + lang.OffsetText(q.Offset) + L" " + std::to_wstring(q.OrderQty) +
           FastText(320) + L" " + text + L" ";
  };
  // Stays empty when the commodity or its exchange is unknown; the hedge text is then looked up
  // with an empty exchange.
  std::string exchange;
  if (const korvane::TCommodityEntry* c = GetCommodityInfo(contract.c_str()))
    if (c->Exchange != nullptr) exchange = FieldText(c->Exchange->Info.ExchangeNo);
  // The hedge field is a single character, and the lookup takes a terminated string.
  const char hedge[2] = {q.Hedge, 0};
  const std::wstring hedgeText = lang.HedgeText(exchange.c_str(), hedge);
  first_ = FastText(318) + name + tail(q.OrderPrice) + hedgeText;
  second_ = FastText(319) + name + tail(newPrice) + hedgeText;
}

std::wstring TFastModifyOrder::FormatModifyPrice(double price, const korvane::TExt1Data& row, int denominator,
                                                 int precision) {
  // A new price that is not a number stands for no change here, so the line shows the order's own
  // price.
  if (std::isnan(price)) price = row.Insert.OrderPrice;
  // With denominator 1 the order's own decimals are used and precision plays no part; other
  // denominators go through the link's formatter.
  if (denominator == 1) return FixedWide(price, row.Insert.PriceDecimals);
  char text[64] = {};
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return {};
  link->FormatPrice(price, std::uint8_t(ClampDecimals(precision)), std::uint16_t(denominator), text, true, false);
  text[63] = '\0';
  return FastText936(text);
}

void TFastModifyOrder::SetSpreadOrderTexts(const korvane::TExt1Data& row, double newPrice) {
  const std::string contract = FieldText(row.Insert.Text42);
  int denominator = 1, precision = 2;
  // The definition is read as raw bytes. The two-byte denominator at 347 ends exactly at the
  // buffer's 349 bytes and is copied out because its offset is odd.
  std::uint8_t def[349] = {};
  korvane::IClientLink* link = TradeLink();
  if (link != nullptr &&
      link->GetSpreadDefs(contract.c_str(), reinterpret_cast<korvane::TSpreadDefEntry*>(def), 1, false, 'N') > 0) {
    std::uint16_t d = 0;
    std::memcpy(&d, def + 347, 2);
    // A stored 0 counts as 1, which selects the plain decimal form in FormatModifyPrice.
    denominator = d == 0 ? 1 : d;
    precision = def[236];
  }
  const std::wstring name = FastContractName(contract.c_str());
  first_ = FastText(318) + name + L" " + FormatModifyPrice(row.Insert.OrderPrice, row, denominator, precision) + L" ";
  second_ = FastText(319) + name + L" " + FormatModifyPrice(newPrice, row, denominator, precision) + L" ";
}

void TFastModifyOrder::ShowModal(std::uint8_t* result, VLForm* owner) {
  result_ = result;
  // Set to no before anything can fail, so a missing frame or a closed window counts as not
  // confirmed.
  if (result_ != nullptr) *result_ = 0;
  korvane::IFuncFactory* panels = GetDisplayGlobals().funcPanels;
  if (panels == nullptr) return;
  if (frame_ == nullptr) {
    frame_ = panels->CreateBaseFrm(owner, korvane::kFrameModal);
    if (frame_ == nullptr) return;
    // A frame that does not accept the popup is destroyed at once and forgotten, so frame_ never
    // points to a frame without its client.
    if (!frame_->SetClient(this)) {
      frame_->Destroy();
      frame_ = nullptr;
      return;
    }
  }
  frame_->SetSize(kWidth, kHeight);
  frame_->SetTitle(FastText(321).c_str());
  RECT area{};
  GetCursorMonitorRect(&area);
  // Centres the frame on the monitor under the cursor. Adding the area's origin matters on a
  // second monitor: for a top of 0, a bottom of 1040 and a height of 132, y is 454.
  frame_->SetPos(area.left + (area.right - area.left - kWidth) / 2, area.top + (area.bottom - area.top - kHeight) / 2);
  TFastModifyOrder* before = g_shownFastModify;
  g_shownFastModify = this;
  frame_->Show();  // modal: returns once a button or the close box hid it
  g_shownFastModify = before;
  // The frame owns its client: take the popup out before it goes.
  frame_->RemoveClient();
  frame_->Destroy();
  frame_ = nullptr;
  // The pointer leads to the caller's variable, which may be gone after this call.
  result_ = nullptr;
}

TFastModifyOrder* TFastModifyOrder::Shown() { return g_shownFastModify; }

void TFastModifyOrder::OnFastModifyButton(VCButton* button) {
  // Only the confirm button writes a 1; cancel leaves the 0 from ShowModal. Hiding the frame
  // afterwards is what lets the modal Show return.
  if (button == confirm_ && result_ != nullptr) *result_ = 1;
  if (button == confirm_ || button == cancel_) {
    if (frame_ != nullptr) frame_->Hide();
  }
}

void TFastModifyOrder::OnMessage(unsigned int msg, std::int64_t, std::int64_t) {
  if (msg != 1329 || check_ == nullptr) return;
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return;
  std::uint8_t block[256] = {};
  // The whole block is read, one byte is changed and all of it is written back. Going on after a
  // failed read would overwrite the other settings with zeros.
  if (link->GetConfigBlock(0, block) != 1) {
    LogLine("fast modify: configuration block 0 is not loaded; the setting is left as it is");
    return;
  }
  // Stored inverted: a ticked box writes 0, which makes ConfirmModify skip the popup. The setting
  // is written as soon as the box changes, whichever button is pressed later.
  block[81] = check_->GetChecked() != 0 ? 0 : 1;
  if (link->SetConfigBlock(0, block) != 0) LogLine("fast modify: the confirmation setting was not written");
}

void TFastModifyOrder::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, FastColumnColour(0));
  platform::gfx::TextFormat* format = GetIconFont().formats[1];
  if (format == nullptr) format = TextFormat();
  painter.DrawText(first_.c_str(), D2D_RECT_F{10, 10, 310, 33}, FastColumnColour(6), format, 0, 2);
  // The frame's 132 include its title bar: the second line keeps clear of
  // the buttons' row when the client is shorter than the layout's 132.
  const float second = std::min(55.0f, h - 55);
  painter.DrawText(second_.c_str(), D2D_RECT_F{10, second, 310, second + 23}, FastColumnColour(6), format, 0, 2);
}

// Places the controls from the right and bottom edges, so they stay in one row at any size. At
// width 320 they start at 20, 150 and 230, with gaps of 5 between them.
void TFastModifyOrder::MsgSize(float w, float h) {
  if (check_ != nullptr) {
    check_->SetPos(w - 300, h - 30);
    check_->SetSize(125, 22);
  }
  if (confirm_ != nullptr) {
    confirm_->SetPos(w - 170, h - 30);
    confirm_->SetSize(75, 22);
  }
  if (cancel_ != nullptr) {
    cancel_->SetPos(w - 90, h - 30);
    cancel_->SetSize(75, 22);
  }
}

namespace {

// Shared by both kinds of order; setTexts is the member that fills the two lines for the given row
// type.
template <class Row>
bool ConfirmModify(const Row& row, double newPrice, VLForm* owner,
                   void (TFastModifyOrder::*setTexts)(const Row&, double)) {
  std::uint8_t block[256] = {};
  korvane::IClientLink* link = TradeLink();
  // Without a link, without a loaded block or with the byte at 0, the change goes ahead unasked.
  if (link == nullptr || link->GetConfigBlock(0, block) != 1 || block[81] == 0) return true;
  auto popup = std::make_unique<TFastModifyOrder>();
  (popup.get()->*setTexts)(row, newPrice);
  std::uint8_t result = 0;
  popup->ShowModal(&result, owner);
  return result == 1;
}

}  // namespace

// True means the caller may send the change. The overload for TExt1Data differs just in how the
// two lines are built.
bool ConfirmFastModify(const korvane::TOrderData& row, double newPrice, VLForm* owner) {
  return ConfirmModify(row, newPrice, owner, &TFastModifyOrder::SetOrderTexts);
}

bool ConfirmFastModify(const korvane::TExt1Data& row, double newPrice, VLForm* owner) {
  return ConfirmModify(row, newPrice, owner, &TFastModifyOrder::SetSpreadOrderTexts);
}

}  // namespace tradeviews
