// The grid order window: a FuncPanels frame whose client holds the
// order-type panel on the left and the grid client on the right and keeps
// the window's own copy of the "GridOrder" settings, and whose title bar
// shows the caption, an account chooser and five glyph buttons (smaller
// rows, larger rows, button row, order-type panel, another window). Client
// and title of one window find each other through the frame they share.
#pragma once
#include <cstdint>
#include <string>

#include "Bases.h"
#include "GridClient.h"

namespace korvane {
class IBaseFrm;
}

namespace clicktrader {

class TLegelCombox;
class TGridOrderTitle;
class TStrategyClient;
struct TAccountChoice;

// Messages between the title, the client and the order-type panel.
enum : int {
  kMsgRowHeight = 1239,
  kMsgStrategyRunning = 1354,
  kMsgToggleButtons = 1355,
  kMsgToggleStrategy = 1356,
  kMsgStrategyOffsets = 1357,
  kMsgCloseGridWindow = 1367,  // posted by the title's close glyph: the window goes
};

class TGridOrderClient final : public TClient {
 public:
  // The order-type panel is the page's own unless given (tests script it).
  explicit TGridOrderClient(const TGridSettings& settings, TStrategyClient* strategy = nullptr);
  // Writes the copy back into the settings and saves the layout file.
  ~TGridOrderClient() override;

  void SetFrame(korvane::IBaseFrm* frame) override;
  // The frame sizes its content directly: the layout runs on every call.
  void SetSize(float width, float height) override;
  void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override;
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;

  TGridClient* Grid() const { return grid_; }
  // The title bar of the same frame (set by the opener; null without one).
  TGridOrderTitle* Title() const { return title_; }
  void SetTitle(TGridOrderTitle* title) { title_ = title; }
  TStrategyClient* Strategy() const { return strategy_; }
  const TGridSettings& Settings() const { return settings_; }
  bool ShowStrategy() const { return showStrategy_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void OnUserMsg(unsigned int msg, std::uint64_t p1, std::uint64_t p2) override {
    OnUserMsg(msg, std::int64_t(p1), std::int64_t(p2));
  }

 private:
  void CreateChildren();
  void ToggleStrategy();

  bool showStrategy_;
  TStrategyClient* strategy_ = nullptr;
  TGridClient* grid_ = nullptr;
  TGridOrderTitle* title_ = nullptr;
  TGridSettings settings_;
};

class TGridOrderTitle final : public TClient, public VCCallback {
 public:
  TGridOrderTitle(const std::wstring& title, korvane::IBaseFrm* frame);

  void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override;
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  void RefreshGridAccounts();
  void SetSize(float width, float height) override;

  TLegelCombox* Chooser() const { return chooser_; }
  const TAccountChoice* Chosen() const { return chosen_; }
  D2D_RECT_F GlyphRect(int i) const { return rects_[i]; }
  const std::wstring& Title() const { return title_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
  void MsgDragBegin(int dx, int dy, int x, int y, char& dragging) override;
  void MsgDragOver(int x, int y) override;
  void MsgDragEnd(int x, int y) override;
  void OnUserMsg(unsigned int msg, std::uint64_t p1, std::uint64_t p2) override {
    OnUserMsg(msg, std::int64_t(p1), std::int64_t(p2));
  }

 private:
  void Announce();
  void FitChooser();
  // The frame sizes the title bar without telling it: placed again whenever
  // its size changed.
  void PlaceIfResized();
  // The chooser's top in a bar of that height: its middle on the bar's.
  static float ChooserTop(float barHeight);

  static constexpr float kChooserHeight = 25;

  // Smaller rows, larger rows, the button row, the order-type panel, another
  // window, and the close mark (the title replaces the frame's own bar and
  // with it the frame's close button).
  static constexpr int kGlyphCount = 6;
  static constexpr int kCloseGlyph = 5;
  static constexpr std::uint16_t kGlyphs[kGlyphCount] = {0xE663, 0xE660, 0xE717, 0xE718, 0xE6C3, 0xE64B};
  D2D_RECT_F rects_[kGlyphCount] = {};
  bool hover_[kGlyphCount] = {};
  std::wstring title_;
  int dragX_ = 0, dragY_ = 0;
  float placedWidth_ = -1, placedHeight_ = -1;
  const TAccountChoice* chosen_ = nullptr;
  TLegelCombox* chooser_ = nullptr;
};

// A new grid order window at (x, y), centred on the main form when both
// are -1; null without FuncPanels. The order-type panel is the window's own
// unless given.
korvane::IBaseFrm* OpenGridOrderWindow(int x, int y);
TGridOrderClient* OpenGridOrderClient(int x, int y, TStrategyClient* strategy);

}  // namespace clicktrader
