// The quote panel: one contract's order book (one, five or ten levels a
// side), a block of quote fields and one of three trade views below (live
// ticks with big orders, volume by price, trade statistic). A server panel
// page of its own computes everything; ClientLink pushes it on a reader
// thread, the panel keeps it under its lock and repaints on the UI thread
// (PanelPainting.cpp). Frames drive it through QPanelCtrlApi.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MsgRelay.h"
#include "PanelLayout.h"
#include "PanelTickStatistics.h"
#include "QMenuForm.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/QuoteBoardApi.h"
#include "korvane/QuoteHubApi.h"
#include "korvane/VornCtrl.h"

class VCMenu;

namespace quoteboard {

class QTipWindow;

inline constexpr int kPanelTickMax = 50;
inline constexpr int kPanelBigOrderMax = 49;
inline constexpr std::size_t kPanelTickStatSize = 148;

// What paint reads of the pushed data, copied under the lock.
struct PanelData {
  korvane::TDealStat snapshot{};
  std::array<korvane::TDealTick, kPanelTickMax> ticks{};
  std::array<korvane::TDealTick, kPanelTickMax> bigOrders{};
  int tickCount = 0;
  int bigOrderCount = 0;
  std::vector<korvane::TPriceLevel> priceRows;
  std::array<std::uint8_t, kPanelTickStatSize> tickStat{};
  korvane::TPriceLevel chosenRow{};
};

// The trade statistic's value s0-s17 (s0-s13 at 8-byte steps, s14-s17 from
// byte 113); a value that is not finite reads 0.
double TickStatValue(const std::array<std::uint8_t, kPanelTickStatSize>& stat, int i);

class PanelControl final : public korvane::QPanelCtrlApi,
                           public QBaseCtrl,
                           public QMenuSpi,
                           public korvane::IQuoteDataCenterSpi,
                           public IMsgCtrl,
                           public VCCallback {
 public:
  PanelControl();
  ~PanelControl() override;

  // ---- QPanelCtrlApi ----
  void SetSpi(korvane::QPanelSpi* spi) override { spi_ = spi; }
  void SetClient(std::uint64_t window) override { client_ = window; }
  void SetUserData(korvane::IPanelActionSink* sink) override { sink_ = sink; }
  VLCtrl* GetCtrl() override { return this; }
  std::int32_t GetWidth() override { return width_; }
  void SetRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override;
  bool SetContract(const korvane::TContractEntry* contract, bool) override;
  bool SetContractId(const char* key, bool) override;
  bool IsFolded() override { return folded_; }
  void SetFolded(bool folded) override { folded_ = folded; }
  std::int32_t GetMinWidth() override { return 100; }
  std::int32_t GetMaxWidth() override { return 550; }
  std::int32_t GetFoldedWidth() override { return 62; }
  void SetLevels(std::uint8_t levels) override { levels_ = levels; }
  std::uint8_t GetLevels() override { return levels_; }
  void Invalidate() override;
  void Reserved16() override {}
  void SetShowDetail(bool show) override { showDetail_ = show; }
  bool GetShowDetail() override { return showDetail_; }
  bool PickContract(std::uint64_t, bool dialog) override;
  const korvane::TContractEntry* GetContract() override { return contract_; }
  void GetContractId(char* out101) override;
  void SetLinkEnabled(bool enabled) override { linkEnabled_ = enabled; }
  bool GetLinkState() override { return linked_; }
  void GetPageKey(char* out21) override;
  void SetLinkState(bool linked) override { linked_ = linked; }
  void OnMenuCommand(void*, std::uint32_t command) override;

  // ---- ClientLink's reader thread ----
  void OnDealStat(const char* key, const void* record) override;
  void OnDealTicks(const char* key, const void* ticks, std::uint32_t n, bool gathered, bool flag,
                   std::int32_t value) override;
  void OnHubData5507(const char* key, const void* items, std::uint32_t n) override;  // price rows
  void OnHubData5508(const char* key, const void* record) override;                  // trade statistic

  // ---- UI thread ----
  void OnMessage(unsigned int id, const void* block) override;
  void OnMenuItem(const QMenuItem* item) override;
  void OnMenuClose() override {}
  void OnResized() override;

  // What the tick-statistics link needs of its panel.
  std::int64_t GetTotalQty();
  bool IsDomesticFutures() const;
  bool keyMode() const { return keyMode_; }
  const std::string& contractKey() const { return contractKey_; }
  const std::string& pageKey() const { return pageKey_; }
  std::int32_t TradingDate();
  // The price text of a tick as the lists show it.
  void FormatTickPrice(double price, wchar_t* out21) const;
  PanelTickStatistics& tickStat() { return tickStat_; }

  // Read by tests and the frames' own checks.
  int tab() const { return tab_; }
  int selectedRow() const { return selectedRow_; }
  bool largeOnly() const { return largeOnly_; }
  bool requestPending();
  PanelData CopyData();
  const PanelRects& rects() const { return rects_; }
  // The depth row index under a point: 0-9 an ask or bid level, 10 a margin
  // row; -1 none. side: 0 ask, 1 bid.
  int DepthRowAt(int x, int y, int* side) const;
  void ClickTab(int tab);
  // One paint into a target (benchmarks draw off screen without a form).
  void PaintInto(void* renderTarget) { OnDraw(renderTarget, 1); }

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;
  void OnMouseDbClk(unsigned short keys, int x, int y) override;

 private:
  void ContextCommand(void* sender, unsigned int id);
  void ResetViews();
  void SendView(char view, std::uint8_t flag);
  void Layout();
  void DepthClick(int x, int y);
  void OpenLevelsMenu();
  void ShowContextMenu(int x, int y);
  void Action(int action);
  void HideTip();
  bool ForThisPage(const char* key) const;
  void Repaint();

  // ---- Painting (PanelPainting.cpp) ----
  void PaintFolded(class D2dPainter& p, const PanelData& d);
  void PaintHeader(D2dPainter& p);
  void PaintDepth(D2dPainter& p, const PanelData& d);
  void PaintQuoteBlock(D2dPainter& p, const PanelData& d);
  void PaintTickLists(D2dPainter& p, const PanelData& d);
  void PaintTickRows(D2dPainter& p, const korvane::TDealTick* rows, int count, float top, float bottom);
  void PaintVolumeByPrice(D2dPainter& p, PanelData& d);
  void PaintTradeStat(D2dPainter& p, const PanelData& d);
  void PaintTabStrip(D2dPainter& p);
  int FoldedWidth(const PanelData& d);
  bool StrictlyInArea(const D2D_RECT_F& r) const;

  // Written on the UI thread only.
  std::uint8_t levels_ = 1;
  std::int32_t width_ = 320;
  const korvane::TContractEntry* contract_ = nullptr;
  bool zceContract_ = false;
  std::string contractKey_;
  std::uint8_t spreadPrecision_ = 0;
  std::uint16_t spreadDenominator_ = 1;
  bool keyMode_ = false;
  bool folded_ = false;
  int selectedRow_ = -1;
  korvane::QPanelSpi* spi_ = nullptr;
  bool hover_ = false;
  std::uint64_t client_ = 0;
  korvane::IPanelActionSink* sink_ = nullptr;
  std::string pageKey_;
  PanelTickStatistics tickStat_;
  int tab_ = 0;
  bool largeOnly_ = false;
  std::array<int, 4> fonts_{18, 15, 13, 12};
  bool dragging_ = false;
  int dragY_ = -1;
  bool showDetail_ = true;
  int detailRows_ = 5;
  bool linkEnabled_ = false;
  bool linked_ = false;
  int mouseX_ = -1, mouseY_ = -1;
  QTipWindow* tip_ = nullptr;
  std::unique_ptr<VCMenu> contextMenu_;
  PanelRects rects_;

  // Guards everything below, written by ClientLink's reader thread.
  mutable std::recursive_mutex lock_;
  bool dirty_[3] = {true, true, true};
  PanelData data_;
  bool requestPending_ = false;
};

}  // namespace quoteboard
