// The TLS certificate of simfront's TLS port: made at first start in the
// data folder (self-signed, for localhost, 127.0.0.1 and ::1; key file mode
// 0600) and reused afterwards. Tests point the stand-ins at it to verify.
#pragma once
#include <string>

namespace simfront {

bool EnsureCertificate(const std::string& certFile, const std::string& keyFile, std::string* error);

}  // namespace simfront
