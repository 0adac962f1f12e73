// ServiceHost's entry: one server per installation folder, optional crash
// dumps, the management pipe and the worker threads, then the watch on the
// client until the session ends.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include <platform/Process.h>
#include <platform/Profile.h>
#include <platform/Sync.h>

#include "CrashDumps.h"
#include "ServerManager.h"

int main() {
  // A write to a connection its peer has closed is an error return, never
  // the end of the server: the plug-ins' TLS links (OpenSSL writes through
  // write(2)) would otherwise end the whole process, silently, when a cloud
  // or broker front goes away while they send.
  ::signal(SIGPIPE, SIG_IGN);
  const std::string folder = platform::ExecutableFolder();
  const std::string configFolder = folder + "/../config/";
  ::mkdir(configFolder.c_str(), 0755);
  const int dumps = platform::ProfileGetInt(configFolder + "korvane.Default.pri", "korvane", "dmp", 0);
  if (dumps != 0) servicehost::InstallCrashDumps(folder + "/dmp/", 1);

  // Never destroyed: the process ends with _exit once the session is over.
  auto* manager = new servicehost::TServerManager(folder);
  manager->log().WriteLog("ServiceHost程序启动");

  if (::chdir(folder.c_str()) != 0) manager->log().LogFormat("chdir %s failed", folder.c_str());
  bool alreadyHeld = false;
  std::string mutexName = folder.substr(0, 256);
  for (char& c : mutexName) {
    if (c == '\\') c = '/';
  }
  std::unique_ptr<platform::InstanceLock> instance = platform::InstanceLock::Acquire(mutexName, &alreadyHeld);
  if (!instance) {
    if (!alreadyHeld) manager->log().WriteLog("程序退出Mutex");
    ::_exit(0);
  }

  manager->CreateManagerPipe();
  manager->StartThreads();
  manager->RunMainLoop();
  manager->ShutDownAndExit();
}
