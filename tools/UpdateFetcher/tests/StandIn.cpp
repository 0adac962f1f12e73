// A stand-in for the client in the tests: appends its arguments, working
// folder, pid and session to $KORVANE_STANDIN_LOG, then waits to be ended.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (const char* log = std::getenv("KORVANE_STANDIN_LOG")) {
    if (std::FILE* f = std::fopen(log, "a")) {
      char cwd[PATH_MAX] = "";
      if (::getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
      std::fprintf(f, "pid=%d sid=%d cwd=%s args=", static_cast<int>(::getpid()), static_cast<int>(::getsid(0)), cwd);
      for (int i = 1; i < argc; ++i) std::fprintf(f, "%s%s", i > 1 ? " " : "", argv[i]);
      std::fprintf(f, "\n");
      std::fclose(f);
    }
  }
  for (;;) ::pause();
}
