// The market radar's hits and link state: the results list (a grid of hits,
// newest first, in one of FuncPanels' frame windows, with buttons that open
// a chart of the chosen contract and clear the list) and the 20 x 20 status
// item whose glyph colour tells the radar link's state. Hits arrive on
// ClientLink's reader thread: they are copied, queued and put into the grid
// on the UI thread in arrival order.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "CFButton.h"
#include "CFGridCtrl.h"
#include "CFStaticCtrl.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/PriceWatchApi.h"
#include "korvane/VornCtrl.h"

namespace autoorder {

enum : unsigned {
  kRadarResultShow = 1025,    // shows the frame
  kRadarResultQueued = 1026,  // hits queued by the reader thread
};

class CRadarResult : public korvane::IBaseCtrl,
                     public korvane::IClientPriceAlertSpi,
                     public IGridCtrlSpi,
                     public ICFButtonSpi,
                     public VCCallback,
                     public PlainWindowRole {
 public:
  // owner: the main form (flags 14), or null in top mode (flags 30). The
  // frame comes from FuncPanels; without it the list has no window.
  explicit CRadarResult(VLForm* owner);
  ~CRadarResult() override;
  bool HasFrame() const { return frame_ != nullptr; }

  // PlainWindowRole
  VLForm* Form() override { return nullptr; }
  void ApplyTheme() override;
  bool IsShown() override;
  void Hide() override;
  void Post(unsigned id) override;
  void ShowWin() override;

  // IBaseCtrl
  void SetSize(float width, float height) override;
  VLCtrl* GetCtrl() override { return panel_; }
  void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override;

  // The buttons' work.
  void OpenChart(const char* command);
  void ClearList();

  struct Controls {
    VCPanel* panel = nullptr;
    CFGridCtrl* grid = nullptr;
    CFStaticCtrl* link = nullptr;
    CFButton* timeLine = nullptr;  // text 650
    CFButton* kLine = nullptr;     // text 649
    CFButton* clear = nullptr;     // text 1527
  };
  const Controls& Ui() const { return ui_; }
  korvane::IBaseFrm* Frame() const { return frame_; }
  void OnLinkClick(void* sender, unsigned short keys, int x, int y);
  // IGridCtrlSpi: a double click on a row opens its chart.
  void OnGridDBClick(VLCtrl* grid, bool inHead, int row, int column, unsigned short keys) override;

 protected:
  // IClientPriceAlertSpi (reader thread): a hit
  void OnAlertNtf5A1B(const void* body) override;
  // IGridCtrlSpi
  void OnGridClick(VLCtrl*, bool, int, int, unsigned short) override {}
  // ICFButtonSpi
  void OnButtonKeyDown(VLCtrl*, unsigned char&, unsigned int&) override {}
  void OnButtonClick(VLCtrl* sender, unsigned short keys, int x, int y) override;

 private:
  void AddHit(const korvane::TRadarResult& hit);
  void DrainQueue();
  std::string RowCode(int row);
  bool Known(const std::string& code);
  void Broadcast(const std::string& code, const char* command);

  korvane::IClientLink* link_;
  korvane::IBaseFrm* frame_ = nullptr;
  VCPanel* panel_ = nullptr;
  Controls ui_;
  float linkWidth_ = 80;
  std::mutex queueLock_;
  std::deque<korvane::TRadarResult> queue_;
};

// The radar link's status item: grey until the first state, then red for a
// stopped or failed radar and green for a running one; a click opens the
// radar settings.
class RadarStatusBarCtrl : public VCBaseCtrl, public korvane::IClientPriceAlertSpi, public ControlRole {
 public:
  static constexpr std::uint32_t kGrey = 0x969696, kRed = 0xFC1717, kGreen = 0x43D544;
  RadarStatusBarCtrl();
  ~RadarStatusBarCtrl() override;

  // ControlRole
  void ApplyTheme() override { RedrawLater(); }
  VLCtrl* Ctrl() override { return this; }
  void Hide() override { VCBaseCtrl::Hide(); }

  std::uint32_t GlyphColour() const { return colour_.load(); }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgClick(unsigned short keys, int x, int y) override;
  // IClientPriceAlertSpi (reader thread): a state of any user
  void OnAlertNtf5A1C(const void* body) override;

 private:
  korvane::IClientLink* link_;
  std::atomic<std::uint32_t> colour_{kGrey};
};

// Set the results list's and the status item's factories.
void RegisterRadarResultWindows();

}  // namespace autoorder
