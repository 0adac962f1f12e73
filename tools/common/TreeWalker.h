// The update and removal tools' file-tree work on Linux: copying, listing and
// removing a tree through folder handles (openat and friends). A link is
// copied or removed as a link and never followed, so no step leaves the root
// it was given; anything that is neither a file, a folder nor a link (a
// FIFO, a socket, a device) fails the step with a report rather than being
// skipped in silence.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The installation's live data, relative to the program folder: the client's
// and simfront's logs and data (log/), the server side's logs and flow
// folders (server/log/) and the update journals. No backup copies them, no
// install or restore replaces, moves or deletes them.
bool IsLiveData(std::string_view relPath);

// One entry met by a walk: its path relative to the walked root ("a/b"),
// and its kind.
struct TreeEntry {
  enum Kind { kFile, kFolder, kLink } kind;
  std::string rel;
};

// What a tree step could not do: one line per failed path ("path: reason").
struct TreeReport {
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
  void Fail(const std::string& path, const std::string& what);
};

// Skip rule for a walk: true leaves the entry (and a folder's content) out.
using TreeSkip = std::function<bool(const std::string& rel)>;

// Every entry under root, parents before their content, in name order;
// skipped entries left out. False (with a report) when root or a folder
// cannot be read or an entry is of another kind.
bool ListTree(const std::string& root, const TreeSkip& skip, std::vector<TreeEntry>& out, TreeReport& report);

// Copies one file's bytes into dst (created or truncated, fsync'd) with the
// source's mode less setuid, setgid and sticky; a link is made again as the
// same link. dst's folder must exist.
bool CopyEntry(const std::string& src, const std::string& dst, TreeEntry::Kind kind, TreeReport& report);

// The whole tree of src into the folder dst (created, and its missing
// parents), skipped entries left out; every failure reported, and false when
// any file was not copied.
bool CopyTree(const std::string& src, const std::string& dst, const TreeSkip& skip, TreeReport& report);

// Removes path and, for a folder, everything in it; a link is removed as a
// link. A missing path is no error.
bool RemoveTree(const std::string& path, TreeReport& report);
// The same, entering no other file system: a folder inside the tree on
// which another one is mounted is left whole (its mount point with it) and
// reported.
bool RemoveTreeOnItsDevice(const std::string& path, TreeReport& report);

// Creates the folder and its missing parents with the given mode.
bool MakeFolders(const std::string& path, unsigned mode = 0755);

}  // namespace tools
