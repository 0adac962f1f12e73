// The installation's programs as the launchers' tests need them, one
// program copied under either name: as "UpdateFetcher" it writes each of its
// arguments on a line of args.txt beside itself and exits; under any other
// name (Zudev/StrategyHost) it sleeps until it is ended.
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  const std::string self = argc > 0 ? argv[0] : "";
  const size_t slash = self.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : self.substr(0, slash);
  const std::string name = slash == std::string::npos ? self : self.substr(slash + 1);
  if (name != "UpdateFetcher") {
    for (;;) ::pause();
  }
  // Written under a second name and renamed once complete: a reader finds
  // all of the arguments or none.
  const std::string file = folder + "/args.txt", part = file + ".part";
  std::FILE* out = std::fopen(part.c_str(), "w");
  if (out == nullptr) return 1;
  for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  if (std::fclose(out) != 0) return 1;
  return std::rename(part.c_str(), file.c_str()) == 0 ? 0 : 1;
}
