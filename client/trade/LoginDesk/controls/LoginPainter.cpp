/*
 * Holds the one block of text formats shared by the login windows and adds drawing helpers to the
 * kit's painter. InstallLoginIconFont fills the block and has to run before anything draws with
 * its formats; ReleaseLoginIconFont empties it again. The icon flag in the block decides whether
 * DrawLoginIcon draws at all.
 */
#include "LoginPainter.h"

#include <filesystem>

#include "EmbeddedResource.h"
#include "platform/gfx/Gfx.h"

namespace logindesk {

namespace gfx = platform::gfx;

LoginIconFont* GetLoginIconFont() {
  static LoginIconFont block;
  return &block;
}

bool InstallLoginIconFont(const std::string& installDir) {
  LoginIconFont* block = GetLoginIconFont();
  gfx::TextFormat** formats[] = {&block->Text8,  &block->Text11, &block->Text13, &block->Text14,
                                 &block->Text15, &block->Text17, &block->Text21, &block->Text23};
  const float sizes[] = {8, 11, 13, 14, 15, 17, 21, 23};
  // Formats and sizes pair up by index, so a new size goes into both arrays and into the release
  // list. Existing formats are kept, so calling again only tries the icon font anew.
  for (std::size_t i = 0; i < std::size(formats); ++i)
    if (*formats[i] == nullptr)
      *formats[i] = new gfx::TextFormat(L"SimSun", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal,
                                        gfx::FontStretch::Normal, sizes[i], L"en-us");
  const std::string path = installDir + "/config/iconfont.ttf";
  std::error_code error;
  // The error_code overload reports a failed lookup as false instead of throwing.
  block->IconFile = std::filesystem::is_regular_file(path, error) && gfx::AddFontFile(path);
  return block->IconFile;
}

void ReleaseLoginIconFont() {
  LoginIconFont* block = GetLoginIconFont();
  for (gfx::TextFormat** f : {&block->Text8, &block->Text11, &block->Text13, &block->Text14, &block->Text15,
                              &block->Text17, &block->Text21, &block->Text23}) {
    // Nulling each pointer makes a second release harmless and lets a later install create the
    // formats again. Copies of these pointers kept elsewhere dangle from here on.
    delete *f;
    *f = nullptr;
  }
  block->IconFile = false;
}

void TPainter::DrawBitmap(const gfx::Bitmap* bitmap, float x, float y, float sx, float sy, float opacity) {
  if (bitmap == nullptr || Target() == nullptr) return;
  // A 20 by 10 bitmap at (5, 5) with scales 1.5 and 2 fills (5, 5) to (35, 25).
  const D2D_RECT_F dest{x, y, x + static_cast<float>(bitmap->Width()) * sx,
                        y + static_cast<float>(bitmap->Height()) * sy};
  Target()->DrawBitmap(*bitmap, &dest, opacity, gfx::Interpolation::Linear);
}

int TPainter::DrawTextLayout(const wchar_t* text, const D2D_RECT_F& r, const D3DCOLORVALUE& colour,
                             gfx::TextFormat* format, int hAlign) {
  if (text == nullptr || text[0] == 0) return 0;
  return DrawTextEx(text, r, colour, format, hAlign, 2);
}

void TPainter::StrokeRect(const D2D_RECT_F& r, const D3DCOLORVALUE& colour, float width) {
  gfx::RenderTarget* target = Target();
  if (target == nullptr) return;
  // The mode belongs to the target, so it is put back for whatever is drawn next.
  const gfx::AntialiasMode saved = target->GetAntialiasMode();
  target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  target->DrawRectangle(r, gfx::SolidBrush(colour), width);
  target->SetAntialiasMode(saved);
}

void TPainter::DrawLoginIcon(std::uint16_t code, const D2D_RECT_F& r, const D3DCOLORVALUE& colour,
                             gfx::TextFormat* format) {
  // The codes lie in Unicode's private use area, so another font would show a missing-glyph box or
  // an unrelated sign.
  if (!GetLoginIconFont()->IconFile) return;
  DrawGlyph(code, r, colour, format);
}

std::unique_ptr<gfx::Bitmap> TPainter::LoadPngResource(int id) {
  // Every call decodes afresh and hands the bitmap to the caller, so repeated drawing should keep
  // the result, as the keyboard does.
  const EmbeddedResource* png = FindEmbeddedResource(id);
  if (png == nullptr) return nullptr;
  return gfx::Bitmap::FromPng(png->data, png->size);
}

}  // namespace logindesk
