/*
 * Sends addresses to the desktop's browser and draws a control that names the last one, with a
 * link to open it again. A plain address is checked and opened directly; a post becomes a small
 * page that submits itself, saved to a private file whose file address is opened instead. Saved
 * pages are listed with their creation time under one lock, and a timer deletes those past their
 * lifetime and stops once the list is empty. Navigation does nothing until Create has succeeded.
 */
#include "Explorer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

#include "Panels.h"
#include "platform/Codepage.h"
#include "platform/OpenUrl.h"
#include "platform/Pipe.h"
#include "platform/gfx/Gfx.h"

namespace funcpanels {

namespace gfx = platform::gfx;

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_pagesLock;  // guards g_pages and g_lifetimeMs
// Path and creation time of each page still to be deleted. The steady clock keeps ages right when
// the system time is changed.
std::vector<std::pair<std::string, Clock::time_point>> g_pages;
int g_lifetimeMs = 60000;

// Sweeps the pages while any exist.
class Sweeper : public VCTimer {
 public:
  Sweeper() { SetOnTimer(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&Sweeper::Tick)); }
  void Tick(void*) {
    // Runs before the lock is taken because SweepPostPages takes the same mutex, which isn't
    // recursive; the other order would deadlock.
    SweepPostPages(false);
    std::lock_guard<std::mutex> lock(g_pagesLock);
    if (g_pages.empty()) SetTimer(0);
  }
};

Sweeper& TheSweeper() {
  static Sweeper* sweeper = new Sweeper();  // lives with the process: timers tick after statics go
  return *sweeper;
}

// Quotes are escaped too, since the results are placed inside quoted attributes, where a bare
// quote would end the value early.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// One pass, so decoded text is never decoded again: "%2B" gives "+", not a space. A broken escape
// such as "%zz" or a trailing "%4" is kept as it stands, and the digit tests also keep stoi from
// throwing.
std::string UrlDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string PostPage(const std::string& action, const std::string& data) {
  const std::string checked = platform::CheckedBrowserAddress(action);
  // Passing the browser check isn't enough for a post: file addresses and absolute paths are
  // turned away as well.
  if (checked.empty() || checked.rfind("file://", 0) == 0 || action[0] == '/') return {};
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Korvane</title></head>\n"
      "<body onload=\"document.forms[0].submit()\">\n<form method=\"post\" action=\"" +
      HtmlEscape(checked) + "\">\n";
  size_t start = 0;
  while (start < data.size()) {
    // Pairs are split before decoding, so an encoded separator stays in its value. "a=x%26y&b"
    // gives a the value "x&y", written as "x&amp;y", and b an empty value. A pair without a name
    // is dropped.
    size_t end = data.find('&', start);
    if (end == std::string::npos) end = data.size();
    const std::string pair = data.substr(start, end - start);
    const size_t eq = pair.find('=');
    const std::string name = UrlDecode(pair.substr(0, eq));
    const std::string value = eq == std::string::npos ? "" : UrlDecode(pair.substr(eq + 1));
    if (!name.empty())
      page += "<input type=\"hidden\" name=\"" + HtmlEscape(name) + "\" value=\"" + HtmlEscape(value) + "\">\n";
    start = end + 1;
  }
  // The page submits itself by script on load; the button serves a browser with scripts off.
  page += "<noscript><input type=\"submit\" value=\"Continue\"></noscript>\n</form></body></html>\n";
  return page;
}

std::string WritePostPage(const std::string& page) {
  std::string error;
  const std::string folder = platform::PipeFolder(&error);
  if (folder.empty()) {
    LogError("no private folder for a post page: %s", error.c_str());
    return {};
  }
  std::string path = folder + "/post-XXXXXX.html";
  // mkstemps writes the chosen name over the six X's, so it needs a writable, null-terminated
  // copy.
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  // 5 is the length of ".html", the part after the X's that has to stay.
  const int fd = mkstemps(name.data(), 5);  // created 0600
  if (fd < 0) {
    LogError("a post page could not be created in %s", folder.c_str());
    return {};
  }
  fchmod(fd, 0600);
  size_t done = 0;
  while (done < page.size()) {
    // write may take fewer bytes than asked, hence the loop. An error or a zero ends it early, and
    // the size test below then deletes the partial file.
    const ssize_t n = write(fd, page.data() + done, page.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  close(fd);
  path.assign(name.data());
  if (done != page.size()) {
    unlink(path.c_str());
    LogError("a post page could not be written");
    return {};
  }
  {
    std::lock_guard<std::mutex> lock(g_pagesLock);
    // Only complete pages are listed; from here on the sweep owns the deletion.
    g_pages.emplace_back(path, Clock::now());
  }
  return path;
}

void SweepPostPages(bool all) {
  std::vector<std::string> gone;
  {
    std::lock_guard<std::mutex> lock(g_pagesLock);
    const auto now = Clock::now();
    for (auto it = g_pages.begin(); it != g_pages.end();) {
      // With the default lifetime and the one-second timer, a page goes about 60 to 61 seconds
      // after it was written.
      if (all || now - it->second >= std::chrono::milliseconds(g_lifetimeMs)) {
        gone.push_back(it->first);
        it = g_pages.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Files are deleted outside the lock, so slow disk work doesn't hold up other users of the list.
  // Their entries are already gone, so no other sweep tries them again.
  for (const std::string& path : gone) unlink(path.c_str());
}

void SetPostPageLifetime(int milliseconds) {
  std::lock_guard<std::mutex> lock(g_pagesLock);
  g_lifetimeMs = milliseconds;
}

VLCtrl* ExplorerCtrl::Create() {
  // Works once: a second call returns null, as does an owner that isn't on a form yet. A call
  // refused for its owner can be repeated later.
  if (created_ || owner_ == nullptr || owner_->GetOwnerForm() == nullptr) return nullptr;
  created_ = true;
  SetBgColor(Colours().window);
  return this;
}

void ExplorerCtrl::SetRect(float x, float y, float width, float height) {
  // One negative value drops the whole call, and the old place and size stay.
  if (x < 0 || y < 0 || width < 0 || height < 0) return;
  SetPos(x, y);
  SetSize(width, height);
  RedrawLater();
}

void ExplorerCtrl::Open() {
  std::string error;
  if (!platform::OpenUrl(address_, &error)) LogError("the browser was not started: %s", error.c_str());
}

void ExplorerCtrl::Navigate(const wchar_t* url) {
  if (!created_ || url == nullptr) return;
  const std::string address = platform::FromWide(Cut(url, 4096), platform::kCodePageUtf8);
  std::string why;
  // A refused address returns before anything is stored, so the previous one stays on show and its
  // link still works.
  if (platform::CheckedBrowserAddress(address, &why).empty()) {
    LogError("an address was refused: %s", why.c_str());
    return;
  }
  address_ = address;
  shown_ = Cut(url, 4096);
  Open();
  RedrawLater();
}

void ExplorerCtrl::NavigateWithData(const wchar_t* url, const char* data) {
  if (!created_ || url == nullptr) return;
  const std::string action = platform::FromWide(Cut(url, 4096), platform::kCodePageUtf8);
  const std::string page = PostPage(action, data != nullptr ? std::string(data) : std::string());
  if (page.empty()) {
    LogError("a post to an address that is not http or https was refused");
    return;
  }
  const std::string path = WritePostPage(page);
  if (path.empty()) return;
  // Started only after the page is listed; on an empty list the first tick would stop the timer.
  TheSweeper().SetTimer(1000);
  // The browser gets the file while the control shows the address the caller passed, so the two
  // fields differ after a post.
  address_ = "file://" + path;  // the data stays in the private file
  shown_ = Cut(url, 4096);
  Open();
  RedrawLater();
}

void ExplorerCtrl::Show(bool show) {
  if (show) VLCtrl::Show();
  else VLCtrl::Hide();
}

// Shared by drawing, clicking and the cursor, so the three agree. Right and bottom are exclusive
// in the hit tests: x 16 to 215, y 46 to 69.
D2D_RECT_F ExplorerCtrl::LinkRect() const { return {16, 46, 216, 70}; }

void ExplorerCtrl::OnDraw(void* target, char) {
  auto* rt = static_cast<gfx::RenderTarget*>(target);
  const Palette& p = Colours();
  float w, h;
  GetSize(w, h);
  rt->FillRectangle({0, 0, w, h}, gfx::SolidBrush(p.window));
  // Nothing has been opened yet, so neither the caption nor the link is drawn.
  if (shown_.empty()) return;
  gfx::TextFormat f(kUiFont, DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal, 12.5f);
  f.SetWordWrapping(gfx::WordWrapping::NoWrap);
  f.SetTrimming({gfx::TrimmingGranularity::Character, true});
  rt->DrawText(Text(1080, L"Opened in your browser:"), f, {16, 12, w - 16, 28}, gfx::SolidBrush(p.dimText),
               gfx::kDrawTextClip);
  rt->DrawText(shown_, f, {16, 28, w - 16, 44}, gfx::SolidBrush(p.text), gfx::kDrawTextClip);
  const D2D_RECT_F link = LinkRect();
  rt->DrawText(Text(1081, L"Open again"), f, {link.left, link.top + 4, link.right, link.bottom},
               gfx::SolidBrush(p.link), gfx::kDrawTextClip);
}

void ExplorerCtrl::OnMouseUp(unsigned short keys, int x, int y) {
  const D2D_RECT_F link = LinkRect();
  // Without an address there is nothing to open, so the link's area is dead until the first
  // successful navigation.
  if ((keys & MK_LBUTTON) && !address_.empty() && x >= link.left && x < link.right && y >= link.top &&
      y < link.bottom)
    Open();
}

void ExplorerCtrl::OnSetCursor(unsigned short keys, int x, int y) {
  const D2D_RECT_F link = LinkRect();
  ComSetCursor(!address_.empty() && x >= link.left && x < link.right && y >= link.top && y < link.bottom ? 5 : 0);
}

}  // namespace funcpanels
