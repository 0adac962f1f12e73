// VLBaseFrm: the pop-up frame window that hosts a caller's content
// (IBaseCtrl) below a 28-high title bar, inside a 5-wide border. Kind bits:
// 1 modal, 2 resizable, 4 hide on close, 8 three title marks, 16 top-most.
#pragma once
#include <atomic>
#include <deque>
#include <mutex>
#include <tuple>

#include "DialogForm.h"
#include "korvane/FuncPanelsApi.h"

namespace funcpanels {

inline constexpr int kFrameBorder = 5;
inline constexpr int kFrameTitle = 28;

// Frames alive now (UI thread).
int LiveFrames();

class BaseFrame : public VLForm, public korvane::IBaseFrm {
 public:
  BaseFrame(VLForm* owner, int kind);
  ~BaseFrame() override;

  void Show() override;
  void Hide() override;
  void Reset() override;
  void SetPos(int x, int y) override;
  void SetSize(int width, int height) override;
  void GetPos(int* x, int* y) override;
  void GetSize(int* width, int* height) override;
  void SetTitle(const wchar_t* title) override;
  bool SetClient(korvane::IBaseCtrl* client) override;
  void RemoveClient() override;
  void SetTitleCtrl(korvane::IBaseCtrl* title) override;
  void RemoveTitleCtrl() override;
  void ToggleMaximised() override;
  void Destroy() override;
  bool IsShow() override;
  bool PostUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override;
  void SetBackColor(const float* rgba4) override;
  void SetMinSize(int width, int height) override;

  // The close mark (also the desktop's close).
  void CloseByUser();
  int Kind() const { return kind_; }
  TitleBar* Bar() { return &bar_; }

 protected:
  void OnSize(unsigned int width, unsigned int height) override;
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;
  char OnCloseQuery() override;

 private:
  class Root;
  void Layout();
  void Deliver(unsigned int msg, std::int64_t a, std::int64_t b);
  void DestroyLater();

  int kind_;
  int minW_ = 100, minH_ = 100;
  bool running_ = false;
  bool destroying_ = false;
  korvane::IBaseCtrl* client_ = nullptr;
  korvane::IBaseCtrl* titleCtrl_ = nullptr;
  std::atomic<bool> hasTarget_{false};
  std::mutex queueLock_;  // guards queue_
  std::deque<std::tuple<unsigned, std::int64_t, std::int64_t>> queue_;
  Box* root_;
  TitleBar bar_;
};

}  // namespace funcpanels
