/*
 * Composes five lines about one account and its login and paints them. Painting and LineText both
 * go through BuildLines, so the text read from outside matches the text on screen. BuildLines gets
 * its records from LoginLookup, then finds the site by the login's company and site numbers. Where
 * a record is missing the values drop out and the headings stay.
 */
#include "LoginInfoDetail.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Globals.h"
#include "MouseLogic.h"
#include "Painter.h"
#include "Theme.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeApi.h"
#include <platform/Codepage.h>

namespace clicktrader {

namespace {

constexpr std::size_t kLoginLongestPiece = 1024;

std::wstring LoginHeading(int n) { return TMouseLang::GetText("SelfDefine", n); }

// A text field (up to its size, not past a zero) in UTF-16; a piece longer
// than the page shows is left out.
std::wstring LoginPiece(const char* field, std::size_t size, unsigned codePage) {
  const std::string text(field, strnlen(field, size));
  std::wstring wide = platform::ToWide(text, codePage);
  if (wide.size() > kLoginLongestPiece) return L"";
  return wide;
}

// The two helpers differ in code page: account numbers, company numbers and addresses are read as
// GBK, names and message texts as UTF-8. Taking the array by reference ties the length to the
// field's real size.
template <std::size_t N>
std::wstring LoginGbk(const char (&field)[N]) {
  return LoginPiece(field, N, platform::kCodePageGbk);
}
template <std::size_t N>
std::wstring LoginUtf8(const char (&field)[N]) {
  return LoginPiece(field, N, platform::kCodePageUtf8);
}
std::wstring LoginUtf8(const std::uint8_t* field, std::size_t size) {
  return LoginPiece(reinterpret_cast<const char*>(field), size, platform::kCodePageUtf8);
}

// Either pointer may be null, and an account without a login is an ordinary case that callers must
// handle.
struct LoginRecords {
  const korvane::TUserRecord* user = nullptr;
  const korvane::TLoginInfo* login = nullptr;
};

// The entry's account as ClientLink has it now, and its login by user and sign.
LoginRecords LoginLookup(const TAccountChoice* entry) {
  LoginRecords r;
  if (entry == nullptr || entry->user == nullptr) return r;
  r.user = entry->user;
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr) return r;
  char user[22] = {}, sign[22] = {};
  // Whole fields are copied, so neither may be larger than the 22-byte buffers.
  std::memcpy(user, r.user->User, sizeof r.user->User);
  std::memcpy(sign, r.user->Sign, sizeof r.user->Sign);
  const void* current = nullptr;
  // When the lookup finds nothing, the record stored in the entry stays in use.
  if (link->GetUsers(user, sign, &current, 1, false) == 1 && current != nullptr)
    r.user = static_cast<const korvane::TUserRecord*>(current);
  const korvane::TLoginInfo* login = nullptr;
  // The returned login is compared with the user and sign once more, so that another account's
  // login is not shown under this one.
  if (link->GetLogins(user, sign, &login, 1, false) == 1 && login != nullptr &&
      std::strncmp(login->UserNo, user, sizeof login->UserNo) == 0 &&
      std::strncmp(login->Sign, sign, sizeof login->Sign) == 0)
    r.login = login;
  return r;
}

}  // namespace

TLoginInfoDetail::TLoginInfoDetail() = default;

// Only the pointer is kept, so the entry has to live until another call replaces it.
void TLoginInfoDetail::SetAccount(const TAccountChoice* entry) {
  entry_ = entry;
  RedrawLater();
}

void TLoginInfoDetail::BuildLines(std::wstring (&lines)[kLineCount]) const {
  // The five headings are texts 146 to 150. The next numbers, 151 and 152, are the login states
  // used below, so a sixth line could not simply continue the count.
  for (int i = 0; i < kLineCount; ++i) lines[i] = LoginHeading(146 + i);
  const LoginRecords r = LoginLookup(entry_);
  if (r.user != nullptr && r.login != nullptr)
    lines[0] += LoginGbk(r.user->User) + L"(" + LoginGbk(r.login->UserNo) + L")";
  if (r.user != nullptr) lines[1] += LoginUtf8(r.user->Name);
  if (r.login != nullptr && r.login->UserText[0] != '\0') lines[1] += L"(" + LoginUtf8(r.login->UserText) + L")";
  // Without a login the last three lines stay bare headings.
  if (r.login == nullptr) return;

  korvane::TSiteInfo site{};
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  char company[12] = {}, siteNo[22] = {};
  std::memcpy(company, r.login->CompanyNo, sizeof r.login->CompanyNo);
  std::memcpy(siteNo, r.login->SiteAddrNo, sizeof r.login->SiteAddrNo);
  // A failed lookup clears the record again, so the lines below show an empty address and port 0.
  if (link == nullptr || link->GetTradeAddresses(company, siteNo, &site, 1, false) != 1) std::memset(&site, 0, sizeof site);

  if (r.login->IsLoginOk != 0) {
    lines[2] += LoginGbk(site.Address) + L" " + std::to_wstring(site.Port);
    if (site.Reserved11[0] != 0)
      lines[2] += L"(" + LoginUtf8(site.Reserved11, sizeof site.Reserved11) + L" " +
                  LoginUtf8(site.Reserved83, sizeof site.Reserved83) + L")";
  }
  lines[3] += LoginGbk(site.CloudAddress) + L" " + std::to_wstring(site.CloudPort);
  if (site.CloudCompanyNo[0] != '\0')
    lines[3] += L"(" + LoginGbk(site.CloudCompanyNo) + L" " + LoginGbk(site.CloudSiteNo) + L")";

  if (r.login->IsReady != 0) {
    lines[4] += LoginHeading(152);
  } else {
    const std::int32_t code = r.login->ErrorCode;  // packed: read once
    lines[4] += LoginHeading(151) + L" : " + std::to_wstring(code) + LoginUtf8(r.login->ErrorText);
  }
}

std::wstring TLoginInfoDetail::LineText(int line) const {
  if (line < 0 || line >= kLineCount) return L"";
  std::wstring lines[kLineCount];
  BuildLines(lines);
  return lines[line];
}

void TLoginInfoDetail::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, Theme(BaseBack));
  std::wstring lines[kLineCount];
  BuildLines(lines);
  platform::gfx::TextFormat* format = korvane::kit::GetMouseIconFont()->Text13;
  const D3DCOLORVALUE text = Theme(TextColor);
  // Below a width of 60 the right edge stops at 20, so the rectangles never turn inside out.
  const float right = std::max(20.0f, w - 40);
  static constexpr float kTops[4][2] = {{20, 40}, {40, 60}, {80, 100}, {120, 140}};
  for (int i = 0; i < 4; ++i) painter.DrawText(lines[i].c_str(), {20, kTops[i][0], right, kTops[i][1]}, text, format, 0, 2);
  // The state line gets the remaining height, as an error text can be long.
  painter.DrawTextEx(lines[4].c_str(), {20, 145, right, std::max(145.0f, h)}, text, format, 0, 0);
}

}  // namespace clicktrader
