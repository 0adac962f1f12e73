/*
 * Draws AutoOrder's about window and runs it modally. The control gathers its texts once, in its
 * constructor; painting just shows them, and the mouse handlers track the close glyph and the
 * link. AboutWin owns form and control until the toolkit deletes them. The control's destructor
 * then sets a flag inside AboutWin, which Run, Form, Control and the destructor test before they
 * touch either pointer. The window can be made once RegisterAboutWindow has set its factory.
 */
#include "AboutWin.h"
#include "Utilities.h"

#include <cstring>
#include <string.h>

#include "CheckedFormat.h"
#include "D2dPainter.h"
#include "EmbeddedResource.h"
#include "Globals.h"
#include "Log.h"
#include "NameDecoder.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "Utf8Codec.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/VornApi.h"
#include "platform/OpenUrl.h"
#include "platform/gfx/Gfx.h"

namespace autoorder {

namespace {

constexpr int kAboutWidth = 440, kAboutHeight = 204;
// Byte positions in the package record: the site takes bytes 62 to 262 and the version 563 to 583,
// which is the end of the 584-byte buffer the constructor passes.
constexpr size_t kSiteOffset = 62, kSiteSize = 201, kVersionOffset = 563, kVersionSize = 21;


}  // namespace

void NewAboutDldWin::SplitSite(const std::string& text, std::string* shown, std::string* link) {
  for (const char* scheme : {"https://", "http://"}) {
    const size_t n = std::strlen(scheme);
    // Looks at no more than the first n characters, so a text shorter than the scheme does not
    // match and falls through to the end.
    if (text.compare(0, n, scheme) == 0) {
      *shown = text.substr(n);
      *link = text;
      return;
    }
  }
  *shown = text;
  *link = "https://" + text;
}

void NewAboutDldWin::QuoteLines(korvane::IClientLink* link, korvane::TQuoteAddr* copies, std::wstring* quote,
                                std::wstring* history) {
  const struct {
    bool history;
    unsigned text;
    std::wstring* line;
  } lines[] = {{false, 162, quote}, {true, 163, history}};
  for (int i = 0; i < 2; ++i) {
    korvane::TQuoteAddr& address = copies[i];
    // Cleared before the call, so without a link the line is built from empty texts and port 0
    // instead of stack leftovers.
    std::memset(&address, 0, sizeof address);
    if (link != nullptr) link->GetQuoteServerAddress(&address, lines[i].history);
    const std::wstring name = korvane::common::DecodeName(address.ClientUser, sizeof address.ClientUser);
    const std::wstring where = korvane::common::Utf8ToWideString(FixedText(address.Ip, sizeof address.Ip)) + L":" +
                               std::to_wstring(address.Port) + L"(" + name + L")";
    // A plain memset of memory that is not read again may be dropped by the compiler; this call
    // may not.
    explicit_bzero(&address, sizeof address);
    std::wstring line = korvane::common::FormatChecked(GetLangText(lines[i].text), {where.c_str()});
    if (line.size() > 255) line.resize(255);
    *lines[i].line = std::move(line);
  }
}

NewAboutDldWin::NewAboutDldWin(VLForm* form, korvane::IClientLink* link) : form_(form) {
  SetSize(kAboutWidth, kAboutHeight);
  if (const EmbeddedResource* png = FindEmbeddedResource(103)) picture_ = platform::gfx::Bitmap::FromPng(png->data, png->size);
  if (!picture_) {
    AutoOrderLog().Once("the about window's picture", " does not decode: shown without picture and texts");
    // The site link stays empty and the link's size 0, which OnMouseDown relies on.
    return;
  }
  // Zeroed, so without a link the package, version and site read as empty.
  char record[584] = {};
  if (link != nullptr) link->GetPackageInfo(record);
  const std::string package = FixedText(record, 11);
  std::string version = FixedText(record + kVersionOffset, kVersionSize);
  titleLine_ = korvane::common::WideToUtf8String(GetLangText(164)) + version + " (" + package + ")";
  korvane::TQuoteAddr addresses[2];
  QuoteLines(link, addresses, &quoteLine_, &historyLine_);
  SplitSite(FixedText(record + kSiteOffset, kSiteSize), &siteText_, &siteLink_);
  const std::wstring shown = korvane::common::Utf8ToWideString(siteText_);
  // Measured with the format OnDraw uses for the site, so that the underline and the area InLink
  // tests match the drawn text.
  const D2D_SIZE_F size = MeasureText(shown.c_str(), ThemeTextFormats::Get(6), 1024, 25);
  linkWidth_ = int(size.width);
  linkHeight_ = int(size.height);
}

NewAboutDldWin::~NewAboutDldWin() {
  // The flag lives in AboutWin, which must therefore outlive the control or delete it itself.
  if (gone_ != nullptr) *gone_ = true;
}

void NewAboutDldWin::ShowModal() {
  if (form_ == nullptr) return;
  form_->AddInline(this);
  form_->SetSize(kAboutWidth, kAboutHeight);
  int64_t result = 1;
  // The toolkit may have deleted form and control by the time this returns, so no member may be
  // touched after it.
  form_->ShowModal(result);
}

void NewAboutDldWin::OnDraw(void* renderTarget, char) {
  D2dPainter painter(renderTarget);
  if (picture_ && painter.Target() != nullptr) {
    const D2D_RECT_F whole{0, 0, float(kAboutWidth), float(kAboutHeight)};
    painter.Target()->DrawBitmap(*picture_, &whole, 1.0f);
  }
  // The glyph is drawn even without a picture, so the window can still be closed.
  const D3DCOLORVALUE closeColour = ThemeColors::Color(closeHover_ ? 1 : 27);
  painter.DrawLine({420, 10}, {430, 20}, closeColour, 2, true);
  painter.DrawLine({420, 20}, {430, 10}, closeColour, 2, true);
  const D3DCOLORVALUE white = ThemeColors::Color(1);
  const std::wstring title = korvane::common::Utf8ToWideString(titleLine_);
  painter.DrawText(title.c_str(), title.size(), ThemeTextFormats::Get(8), {158, 50, 458, 68}, 0x08, white, false);
  painter.DrawText(quoteLine_.c_str(), quoteLine_.size(), ThemeTextFormats::Get(6), {158, 86, 438, 104}, 0x08, white,
                   false);
  painter.DrawText(historyLine_.c_str(), historyLine_.size(), ThemeTextFormats::Get(6), {158, 104, 438, 122}, 0x08,
                   white, false);
  const D3DCOLORVALUE linkColour = ThemeColors::Color(linkHover_ ? 1 : 22);
  const std::wstring site = korvane::common::Utf8ToWideString(siteText_);
  const float right = float(40 + linkWidth_), bottom = float(162 + linkHeight_);
  painter.DrawText(site.c_str(), site.size(), ThemeTextFormats::Get(6), {40, 162, right, bottom}, 0x11, linkColour,
                   false);
  painter.DrawLine({40, bottom}, {right, bottom}, linkColour, 1, false);
  // The cursor is set while drawing: a change of hover asks for a redraw, and that brings the new
  // cursor.
  ComSetCursor(linkHover_ ? 5 : 0);
}

void NewAboutDldWin::OnMouseMove(unsigned short, int x, int y) {
  const bool close = InClose(x, y), link = InLink(x, y);
  // Moves that change neither hover state end here, so the window is not redrawn for each pixel.
  if (close == closeHover_ && link == linkHover_) return;
  closeHover_ = close;
  linkHover_ = link;
  ++redraws_;
  RedrawLater();
}

void NewAboutDldWin::OnMouseDown(unsigned short, int x, int y) {
  if (InClose(x, y)) {
    // Closing can delete this control, hence the return straight after.
    if (form_ != nullptr) form_->Close();
    return;
  }
  // With a link size of 0, InLink still accepts the single point (40, 162); the test for an empty
  // link keeps that from opening anything.
  if (InLink(x, y) && !siteLink_.empty()) {
    std::string error;
    if (!platform::OpenUrl(siteLink_, &error)) AutoOrderLog().Line(("cannot open " + siteLink_ + ": " + error).c_str());
  }
}

// Members are set in the order the class declares them, so the form exists before the control
// receives it.
AboutWin::AboutWin(const WindowArgs& args, korvane::IClientLink* link)
    : owner_(args.owner), form_(new VLForm(args.owner)), control_(new NewAboutDldWin(form_, link)) {
  control_->SetGoneFlag(&gone_);
}

AboutWin::~AboutWin() {
  if (gone_) return;
  // Never run (or the run ended without a close): the form still holds the
  // control once it was added, else both are ours.
  if (control_->GetParentCtrl() == nullptr) delete control_;
  delete form_;
}

void AboutWin::Run() {
  if (gone_) return;
  if (owner_ != nullptr) {
    int x = 0, y = 0;
    unsigned w = 0, h = 0;
    owner_->GetPos(x, y);
    owner_->GetSize(w, h);
    // Centres on the owner: at x = 100 and 1000 wide, the window starts at 100 + 500 - 220 = 380.
    form_->SetPos(x + int(w) / 2 - kAboutWidth / 2, y + int(h) / 2 - kAboutHeight / 2);
  }
  control_->ShowModal();
}

void RegisterAboutWindow() {
  // The services are read when a window is made, not here, so ClientLink may be set after
  // registration.
  SetWindowFactory(Window::kAbout, [](const WindowArgs& args) -> WindowRole* {
    return new AboutWin(args, GetServices().clientLink);
  });
}

}  // namespace autoorder
