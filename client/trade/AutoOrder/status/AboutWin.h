// The about window: AutoOrder's picture with the product line (version and
// package code), the real-time and history quote servers the client uses
// and the package's web site as a link; a close glyph at the top right. One
// control, NewAboutDldWin, fills a plain form of its size, run modally and
// closed (the toolkit deletes form and control) by the glyph. UI thread.
#pragma once
#include <memory>
#include <string>

#include "WindowSlots.h"
#include "korvane/VornLib.h"

namespace korvane {
class IClientLink;
struct TQuoteAddr;
}
namespace platform::gfx {
class Bitmap;
}

namespace autoorder {

class NewAboutDldWin : public VLCtrl {
 public:
  // Reads the package record and quote addresses from ClientLink (null:
  // none); a picture that does not decode leaves the texts unset.
  NewAboutDldWin(VLForm* form, korvane::IClientLink* link);
  ~NewAboutDldWin() override;
  // Adds itself to the form, sizes the form to itself and runs it modally.
  void ShowModal();

  // What the window shows (tests read them as the trader reads them).
  const std::string& TitleLine() const { return titleLine_; }
  const std::wstring& QuoteLine() const { return quoteLine_; }
  const std::wstring& HistoryLine() const { return historyLine_; }
  const std::string& SiteText() const { return siteText_; }
  const std::string& SiteLink() const { return siteLink_; }
  int LinkWidth() const { return linkWidth_; }
  int LinkHeight() const { return linkHeight_; }
  bool CloseHover() const { return closeHover_; }
  bool LinkHover() const { return linkHover_; }
  int Redraws() const { return redraws_; }
  // Set to true when the toolkit deletes the control with its form.
  void SetGoneFlag(bool* gone) { gone_ = gone; }

  // The site as shown and as opened from the package record's text: a text
  // that starts with "https://" or "http://" is opened unchanged and shown
  // without its scheme; any other is shown unchanged and opened with
  // "https://" in front.
  static void SplitSite(const std::string& text, std::string* shown, std::string* link);
  // The real-time (text 162) and history (text 163) quote server lines.
  // ClientLink's copies of the two addresses go to copies[0] and copies[1]
  // (the window's own, on its stack) and are wiped as soon as name, address
  // and port are read: they hold the quote logon's user and password.
  static void QuoteLines(korvane::IClientLink* link, korvane::TQuoteAddr* copies, std::wstring* quote,
                         std::wstring* history);

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;

 private:
  bool InClose(int x, int y) const { return x >= 420 && x <= 430 && y >= 10 && y <= 20; }
  bool InLink(int x, int y) const {
    return x >= 40 && x <= 40 + linkWidth_ && y >= 162 && y <= 162 + linkHeight_;
  }

  VLForm* form_;
  std::unique_ptr<platform::gfx::Bitmap> picture_;
  std::string titleLine_, siteLink_, siteText_;
  std::wstring quoteLine_, historyLine_;
  bool closeHover_ = false, linkHover_ = false;
  int linkWidth_ = 0, linkHeight_ = 0;
  int redraws_ = 0;
  bool* gone_ = nullptr;
};

// The window's role: made by the window factory for one Run.
class AboutWin : public AboutRole {
 public:
  AboutWin(const WindowArgs& args, korvane::IClientLink* link);
  ~AboutWin() override;
  VLForm* Form() override { return gone_ ? nullptr : form_; }
  void ApplyTheme() override {}
  // Placed on the owner's centre and run modally until closed.
  void Run() override;
  NewAboutDldWin* Control() const { return gone_ ? nullptr : control_; }

 private:
  VLForm* owner_;
  VLForm* form_;
  NewAboutDldWin* control_;
  bool gone_ = false;
};

// Gives the window kind its factory (the plug-in's load does this).
void RegisterAboutWindow();

}  // namespace autoorder
