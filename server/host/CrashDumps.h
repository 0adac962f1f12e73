// ServiceHost's crash dumps: the platform's crash handler writes
// "<folder><yyyymmddhhmmss>ServiceHost.dmp"; before it runs, the folder is
// created and the oldest dumps are removed so that at most keepCount remain.
#pragma once
#include <string>

namespace servicehost {

// folder ends with '/'. False when the handler could not be installed.
bool InstallCrashDumps(const std::string& folder, int keepCount);

}  // namespace servicehost
