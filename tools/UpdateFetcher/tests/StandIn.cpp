// A stand-in for the client in the tests: appends its arguments, working
// folder, pid, session and the stop signals it would not get to
// $KORVANE_STANDIN_LOG, then waits to be ended.
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

int main(int argc, char** argv) {
  if (const char* log = std::getenv("KORVANE_STANDIN_LOG")) {
    if (std::FILE* f = std::fopen(log, "a")) {
      char cwd[PATH_MAX] = "";
      if (::getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
      // Which of the stop's signals it would not get: "blocked=TIH" (TERM,
      // INT, HUP), "blocked=-" for none.
      sigset_t mask;
      ::sigprocmask(SIG_BLOCK, nullptr, &mask);
      std::string blocked;
      for (auto [sig, letter] : {std::pair{SIGTERM, 'T'}, {SIGINT, 'I'}, {SIGHUP, 'H'}}) {
        struct sigaction action {};
        ::sigaction(sig, nullptr, &action);
        if (::sigismember(&mask, sig) == 1 || action.sa_handler == SIG_IGN) blocked += letter;
      }
      std::fprintf(f, "pid=%d sid=%d blocked=%s cwd=%s args=", static_cast<int>(::getpid()),
                   static_cast<int>(::getsid(0)), blocked.empty() ? "-" : blocked.c_str(), cwd);
      for (int i = 1; i < argc; ++i) std::fprintf(f, "%s%s", i > 1 ? " " : "", argv[i]);
      std::fprintf(f, "\n");
      std::fclose(f);
    }
  }
  for (;;) ::pause();
}
