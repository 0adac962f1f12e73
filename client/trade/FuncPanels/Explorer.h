// The browser control (IExplorer). There is no embedded browser: Navigate
// hands the address once to the desktop's browser, and the control shows
// the address with a link that opens it again. NavigateWithData writes a
// page that posts the data (a private file in the per-user folder, removed
// after 60 s and at unload) and opens that page.
#pragma once
#include <string>

#include "korvane/FuncPanelsApi.h"
#include "korvane/VornLib.h"

namespace funcpanels {

class ExplorerCtrl : public VLCtrl, public korvane::IExplorer {
 public:
  explicit ExplorerCtrl(VLCtrl* owner) : owner_(owner) {}

  VLCtrl* Create() override;
  void SetRect(float x, float y, float width, float height) override;
  void Navigate(const wchar_t* url) override;
  void NavigateWithData(const wchar_t* url, const char* data) override;
  void Show(bool show) override;

  const std::wstring& Shown() const { return shown_; }
  // The link's rectangle in control coordinates.
  D2D_RECT_F LinkRect() const;

 protected:
  void OnDraw(void* target, char full) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnSetCursor(unsigned short keys, int x, int y) override;

 private:
  void Open();
  VLCtrl* owner_;
  bool created_ = false;
  std::wstring shown_;   // the address shown to the user
  std::string address_;  // what the browser gets (UTF-8)
};

// The page that posts `data` ("name=value&..." pairs, values URL-decoded)
// to `action`, with every value escaped for HTML. Empty for an action that
// is not an http or https address.
std::string PostPage(const std::string& action, const std::string& data);
// Writes a post page (mode 0600) into the per-user folder; its path, or
// empty on failure.
std::string WritePostPage(const std::string& page);
// Removes post pages older than the page lifetime (all with `all`).
void SweepPostPages(bool all);
// 60 s; tests shorten it.
void SetPostPageLifetime(int milliseconds);

}  // namespace funcpanels
