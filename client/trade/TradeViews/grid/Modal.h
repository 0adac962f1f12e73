// TModal, the trade views' base of small popups: the kit's pop-up (one
// content control, the close glyph, dragging by the content) in the trade
// views' theme, shown modelessly or modally over a form. Dialogs derive
// from it and paint and lay out their content through the kit's hooks.
// TGridCursor is the small TModal a grid floats under the pointer while a
// header is dragged. UI thread.
#pragma once
#include <cstdint>
#include <string>

#include "Popup.h"
#include "korvane/VornCtrl.h"

namespace tradeviews {

class TModal : public korvane::kit::TModal {
 public:
  TModal();
  // A popup still open is closed; its content stops calling this object.
  ~TModal() override;

  // Places the popup over `form` and runs it modally; true for a non-zero
  // modal result.
  bool ShowModal(VLForm* form);
  using korvane::kit::TModal::ShowModal;
  // A modal popup's form is closed, a modeless one's hidden (the grid's
  // popups are made once and shown again).
  void Close() override;

  // The grid's names of the kit's parts.
  VLForm* Form() const { return Popup(); }
  RECT CloseRect() const;
  bool CloseHovered() const { return CloseHover(); }

  bool LightColours = false;

 protected:
  D3DCOLORVALUE Colour(int id) const;
  // The theme's title bar, title glyph and close glyph, then DrawContent.
  void OnPaint(void* sender, void* renderTarget) override;
  // The content on the theme's window colour.
  void CreateContent(VCBaseCtrl* content) override;
};

// Where ShowModal puts a popup of pw x ph over a form at (x, y) of w x h:
// centred on the form when smaller than it, else at its corner; centred on
// the monitor rectangle instead where it would leave it.
POINT PlaceOverForm(int x, int y, int w, int h, int pw, int ph, const RECT& monitor);

class TGridCursor : public TModal {
 public:
  ~TGridCursor() override = default;
  // The dragged header's size and text.
  void SetDragImage(float width, float height, const wchar_t* text);
  // Moves the image to a screen point, sizes form and content, shows it
  // without taking the activation from the grid's form.
  void MoveTo(int x, int y, int width, int height);
  const std::wstring& Text() const { return text_; }

 protected:
  void OnPaint(void* sender, void* renderTarget) override;

 private:
  float width_ = 0, height_ = 0;
  std::wstring text_;
};

}  // namespace tradeviews
