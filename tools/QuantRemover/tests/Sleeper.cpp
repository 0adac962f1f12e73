// Stands in for a program of the installation: says "ready" on standard
// output once its signals are set up, then sleeps until it is stopped; with
// "ignore-term" SIGTERM does not end it.
#include <signal.h>
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "ignore-term") == 0) ::signal(SIGTERM, SIG_IGN);
  if (::write(1, "ready", 5) != 5) return 1;
  for (;;) ::pause();
}
