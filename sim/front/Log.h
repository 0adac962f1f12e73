// simfront's log: one line per event on standard error, with a time stamp.
// Passwords are never passed here.
#pragma once
#include <string>

namespace simfront {

void Log(const std::string& line);

}  // namespace simfront
