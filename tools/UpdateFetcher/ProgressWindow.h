// The progress window of the update and the restore: TUpdateDlg, a
// borderless top-most 500 x 310 form with picture 101, the title, the
// progress bar (TProcess), its percentage and a status line. Its timer
// starts the worker once; the worker reports only through posted messages
// (UpdateSink). A close (the desktop's close, the close box) cancels a
// download at its next slice and an install before its commit, and joins
// the worker: no thread outlives the window. The extraction's Abort/Retry/
// Ignore question ("警告") and the "提示" notice are small forms of their own.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Install.h"
#include "korvane/VornLib.h"

namespace platform::gfx {
class Bitmap;
}

namespace updatefetcher {

class TMessageBox;

// Messages the worker posts to the window.
enum UpdateMessage : unsigned {
  kMsgProgress = 1131,      // p2: 0..100
  kMsgFinished = 1132,
  kMsgFailed = 1135,
  kMsgStatusText = 1140,    // p1 4, p2: text id (any other p1 clears it)
  kMsgRestoreFailed = 1143,
  kMsgQuestion = 1150,      // the extraction's question is waiting
  kMsgPlace = 1151,         // the placement, once the window shows
};

// The bar: a rounded frame and, for 1..100, the bar inset by 3 pixels.
class TProcess : public VLCtrl {
 public:
  static constexpr float kWidth = 434, kHeight = 15;
  void SetValue(int value);
  int Value() const { return value_; }
  // Pixels the bar fills for the value: the inner width × value / 100.
  static int FilledWidth(int value);

 protected:
  void OnDraw(void* target, char full) override;

 private:
  int value_ = 0;
};

class TUpdateDlg : public VLForm {
 public:
  enum Mode { kUpdate = 0, kRestore = 1 };
  enum State { kStarting = 0, kWorking = 1, kFailedState = 2 };
  static constexpr int kWidth = 500, kHeight = 310;
  // The close box (the cross's square) and the area of the hand cursor.
  static constexpr D2D_RECT_F kCloseBox{476, 6, 494, 24};
  static constexpr D2D_RECT_F kHotArea{190, 282, 490, 305};

  // work runs once on the worker thread with the window's sink. programDir
  // and workDir are the run's folders: a failed run's log is copied from
  // the one to the other, and the work folder deleted; finished starts the
  // client in programDir.
  TUpdateDlg(Mode mode, int langId, std::function<void(UpdateSink&)> work, std::string programDir,
             std::string workDir);
  ~TUpdateDlg() override;

  // Builds and places the window and starts its timer; then the modal run
  // until it closes. The result flag: false when the user closed it.
  bool Run();
  // The same without the modal run (the caller runs the loop).
  void Open();
  // Clears the running flag, cancels and joins the worker, hides the window.
  void CloseWindow();
  char OnCloseQuery() override;

  // ---- What the window shows ----------------------------------------------
  State GetState() const { return state_; }
  int BarValue() const { return bar_->Value(); }
  int StatusTextId() const { return statusText_; }
  bool Running() const { return running_; }
  bool Result() const { return result_; }
  bool WorkerStarted() const { return workerStarted_; }
  bool WorkerJoined() const { return workerStarted_ && !worker_.joinable(); }
  bool CloseBoxHovered() const { return closeHover_; }
  // The title drawn now (empty in the failed state).
  std::wstring Title() const;
  // The question box shown now, or null.
  TMessageBox* Question() const;

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  class Canvas;
  class WindowSink;
  friend class Canvas;
  friend class WindowSink;
  void Place();
  void OnTick();
  void StartWorker();
  void JoinWorker();
  void Ask();
  void Answer(int pressed);
  void FailedRun();
  void AfterUserClose();
  void Paint(platform::gfx::RenderTarget& rt);
  void MouseMove(int x, int y);
  void MouseDown(int x, int y);
  void MouseUp(int x, int y);
  void MouseLeave();

  const Mode mode_;
  const int langId_;
  std::function<void(UpdateSink&)> work_;
  const std::string programDir_, workDir_;
  Canvas* canvas_ = nullptr;  // owned by the form's control tree
  TProcess* bar_ = nullptr;
  std::unique_ptr<platform::gfx::Bitmap> picture_;
  std::unique_ptr<WindowSink> sink_;
  State state_ = kStarting;
  int statusText_ = -1;
  bool running_ = false, result_ = true, opened_ = false, closed_ = false;
  bool closeHover_ = false, dragging_ = false, failedHandled_ = false;
  int dragX_ = 0, dragY_ = 0, formX_ = 0, formY_ = 0;
  // The extraction's question, shown beside the window (not a loop of its
  // own: the window's close still cancels and answers Abort).
  std::unique_ptr<TMessageBox> question_;

  std::thread worker_;
  bool workerStarted_ = false;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> finishedRun_{false};
  bool clientStarted_ = false;
  // The question handed from the worker to the window.
  std::mutex askLock_;
  std::condition_variable askAnswered_;
  bool askPending_ = false, askDone_ = false;
  std::string askEntry_;
  ExtractAnswer askAnswer_ = ExtractAnswer::kAbort;
};

// A small modal box on a form of its own: a caption bar, the text and one
// to three buttons; the index of the button pressed (the close box and Esc:
// the last button's index, or `dismiss` when given).
class TMessageBox : public VLForm {
 public:
  TMessageBox(const std::wstring& caption, const std::wstring& text, std::vector<std::wstring> buttons,
              int dismiss = -1);
  // Modal: shown centred, the loop runs until a button ends it.
  int Run();
  // Shown over `over` (centred on it) without a loop of its own; done gets
  // the index once, after the box has hidden itself.
  void Open(VLForm* over, std::function<void(int)> done);
  bool Shown() const { return shown_; }
  // Hidden without an answer (its owner closed).
  void Dismiss();
  char OnCloseQuery() override;
  // The form rectangle of a button, for a click.
  D2D_RECT_F ButtonRect(int index) const;
  const std::wstring& Text() const { return text_; }

 private:
  class Face;
  friend class Face;
  void End(int index);
  std::wstring caption_, text_;
  std::vector<std::wstring> buttons_;
  int dismiss_;
  int result_ = -1;
  bool shown_ = false;
  std::function<void(int)> done_;
  int hover_ = -1;
  int height_ = 0;
  Face* face_ = nullptr;
};

// The extraction's question: "无法覆盖文件..." under the caption "警告",
// Abort, Retry and Ignore in the user's language.
std::wstring CannotOverwriteText(const std::string& entry);
// The "提示" notice of a folder that cannot be made.
void ShowFolderNotice(const std::string& folder);

}  // namespace updatefetcher
