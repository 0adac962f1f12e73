// The history time-sharing window: one pop-up for the process showing the
// minutes of one past trading day, stepped with PageUp and PageDown, its
// title naming the day. A FuncPanels base frame holds the chart of a facade
// made in history form, whose control is a HisTLineControl. UI thread.
#pragma once
#include <cstdint>
#include <string>

#include "KLineControl.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"

namespace quoteboard {

class HisTLineFrm;

// The chart of the history window: the ordinary chart without its context
// menu and its keys, but Esc, PageUp, PageDown, Left and Right.
class HisTLineControl final : public KLineControl, public korvane::IBaseCtrl {
 public:
  explicit HisTLineControl(QChartControl* facade);

  // IBaseCtrl
  void SetSize(float width, float height) override;
  VLCtrl* GetCtrl() override { return this; }
  void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override;

  void OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;

  HisTLineFrm* window = nullptr;

 private:
  void ZoomInOrOut(bool out);
};

class HisTLineFrm final : public korvane::IFrameEvent {
 public:
  // The window, made on first use (null without FuncPanels or MainShell's
  // main form); every call hides it.
  static HisTLineFrm* Instance();
  // The one that exists, or null.
  static HisTLineFrm* Existing();
  // Ends the window (the plug-in's end, tests).
  static void Free();

  // Makes the facade on first use, hands the chart to the frame, colours
  // it and sizes it 820 x 550 in the middle of the work area under the
  // pointer; false when the frame already held the chart.
  bool Prepare();
  void Show();
  void ShowDay(const korvane::TContractEntry* contract, std::int32_t date);
  void ShowDayById(const char* contract, std::int32_t date);
  // The title: text 307 with the date (yyyymmdd).
  void SetTitleDate(std::int32_t date);
  void Close();
  int OnFrameEvent(int event, std::int64_t a, std::int64_t b) override;

  korvane::IBaseFrm* frame() const { return frame_; }
  const std::wstring& title() const { return title_; }
  QChartControl* facade() const { return facade_; }
  HisTLineControl* chart() const;

 private:
  explicit HisTLineFrm(korvane::IBaseFrm* frame) : frame_(frame) {}
  ~HisTLineFrm();
  void SetBackground();

  korvane::IBaseFrm* frame_;
  QChartControl* facade_ = nullptr;
  std::wstring title_;
};

}  // namespace quoteboard
