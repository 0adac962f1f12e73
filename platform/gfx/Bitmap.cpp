// Bitmaps decoded from PNG bytes (cairo's libpng reader) or built from pixels.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "GfxInternal.h"

namespace platform::gfx {
namespace {

// The cursor that ReadPng moves through the caller's bytes. It borrows data without copying, so
// the buffer has to outlive the decode; pos never passes size.
struct PngReader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  // Comparing with what is left, rather than adding length to pos, cannot overflow. A truncated
  // file ends here as a read error, which FromPng sees in the surface's status.
  if (length > r->size - r->pos) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int kMaxSide = 16384;

}  // namespace

Bitmap::Impl::~Impl() {
  if (surface) cairo_surface_destroy(surface);
}

Bitmap::Bitmap() : impl_(std::make_unique<Impl>()) {}
Bitmap::~Bitmap() = default;

std::unique_ptr<Bitmap> Bitmap::FromPng(const void* data, size_t size) {
  if (!data || size < sizeof(kPngSignature) || std::memcmp(data, kPngSignature, sizeof(kPngSignature)) != 0)
    return nullptr;
  // The IHDR chunk follows the signature; refuse huge images before the
  // decoder allocates their pixels.
  const auto* b = static_cast<const uint8_t*>(data);
  // 33 bytes are the 8-byte signature plus a whole IHDR chunk: length 4, type 4, data 13, CRC 4.
  // The type therefore sits at offset 12, the width at 16 and the height at 20, all big-endian.
  if (size < 33 || std::memcmp(b + 12, "IHDR", 4) != 0) return nullptr;
  auto be32 = [b](size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
  };
  const uint32_t width = be32(16), height = be32(20);
  // Both the sides and the area are limited: 16384 x 4096 is exactly 2^26 pixels and passes, 16384
  // x 4097 is refused. The product is taken in 64 bits so that it cannot wrap.
  if (width == 0 || height == 0 || width > uint32_t{kMaxSide} || height > uint32_t{kMaxSide} ||
      uint64_t{width} * height > (uint64_t{1} << 26))
    return nullptr;
  PngReader reader{b, size, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
  // On failure cairo returns a surface in an error state rather than null, and that surface still
  // has to be destroyed.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // Draw in one format whatever the PNG was (RGB24 or A8 come back from cairo too).
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
    // Bitmap::Impl promises ARGB32 and PixelAt reads 32-bit pixels, so another format is painted
    // onto a new ARGB32 surface, which replaces the decoded one.
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    s = argb;
  }
  std::unique_ptr<Bitmap> bmp(new Bitmap());
  // Ownership passes to the Impl, whose destructor releases the surface.
  bmp->impl_->surface = s;
  return bmp;
}

std::unique_ptr<Bitmap> Bitmap::FromPngFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  // The whole file is read into memory first. An empty file gives zero bytes, which FromPng
  // refuses by its size check.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FromPng(bytes.data(), bytes.size());
}

// Takes straight-alpha 0xAARRGGBB pixels, tightly packed in rows of width values, and stores them
// premultiplied as cairo expects.
std::unique_ptr<Bitmap> Bitmap::FromPixels(int width, int height, const uint32_t* argb) {
  if (!argb || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_flush(s);
  uint8_t* base = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < height; ++y) {
    // Target rows are found through cairo's stride in bytes, source rows through width in pixels.
    auto* row = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = argb[static_cast<size_t>(y) * width + x];
      const uint32_t a = p >> 24;
      // Each channel is scaled by alpha, rounding down: 0x80FF4000 has a = 128, so r = 255 * 128 /
      // 255 = 128 and g = 64 * 128 / 255 = 32, stored as 0x80802000.
      const uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // Cairo has to be told that the pixels were written behind its back, or it may go on using
  // cached contents.
  cairo_surface_mark_dirty(s);
  std::unique_ptr<Bitmap> bmp(new Bitmap());
  bmp->impl_->surface = s;
  return bmp;
}

int Bitmap::Width() const { return cairo_image_surface_get_width(impl_->surface); }
int Bitmap::Height() const { return cairo_image_surface_get_height(impl_->surface); }
D2D_SIZE_F Bitmap::GetSize() const { return {static_cast<float>(Width()), static_cast<float>(Height())}; }

// Returns straight alpha, undoing the premultiplication. A point outside gives 0, the same value
// as a fully transparent pixel.
uint32_t Bitmap::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  cairo_surface_flush(impl_->surface);
  const uint8_t* base = cairo_image_surface_get_data(impl_->surface);
  const int stride = cairo_image_surface_get_stride(impl_->surface);
  const uint32_t p = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * stride)[x];
  const uint32_t a = p >> 24;
  if (a == 0) return 0;
  // Divides with rounding: at a = 128 a stored 32 becomes (32 * 255 + 64) / 128 = 64. At low alpha
  // the original channel values come back only approximately.
  auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

}  // namespace platform::gfx
