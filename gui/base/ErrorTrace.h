// VornLib's error trace: "log/VornLib/Error <date> <time>.txt" under the
// installation folder, fixed by the first line a process writes. Lines are
// "[time] message\r\n" in narrow text; writers are serialised by one lock.
#pragma once
#include <string>

namespace vorn {

void ErrorTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The installation folder (where libVornLib.so lies): config/ and log/ are
// found under it.
const std::string& InstallFolder();
// Tests point the trace at their own folder before the first line.
void SetErrorTraceFolder(const std::string& folder);
// The file the trace writes to; empty before the first line.
std::string ErrorTracePath();

}  // namespace vorn
