// The saved workspace: the pages shown as tabs, the active page and every
// frame (class name, link group, share of its page's height and its saved
// layout record).
// Kept in one file written atomically (temporary file, fsync, rename); a
// file that cannot be parsed is renamed aside as "<file>.broken-<time>" and
// the defaults are used.
//
// File form (text, one item a line; bytes outside printable ASCII and the
// characters '%' and ' ' are written as %XX so that records keep every byte):
//   korvane-workspace 1
//   active <page>
//   page <page>
//   made <page>        a page whose frames were made: its frames are the
//                      file's, even none (its defaults do not come back)
//   frame <class name, UTF-8> <group> <share> <record>
#pragma once
#include <string>
#include <vector>

namespace mainshell {

struct FrameEntry {
  std::wstring className;
  int group = 0;
  int share = 0;  // the frame's weight in its page's height (its height when last
                  // dragged); 0: the average of the others
  std::string record;  // the layout bytes, fewer than 8,000
};

struct Workspace {
  std::vector<int> pages;
  std::vector<int> madePages;
  int activePage = 1;
  std::vector<FrameEntry> frames;

  static Workspace Defaults();
  // The frames the shipped workspace places on a page the user never made,
  // beside the classes registered for that page (a class listed here is made
  // from its entry instead): page 1's quote frame opens on the main-index
  // plate with the panel beside it; page 2 holds the trade views of the
  // logged-in accounts (working orders, orders, positions, fills, funds);
  // page 3 gives the arbitrage panel the height it needs over the spread
  // views.
  // The click-order window is no frame: it opens as a window of its own.
  static std::vector<FrameEntry> DefaultFrames(int page);
  std::string Serialise() const;
  // false when the text is not a workspace (nothing of it is taken).
  static bool Parse(const std::string& text, Workspace& out);
};

// Reads the file: the defaults when it is missing; a broken file is renamed
// aside (its new name in *brokenAs; a name not taken yet, so two broken
// files in one second are both kept) and the defaults are used. A broken file
// that cannot be renamed stays where it is and *error says why.
Workspace LoadWorkspace(const std::string& path, std::string* brokenAs = nullptr, std::string* error = nullptr);
// Atomic replacement; false (old file kept) on any failure.
bool SaveWorkspace(const std::string& path, const Workspace& ws, std::string* error = nullptr);
// Tests: called after each piece of the temporary file is written, with the
// bytes written so far and the whole size (null: none).
extern void (*g_workspaceWriteHook)(size_t written, size_t total);

}  // namespace mainshell
