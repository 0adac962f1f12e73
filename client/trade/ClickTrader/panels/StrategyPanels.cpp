// TStrategyClient (the grid order window's order-type and server-stop
// panel) and ServerStopRegistry.
#include "StrategyPanels.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "DateTime.h"
#include "Factories.h"
#include "Globals.h"
#include "Helpers.h"
#include "Painter.h"
#include "SpinEdits.h"
#include "Theme.h"
#include "korvane/ClientLinkApi.h"
#include "KitText.h"

namespace clicktrader {

namespace {

using korvane::kit::GetMouseIconFont;
using korvane::kit::TPainter;

std::wstring StrategyText(int n) { return TMouseLang::GetText("SelfDefine", n); }

template <size_t N>
void PanelPutText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

template <class Ctrl>
std::wstring PanelCtrlText(const Ctrl* ctrl) {
  wchar_t buf[64] = {};
  if (ctrl != nullptr) ctrl->GetText(buf, 64);
  return buf;
}

int WToI(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

bool PanelInside(const D2D_RECT_F& r, int x, int y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Row texts in the order of rows_.
constexpr int kRowTexts[10] = {271, 174, 175, 273, 283, 277, 272, 282, 280, 281};
enum RowId { R271, R174, R175, R273, R283, R277, R272, R282, R280, R281 };

constexpr char kD1Codes[] = {'A', 'L', 'Q', 'M', 'm'};
constexpr char kD2Codes[] = {'L', 'A', 'B'};
constexpr char kD4Codes[] = {'S', 'R', 'L', 'B'};
constexpr char kD5Codes[] = {'L', 'Q', 'M', 'm'};

template <size_t N>
char Code(const char (&codes)[N], int index) {
  return index >= 0 && index < static_cast<int>(N) ? codes[index] : 0;
}

constexpr std::uint16_t kGlyphUnfolded = 0xE616, kGlyphFolded = 0xE62A;
constexpr D3DCOLORVALUE kGlyphHover{0.5294f, 0.4039f, 0.6471f, 1};
constexpr D3DCOLORVALUE kGlyphNormal{0.5922f, 0.5922f, 0.5922f, 1};

std::atomic<std::uint64_t> gNextClientSerial{1};

// Adds each text once; a kept selection out of range falls back to 0.
void Fill(korvane::kit::TComBox* box, const std::vector<std::wstring>& texts, bool clear) {
  const int kept = box->CurSel;
  if (clear) box->Clear();
  for (const std::wstring& t : texts)
    if (box->ItemsByText().count(t) == 0) box->AddItem(t.c_str(), 0, L"");
  const int count = static_cast<int>(box->Items().size());
  box->SetCurSel(kept >= 0 && kept < count ? kept : 0);
}

}  // namespace

// ---- Registry ----------------------------------------------------------------------------

ServerStopRegistry& ServerStopRegistry::Get() {
  static ServerStopRegistry* registry = new ServerStopRegistry();
  return *registry;
}

std::string ServerStopRegistry::MakeKey(const ServerStopRegistration& r) {
  return "^" + FieldText(r.user) + "^" + FieldText(r.contract) + "^" + FieldText(r.sign) + "^";
}

korvane::ServerStopReq ServerStopRegistry::ToRequest(const ServerStopRegistration& r) {
  korvane::ServerStopReq q{};
  PanelPutText(q.UserNo, FieldText(r.user));
  PanelPutText(q.Sign, FieldText(r.sign));
  PanelPutText(q.ContractNo, FieldText(r.contract));
  q.Mode = r.mode;
  q.S1 = r.s1;
  q.S2 = r.s2;
  q.S3 = r.s3;
  q.Enabled = r.enabled ? 1 : 0;
  return q;
}

int ServerStopRegistry::Register(const ServerStopRegistration& r) {
  if (r.contract[0] == '\0' || r.sign[0] == '\0' || r.user[0] == '\0' || !r.enabled) return kInvalid;
  const std::string owner = FieldText(r.ownerKey);
  const bool held = std::any_of(list_.begin(), list_.end(),
                                [&](const ServerStopRegistration& e) { return FieldText(e.ownerKey) == owner; });
  if (held) {
    Remove(owner);
    const int again = Register(r);
    return again == kAdded ? kReplaced : again;
  }
  const std::string key = MakeKey(r);
  if (byKey_.count(key) != 0) return kTaken;
  list_.push_back(r);
  byKey_[key] = &list_.back();
  Send(r);
  return kAdded;
}

void ServerStopRegistry::Remove(const std::string& ownerKey) {
  for (auto it = list_.begin(); it != list_.end(); ++it) {
    if (FieldText(it->ownerKey) != ownerKey) continue;
    auto found = byKey_.find(MakeKey(*it));
    if (found != byKey_.end() && found->second == &*it) {
      byKey_.erase(found);
      ServerStopRegistration off = *it;
      off.enabled = false;
      Send(off);
    }
    list_.erase(it);
    return;
  }
}

void ServerStopRegistry::Send(const ServerStopRegistration& r) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr) return;
  const korvane::ServerStopReq request = ToRequest(r);
  link->Req6580(&request);
}

void ServerStopRegistry::ResetForTest() {
  byKey_.clear();
  list_.clear();
}

// ---- Sections ----------------------------------------------------------------------------

class TStrategyClient::SectionCtrl final : public VCBaseCtrl {
 public:
  explicit SectionCtrl(TStrategyClient* owner) : owner_(owner) {}

 protected:
  void MsgDraw(void* renderTarget) override { owner_->DrawSection(this, renderTarget); }
  void MsgMouseMove(unsigned short, int x, int y) override { owner_->SectionMouse(this, 0, x, y); }
  void MsgMouseLeave() override { owner_->SectionMouse(this, 1, 0, 0); }
  void MsgMouseDown(unsigned short, int x, int y) override { owner_->SectionMouse(this, 2, x, y); }

 private:
  TStrategyClient* owner_;
};

TStrategyClient::TStrategyClient() : ownerKey_("sc" + std::to_string(gNextClientSerial.fetch_add(1))) {
  priceFormat.coverMode = 'C';
  priceFormat.tick = 1.0;
  priceFormat.denominator = 1;
  CreateUpper();
  CreateLower();
  FillChoices();
  ApplyTheme();
}

// Closing the window switches its server stop off.
TStrategyClient::~TStrategyClient() { ServerStopRegistry::Get().Remove(ownerKey_); }

void TStrategyClient::CreateUpper() {
  upper_ = new SectionCtrl(this);
  AddChild(upper_);
  orderType_ = NewComBox(upper_);
  orderType_->Owner = this;
  orderType_->List->VisibleRows = 8;
  brimdel_ = NewCheck(upper_, StrategyText(296).c_str());
  const int size = GetMouseGlobals().languageId == 1033 ? 12 : 14;
  for (int i = 0; i < 10; ++i) {
    rows_[i] = NewLabel(upper_, StrategyText(kRowTexts[i]).c_str(), size, 400);
    rows_[i]->Hide();
  }
  auto number = [&](RowId row, const wchar_t* start) {
    korvane::kit::TNumberEdit* edit = NewNumberEdit(rows_[row]);
    edit->SetText(start);
    edit->SetOnKeyDown(static_cast<VCCallback*>(this), static_cast<VCOnKeyDown>(&TStrategyClient::OnArrowKey));
    return edit;
  };
  numbers_[0] = number(R271, L"0");
  numbers_[1] = number(R174, L"1");
  numbers_[2] = number(R175, L"1");
  numbers_[3] = number(R280, L"1");
  numbers_[3]->SetMinValue(1);
  numbers_[4] = number(R281, L"0");
  numbers_[4]->AllowMinus = true;
  drops_[0] = NewComBox(rows_[R273]);
  drops_[1] = NewComBox(rows_[R283]);
  drops_[1]->List->VisibleRows = 3;
  drops_[2] = NewComBox(rows_[R277]);
  drops_[3] = NewComBox(rows_[R282]);
  drops_[4] = NewComBox(rows_[R281]);
  for (int i = 0; i < 5; ++i) drops_[i]->Owner = this;
  time_ = new korvane::kit::CFTimeEditCtrl();
  rows_[R272]->AddChild(time_);
  time_->ShowDate = false;
  time_->SetSecondsOn(true);
  time_->SeparatorFormat = GetMouseIconFont()->Text13;
  for (int i = 0; i < 10; ++i) {
    VCBaseCtrl* control = nullptr;
    switch (i) {
      case R271: control = numbers_[0]; break;
      case R174: control = numbers_[1]; break;
      case R175: control = numbers_[2]; break;
      case R273: control = drops_[0]; break;
      case R283: control = drops_[1]; break;
      case R277: control = drops_[2]; break;
      case R272: control = time_; break;
      case R282: control = drops_[3]; break;
      case R280: control = numbers_[3]; break;
      default: break;
    }
    if (control != nullptr) {
      control->SetPos(60, 0);
      control->SetSize(90, 25);
    }
  }
  drops_[4]->SetPos(60, 0);
  drops_[4]->SetSize(55, 25);
  numbers_[4]->SetPos(120, 0);
  numbers_[4]->SetSize(30, 25);
}

void TStrategyClient::CreateLower() {
  lower_ = new SectionCtrl(this);
  AddChild(lower_);
  stopSwitch_ = NewCheck(lower_, StrategyText(291).c_str());
  stopSwitch_->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_NORMAL);
  stopSwitch_->SetFrameWeight(0);
  stopSwitch_->Owner = this;
  const int texts[4] = {245, 246, 247, 248};
  for (int i = 0; i < 4; ++i) {
    stopRows_[i] = NewLabel(lower_, StrategyText(texts[i]).c_str(), 14, 400);
    stopRows_[i]->SetPos(38, static_cast<float>(65 + 40 * i));
    stopRows_[i]->SetSize(150, 25);
  }
  drops_[5] = NewComBox(stopRows_[0]);
  drops_[5]->Owner = this;
  drops_[5]->SetPos(60, 0);
  drops_[5]->SetSize(90, 25);
  for (int i = 0; i < 3; ++i) {
    spins_[i] = new korvane::kit::TSpinEdit(14);
    stopRows_[i + 1]->AddChild(spins_[i]);
    spins_[i]->Edit->RangeCheck = 3;
    spins_[i]->Edit->AllowDecimal = true;
    spins_[i]->Edit->AllowMinus = false;
    spins_[i]->SetText(L"2");
    spins_[i]->SetPos(60, 0);
    spins_[i]->SetSize(90, 25);
  }
  auto* self = static_cast<VCCallback*>(this);
  spins_[0]->Edit->SetOnKeyDown(self, static_cast<VCOnKeyDown>(&TStrategyClient::OnArrowKey));
  spins_[1]->Edit->SetOnKeyDown(self, static_cast<VCOnKeyDown>(&TStrategyClient::OnArrowKey));
  spins_[2]->SetOnKeyDown(self, static_cast<VCOnKeyDown>(&TStrategyClient::OnArrowKey));
}

void TStrategyClient::OnArrowKey(void* sender, unsigned char& vkey, unsigned int&) {
  korvane::kit::ArrowKeyStep(static_cast<VCBaseCtrl*>(sender), vkey);
}

korvane::kit::TLabel* TStrategyClient::Row(int text) const {
  for (int i = 0; i < 10; ++i)
    if (kRowTexts[i] == text) return rows_[i];
  return nullptr;
}

VCBaseCtrl* TStrategyClient::Section(bool upper) const { return upper ? upper_ : lower_; }

bool TStrategyClient::BrimdelSign() const { return sign_.find("Brimdel") != std::string::npos; }

// ---- Choices, parameters and target ----------------------------------------------------------

void TStrategyClient::FillChoices() {
  std::vector<std::wstring> types;
  const bool all = priceFormat.coverMode == 'N' || priceFormat.coverMode == 'U';
  for (int n = 255; n <= (all ? 262 : 260); ++n) types.push_back(StrategyText(n));
  Fill(orderType_, types, true);
  auto price = [](int n) { return TMouseLang::GetText("PriceType", n); };
  Fill(drops_[0], {StrategyText(135), price(0), price(2), price(1), price(3)}, false);
  Fill(drops_[1], {StrategyText(274), StrategyText(275), StrategyText(276)}, false);
  Fill(drops_[2], {StrategyText(278), StrategyText(279)}, false);
  Fill(drops_[3], {StrategyText(34), StrategyText(36), StrategyText(35), StrategyText(37)}, false);
  Fill(drops_[4], {price(0), price(2), price(1), price(3)}, false);
  Fill(drops_[5], {StrategyText(269), StrategyText(270)}, false);
}

void TStrategyClient::GetParams(OrderTypeParams& out) {
  out = OrderTypeParams{};
  out.orderType = std::max(0, orderType_->CurSel);
  out.brimdel = out.orderType == 0 && BrimdelSign() && brimdel_->GetChecked() != 0;
  if (PanelCtrlText(time_->Field(korvane::kit::TimeField::Hour)).empty()) {
    std::memcpy(out.time, "00:00:00", 9);
  } else {
    const int v = time_->GetTimeValue();
    std::snprintf(out.time, sizeof out.time, "%02d:%02d:%02d", (v / 10000) % 100, (v / 100) % 100, v % 100);
  }
  out.triggerSource = Code(kD2Codes, drops_[1]->CurSel);
  out.priceMode = Code(kD1Codes, drops_[0]->CurSel);
  out.priceOffset = rows_[R271]->GetEnabled() ? WToI(PanelCtrlText(numbers_[0])) : 0;
  out.metMode = std::max(0, drops_[2]->CurSel);
  out.attachedKind = Code(kD4Codes, drops_[3]->CurSel);
  out.attachedOffset = WToI(PanelCtrlText(numbers_[3]));
  out.attachedPriceType = Code(kD5Codes, drops_[4]->CurSel);
  out.attachedValue = numbers_[4]->GetEnabled() ? WToI(PanelCtrlText(numbers_[4])) : 0;
  out.valueA = WToI(PanelCtrlText(spins_[0]));
  out.valueB = WToI(PanelCtrlText(spins_[1]));
  out.autoOffset = stopSwitch_->GetChecked() != 0;
}

ServerStopRegistration TStrategyClient::BuildRegistration() const {
  ServerStopRegistration r;
  PanelPutText(r.ownerKey, ownerKey_);
  PanelPutText(r.contract, contract_);
  PanelPutText(r.user, user_);
  PanelPutText(r.sign, sign_);
  r.mode = static_cast<char>(std::max(0, drops_[5]->CurSel));
  r.s1 = std::wcstod(PanelCtrlText(spins_[0]).c_str(), nullptr);
  r.s2 = std::wcstod(PanelCtrlText(spins_[1]).c_str(), nullptr);
  r.s3 = WToI(PanelCtrlText(spins_[2]));
  r.enabled = stopSwitch_->GetChecked() != 0;
  return r;
}

void TStrategyClient::SetTarget(const std::string& contract, const std::string& user, const std::string& sign) {
  contract_ = contract;
  user_ = user;
  sign_ = sign;
  const int result = ServerStopRegistry::Get().Register(BuildRegistration());
  if (result == ServerStopRegistry::kTaken || result == ServerStopRegistry::kInvalid) {
    // An unchecked switch registers nothing: only a refused switch-on changes it.
    if (stopSwitch_->GetChecked() != 0) {
      stopSwitch_->SetChecked(0);
      ServerStopRegistry::Get().Remove(ownerKey_);
    }
    ApplyEnabled();
  }
  Layout();
}

void TStrategyClient::DropStopWithoutLogin() {
  if (stopSwitch_->GetChecked() == 0) return;
  bool loggedIn = false;
  if (korvane::IClientLink* link = GetMouseGlobals().clientLink) {
    const void* found = nullptr;
    if (link->GetUsers(user_.c_str(), sign_.c_str(), &found, 1, false) > 0 && found != nullptr) {
      const auto* user = static_cast<const korvane::TUserRecord*>(found);
      constexpr int kLoggedInFlag = 202;  // byte of the login record
      loggedIn = user->Login != nullptr && reinterpret_cast<const std::uint8_t*>(user->Login)[kLoggedInFlag] == 1;
    }
  }
  if (loggedIn) return;
  ServerStopRegistry::Get().Remove(ownerKey_);
  stopSwitch_->SetChecked(0);
  ApplyEnabled();
}

void TStrategyClient::OnEnableClick() {
  if (stopSwitch_->GetChecked() != 0) {
    const int result = ServerStopRegistry::Get().Register(BuildRegistration());
    if (result == ServerStopRegistry::kTaken) {
      stopSwitch_->SetChecked(0);
      ShowMouseMsgBox(GetOwnerForm(), StrategyText(20).c_str(), StrategyText(292).c_str(), 0);
      return;
    }
    if (result == ServerStopRegistry::kInvalid) stopSwitch_->SetChecked(0);
  } else {
    ServerStopRegistry::Get().Remove(ownerKey_);
  }
  ApplyEnabled();
}

void TStrategyClient::ApplyEnabled() {
  const char enabled = stopSwitch_->GetChecked() != 0 ? 0 : 1;
  drops_[5]->SetEnabled(enabled);
  for (korvane::kit::TSpinEdit* s : spins_) s->SetEnabled(enabled);
  PostToOwner(kMsgServerStopSwitched, stopSwitch_->GetChecked() != 0 ? 1 : 0);
}

void TStrategyClient::PostToOwner(int msg, std::int64_t l) {
  if (VLForm* form = GetOwnerForm()) form->PostUserMsg(static_cast<unsigned>(msg), 0, l);
}

void TStrategyClient::OnMessage(int msg, std::int64_t w, std::int64_t) {
  if (msg == 1329 && reinterpret_cast<korvane::kit::TCheck*>(w) == stopSwitch_) {
    OnEnableClick();
    return;
  }
  if (msg != 1039) return;
  auto* sender = reinterpret_cast<korvane::kit::TComBox*>(w);
  if (sender == orderType_) {
    Layout();
    const int type = orderType_->CurSel;
    if (type == 1) {
      numbers_[0]->RangeCheck = 1;
      numbers_[0]->AllowMinus = false;
    } else if (type == 3) {
      numbers_[0]->RangeCheck = 0;
      numbers_[0]->AllowMinus = true;
    }
    PostToOwner(kMsgOrderTypeChanged, type <= 2 ? 1 : 0);
  } else if (sender == drops_[0] && orderType_->CurSel == 3) {
    Layout();
  } else if (sender == drops_[4]) {
    numbers_[4]->SetEnabled(drops_[4]->CurSel == 3 ? 0 : 1);
  }
}

// ---- Layout and drawing ------------------------------------------------------------------------

void TStrategyClient::MsgSize(float, float) { Layout(); }

void TStrategyClient::SetFolded(bool upper, bool folded) {
  (upper ? upperFolded_ : lowerFolded_) = folded;
  Layout();
}

void TStrategyClient::Layout() {
  for (korvane::kit::TLabel* r : rows_) r->Hide();
  brimdel_->Hide();
  rows_[R271]->SetEnabled(1);
  numbers_[0]->SetEnabled(1);
  orderType_->SetPos(12, 27);
  orderType_->SetSize(145, 25);
  const int type = orderType_->CurSel;
  auto show = [&](RowId row, float y) {
    rows_[row]->SetPos(38, y);
    rows_[row]->SetSize(171, 25);
    rows_[row]->Show();
  };
  float h = 63;
  if (!upperFolded_ && type != 2 && type != 7) {
    switch (type) {
      case 0:
        brimdel_->SetPos(38, 63);
        brimdel_->SetSize(70, 25);
        if (BrimdelSign()) brimdel_->Show();
        h = BrimdelSign() ? 98 : 63;
        break;
      case 1: show(R271, 63), h = 98; break;
      case 3: {
        show(R283, 63), show(R273, 99), show(R271, 135), show(R277, 171);
        const char on = drops_[0]->CurSel == 4 ? 0 : 1;
        rows_[R271]->SetEnabled(on);
        numbers_[0]->SetEnabled(on);
        h = 224;
        break;
      }
      case 4: show(R272, 63), h = 98; break;
      case 5: show(R282, 63), show(R280, 99), show(R281, 135), h = 182; break;
      case 6: show(R174, 63), show(R175, 99), h = 140; break;
      default: h = 0; break;
    }
  }
  upper_->SetPos(0, 0);
  upper_->SetSize(kWidth, h);
  lower_->SetPos(0, h);
  lower_->SetSize(kWidth, lowerFolded_ ? 55 : 215);
  stopSwitch_->SetPos(12, 25);
  stopSwitch_->SetSize(140, 25);
  Redraw();
}

void TStrategyClient::DrawSection(SectionCtrl* section, void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  section->GetSize(w, h);
  TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, PageTheme(PageBack));
  const bool upper = section == upper_;
  if (!upper) painter.DrawLine(0, 0.5f, w - 12, 0.5f, PageTheme(PageEditFrame), 1);
  korvane::kit::MouseIconFont* font = GetMouseIconFont();
  if (!font->IconFile) return;
  const bool folded = upper ? upperFolded_ : lowerFolded_;
  const bool hover = upper ? upperHover_ : lowerHover_;
  painter.DrawGlyph(folded ? kGlyphFolded : kGlyphUnfolded, upper ? upperGlyph_ : lowerGlyph_,
                    hover ? kGlyphHover : kGlyphNormal, font->Text15);
}

void TStrategyClient::SectionMouse(SectionCtrl* section, int kind, int x, int y) {
  const bool upper = section == upper_;
  bool& hover = upper ? upperHover_ : lowerHover_;
  const D2D_RECT_F& glyph = upper ? upperGlyph_ : lowerGlyph_;
  const bool in = kind != 1 && PanelInside(glyph, x, y);
  if (kind == 2 && in) {
    bool& folded = upper ? upperFolded_ : lowerFolded_;
    folded = !folded;
    Layout();
    return;
  }
  if (in != hover) {
    hover = in;
    section->Redraw();
  }
}

void TStrategyClient::ApplyTheme() {
  const D3DCOLORVALUE& back = PageTheme(PageBack);
  SetBackColor(back, VC_STATUS_ALL);
  SetFrameColor(back, VC_STATUS_ALL);
  upper_->SetBackColor(back);
  lower_->SetBackColor(back);
  auto label = [&](korvane::kit::TLabel* l) {
    l->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
    l->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
    l->SetLabelBack(back);
  };
  for (korvane::kit::TLabel* l : rows_) label(l);
  for (korvane::kit::TLabel* l : stopRows_) label(l);
  for (korvane::kit::TNumberEdit* e : numbers_) {
    e->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
    e->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
    e->SetBackColor(back, VC_STATUS_ALL);
    e->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
    e->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_HOVER);
  }
  ApplyComBoxColors(orderType_);
  for (korvane::kit::TComBox* d : drops_) ApplyComBoxColors(d);
  for (korvane::kit::TSpinEdit* s : spins_) ApplySpinColors(s);
  time_->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
  time_->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_HOVER);
  time_->SetEditBackColor(back);
  time_->SetBackColor(back, VC_STATUS_ALL);
  time_->SetFieldTextColor(PageTheme(PageText));
  time_->SeparatorColor = PageTheme(PageText);
  for (korvane::kit::TCheck* c : {brimdel_, stopSwitch_}) {
    c->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
    c->BoxBack = back;
    c->Colors = SkinKitColors();
    c->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_ALL);
  }
  RedrawLater();
}

}  // namespace clicktrader
