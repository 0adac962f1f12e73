// MainShell's pages and frames: frame classes, frames made by their
// factories, the splitters between stacked frames, and the workspace glue
// (what is saved, frame layout records).
#include "Shell.h"

namespace mainshell {

// ---- Pages and frames ----------------------------------------------------------

const FrameClass* Shell::ClassNamed(const std::wstring& name) const {
  for (const FrameClass& c : classes_) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

Frame* Shell::FrameOfWindow(void* window) const {
  if (window == nullptr) return nullptr;
  for (const auto& f : frames_) {
    if (static_cast<void*>(f->zone) == window || static_cast<void*>(f->ctrl) == window) return f.get();
  }
  return nullptr;
}

Frame* Shell::MakeFrame(const FrameClass& cls, int group, const FrameEntry* entry) {
  auto frame = std::make_unique<Frame>();
  frame->shell = this;
  frame->className = cls.name;
  frame->group = group;
  if (entry != nullptr) {
    frame->share = entry->share;
    frame->record = entry->record;
    frame->hasRecord = !entry->record.empty();
  }
  Frame* raw = frame.get();
  making_ = raw;
  VLCtrlZone* zone = nullptr;
  try {
    zone = cls.factory(form_, group, raw->hasRecord ? static_cast<void*>(raw) : nullptr, 0);
  } catch (...) {
    log_.Error("the factory of %s threw", Narrow(cls.name).c_str());
  }
  making_ = nullptr;
  if (zone == nullptr) {
    unusedHandles_.push_back(std::move(frame));
    return nullptr;
  }
  for (const auto& f : frames_) {
    if (f->zone == zone) {
      // Placed once: the frame it already has is shown on this page. The
      // handle made for this call stays allocated, so a handle the factory
      // kept never names another frame later.
      log_.Warn("the factory of %s returned a frame already placed", Narrow(cls.name).c_str());
      f->hidden = false;
      if (f->group != group && f->ctrl != nullptr) {
        PageBox* from = BoxOfPage(f->group);
        PageBox* to = BoxOfPage(group);
        if (from != nullptr && to != nullptr && from->DelChild(f->ctrl)) {
          if (to->AddChild(f->ctrl)) {
            f->group = group;
          } else {
            from->AddChild(f->ctrl);
            log_.Error("page %d has no room for another frame", group);
          }
        }
      }
      unusedHandles_.push_back(std::move(frame));
      MarkDirty();
      return f.get();
    }
  }
  raw->zone = zone;
  raw->ctrl = zone->GetCtrl();
  PageBox* box = BoxOfPage(group);
  if (raw->ctrl == nullptr || box == nullptr || !box->AddChild(raw->ctrl)) {
    log_.Error("frame of %s cannot be placed", Narrow(cls.name).c_str());
    frames_.push_back(std::move(frame));  // the plug-in may still address it
    raw->hidden = true;
    return raw;
  }
  frames_.push_back(std::move(frame));
  // The factory may have registered the zone on the bus before the frame
  // was known: its entry now watches the frame's control.
  bus_.Rewatch(zone);
  try {
    zone->OnZoneEvent(static_cast<korvane::FrameHost*>(raw), 0, 0);
  } catch (...) {
    log_.Error("OnZoneEvent of %s threw", Narrow(cls.name).c_str());
  }
  MarkDirty();
  return raw;
}

PageBox* Shell::BoxOfPage(int page) {
  auto it = pageBoxes_.find(page);
  if (it != pageBoxes_.end()) return it->second.get();
  auto box = std::make_unique<PageBox>(this);
  box->SetBgColor(Rgb(0x181A20));
  if (!pageArea_.AddChild(box.get())) {
    log_.Error("no room for the frames of page %d", page);
    return nullptr;
  }
  return pageBoxes_.emplace(page, std::move(box)).first->second.get();
}

int Shell::GapAt(float y) const {
  for (size_t i = 0; i + 1 < stacked_.size(); ++i) {
    float fx, fy, fw, fh;
    stacked_[i]->ctrl->GetPos(fx, fy);
    stacked_[i]->ctrl->GetSize(fw, fh);
    if (y >= fy + fh && y < fy + fh + kFrameGap) return int(i);
  }
  return -1;
}

bool Shell::StartDrag(float y) {
  dragGap_ = GapAt(y);
  if (dragGap_ < 0) return false;
  float x, top, w, h, bottomTop, bottomHeight;
  stacked_[size_t(dragGap_)]->ctrl->GetPos(x, top);
  stacked_[size_t(dragGap_) + 1]->ctrl->GetPos(x, bottomTop);
  stacked_[size_t(dragGap_) + 1]->ctrl->GetSize(w, bottomHeight);
  dragFrom_ = y;
  dragTop_ = top;
  dragBottom_ = bottomTop + bottomHeight;
  // Every frame of the page keeps its height as its share from now on.
  for (Frame* f : stacked_) {
    f->ctrl->GetSize(w, h);
    f->share = std::max(1, int(h));
  }
  return true;
}

void Shell::Drag(float y) {
  if (dragGap_ < 0 || size_t(dragGap_) + 1 >= stacked_.size()) return;
  constexpr float kMinFrame = 24;
  const float span = dragBottom_ - dragTop_ - kFrameGap;  // both frames' heights together
  if (span < 2 * kMinFrame) return;
  Frame* upper = stacked_[size_t(dragGap_)];
  Frame* lower = stacked_[size_t(dragGap_) + 1];
  // The boundary follows the pointer from where the drag began.
  const float start = float(upper->share);
  const float upperHeight = std::clamp(start + (y - dragFrom_), kMinFrame, span - kMinFrame);
  dragFrom_ += upperHeight - start;
  upper->share = std::max(1, int(upperHeight));
  lower->share = std::max(1, int(span - upperHeight));
  Layout();
}

void Shell::EndDrag() {
  if (dragGap_ < 0) return;
  dragGap_ = -1;
  MarkDirty();
}

void Shell::MakePageFrames(int page) {
  if (!pagesMade_.insert(page).second) return;
  // A page made in an earlier run has exactly its saved frames, even none
  // (its last frame was closed): its defaults come only the first time.
  bool anySaved = std::find(restored_.madePages.begin(), restored_.madePages.end(), page) != restored_.madePages.end();
  for (const FrameEntry& e : restored_.frames) {
    if (e.group != page) continue;
    anySaved = true;
    if (const FrameClass* cls = ClassNamed(e.className)) {
      if (MakeFrame(*cls, page, &e) == nullptr) {
        log_.Error("saved frame of %s on page %d not restored: its factory made none", Narrow(e.className).c_str(),
                   page);
      }
    }
  }
  if (anySaved) return;
  const std::vector<FrameEntry> defaults = Workspace::DefaultFrames(page);
  auto hasDefault = [&](const std::wstring& name) {
    return std::any_of(defaults.begin(), defaults.end(), [&](const FrameEntry& e) { return e.className == name; });
  };
  // A class of this page with a default entry is made once, from that entry.
  for (const FrameClass& c : std::vector<FrameClass>(classes_)) {
    if (c.page == page && !hasDefault(c.name)) MakeFrame(c, page, nullptr);
  }
  for (const FrameEntry& e : defaults) {
    const FrameClass* cls = ClassNamed(e.className);
    if (cls == nullptr) {
      log_.Info("default frame %s of page %d waits for its class", Narrow(e.className).c_str(), page);
      continue;
    }
    if (MakeFrame(FrameClass(*cls), page, &e) == nullptr)
      log_.Error("default frame %s of page %d not made: its factory made none", Narrow(e.className).c_str(), page);
  }
}

void Shell::ShowPage(int page) {
  if (closed_) return;
  if (page < 1) {
    log_.Warn("page %d refused: pages are numbered from 1", page);
    return;
  }
  if (std::find(pages_.begin(), pages_.end(), page) == pages_.end()) pages_.push_back(page);
  const bool changed = page != active_;
  active_ = page;
  if (firstTurnDone_) MakePageFrames(page);
  HideMenu();
  PostRebuild();
  Layout();
  if (!changed) return;
  MarkDirty();
  RaiseEvent(korvane::kFrameEventPage, page);
  bus_.Send(page, nullptr, "MainShell", "SwitchTab", "");
}

void Shell::FrameAction(Frame* f, int code) {
  if (code != 5) return;
  f->maximized = !f->maximized;
  if (f->maximized) {
    for (auto& other : frames_) {
      if (other.get() != f && other->group == f->group) other->maximized = false;
    }
  }
  Layout();
}

void Shell::OpenClass(const std::wstring& name) {
  const FrameClass* cls = ClassNamed(name);
  if (cls == nullptr) return;
  // A class of a fixed page opens on that page (shown for it); one of page 0
  // on the page shown.
  const int page = cls->page > 0 ? cls->page : active_;
  if (page != active_) {
    const size_t before = frames_.size();
    ShowPage(page);
    // Shown for the first time, the page made its frames: this class's
    // among them is the one asked for.
    for (size_t i = before; i < frames_.size(); ++i) {
      if (frames_[i]->className == name && frames_[i]->group == page) return;
    }
  }
  for (auto& f : frames_) {
    if (f->className == name && f->group == page && f->hidden) {
      f->hidden = false;
      MarkDirty();
      Layout();
      return;
    }
  }
  if (MakeFrame(FrameClass(*cls), page, nullptr) == nullptr) {
    log_.Error("frame of %s not opened: its factory made none", Narrow(name).c_str());
  }
  Layout();
}

void Shell::CloseLastClicked() {
  if (lastClicked_ == nullptr || lastClicked_->hidden) return;
  lastClicked_->hidden = true;
  lastClicked_->maximized = false;
  MarkDirty();
  Layout();
}

void Shell::OnMouseHook(platform::window::Message& msg) {
  if (form_ == nullptr || msg.window != form_->GetHwnd()) return;
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  VLCtrl* hit = form_->GetInline()->GetCtrlByFormPos(float(msg.pt.x / scale), float(msg.pt.y / scale));
  for (VLCtrl* c = hit; c != nullptr; c = c->GetParentCtrl()) {
    for (auto& f : frames_) {
      if (f->ctrl == c) {
        lastClicked_ = f.get();
        return;
      }
    }
  }
}

// ---- Workspace -------------------------------------------------------------------

Workspace Shell::CurrentWorkspace() const {
  Workspace ws;
  ws.pages = pages_;
  ws.activePage = active_;
  // Pages made in this run, and those made before that have not shown yet.
  std::set<int> made(pagesMade_.begin(), pagesMade_.end());
  made.insert(restored_.madePages.begin(), restored_.madePages.end());
  ws.madePages.assign(made.begin(), made.end());
  for (const auto& f : frames_) {
    if (f->hidden || f->zone == nullptr) continue;
    ws.frames.push_back(FrameEntry{f->className, f->group, f->share, f->record});
  }
  // Saved frames of pages not shown yet, and of classes not registered in
  // this run, are kept as they were.
  for (const FrameEntry& e : restored_.frames) {
    if (pagesMade_.count(e.group) == 0 && ClassNamed(e.className) != nullptr) ws.frames.push_back(e);
  }
  for (const FrameEntry& e : unknownEntries_) ws.frames.push_back(e);
  return ws;
}

void Shell::SaveNow() {
  if (!firstTurnDone_) return;  // nothing restored yet: keep the file as it is
  dirty_ = false;
  std::string error;
  if (!SaveWorkspace(workspacePath_, CurrentWorkspace(), &error)) log_.Error("workspace not saved: %s", error.c_str());
}

bool Shell::LoadFrameLayout(void* layout, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return false;
  std::memset(buffer, 0, size_t(size));
  Frame* f = nullptr;
  for (auto& frame : frames_) {
    if (frame.get() == layout) f = frame.get();
  }
  if (making_ != nullptr && layout == making_) f = making_;
  if (f == nullptr || !f->hasRecord) {
    log_.Warn("unknown layout handle refused");
    return false;
  }
  const size_t n = std::min(f->record.size(), size_t(size) - 1);
  std::memcpy(buffer, f->record.data(), n);
  return true;
}

bool Shell::SaveFrameLayout(void* window, const char* text) {
  if (text == nullptr) return false;
  const size_t length = strnlen(text, korvane::kFrameLayoutLimit);
  Frame* f = FrameOfWindow(window);
  if (f == nullptr) f = making_;  // the frame being made saves before it is returned
  if (f == nullptr) {
    log_.Warn("layout of a window that is not a frame refused");
    return false;
  }
  if (length >= size_t(korvane::kFrameLayoutLimit)) {
    log_.Warn("layout of %s refused: 8,000 bytes or more", Narrow(f->className).c_str());
    return false;
  }
  f->record.assign(text, length);
  f->hasRecord = true;
  MarkDirty();
  return true;
}

// ---- Registrations ---------------------------------------------------------------

bool Shell::RegisterFrameClass(int page, int classId, const wchar_t* className, const wchar_t* caption,
                               FrameFactory factory) {
  if (closed_ || className == nullptr || factory == nullptr || wcslen(className) == 0 || wcslen(className) > 63) {
    const std::string shown = className == nullptr ? std::string("(null)") : Narrow(std::wstring(className, wcsnlen(className, 64)));
    log_.Warn("frame class %s of page %d refused: %s", shown.c_str(), page,
              closed_                        ? "the main window is closed"
              : factory == nullptr           ? "no factory"
              : className == nullptr || wcslen(className) == 0 ? "no name"
                                             : "name longer than 63 characters");
    return false;
  }
  FrameClass cls{page, classId, className, caption != nullptr ? caption : L"", factory};
  for (FrameClass& c : classes_) {
    if (c.name == cls.name) {
      c = cls;
      return true;
    }
  }
  classes_.push_back(cls);
  unknownEntries_.erase(std::remove_if(unknownEntries_.begin(), unknownEntries_.end(),
                                       [&](const FrameEntry& e) { return e.className == cls.name; }),
                        unknownEntries_.end());
  // Pages already shown get the frames of a class registered late: its
  // saved ones, else one on its own page.
  if (firstTurnDone_) {
    bool anySaved = false;
    for (const FrameEntry& e : std::vector<FrameEntry>(restored_.frames)) {
      if (e.className != cls.name || pagesMade_.count(e.group) == 0) continue;
      anySaved = true;
      MakeFrame(cls, e.group, &e);
    }
    const std::vector<FrameEntry> ownDefaults = Workspace::DefaultFrames(page);
    const bool hasDefault = std::any_of(ownDefaults.begin(), ownDefaults.end(),
                                        [&](const FrameEntry& e) { return e.className == cls.name; });
    // A class with a default entry on its page gets its frame from the loop below.
    if (!anySaved && !hasDefault && pagesMade_.count(page) != 0) MakeFrame(cls, page, nullptr);
    // A default frame of a page made before its class came, unless the
    // page's frames are the saved workspace's.
    for (int made : pagesMade_) {
      if (std::find(restored_.madePages.begin(), restored_.madePages.end(), made) != restored_.madePages.end() ||
          std::any_of(restored_.frames.begin(), restored_.frames.end(),
                      [&](const FrameEntry& e) { return e.group == made; }))
        continue;
      for (const FrameEntry& e : Workspace::DefaultFrames(made))
        if (e.className == cls.name) MakeFrame(cls, made, &e);
    }
    Layout();
  }
  return true;
}

}  // namespace mainshell
