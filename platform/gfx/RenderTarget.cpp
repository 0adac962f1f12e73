// The render target on a cairo image surface. DIPs map to pixels through the
// DPI scale and the bound region's origin; the caller's transform is applied
// on top. Clips and layers are cairo save/restore and groups; the transform
// and antialias mode are kept here and applied before each primitive, so a
// clip pop never changes them.
#include <algorithm>
#include <cmath>

#include "GfxInternal.h"
#ifdef KORVANE_TEXT_RUN_WATCH
#include <mutex>
#include <thread>

#include "platform/gfx/TextRunWatch.h"
#endif

namespace platform::gfx {

#ifdef KORVANE_TEXT_RUN_WATCH
namespace {
// Guards the watch state below, which all targets and threads of the process share.
std::mutex watchLock;
bool watching = false;
std::vector<CutTextRun> watched;
// A record-only watch whose target has not begun its draw yet, and the
// thread that started it (whose paint it is).
bool recordOnlyPending = false;
std::thread::id recordOnlyThread;

// True once for the watch's record-only paint: at the first draw the
// watch's thread begins after it started while no other target of its drew.
bool ClaimRecordOnly(bool otherDrawing) {
  std::lock_guard<std::mutex> lock(watchLock);
  // Only one draw can claim the request, since the flag is cleared under the same lock that tested
  // it.
  if (!watching || !recordOnlyPending || otherDrawing || std::this_thread::get_id() != recordOnlyThread) return false;
  recordOnlyPending = false;
  return true;
}
// Targets between BeginDraw and EndDraw on this thread.
thread_local int drawsOpen = 0;

// Records a drawn run: cut when its glyphs reach more than a pixel past what
// it may show in (cr's clip, already narrowed to the layout box for a
// clipped draw), or when Pango shortened it. Runs that show nothing at all
// (scrolled away) are not recorded.
void NoteTextRun(cairo_t* cr, PangoLayout* pl, double x, double y, std::wstring_view text) {
  std::lock_guard<std::mutex> lock(watchLock);
  if (!watching) return;
  PangoRectangle ink, logical;
  pango_layout_get_extents(pl, &ink, &logical);
  // Text without ink, such as spaces, has nothing that could be cut.
  if (ink.width <= 0 || ink.height <= 0) return;
  const double l = x + PangoToDip(ink.x), t = y + PangoToDip(ink.y);
  const double r = l + PangoToDip(ink.width), b = t + PangoToDip(ink.height);
  double cl, ct, cr2, cb;
  // The clip comes back in user space under cr's current matrix, the same space as x and y, so
  // both boxes compare directly.
  cairo_clip_extents(cr, &cl, &ct, &cr2, &cb);
  const bool ellipsized = pango_layout_is_ellipsized(pl);
  const bool visible = r > cl && l < cr2 && b > ct && t < cb;
  constexpr double kSlack = 1.0;
  // The slack is in user units: against a clip that ends at 100, a run reaching 100.8 counts as
  // whole and one reaching 101.5 as cut.
  const bool cut = l < cl - kSlack || r > cr2 + kSlack || t < ct - kSlack || b > cb + kSlack;
  if (!visible) return;
  // Reported in the target's pixels (the caller's transform and the DPI
  // applied), so runs of different controls compare.
  auto device = [cr](double x0, double y0, double x1, double y1) {
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    // A mirroring transform swaps the corners, so they are put back in order.
    return D2D_RECT_F{static_cast<float>(std::min(x0, x1)), static_cast<float>(std::min(y0, y1)),
                      static_cast<float>(std::max(x0, x1)), static_cast<float>(std::max(y0, y1))};
  };
  watched.push_back({std::wstring(text), device(l, t, r, b), device(cl, ct, cr2, cb), ellipsized, cut || ellipsized});
}
}  // namespace

// Starting again discards what an earlier watch recorded. The calling thread is remembered because
// only its draws may claim a record-only watch.
void StartTextRunWatch(WatchedPaint paint) {
  std::lock_guard<std::mutex> lock(watchLock);
  watching = true;
  recordOnlyPending = paint == WatchedPaint::RecordOnly;
  recordOnlyThread = std::this_thread::get_id();
  watched.clear();
}

// Ends the watch and hands over the runs, either all of them or just those marked cut. The list is
// emptied, so a second call returns nothing.
std::vector<CutTextRun> StopTextRunWatch(bool everyRun) {
  std::lock_guard<std::mutex> lock(watchLock);
  watching = false;
  recordOnlyPending = false;
  std::vector<CutTextRun> out;
  for (CutTextRun& run : watched)
    if (everyRun || run.cut) out.push_back(std::move(run));
  watched.clear();
  return out;
}

bool TextRunWatchActive() {
  std::lock_guard<std::mutex> lock(watchLock);
  return watching;
}
#endif

// State behind one target. Between BeginDraw and EndDraw cr carries one saved state for the draw
// itself plus one for each stack entry, and these have to be undone in reverse order.
struct RenderTarget::Impl {
  enum class Push { Clip, Layer };
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  AlphaMode alpha = AlphaMode::Premultiplied;
  float dpiX = 96, dpiY = 96;
  RECT region{};
  D2D_MATRIX_3X2_F transform{};
  AntialiasMode antialias = AntialiasMode::PerPrimitive;
  bool drawing = false;
  // This draw only records its texts (TextRunWatch.h): it leaves the pixels.
  bool recordOnly = false;
  // The first failure of a draw, which EndDraw returns; drawing calls themselves report nothing.
  int error = 0;
  struct Entry {
    Push kind;
    float opacity;
    bool grouped;  // a layer drawn into a group (a record-only draw makes none)
  };
  std::vector<Entry> stack;

  // Either handle can be null, as when CreateImageTarget gives up before creating the context.
  ~Impl() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }
  int Width() const { return cairo_image_surface_get_width(surface); }
  int Height() const { return cairo_image_surface_get_height(surface); }

  // Maps DIPs to surface pixels: at 144 DPI with region.left = 100, x = 10 lands on 10 * 1.5 + 100
  // = 115.
  cairo_matrix_t Base() const {
    cairo_matrix_t m;
    cairo_matrix_init(&m, dpiX / 96.0, 0, 0, dpiY / 96.0, region.left, region.top);
    return m;
  }
  // Device matrix for DIP drawing with the caller's transform. False for a
  // singular or non-finite transform, under which nothing can be drawn (cairo
  // would put the whole context in error).
  bool Apply() {
    cairo_matrix_t user, base = Base(), full;
    cairo_matrix_init(&user, transform._11, transform._12, transform._21, transform._22, transform._31, transform._32);
    // Cairo applies the first factor first, so the caller's transform works in DIPs, before the
    // DPI scale and region offset.
    cairo_matrix_multiply(&full, &user, &base);
    cairo_matrix_t inverse = full;
    const double parts[] = {full.xx, full.yx, full.xy, full.yy, full.x0, full.y0};
    for (double v : parts)
      if (!std::isfinite(v) || std::fabs(v) > 1e7) return false;
    // The inverse itself is not used; the inversion only tests for a singular matrix before cr is
    // touched.
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
    cairo_set_matrix(cr, &full);
    cairo_set_antialias(cr, antialias == AntialiasMode::Aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    return true;
  }
  // The gate in front of the primitives. Drawing outside BeginDraw is recorded as an error, while
  // an unusable transform just makes the primitive draw nothing.
  bool Ready() {
    if (!drawing) {
      error = error ? error : kErrWrongState;
      return false;
    }
    return Apply();
  }
  // Ready, and this draw changes pixels.
  bool Paints() { return Ready() && !recordOnly; }
  // Clips everything until the matching pop (a push under a singular transform).
  void ClipEmpty() {
    // Apply has failed when this is called, so the matrix left on cr is from earlier; the identity
    // gives the empty rectangle a known space.
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, 0, 0);
    cairo_clip(cr);
  }
  void Source(const SolidBrush& b) {
    const D3DCOLORVALUE c = b.GetColor();
    auto cl = [](float v) { return std::clamp(static_cast<double>(v), 0.0, 1.0); };
    // The colour's alpha and the brush's opacity multiply: 0.5 and 0.5 paint at 0.25.
    cairo_set_source_rgba(cr, cl(c.r), cl(c.g), cl(c.b), cl(c.a) * cl(b.GetOpacity()));
  }
  // Strokes the path already on cr and uses it up, so the path has to be built before the call.
  void Stroke(const SolidBrush& b, float width, const StrokeStyle* style) {
    // A zero, negative or non-finite width draws nothing. The path is still cleared, as it would
    // be after a real stroke.
    const double w = std::isfinite(width) && width > 0 ? width : 0;
    if (w == 0) {
      cairo_new_path(cr);
      return;
    }
    cairo_set_line_width(cr, w);
    StrokeStyleProperties p = style ? style->Properties() : StrokeStyleProperties{};
    auto cap = [](CapStyle c) {
      switch (c) {
        case CapStyle::Square: return CAIRO_LINE_CAP_SQUARE;
        case CapStyle::Round: return CAIRO_LINE_CAP_ROUND;
        default: return CAIRO_LINE_CAP_BUTT;  // triangle caps are drawn flat
      }
    };
    switch (p.lineJoin) {
      case LineJoin::Bevel: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
      case LineJoin::Round: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
      default: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
    }
    // A miter limit below 1 has no meaning, as a miter is never shorter than the line is wide.
    cairo_set_miter_limit(cr, std::max(1.0f, p.miterLimit));
    // Dash lengths alternate on and off in multiples of the stroke width, and are scaled to DIPs
    // further down: Dash at width 3 becomes {6, 6}.
    std::vector<double> dashes;
    switch (p.dashStyle) {
      case DashStyle::Dash: dashes = {2, 2}; break;
      case DashStyle::Dot: dashes = {0, 2}; break;
      case DashStyle::DashDot: dashes = {2, 2, 0, 2}; break;
      case DashStyle::DashDotDot: dashes = {2, 2, 0, 2, 0, 2}; break;
      case DashStyle::Custom:
        if (style)
          for (float d : style->CustomDashes()) dashes.push_back(std::isfinite(d) ? std::max(0.0f, d) : 0.0);
        break;
      case DashStyle::Solid: break;
    }
    double total = 0;
    for (double d : dashes) total += d;
    // Cairo puts the context in error for a pattern whose lengths are all zero, so such a custom
    // pattern is drawn as a solid line.
    if (!dashes.empty() && total > 0) {
      // Even entries are the drawn parts. A flat Dot goes from {0, 2} to {1, 2}, which at width 4
      // is 4 on and 8 off; round or square caps show zero-length dashes by themselves.
      CapStyle dashCap = p.dashCap;
      // Dots are zero-length dashes; with flat caps they would vanish, so
      // they are drawn square, one stroke width long.
      for (size_t i = 0; i < dashes.size(); i += 2)
        if (dashes[i] == 0 && dashCap == CapStyle::Flat) dashes[i] = 1;
      for (double& d : dashes) d *= w;
      cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), p.dashOffset * w);
      cairo_set_line_cap(cr, cap(dashCap));
    } else {
      cairo_set_dash(cr, nullptr, 0, 0);
      // Cairo has a single cap setting for both ends of a line, so the start cap serves for both.
      cairo_set_line_cap(cr, cap(p.startCap));
    }
    Source(b);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  void RoundedPath(const D2D1_ROUNDED_RECT& rr) {
    const D2D_RECT_F& r = rr.rect;
    const double w = r.right - r.left, h = r.bottom - r.top;
    // Radii stop at half a side so that opposite corners cannot overlap: a rectangle 20 wide with
    // radius 15 gets 10.
    const double rx = std::clamp(static_cast<double>(std::fabs(rr.radiusX)), 0.0, std::fabs(w) / 2);
    const double ry = std::clamp(static_cast<double>(std::fabs(rr.radiusY)), 0.0, std::fabs(h) / 2);
    cairo_new_path(cr);
    // Without a radius in both directions the corners are square. Going on would scale by zero,
    // which makes cairo's matrix singular.
    if (rx <= 0 || ry <= 0) {
      cairo_rectangle(cr, r.left, r.top, w, h);
      return;
    }
    auto corner = [&](double cx, double cy, double a0) {
      // The unit circle is stretched only while the arc is added. Restoring brings the matrix back
      // but keeps the path, so a later stroke has an even pen width.
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, rx, ry);
      cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
      cairo_restore(cr);
    };
    // Clockwise from the top right corner; cairo_arc joins each arc to the previous one with a
    // straight line, which forms the sides.
    corner(r.right - rx, r.top + ry, -M_PI / 2);
    corner(r.right - rx, r.bottom - ry, 0);
    corner(r.left + rx, r.bottom - ry, M_PI / 2);
    corner(r.left + rx, r.top + ry, M_PI);
    cairo_close_path(cr);
  }
  void EllipsePath(const D2D1_ELLIPSE& e) {
    cairo_new_path(cr);
    const double rx = std::fabs(e.radiusX), ry = std::fabs(e.radiusY);
    // Leaves an empty path, so the fill or stroke that follows draws nothing.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, e.point.x, e.point.y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_close_path(cr);
  }
  // The device-space bounding box of a DIP rectangle under the current matrix.
  void ClipToDeviceBox(const D2D_RECT_F& rect, bool aliased) {
    // All four corners are mapped, since any of them can be the extreme once rotated: a 10 x 10
    // square turned by 45 degrees clips to a box about 14.14 wide. Apply has to have set the
    // matrix first.
    double xs[4] = {rect.left, rect.right, rect.right, rect.left};
    double ys[4] = {rect.top, rect.top, rect.bottom, rect.bottom};
    double l = 1e30, t = 1e30, r = -1e30, b = -1e30;
    for (int i = 0; i < 4; ++i) {
      cairo_user_to_device(cr, &xs[i], &ys[i]);
      l = std::min(l, xs[i]);
      r = std::max(r, xs[i]);
      t = std::min(t, ys[i]);
      b = std::max(b, ys[i]);
    }
    // The box is now in pixels, so the identity has to be in force before it becomes a path. Later
    // primitives set their own matrix again through Ready.
    cairo_identity_matrix(cr);
    if (aliased) {
      // Aliased clips fall on whole pixels: edges at 10.4 and 20.6 become 10 and 21.
      l = std::round(l);
      t = std::round(t);
      r = std::round(r);
      b = std::round(b);
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, l, t, std::max(0.0, r - l), std::max(0.0, b - t));
    cairo_set_antialias(cr, aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    cairo_clip(cr);
  }
  // Undoes the newest push; the stack must not be empty.
  void PopOne() {
    Entry e = stack.back();
    stack.pop_back();
    if (e.grouped) {
      cairo_pop_group_to_source(cr);
      // The group is painted as one picture, so shapes that overlap inside a half-transparent
      // layer do not show through each other.
      cairo_paint_with_alpha(cr, std::clamp(static_cast<double>(e.opacity), 0.0, 1.0));
    }
    // Comes after the paint, because the restore removes the clip that has to bound the layer.
    cairo_restore(cr);
  }
};

RenderTarget::RenderTarget() : impl_(std::make_unique<Impl>()) {}
RenderTarget::~RenderTarget() = default;

namespace {
bool SizeOk(int w, int h) {
  // The area is computed in 64 bits and limited as well: 16384 x 16384 is exactly 2^28 and passes,
  // while 32767 x 32767 is refused although each side is allowed.
  return w > 0 && h > 0 && w <= 32767 && h <= 32767 && static_cast<int64_t>(w) * h <= (int64_t{1} << 28);
}
}  // namespace

std::unique_ptr<RenderTarget> RenderTarget::CreateImageTarget(int widthPx, int heightPx, float dpiX, float dpiY,
                                                              AlphaMode alpha) {
  if (!SizeOk(widthPx, heightPx)) return nullptr;
  std::unique_ptr<RenderTarget> t(new RenderTarget());
  Impl& d = *t->impl_;
  d.alpha = alpha;
  // A target that ignores alpha gets RGB24, in which the top byte of a pixel carries no meaning;
  // ReadPixel takes account of that.
  d.surface = cairo_image_surface_create(alpha == AlphaMode::Ignore ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                         widthPx, heightPx);
  // Dropping t here also destroys the failed surface through the Impl destructor.
  if (cairo_surface_status(d.surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  d.cr = cairo_create(d.surface);
  t->SetDpi(dpiX, dpiY);
  d.region = {0, 0, widthPx, heightPx};
  return t;
}

bool RenderTarget::Resize(int widthPx, int heightPx) {
  Impl& d = *impl_;
  // A resize replaces the context, which would lose the saved states and groups of a running draw,
  // so it is refused until EndDraw.
  if (d.drawing || !SizeOk(widthPx, heightPx)) return false;
  if (widthPx != d.Width() || heightPx != d.Height()) {
    // The new surface is complete before the old one is released, so a failed resize leaves the
    // target as it was.
    cairo_surface_t* s = cairo_image_surface_create(cairo_image_surface_get_format(d.surface), widthPx, heightPx);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      return false;
    }
    cairo_t* cr = cairo_create(s);
    // Old contents stay at the top left. Growing adds blank pixels, shrinking cuts off the right
    // and bottom.
    cairo_set_source_surface(cr, d.surface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(d.cr);
    cairo_surface_destroy(d.surface);
    d.surface = s;
    d.cr = cr;
    // The copy used SOURCE to take alpha over unchanged; drawing expects normal blending.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  // Any earlier BindRegion is forgotten, even when the size did not change.
  d.region = {0, 0, widthPx, heightPx};
  return true;
}

bool RenderTarget::BindRegion(const RECT& px) {
  Impl& d = *impl_;
  if (d.drawing) return false;
  // Cuts the region to the surface: on 800 x 600, {-10, 20, 900, 700} becomes {0, 20, 800, 600}.
  RECT r{std::clamp(px.left, 0, d.Width()), std::clamp(px.top, 0, d.Height()), std::clamp(px.right, 0, d.Width()),
         std::clamp(px.bottom, 0, d.Height())};
  // An inverted rectangle becomes an empty one, under which a draw changes no pixels.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  d.region = r;
  return true;
}

RECT RenderTarget::GetBoundRegion() const { return impl_->region; }

void RenderTarget::SetDpi(float dpiX, float dpiY) {
  // Values that could not serve as a scale or divisor fall back to 96, one pixel per DIP.
  impl_->dpiX = std::isfinite(dpiX) && dpiX > 0 ? dpiX : 96;
  impl_->dpiY = std::isfinite(dpiY) && dpiY > 0 ? dpiY : 96;
}
void RenderTarget::GetDpi(float& dpiX, float& dpiY) const {
  dpiX = impl_->dpiX;
  dpiY = impl_->dpiY;
}
// The bound region's size in DIPs, not the surface's: a region 300 pixels wide at 144 DPI is 200.
// GetPixelSize gives the whole surface in pixels.
D2D_SIZE_F RenderTarget::GetSize() const {
  const RECT& r = impl_->region;
  return {static_cast<float>((r.right - r.left) * 96.0 / impl_->dpiX),
          static_cast<float>((r.bottom - r.top) * 96.0 / impl_->dpiY)};
}
SIZE RenderTarget::GetPixelSize() const { return {impl_->Width(), impl_->Height()}; }

void RenderTarget::BeginDraw() {
  Impl& d = *impl_;
  // A nested call does not start anew: the running draw goes on, and its EndDraw returns the
  // error.
  if (d.drawing) {
    d.error = kErrWrongState;
    return;
  }
  d.drawing = true;
#ifdef KORVANE_TEXT_RUN_WATCH
  // Has to precede the increment, so that the count covers other targets only and not this one.
  d.recordOnly = ClaimRecordOnly(drawsOpen > 0);
  ++drawsOpen;
#endif
  d.error = 0;
  // Each draw starts with the identity transform, while the antialias mode carries over from the
  // previous one.
  d.transform = {};
  // Matched by the restore in EndDraw, which lifts the region clip.
  cairo_save(d.cr);
  // The region is in pixels, so the clip is set without the DPI scale.
  cairo_identity_matrix(d.cr);
  cairo_new_path(d.cr);
  cairo_rectangle(d.cr, d.region.left, d.region.top, d.region.right - d.region.left, d.region.bottom - d.region.top);
  cairo_clip(d.cr);
}

int RenderTarget::EndDraw() {
  Impl& d = *impl_;
  if (!d.drawing) return kErrWrongState;
  int result = d.error;
  // Pushes left open are unwound so that their layers still reach the surface. An earlier error
  // takes precedence over the unbalanced one.
  if (!d.stack.empty()) {
    result = result ? result : kErrUnbalancedPush;
    while (!d.stack.empty()) d.PopOne();
  }
  // Only after the stack is empty does this restore match the save made in BeginDraw.
  cairo_restore(d.cr);
  d.drawing = false;
#ifdef KORVANE_TEXT_RUN_WATCH
  --drawsOpen;
  d.recordOnly = false;
#endif
  if (cairo_status(d.cr) != CAIRO_STATUS_SUCCESS) {
    // A cairo context in error stays in error: start a fresh one.
    cairo_destroy(d.cr);
    d.cr = cairo_create(d.surface);
    result = result ? result : kErrDrawFailed;
  }
  cairo_surface_flush(d.surface);
  d.error = 0;
  return result;
}

bool RenderTarget::IsDrawing() const { return impl_->drawing; }

void RenderTarget::Clear(const D3DCOLORVALUE& c) {
  Impl& d = *impl_;
  if (!d.Paints()) return;
  cairo_save(d.cr);
  cairo_identity_matrix(d.cr);
  // SOURCE replaces the pixels, alpha included, where normal blending would let old ones show
  // through a transparent colour. The region and pushed clips still bound the paint.
  cairo_set_operator(d.cr, CAIRO_OPERATOR_SOURCE);
  d.Source(SolidBrush(c));
  cairo_paint(d.cr);
  cairo_restore(d.cr);
}

// Takes effect with the next primitive or push. The matrix is stored unchecked; Apply tests it
// when it is used.
void RenderTarget::SetTransform(const D2D_MATRIX_3X2_F& m) { impl_->transform = m; }
void RenderTarget::GetTransform(D2D_MATRIX_3X2_F& m) const { m = impl_->transform; }
void RenderTarget::SetAntialiasMode(AntialiasMode mode) { impl_->antialias = mode; }
AntialiasMode RenderTarget::GetAntialiasMode() const { return impl_->antialias; }

void RenderTarget::FillRectangle(const D2D_RECT_F& r, const SolidBrush& brush) {
  Impl& d = *impl_;
  if (!d.Paints()) return;
  cairo_new_path(d.cr);
  cairo_rectangle(d.cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  d.Source(brush);
  cairo_fill(d.cr);
}

void RenderTarget::DrawRectangle(const D2D_RECT_F& r, const SolidBrush& brush, float width, const StrokeStyle* style) {
  Impl& d = *impl_;
  // The matrix is set before the path is built, because cairo transforms points as they are added.
  if (!d.Paints()) return;
  cairo_new_path(d.cr);
  cairo_rectangle(d.cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  d.Stroke(brush, width, style);
}

void RenderTarget::FillRoundedRectangle(const D2D1_ROUNDED_RECT& rr, const SolidBrush& brush) {
  Impl& d = *impl_;
  if (!d.Paints()) return;
  d.RoundedPath(rr);
  d.Source(brush);
  cairo_fill(d.cr);
}

void RenderTarget::DrawRoundedRectangle(const D2D1_ROUNDED_RECT& rr, const SolidBrush& brush, float width,
                                        const StrokeStyle* style) {
  Impl& d = *impl_;
  if (!d.Paints()) return;
  d.RoundedPath(rr);
  d.Stroke(brush, width, style);
}

void RenderTarget::FillEllipse(const D2D1_ELLIPSE& e, const SolidBrush& brush) {
  Impl& d = *impl_;
  if (!d.Paints()) return;
  d.EllipsePath(e);
  d.Source(brush);
  cairo_fill(d.cr);
}

void RenderTarget::DrawEllipse(const D2D1_ELLIPSE& e, const SolidBrush& brush, float width, const StrokeStyle* style) {
  Impl& d = *impl_;
  if (!d.Paints()) return;
  d.EllipsePath(e);
  d.Stroke(brush, width, style);
}

void RenderTarget::DrawLine(D2D_POINT_2F p0, D2D_POINT_2F p1, const SolidBrush& brush, float width,
                            const StrokeStyle* style) {
  Impl& d = *impl_;
  if (!d.Paints()) return;
  cairo_new_path(d.cr);
  cairo_move_to(d.cr, p0.x, p0.y);
  cairo_line_to(d.cr, p1.x, p1.y);
  d.Stroke(brush, width, style);
}

void RenderTarget::FillGeometry(const PathGeometry& g, const SolidBrush& brush) {
  Impl& d = *impl_;
  if (!d.Paints()) return;
  g.impl().Replay(d.cr);
  cairo_set_fill_rule(d.cr, g.GetFillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  d.Source(brush);
  cairo_fill(d.cr);
  // The other fills do not set a rule and rely on cairo's default, so it is put back.
  cairo_set_fill_rule(d.cr, CAIRO_FILL_RULE_WINDING);
}

void RenderTarget::DrawGeometry(const PathGeometry& g, const SolidBrush& brush, float width, const StrokeStyle* style) {
  Impl& d = *impl_;
  if (!d.Paints()) return;
  g.impl().Replay(d.cr);
  d.Stroke(brush, width, style);
}

void RenderTarget::DrawBitmap(const Bitmap& bitmap, const D2D_RECT_F* destRect, float opacity, Interpolation mode,
                              const D2D_RECT_F* srcRect) {
  Impl& d = *impl_;
  if (!d.Paints()) return;
  const float bw = static_cast<float>(bitmap.Width()), bh = static_cast<float>(bitmap.Height());
  D2D_RECT_F src = srcRect ? *srcRect : D2D_RECT_F{0, 0, bw, bh};
  D2D_RECT_F dst = destRect ? *destRect : D2D_RECT_F{0, 0, bw, bh};
  const double sw = src.right - src.left, sh = src.bottom - src.top;
  const double dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  // Nothing to show, and the scale below divides by the source size.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  cairo_save(d.cr);
  cairo_new_path(d.cr);
  cairo_rectangle(d.cr, dst.left, dst.top, dw, dh);
  // Painting covers everything inside the clip, so the destination rectangle is what limits the
  // bitmap.
  cairo_clip(d.cr);
  cairo_translate(d.cr, dst.left, dst.top);
  cairo_scale(d.cr, dw / sw, dh / sh);
  // With src {10, 0, 30, 20} and a dst 40 wide at left = 100, the scale is 2: bitmap column 10
  // lands at 100 and column 30 at 140.
  cairo_set_source_surface(d.cr, bitmap.impl().surface, -src.left, -src.top);
  cairo_pattern_t* pat = cairo_get_source(d.cr);
  // Repeats the edge pixels, so that smooth scaling does not blend the border with transparency.
  // Extend and filter belong to the pattern, so they are set after the source.
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pat, mode == Interpolation::NearestNeighbor ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
  cairo_paint_with_alpha(d.cr, std::clamp(static_cast<double>(opacity), 0.0, 1.0));
  cairo_restore(d.cr);
}

void RenderTarget::DrawTarget(const RenderTarget& source, D2D_POINT_2F origin) {
  Impl& d = *impl_;
  const Impl& src = *source.impl_;
  // A target cannot be its own source, and one still drawing may hold layers that have not reached
  // its surface.
  if (&src == &d || src.drawing || !d.Paints()) return;
  cairo_surface_flush(src.surface);
  cairo_save(d.cr);
  cairo_translate(d.cr, origin.x, origin.y);
  // Source pixels are sized by the source's own DPI. When both targets are at 144, 96 / 144 here
  // cancels the 144 / 96 of Base and pixels copy one to one.
  cairo_scale(d.cr, 96.0 / src.dpiX, 96.0 / src.dpiY);
  cairo_set_source_surface(d.cr, src.surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(d.cr), CAIRO_FILTER_NEAREST);
  // Replaces what lies underneath, alpha included, rather than blending over it. The filled
  // rectangle confines this to the source's area.
  cairo_set_operator(d.cr, CAIRO_OPERATOR_SOURCE);
  cairo_new_path(d.cr);
  cairo_rectangle(d.cr, 0, 0, src.Width(), src.Height());
  cairo_fill(d.cr);
  cairo_restore(d.cr);
}

void RenderTarget::DrawText(std::wstring_view text, const TextFormat& format, const D2D_RECT_F& rect,
                            const SolidBrush& brush, unsigned options) {
  // Lays the text out afresh on each call; text drawn repeatedly can keep a TextLayout and go to
  // DrawTextLayout directly. An inverted rectangle counts as size 0.
  TextLayout layout(text, format, std::max(0.0f, rect.right - rect.left), std::max(0.0f, rect.bottom - rect.top));
  DrawTextLayout({rect.left, rect.top}, layout, brush, options);
}

void RenderTarget::DrawTextLayout(D2D_POINT_2F origin, const TextLayout& layout, const SolidBrush& brush,
                                  unsigned options) {
  Impl& d = *impl_;
  // Ready and not Paints, since a record-only draw still has to lay out the text and note it.
  if (!d.Ready()) return;
  // Get may rebuild a dirty layout, which changes the Impl although the drawing is logically
  // const.
  TextLayout::Impl& li = const_cast<TextLayout::Impl&>(layout.impl());
  PangoLayout* pl = li.Get();
  cairo_save(d.cr);
  // The clip is set before the run is noted, because NoteTextRun judges the cut by cr's clip.
  if (options & kDrawTextClip) {
    cairo_new_path(d.cr);
    cairo_rectangle(d.cr, origin.x, origin.y, li.maxWidth, li.maxHeight);
    cairo_clip(d.cr);
  }
  cairo_new_path(d.cr);
  cairo_move_to(d.cr, origin.x + li.dx, origin.y + li.dy);
  d.Source(brush);
#ifdef KORVANE_TEXT_RUN_WATCH
  NoteTextRun(d.cr, pl, origin.x + li.dx, origin.y + li.dy, li.text);
#endif
  if (!d.recordOnly) pango_cairo_show_layout(d.cr, pl);
  cairo_restore(d.cr);
}

void RenderTarget::PushAxisAlignedClip(const D2D_RECT_F& rect, AntialiasMode mode) {
  Impl& d = *impl_;
  // Tests drawing alone, not Ready: a push under an unusable transform still needs a stack entry,
  // or its pop would remove someone else's.
  if (!d.drawing) {
    d.error = d.error ? d.error : kErrWrongState;
    return;
  }
  // Saved before the clip is narrowed, as cairo can only widen a clip again by restoring.
  cairo_save(d.cr);
  if (d.Apply())
    d.ClipToDeviceBox(rect, mode == AntialiasMode::Aliased);
  else
    d.ClipEmpty();
  d.stack.push_back({Impl::Push::Clip, 1.0f, false});
}

void RenderTarget::PopAxisAlignedClip() {
  Impl& d = *impl_;
  if (!d.drawing) return;
  // A pop of the wrong kind is recorded as an error but still removes the top entry; only an empty
  // stack leaves nothing to undo.
  if (d.stack.empty() || d.stack.back().kind != Impl::Push::Clip) {
    d.error = d.error ? d.error : kErrUnbalancedPush;
    if (d.stack.empty()) return;
  }
  d.PopOne();
}

void RenderTarget::PushLayer(const D2D_RECT_F& bounds, float opacity) {
  Impl& d = *impl_;
  if (!d.drawing) {
    d.error = d.error ? d.error : kErrWrongState;
    return;
  }
  cairo_save(d.cr);
  if (d.Apply())
    d.ClipToDeviceBox(bounds, false);
  else
    d.ClipEmpty();
  // The group starts inside the new clip, so it is limited to the layer's bounds.
  if (!d.recordOnly) cairo_push_group(d.cr);
  // The entry remembers whether a group was opened, so PopOne pops one only where it exists. A
  // non-finite opacity counts as opaque.
  d.stack.push_back({Impl::Push::Layer, std::isfinite(opacity) ? opacity : 1.0f, !d.recordOnly});
}

void RenderTarget::PopLayer() {
  Impl& d = *impl_;
  if (!d.drawing) return;
  // Follows the same rule as PopAxisAlignedClip: a mismatch is noted, and the top entry goes
  // anyway.
  if (d.stack.empty() || d.stack.back().kind != Impl::Push::Layer) {
    d.error = d.error ? d.error : kErrUnbalancedPush;
    if (d.stack.empty()) return;
  }
  d.PopOne();
}

void RenderTarget::Flush() { cairo_surface_flush(impl_->surface); }

uint32_t RenderTarget::ReadPixel(int x, int y) const {
  const Impl& d = *impl_;
  if (x < 0 || y < 0 || x >= d.Width() || y >= d.Height()) return 0;
  cairo_surface_flush(d.surface);
  const uint8_t* base = cairo_image_surface_get_data(d.surface);
  const int stride = cairo_image_surface_get_stride(d.surface);
  uint32_t p = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * stride)[x];
  // RGB24 leaves the top byte undefined, so the pixel is reported as opaque and its channels need
  // no division.
  if (d.alpha == AlphaMode::Ignore) return p | 0xFF000000u;
  const uint32_t a = p >> 24;
  if (a == 0) return 0;
  // Turns premultiplied channels back to straight ones with rounding: at a = 128 a stored 64
  // becomes (64 * 255 + 64) / 128 = 128.
  auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

bool RenderTarget::SavePng(const std::string& path) const {
  cairo_surface_flush(impl_->surface);
  return cairo_surface_write_to_png(impl_->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// The pointer is borrowed from the surface and becomes invalid when Resize changes the size or the
// target is destroyed. Rows lie Stride() bytes apart, and colours stay premultiplied on a target
// with alpha.
const uint8_t* RenderTarget::Pixels() const {
  cairo_surface_flush(impl_->surface);
  return cairo_image_surface_get_data(impl_->surface);
}

int RenderTarget::Stride() const { return cairo_image_surface_get_stride(impl_->surface); }

}  // namespace platform::gfx
