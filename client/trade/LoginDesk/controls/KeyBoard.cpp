/*
 * Builds, places, paints and hit-tests the keys of a pop-up keyboard. BuildKeys creates the keys
 * with empty rectangles, so LayoutKeys has to run after it before drawing or clicking can find
 * them. The mouse handlers write each key's state and the two toggles; MsgDraw reads them to pick
 * an image and a label. A click ends in at most one call of OnKey, made after the keyboard's own
 * state is settled.
 */
#include "KeyBoard.h"

#include <random>

#include "LoginPainter.h"
#include "Palette.h"
#include "platform/gfx/Gfx.h"

namespace logindesk {

namespace {

// Copies at most nine characters of each label into its zeroed array of ten, so the last element
// stays the terminator and a longer label is cut.
std::unique_ptr<TKey> MakeKey(unsigned char code, unsigned char shiftCode, const wchar_t* label,
                              const wchar_t* shiftLabel) {
  auto key = std::make_unique<TKey>();
  key->code = code;
  key->shiftCode = shiftCode;
  for (int i = 0; i < 9 && label[i] != 0; ++i) key->label[i] = label[i];
  for (int i = 0; i < 9 && shiftLabel[i] != 0; ++i) key->shiftLabel[i] = shiftLabel[i];
  return key;
}

std::unique_ptr<TKey> CharKey(char plain, char shifted) {
  const wchar_t label[2] = {static_cast<wchar_t>(plain), 0}, shiftLabel[2] = {static_cast<wchar_t>(shifted), 0};
  return MakeKey(static_cast<unsigned char>(plain), static_cast<unsigned char>(shifted), label, shiftLabel);
}

// Neighbouring keys share an edge and both contain it: x = 35 is the right side of the first key
// in the top row and the left side of the second.
bool Inside(const D2D_RECT_F& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

bool IsLowerLetter(unsigned char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

TKeyBoard::TKeyBoard() = default;
TKeyBoard::~TKeyBoard() = default;

// Every draw comes straight from the system's random source: no seed to
// guess, and no two keyboards (or two openings) share an order by clock.
void TKeyBoard::Shuffle(std::vector<std::unique_ptr<TKey>>& row) {
  std::random_device source;
  // Each element is swapped with one at 0 to i, itself included, which gives every order the same
  // chance. A row of none or one is left as it is.
  for (std::size_t i = 1; i < row.size(); ++i) {
    std::uniform_int_distribution<std::size_t> pick(0, i);
    std::swap(row[i], row[pick(source)]);
  }
}

void TKeyBoard::BuildKeys() {
  // Clearing first lets the keyboard be rebuilt at each opening without piling up keys. It frees
  // the old ones, so pointers taken through Row do not outlive this call. Caps and Shift keep
  // their values.
  for (auto& row : rows_) row.clear();
  // Indexed by the digit: 0 pairs with ")", 1 with "!", 9 with "(".
  static const char kDigitShift[] = ")!@#$%^&*(";
  for (int d = 0; d < 10; ++d) rows_[0].push_back(CharKey(static_cast<char>('0' + d), kDigitShift[d]));
  Shuffle(rows_[0]);
  // The fixed keys go in after the shuffle, which keeps esc first and back last; LayoutKeys relies
  // on the last key being the wide one.
  rows_[0].insert(rows_[0].begin(), MakeKey(kEsc, kEsc, L"esc", L"esc"));
  rows_[0].push_back(MakeKey(kBack, kBack, L"\u2190back", L"\u2190back"));

  for (char c = 'a'; c <= 'z'; ++c) rows_[1].push_back(CharKey(c, static_cast<char>(c - 'a' + 'A')));
  Shuffle(rows_[1]);

  // The "." key enters "." like the others enter their characters.
  static const char kPunctuation[][2] = {{'`', '~'}, {'/', '?'}, {',', '<'}, {'\\', '|'}, {'=', '+'}, {'.', '>'},
                                         {';', ':'}, {'[', '{'}, {'-', '_'}, {']', '}'}, {'\'', '"'}};
  for (const auto& pair : kPunctuation) rows_[2].push_back(CharKey(pair[0], pair[1]));
  Shuffle(rows_[2]);
  rows_[2].insert(rows_[2].begin(), MakeKey(kCaps, kCaps, L"caps", L"caps"));

  rows_[3].push_back(MakeKey(kShift, kShift, L"shift", L"shift"));
  rows_[3].push_back(MakeKey(' ', ' ', L"", L""));
  rows_[3].push_back(MakeKey(kEnter, kEnter, L"enter", L"enter"));
}

void TKeyBoard::LayoutKeys() {
  for (std::size_t i = 0; i < rows_[0].size(); ++i) {
    // Twelve keys: the last starts at 1 + 34 * 11 = 375 and is 68 wide, so it ends at 443, where
    // the other rows end too.
    const float left = 1 + 34.0f * static_cast<float>(i);
    rows_[0][i]->rect = {left, 1, left + (i + 1 == rows_[0].size() ? 68.0f : 34.0f), 34};
  }
  for (std::size_t k = 0; k < rows_[1].size(); ++k) {
    // The 26 letters fill two lines of 13; letter 13 wraps to left 1, top 67.
    const float left = 1 + 34.0f * static_cast<float>(k % 13), top = k < 13 ? 34.0f : 67.0f;
    rows_[1][k]->rect = {left, top, left + 34, top + 33};
  }
  for (std::size_t i = 0; i < rows_[2].size(); ++i) {
    const float left = i == 0 ? 1.0f : 69 + 34.0f * static_cast<float>(i - 1);
    rows_[2][i]->rect = {left, 100, i == 0 ? 69.0f : left + 34, 133};
  }
  const float row3[][2] = {{1, 103}, {103, 341}, {341, 443}};
  for (std::size_t i = 0; i < rows_[3].size() && i < 3; ++i) rows_[3][i]->rect = {row3[i][0], 133, row3[i][1], 166};
}

void TKeyBoard::InstallKillFocus() {
  SetOnKillFocus(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&TKeyBoard::OnLostFocus));
}

void TKeyBoard::OnLostFocus(void*) {
  // Focus that moves within the pop-up leaves its form active, so the keyboard stays open then.
  if (Popup != nullptr && !Popup->IsActiveWindow()) Popup->Hide();
}

const platform::gfx::Bitmap* TKeyBoard::Image(int id) {
  // The flag is set even if a picture fails to load, so the decoding is not tried again at each
  // draw; the entry stays null and MsgDraw skips it. The id must be 110 to 112, as it is not
  // checked.
  if (!imagesLoaded_) {
    for (int i = 0; i < 3; ++i) images_[i] = TPainter::LoadPngResource(110 + i);
    imagesLoaded_ = true;
  }
  return images_[id - 110].get();
}

void TKeyBoard::MsgDraw(void* renderTarget) {
  TPainter painter(renderTarget);
  painter.FillRect({0, 0, kWidth, kHeight}, {0.8667f, 0.8667f, 0.8667f, 1});
  platform::gfx::RenderTarget* target = painter.Target();
  for (const auto& row : rows_) {
    for (const auto& key : row) {
      const D2D_RECT_F& r = key->rect;
      int id = key->state == 1 ? 112 : key->state == 2 ? 110 : 111;
      // A toggle that is on overrides the mouse state, so it keeps the same image as a key under
      // the mouse.
      if ((key->code == kCaps && Caps) || (key->code == kShift && Shift)) id = 112;
      const platform::gfx::Bitmap* image = Image(id);
      if (image != nullptr && target != nullptr) {
        // Three slices: both 10-pixel ends kept, the middle stretched.
        const float iw = static_cast<float>(image->Width()), kh = r.bottom - r.top;
        const D2D_RECT_F src[3] = {{0, 0, 10, kh}, {10, 0, 20, kh}, {iw - 10, 0, iw, kh}};
        // For a key 34 wide the middle 10 source columns stretch to 14, for the back key to 48.
        const D2D_RECT_F dst[3] = {{r.left, r.top, r.left + 10, r.bottom},
                                   {r.left + 10, r.top, r.right - 10, r.bottom},
                                   {r.right - 10, r.top, r.right, r.bottom}};
        for (int s = 0; s < 3; ++s)
          target->DrawBitmap(*image, &dst[s], 1.0f, platform::gfx::Interpolation::Linear, &src[s]);
      }
      // Caps affects letters only, Shift every key, and both together do not cancel out.
      // MsgMouseDown uses the same test, so the label shown matches the code sent; change both
      // together.
      const bool shifted = Shift || (Caps && IsLowerLetter(key->code));
      painter.DrawText(shifted ? key->shiftLabel : key->label, r, PaletteColor(3), GetLoginIconFont()->Text13, 2, 2);
    }
  }
}

void TKeyBoard::MsgMouseMove(unsigned short, int x, int y) {
  for (auto& row : rows_)
    for (auto& key : row) key->state = Inside(key->rect, x, y) ? 1 : 0;
  RedrawLater();
}

void TKeyBoard::MsgMouseDown(unsigned short, int x, int y) {
  // -1 means no character key was hit. The loop runs through all keys to reset the others, and on
  // a shared edge the later key wins, so one code goes out. Caps and Shift only flip here and stay
  // on until clicked again.
  int send = -1;
  for (auto& row : rows_) {
    for (auto& key : row) {
      if (!Inside(key->rect, x, y)) {
        key->state = 0;
      } else if (key->code == kCaps) {
        Caps = !Caps;
      } else if (key->code == kShift) {
        Shift = !Shift;
      } else {
        key->state = 2;
        send = Shift || (Caps && IsLowerLetter(key->code)) ? key->shiftCode : key->code;
      }
    }
  }
  RedrawLater();
  // Last: the target may hide or close the form this keyboard lies on.
  if (send >= 0 && KeyTarget != nullptr && OnKey != nullptr)
    OnKey(KeyTarget, this, static_cast<unsigned char>(send));
}

}  // namespace logindesk
