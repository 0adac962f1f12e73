// TBrowser: where a view shows a web page or an HTML file (the strategy
// report). No browser is embedded on this desktop: the control draws the
// address as text and hands it to the desktop's browser (platform::OpenUrl:
// http, https and file addresses only; a bare absolute path becomes a
// file:// address). It opens once per request of its owner: the same
// address again under the same request number (a fresh answer to the same
// request) opens nothing, and showing or hiding the control never opens.
// A click on the address is the user asking again and opens it. UI thread.
#pragma once
#include <cstdint>
#include <string>

#include "korvane/VornCtrl.h"

namespace tradeviews {

class TBrowser : public VCBaseCtrl {
 public:
  TBrowser();

  // Stores the address without opening it.
  void SetUrl(const std::wstring& url);
  const std::wstring& Url() const { return url_; }
  // Stores the address and opens it, unless this request already opened
  // it. False when nothing was opened (already open or refused, logged).
  bool Navigate(const std::wstring& url, std::int32_t request);
  // Addresses handed to the browser so far.
  int Opened() const { return opened_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgClick(unsigned short keys, int x, int y) override;

 private:
  bool Open();

  std::wstring url_;
  std::wstring openedUrl_;
  std::int32_t openedRequest_ = 0;
  bool anyOpened_ = false;
  int opened_ = 0;
};

}  // namespace tradeviews
