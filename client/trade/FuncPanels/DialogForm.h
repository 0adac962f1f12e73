// The pop-up form every FuncPanels dialog is drawn on: a title bar (30 high,
// title from x 12, close mark at the right) that drags the form, a body
// below it, the dimming of the owner while the dialog runs modally, the
// placement rules (on a point, centred on the owner, else on the screen)
// and the freeing one loop turn after a dialog closed.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Panels.h"

namespace funcpanels {

inline constexpr float kTitleHeight = 30;

// A control that fills itself with its background colour and holds up to
// 16 children (the toolkit's limit per control).
class Box : public VLCtrl {
 protected:
  void OnDraw(void* target, char full) override;
};

class DialogForm;

// The body: takes the focus when no control wants it and hands its keys to
// the dialog.
class BodyBox : public Box {
 public:
  explicit BodyBox(DialogForm* form) : form_(form) {}

 protected:
  void OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) override;

 private:
  DialogForm* form_;
};

// Black at alpha 0.15 over the owner form while a dialog runs on it.
class DimCtrl : public VLCtrl {
 protected:
  void OnDraw(void* target, char full) override;
};

// A title bar: title text, marks at the right (close; with three marks
// also maximise and minimise), dragging moves the form.
class TitleBar : public VLCtrl {
 public:
  enum Mark { kClose = 0, kMaximise = 1, kMinimise = 2 };
  TitleBar(VLForm* form, std::function<void(int mark)> onMark) : form_(form), onMark_(std::move(onMark)) {}
  void SetTitle(const std::wstring& title) { title_ = title; }
  const std::wstring& Title() const { return title_; }
  void SetMarks(int count) { marks_ = count; }
  void SetColours(const D3DCOLORVALUE& back, const D3DCOLORVALUE& text) { back_ = back, text_ = text, own_ = true; }
  // A mark's rectangle in bar coordinates.
  D2D_RECT_F MarkRect(int mark) const;

 protected:
  void OnDraw(void* target, char full) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;
  void OnMouseDbClk(unsigned short keys, int x, int y) override;

 private:
  int MarkAt(int x, int y) const;
  VLForm* form_;
  std::function<void(int)> onMark_;
  std::wstring title_;
  int marks_ = 1;
  bool own_ = false;
  D3DCOLORVALUE back_{}, text_{};
  bool dragging_ = false;
  int hover_ = -1;
  POINT dragStart_{};
  int formX_ = 0, formY_ = 0;
};

class DialogForm : public VLForm, public VCCallback {
 public:
  DialogForm(VLForm* owner, int width, int height);
  ~DialogForm() override;

  VLForm* Owner() const { return owner_; }
  void SetTitle(const std::wstring& title);
  const std::wstring& Title() const { return title_.Title(); }
  // The body: the area below the title bar, the dialog's controls go in it
  // (through Place, which keeps them alive with the form).
  Box* Body() { return &body_; }
  // Keys the focused control leaves: Enter, Esc, Tab. The default: Esc acts
  // as the close mark. True when handled.
  virtual bool OnKey(unsigned vkey);
  // Hands Enter, Esc and Tab of a control to OnKey.
  void HookKeys(VCBaseCtrl* ctrl);
  void FocusBody() { body_.SetFocus(); }
  template <typename T, typename... Args>
  T* Place(VLCtrl* parent, float x, float y, float w, float h, Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* c = owned.get();
    c->SetPos(x, y);
    c->SetSize(w, h);
    parent->AddChild(c);
    kept_.push_back(std::move(owned));
    if constexpr (std::is_base_of_v<VCBaseCtrl, T>) HookKeys(c);
    return c;
  }
  // Adds a control made elsewhere; the form keeps it alive.
  template <typename T>
  T* Keep(VLCtrl* parent, T* ctrl) {
    kept_.emplace_back(ctrl);
    parent->AddChild(ctrl);
    return ctrl;
  }
  VCButton* PlaceButton(VLCtrl* parent, float x, float y, float w, float h, const std::wstring& text, bool accent,
                        VCOnMouse handler);
  VCLabel* PlaceLabel(VLCtrl* parent, float x, float y, float w, float h, const std::wstring& text,
                      bool dim = false);

  // Places the form: its centre on *point when given, else centred on the
  // owner form, else on the screen.
  void PlaceCentred(const POINT* point);
  // Centred horizontally on the owner (or the screen), vertically too.
  // Runs modally until EndModal; the owner is dimmed meanwhile. Returns the
  // result given to EndModal.
  int64_t RunModal();
  void EndModal(int64_t result);
  bool Running() const { return running_; }
  // The close mark, Esc and the desktop's close: the default ends a modal
  // run with CloseResult().
  virtual void OnCloseMark();
  // Frees the form once the loop turns (after the current callback).
  void FreeLater();
  // The controls the dialog shows for tests to find and click.
  TitleBar* Bar() { return &title_; }

 protected:
  virtual int64_t CloseResult() { return -1; }
  void OnSize(unsigned int width, unsigned int height) override;
  void OnCtrlKey(void* sender, unsigned char& vkey, unsigned int& flags);
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;
  char OnCloseQuery() override;

 private:
  VLForm* owner_;
  Box root_;
  TitleBar title_;
  BodyBox body_;
  DimCtrl dim_;
  bool running_ = false;
  bool dimmed_ = false;
  bool freeing_ = false;
  std::vector<std::unique_ptr<VLCtrl>> kept_;
};

// The dialog forms alive now, oldest first (tests find shown dialogs here).
std::vector<DialogForm*> LiveDialogs();
// Set by tests: called on the UI thread each time a dialog form is shown
// (after it is placed, before its run begins).
void SetShownHook(void (*hook)(DialogForm* form));
void NotifyShown(DialogForm* form);

}  // namespace funcpanels
