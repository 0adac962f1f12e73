// Test helper shared by MarketFeed's tests and the end-to-end tests:
// starting a simfront process, reading the line that names its ephemeral
// ports, ending it by its pid, and one command on its control port.
#pragma once
#include <string>
#include <vector>

namespace mftest {

struct SimfrontPorts {
  int front = 0;
  int control = 0;
  int quote = 0;
  int history = 0;
  int cloud = 0;  // the order cloud (0: not started)
};

// Starts args[0] with args, its standard output on a pipe and its standard
// error in errFile, and reads its first output line (the ports line),
// waiting up to waitMs for each byte. False with *error when it could not
// be started (*pid is then -1); the caller judges the ports it got.
bool LaunchSimfront(std::vector<std::string> args, const std::string& errFile, int waitMs, int* pid,
                    std::string* portsLine, SimfrontPorts* ports, std::string* error);
// SIGTERM and wait for it; *pid becomes -1. Nothing when *pid <= 0.
void EndSimfront(int* pid);
// One command on simfront's control port on 127.0.0.1; its one-line answer,
// empty when nothing came within waitMs.
std::string SimfrontControl(int port, const std::string& command, int waitMs);

}  // namespace mftest
