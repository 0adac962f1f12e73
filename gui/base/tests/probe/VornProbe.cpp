// A child process for the cases that end or configure the whole process:
// closing the last form, ending every loop level, the DPI read at start-up,
// a real window under X11.
// Usage: vornlib_probe <scenario> <installation folder>. Writes findings to
// <folder>/probe.txt; the exit code is the verdict the test checks.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Internals.h"
#include "korvane/VornLib.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"
#ifdef KORVANE_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

FILE* g_out = stdout;

class Fill : public VLCtrl {
 protected:
  void OnDraw(void* target, char) override {
    float w, h;
    GetSize(w, h);
    D3DCOLORVALUE c;
    GetBgColor(c);
    static_cast<platform::gfx::RenderTarget*>(target)->FillRectangle({0, 0, w, h}, platform::gfx::SolidBrush(c));
  }
};

class QuitForm : public VLForm {
 public:
  QuitForm() : VLForm(nullptr) {}

 protected:
  void OnUserMsg(unsigned int, uint64_t, uint64_t) override { VL_QuitLoop(); }
};

void RunUntilIdle(QuitForm* f) {
  f->PostUserMsg(5000, 0, 0);
  VL_MsgLoop();
}

// VL_QuitLoopEx from a nested level ends that level and the outer one, and
// any level started later returns at once. Exit 0 when all of that holds.
class NestingQuitForm : public VLForm {
 public:
  NestingQuitForm() : VLForm(nullptr) {}
  std::string order;

 protected:
  void OnUserMsg(unsigned int, uint64_t p1, uint64_t) override {
    order += std::to_string(p1);
    if (p1 == 1) {
      PostUserMsg(5000, 2, 0);
      VL_MsgLoop();  // nested level: message 2 ends every level
      order += "n";
    }
    if (p1 == 2) VL_QuitLoopEx();
    if (p1 == 3) order += "!";  // must never run
  }
};

int QuitLoopEx() {
  auto* keep = new NestingQuitForm();
  keep->PostUserMsg(5000, 1, 0);
  VL_MsgLoop();
  std::fprintf(g_out, "order %s\n", keep->order.c_str());
  if (keep->order != "12n") return 1;
  keep->PostUserMsg(5000, 3, 0);
  VL_MsgLoop();  // returns at once
  std::fprintf(g_out, "after %s\n", keep->order.c_str());
  return keep->order == "12n" ? 0 : 2;
}

int LastForm() {
  auto* form = new VLForm(nullptr);
  form->SetSize(20, 20);
  form->Show();
  form->Close();
  VL_MsgLoop();  // WM_CLOSE deletes the form, which ends the process
  return 3;
}

int TwoForms() {
  auto* keep = new QuitForm();
  auto* form = new VLForm(nullptr);
  form->Show();
  form->Close();
  RunUntilIdle(keep);
  return 7;  // still running after one of two forms closed
}

int Dpi() {
  auto* form = new QuitForm();
  form->SetSize(200, 100);
  form->SetPos(100, 50);
  auto* c = new Fill();
  c->SetPos(11, 7);
  c->SetSize(20, 10);
  form->AddInline(c);
  form->Show();
  RunUntilIdle(form);
  c->Redraw();
  RECT bound = vorn::Internals::Target(form)->GetBoundRegion();
  POINT pos = form->GetHwnd()->GetPos();
  SIZE size = form->GetHwnd()->GetSize();
  int x = 0, y = 0;
  form->GetPos(x, y);
  std::fprintf(g_out, "scale=%g pos=%d,%d size=%d,%d formpos=%d,%d bound=%d,%d,%d,%d\n", ComGetDPIMulti(1), pos.x, pos.y,
              size.cx, size.cy, x, y, bound.left, bound.top, bound.right, bound.bottom);
  return 0;
}

int Screenshot() {
#ifdef KORVANE_HAVE_X11
  if (!std::getenv("DISPLAY")) return 77;
  auto* form = new QuitForm();
  form->SetSize(120, 80);
  form->SetPos(40, 40);
  form->SetInlineBgColor({0, 0, 1, 1});
  auto* c = new Fill();
  c->SetPos(20, 20);
  c->SetSize(40, 30);
  c->SetBgColor({1, 0, 0, 1});
  form->AddInline(c);
  form->Show();
  for (int i = 0; i < 20; ++i) {
    RunUntilIdle(form);
    platform::window::WaitMessage(20);
  }
  form->Redraw();
  RunUntilIdle(form);
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 77;
  POINT at = form->GetHwnd()->GetPos();
  XImage* img = XGetImage(d, DefaultRootWindow(d), at.x, at.y, 120, 80, AllPlanes, ZPixmap);
  if (!img) return 2;
  auto rgb = [&](int x, int y) { return XGetPixel(img, x, y) & 0xFFFFFF; };
  unsigned long inside = rgb(40, 35), outside = rgb(5, 5);
  std::fprintf(g_out, "window at %d,%d: inside=%06lx outside=%06lx (red mask %06lx)\n", at.x, at.y, inside, outside,
               img->red_mask);
  XDestroyImage(img);
  XCloseDisplay(d);
  return inside == 0xFF0000 && outside == 0x0000FF ? 0 : 1;
#else
  return 77;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 64;
  vorn::SetInstallFolder(argv[2]);
  g_out = std::fopen((std::string(argv[2]) + "/probe.txt").c_str(), "w");
  if (!g_out) return 65;
  std::string s = argv[1];
  int rc = 64;
  if (s == "lastform") rc = LastForm();
  if (s == "twoforms") rc = TwoForms();
  if (s == "dpi") rc = Dpi();
  if (s == "quitloopex") rc = QuitLoopEx();
  if (s == "screenshot") rc = Screenshot();
  std::fclose(g_out);
  // Forms still alive are left to the process's end, as the client does.
  _exit(rc);
}
