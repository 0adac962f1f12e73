#include "Browser.h"

#include "Globals.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Painter.h"
#include "platform/Codepage.h"
#include "platform/OpenUrl.h"

namespace tradeviews {

TBrowser::TBrowser() = default;

void TBrowser::SetUrl(const std::wstring& url) {
  url_ = url;
  RedrawLater();
}

bool TBrowser::Navigate(const std::wstring& url, std::int32_t request) {
  SetUrl(url);
  if (anyOpened_ && request == openedRequest_ && url == openedUrl_) return false;
  if (!Open()) return false;
  anyOpened_ = true;
  openedRequest_ = request;
  openedUrl_ = url;
  return true;
}

bool TBrowser::Open() {
  // File paths are the file system's bytes: UTF-8.
  const std::string address = platform::FromWide(url_, platform::kCodePageUtf8);
  std::string error;
  if (!platform::OpenUrl(address, &error)) {
    LogLine("browser: %s not opened: %s", address.c_str(), error.c_str());
    return false;
  }
  ++opened_;
  return true;
}

void TBrowser::MsgClick(unsigned short keys, int x, int y) {
  VCBaseCtrl::MsgClick(keys, x, y);
  if (!url_.empty()) Open();
}

void TBrowser::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, ThemeColour(3, false));
  painter.DrawRect({1, 1, w, h}, ThemeColour(21, false), false);
  painter.untrimmed = false;
  painter.DrawText(url_.c_str(), {8, 4, w - 8, 28}, ThemeColour(25, false), GetIconFont().formats[1], 0, 2);
}

}  // namespace tradeviews
