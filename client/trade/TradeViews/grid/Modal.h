// TModal, the trade views' base of small popups: a popup form with one
// content control, a title bar (glyph, title, close button), dragging by the
// content, shown modelessly or modally over a form. Dialogs derive from it
// and paint and lay out their content through its hooks. TGridCursor is the
// small TModal a grid floats under the pointer while a header is dragged.
// UI thread.
#pragma once
#include <cstdint>
#include <string>

#include "korvane/VornCtrl.h"

namespace korvane::kit {
class TPainter;
}

namespace tradeviews {

class TModal : public VCCallback {
 public:
  TModal();
  // A popup still open is closed; its content stops calling this object.
  virtual ~TModal();
  TModal(const TModal&) = delete;
  TModal& operator=(const TModal&) = delete;

  // Creates the hidden popup centred on the monitor under the pointer.
  bool Create(VLForm* owner, const wchar_t* title, int width, int height);
  virtual void Show(bool show);
  // Places the popup over `form` and runs it modally; true for a non-zero
  // modal result.
  virtual bool ShowModal(VLForm* form);
  virtual void OnPaint(void* renderTarget);
  virtual void OnLayout(VCBaseCtrl* content, int width, int height) {}
  virtual void OnPaintContent(korvane::kit::TPainter& painter, float width, float height) {}
  // A modal popup's form is closed, a modeless one's hidden.
  virtual void Close();
  virtual void OnCreateContent(VCBaseCtrl* content) {}

  VLForm* Form() const { return form_; }
  VCBaseCtrl* Content() const { return content_; }
  const RECT& CloseRect() const { return closeRect_; }
  bool CloseHovered() const { return closeHovered_; }

  bool LightColours = false;
  int TitleHeight = 30;
  std::wstring Title;
  std::uint16_t TitleGlyph;

 protected:
  D3DCOLORVALUE Colour(int id) const;

 private:
  void OnContentMouseMove(void* sender, unsigned short keys, int x, int y);
  void OnContentDrawAfter(void* sender, void* renderTarget);
  void OnContentMouseLeave(void* sender);
  void OnContentMouseUp(void* sender, unsigned short keys, int x, int y);
  void OnContentDragBegin(void* sender, int dx, int dy, int x, int y, char& dragging);
  void OnContentDragOver(void* sender, int x, int y);
  bool InClose(int x, int y) const;

  VLForm* form_ = nullptr;
  VCBaseCtrl* content_ = nullptr;
  VLForm* owner_ = nullptr;
  int dragX_ = 0, dragY_ = 0;
  RECT closeRect_{};
  bool closeHovered_ = false;
};

// Where ShowModal puts a popup of pw x ph over a form at (x, y) of w x h:
// centred on the form when smaller than it, else at its corner; centred on
// the monitor rectangle instead where it would leave it.
POINT PlaceOverForm(int x, int y, int w, int h, int pw, int ph, const RECT& monitor);

class TGridCursor : public TModal {
 public:
  ~TGridCursor() override = default;
  void OnPaint(void* renderTarget) override;
  // The dragged header's size and text.
  void SetDragImage(float width, float height, const wchar_t* text);
  // Moves the image to a screen point, sizes form and content, shows it
  // without taking the activation from the grid's form.
  void MoveTo(int x, int y, int width, int height);
  const std::wstring& Text() const { return text_; }

 private:
  float width_ = 0, height_ = 0;
  std::wstring text_;
};

}  // namespace tradeviews
