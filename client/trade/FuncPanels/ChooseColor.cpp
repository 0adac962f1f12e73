#include <cwchar>
#include <cwctype>

#include "GridDialogs.h"
#include "platform/gfx/Gfx.h"

namespace funcpanels {

namespace gfx = platform::gfx;

namespace {
constexpr int kColorWidth = 360, kColorHeight = 330;
constexpr int kCols = 12, kRowsOfSwatches = 6;
constexpr float kCell = 26;

// Six hue rows of twelve shades, the last row greys.
std::uint32_t SwatchColour(int row, int col) {
  static const std::uint32_t kBase[kRowsOfSwatches - 1] = {0xE0352B, 0xF08A24, 0xE8C32A, 0x2DBE6C, 0x2F6FE0};
  if (row == kRowsOfSwatches - 1) {
    const unsigned v = unsigned(255 * col / (kCols - 1));
    return (v << 16) | (v << 8) | v;
  }
  const std::uint32_t base = kBase[row];
  const float t = float(col) / float(kCols - 1);  // dark .. light
  auto mix = [t](unsigned c) {
    const float f = t < 0.5f ? float(c) * (0.35f + 1.3f * t) : float(c) + (255.f - float(c)) * (t - 0.5f) * 1.6f;
    return unsigned(std::min(255.f, std::max(0.f, f)));
  };
  return (mix((base >> 16) & 255) << 16) | (mix((base >> 8) & 255) << 8) | mix(base & 255);
}

class Preview : public VLCtrl {
 public:
  std::uint32_t rgb = 0;

 protected:
  void OnDraw(void* target, char) override {
    float w, h;
    GetSize(w, h);
    auto* rt = static_cast<gfx::RenderTarget*>(target);
    rt->FillRectangle({0, 0, w, h}, gfx::SolidBrush(Rgb(rgb)));
    rt->DrawRectangle({0.5f, 0.5f, w - 0.5f, h - 0.5f}, gfx::SolidBrush(Colours().frame));
  }
};
}  // namespace

class SwatchGrid : public VLCtrl {
 public:
  explicit SwatchGrid(ChooseColorDlg* dlg) : dlg_(dlg) {}
  std::uint32_t current = 0;
  // The colour under a point in grid coordinates, or -1.
  static long long At(int x, int y) {
    const int col = int(float(x) / kCell), row = int(float(y) / kCell);
    if (x < 0 || y < 0 || col >= kCols || row >= kRowsOfSwatches) return -1;
    return SwatchColour(row, col);
  }

 protected:
  void OnDraw(void* target, char) override {
    auto* rt = static_cast<gfx::RenderTarget*>(target);
    float w, h;
    GetSize(w, h);
    rt->FillRectangle({0, 0, w, h}, gfx::SolidBrush(Colours().window));
    for (int r = 0; r < kRowsOfSwatches; ++r) {
      for (int c = 0; c < kCols; ++c) {
        const D2D_RECT_F cell{float(c) * kCell + 2, float(r) * kCell + 2, float(c + 1) * kCell - 2,
                              float(r + 1) * kCell - 2};
        rt->FillRectangle(cell, gfx::SolidBrush(Rgb(SwatchColour(r, c))));
        if (SwatchColour(r, c) == current)
          rt->DrawRectangle({cell.left - 1.5f, cell.top - 1.5f, cell.right + 1.5f, cell.bottom + 1.5f},
                            gfx::SolidBrush(Colours().accent), 2);
      }
    }
  }
  void OnMouseDown(unsigned short keys, int x, int y) override {
    const long long rgb = At(x, y);
    if ((keys & MK_LBUTTON) && rgb >= 0) dlg_->Pick(std::uint32_t(rgb));
  }

 private:
  ChooseColorDlg* dlg_;
};

bool ParseHexColour(const std::wstring& text, std::uint32_t* rgb) {
  std::wstring t = text;
  if (!t.empty() && t[0] == L'#') t.erase(0, 1);
  if (t.size() != 6) return false;
  std::uint32_t v = 0;
  for (wchar_t c : t) {
    if (!std::iswxdigit(c)) return false;
    v = v * 16 + std::uint32_t(c <= L'9' ? c - L'0' : (std::towlower(c) - L'a' + 10));
  }
  *rgb = v;
  return true;
}

ChooseColorDlg::ChooseColorDlg(VLForm* owner) : DialogForm(owner, kColorWidth, kColorHeight) {
  DialogForm::SetTitle(Text(1070, L"Colour"));
  Box* body = Body();
  swatches_ = Keep(body, new SwatchGrid(this));
  swatches_->SetPos(22, 14);
  swatches_->SetSize(kCols * kCell, kRowsOfSwatches * kCell);
  const float y = 14 + kRowsOfSwatches * kCell + 14;
  auto* preview = Place<Preview>(body, 22, y, 56, 28);
  preview_ = preview;
  PlaceLabel(body, 90, y, 40, 28, L"RGB", true);
  hex_ = Place<VCEdit>(body, 130, y, 100, 28);
  StyleField(hex_);
  hex_->SetMaxLength(7);
  HookKeys(hex_);
  ok_ = PlaceButton(body, kColorWidth - 2 - 12 - 2 * 84 - 10, y + 46, 84, 28, Text(1000, L"OK"), true,
                    static_cast<VCOnMouse>(&ChooseColorDlg::OnOk));
  PlaceButton(body, kColorWidth - 2 - 12 - 84, y + 46, 84, 28, Text(1001, L"Cancel"), false,
              static_cast<VCOnMouse>(&ChooseColorDlg::OnCancel));
  SetColour(0);
}

void ChooseColorDlg::SetColour(std::uint32_t rgb) { Pick(rgb & 0xFFFFFF); }

void ChooseColorDlg::Pick(std::uint32_t rgb) {
  colour_ = rgb;
  static_cast<Preview*>(preview_)->rgb = rgb;
  swatches_->current = rgb;
  wchar_t text[16];
  std::swprintf(text, 16, L"#%06X", unsigned(rgb));
  hex_->SetText(text);
  Redraw();
}

void ChooseColorDlg::SetReceiver(void* owner, korvane::ChooseColorCallback callback) {
  callback_ = callback;
  owner_ = callback != nullptr ? owner : nullptr;
}

std::uint32_t ChooseColorDlg::GetColour() { return colour_; }

void ChooseColorDlg::Show() {
  if (!OnUiThread("IChooseColor::Show") || Running()) return;
  PlaceCentred(nullptr);
  hex_->SetFocus();
  RunModal();
  FreeLater();  // the caller may still read it until the loop turns
}

bool ChooseColorDlg::ReadHex() {
  wchar_t text[16] = {};
  hex_->GetText(text, 16);
  std::uint32_t rgb = 0;
  if (!ParseHexColour(text, &rgb)) return false;
  Pick(rgb);
  return true;
}

bool ChooseColorDlg::OnKey(unsigned vkey) {
  if (vkey == VK_RETURN) {
    OnOk(nullptr, 0, 0, 0);
    return true;
  }
  return DialogForm::OnKey(vkey);
}

void ChooseColorDlg::OnOk(void*, unsigned short, int, int) {
  if (!ReadHex()) {
    Pick(colour_);  // an unreadable text returns to the colour shown
    return;
  }
  if (callback_ != nullptr) callback_(owner_, this);
  EndModal(1);
}

}  // namespace funcpanels
