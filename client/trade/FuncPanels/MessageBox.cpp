/*
 * Builds and runs one modal message box per call. Show picks the button texts from the style,
 * reads optional order details out of the extra argument, then measures the text and stacks text,
 * details and buttons downwards to find the form's height. The form's handlers end the modal run
 * with a button's index or a fixed key result, and that value becomes Show's return value. The
 * extra argument is untyped: the style decides whether it is read as a list of button texts or as
 * a block of detail cells.
 */
#include "MessageBox.h"

#include <algorithm>
#include <memory>

#include "DialogForm.h"
#include "platform/gfx/Gfx.h"

namespace funcpanels {

namespace gfx = platform::gfx;

namespace {

constexpr int kTextLimit = 1023;
constexpr int kCaptionLimit = 255;
// Width of one detail cell: 20 characters and a terminator.
constexpr int kCellChars = 21;
constexpr int kMaxButtons = 6;
constexpr float kMsgWidth = 380;
constexpr float kMsgPad = 20;
constexpr float kMsgButtonW = 84, kMsgButtonH = 28;
constexpr float kMsgRowH = 22;

// Used both to measure the text in Show and to draw it in MessageText. The two must agree, or the
// wrapped lines would no longer fit the measured height.
gfx::TextFormat MessageFormat() {
  gfx::TextFormat f(kUiFont, DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal, 13.f);
  f.SetWordWrapping(gfx::WordWrapping::Wrap);
  return f;
}

// The message text, wrapped; the dialog's height follows it.
class MessageText : public VLCtrl {
 public:
  std::wstring text;

 protected:
  void OnDraw(void* target, char) override {
    float w, h;
    GetSize(w, h);
    auto* rt = static_cast<gfx::RenderTarget*>(target);
    rt->FillRectangle({0, 0, w, h}, gfx::SolidBrush(Colours().window));
    rt->DrawText(text, MessageFormat(), {0, 0, w, h}, gfx::SolidBrush(Colours().text), gfx::kDrawTextClip);
  }
};

// An order's details: label and value rows beside a stripe in the side's
// colour.
class DetailRows : public VLCtrl {
 public:
  std::vector<std::pair<std::wstring, std::wstring>> rows;
  D3DCOLORVALUE side{};

 protected:
  void OnDraw(void* target, char) override {
    float w, h;
    GetSize(w, h);
    auto* rt = static_cast<gfx::RenderTarget*>(target);
    const Palette& p = Colours();
    rt->FillRectangle({0, 0, w, h}, gfx::SolidBrush(p.field));
    rt->DrawRectangle({0.5f, 0.5f, w - 0.5f, h - 0.5f}, gfx::SolidBrush(p.frame));
    // Drawn after the frame, so the stripe covers its left edge.
    rt->FillRectangle({0, 0, 4, h}, gfx::SolidBrush(side));
    gfx::TextFormat f(kUiFont, DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal, 12.5f);
    f.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
    f.SetWordWrapping(gfx::WordWrapping::NoWrap);
    f.SetTrimming({gfx::TrimmingGranularity::Character, true});
    // Copied after centring, wrapping and trimming are set, so values differ from labels in
    // alignment alone.
    gfx::TextFormat v = f;
    v.SetTextAlignment(gfx::TextAlignment::Trailing);
    // Show sizes this control to 12 + 22 per row, which leaves 6 above the first row and 6 below
    // the last.
    float y = 6;
    for (const auto& [label, value] : rows) {
      rt->DrawText(label, f, {14, y, w * 0.45f, y + kMsgRowH}, gfx::SolidBrush(p.dimText), gfx::kDrawTextClip);
      rt->DrawText(value, v, {w * 0.45f, y, w - 12, y + kMsgRowH}, gfx::SolidBrush(p.text), gfx::kDrawTextClip);
      y += kMsgRowH;
    }
  }
};

// Returns at least one text, so a box can be answered by button. Custom texts are limited to
// kMaxButtons entries of 20 characters each; a custom style without a list or with a count of zero
// or less falls through to the standard choices below.
std::vector<std::wstring> ButtonTexts(int style, const void* extra, int count) {
  const int kind = style & 0xFF;
  if (kind == korvane::kBoxCustom && extra != nullptr && count > 0) {
    std::vector<std::wstring> texts;
    const auto* list = static_cast<const wchar_t* const*>(extra);
    for (int i = 0; i < std::min(count, kMaxButtons); ++i) texts.push_back(Cut(list[i], 20));
    return texts;
  }
  if (kind == korvane::kBoxQuestion) return {Text(100, L"Yes"), Text(101, L"No")};
  if (kind == korvane::kBoxOkCancel || (kind & (1 | 2 | 8)) != 0)
    return {Text(1000, L"OK"), Text(1001, L"Cancel")};
  return {Text(1000, L"OK")};
}

}  // namespace

MessageForm::MessageForm(VLForm* owner, int buttons) : DialogForm(owner, int(kMsgWidth), 200), buttons_(buttons) {}

void MessageForm::OnButton(void* sender, unsigned short, int, int) {
  // The answer is the position in buttonCtrls, so Show must append the buttons in the same order
  // as their texts.
  for (size_t i = 0; i < buttonCtrls.size(); ++i) {
    if (buttonCtrls[i] == sender) EndModal(int64_t(i));
  }
}

bool MessageForm::OnKey(unsigned vkey) {
  if (vkey == VK_RETURN) {
    EndModal(korvane::kBoxFirst);
    return true;
  }
  if (vkey == VK_ESCAPE) {
    // Escape gives the second button's answer when there is one; a box with a single button gives
    // the first, as Return does.
    EndModal(buttons_ >= 2 ? korvane::kBoxSecond : korvane::kBoxFirst);
    return true;
  }
  return false;
}

int MessageBox::Show(VLForm* owner, const wchar_t* text, const wchar_t* caption, const POINT* pos, int style,
                     const void* extra, int count) {
  if (!OnUiThread("TMessageBox::Show")) return korvane::kBoxClosed;
  const std::vector<std::wstring> buttons = ButtonTexts(style, extra, count);
  auto* form = new MessageForm(owner, int(buttons.size()));
  form->SetTitle(Cut(caption, kCaptionLimit));

  // Order details: cells of 21 characters, label and value in turn.
  const int kind = style & 0xFF;
  const bool marked = (style & (korvane::kBoxBuy | korvane::kBoxSell)) != 0;
  std::vector<std::pair<std::wstring, std::wstring>> rows;
  // Cells are read only for a buy or sell style with a low byte of at most 2; otherwise extra is
  // not treated as cells.
  if (marked && kind <= 2 && extra != nullptr && count > 0) {
    const auto* cells = static_cast<const wchar_t*>(extra);
    // count is the number of cells, not rows, and at most 64 are read, giving 32 rows. An odd
    // count leaves the last value empty: 5 cells give the pairs 0-1 and 2-3, then cell 4 with no
    // value.
    for (int i = 0; i < count && i < 64; i += 2) {
      std::wstring label = Cut(cells + size_t(i) * kCellChars, kCellChars - 1);
      std::wstring value = i + 1 < count ? Cut(cells + size_t(i + 1) * kCellChars, kCellChars - 1) : L"";
      rows.emplace_back(std::move(label), std::move(value));
    }
  }

  const float inner = kMsgWidth - 2 - 2 * kMsgPad;
  auto* message = form->Place<MessageText>(form->Body(), kMsgPad, 18, inner, 20);
  message->text = Cut(text, kTextLimit);
  form->text = message->text;
  gfx::TextFormat format = MessageFormat();
  // Measured at the width it is drawn at, 380 - 2 - 40 = 338, with a height limit large enough not
  // to matter, as the clamp below sets the real one.
  gfx::TextLayout layout(message->text, format, inner, 10000);
  gfx::TextMetrics metrics;
  layout.GetMetrics(metrics);
  // Long texts stop at 12 lines' height; the rest is cut off the box.
  const float textH = std::clamp(metrics.height + 2, 20.f, 12 * 19.f);
  message->SetSize(inner, textH);
  float y = 18 + textH + 12;
  if (!rows.empty()) {
    auto* details = form->Place<DetailRows>(form->Body(), kMsgPad, y, inner, 12 + kMsgRowH * float(rows.size()));
    // If a style carries both marks, buy wins.
    form->side = (style & korvane::kBoxBuy) != 0 ? Colours().buy : Colours().sell;
    details->rows = rows;
    form->rows = std::move(rows);
    details->side = (style & korvane::kBoxBuy) != 0 ? Colours().buy : Colours().sell;
    // Counts details->rows because the local rows has just been moved from. With 20 high text and
    // two rows, y goes from 50 to 50 + 56 + 14 = 120.
    y += 12 + kMsgRowH * float(details->rows.size()) + 14;
  }
  y += 4;
  // Aligns the row of buttons to the right margin. For two buttons x starts at 358 - 188 + 10 =
  // 180, the second stands at 274 and ends at 358.
  float x = kMsgWidth - 2 - kMsgPad - float(buttons.size()) * (kMsgButtonW + 10) + 10;
  for (size_t i = 0; i < buttons.size(); ++i) {
    VCButton* b = form->PlaceButton(form->Body(), x, y, kMsgButtonW, kMsgButtonH, buttons[i], i == 0,
                                    static_cast<VCOnMouse>(&MessageForm::OnButton));
    form->HookKeys(b);
    form->buttonCtrls.push_back(b);
    x += kMsgButtonW + 10;
  }
  const float height = kTitleHeight + y + kMsgButtonH + 18;
  form->SetSize(unsigned(kMsgWidth), unsigned(height));
  form->PlaceCentred(pos);
  form->FocusBody();
  // Blocks until a handler ends the modal run; the answer is taken before the form is given up to
  // FreeLater.
  const int answer = int(form->RunModal());
  form->FreeLater();
  return answer;
}

MessageBox* SharedMessageBox() {
  static MessageBox box;
  return &box;
}

}  // namespace funcpanels
