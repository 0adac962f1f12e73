// Replacing a stored file so that a crash or a kill at any moment leaves
// either the old file or the new one whole, never a mix: the server stores'
// (settings, alerts, kept contracts) name for the platform's one atomic
// writer (temporary file beside it, flushed, renamed over the file, the
// folder flushed too so the rename itself survives a power loss).
#pragma once
#include <sys/types.h>

#include <string>

namespace korvane::files {

// Writes `bytes` as the new content of `path`. The file keeps its access
// mode; a new file gets `newMode`. False with the reason in *error: the file
// at `path` is then unchanged and no temporary file is left.
bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error, mode_t newMode = 0644);

}  // namespace korvane::files
