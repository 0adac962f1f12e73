// The quote accounts of a local installation, checked at every quote login.
// The account file holds one account a line,
//   user:pbkdf2-sha256:<iterations>:<salt hex>:<hash hex>
// ('#' starts a comment line). Only salted PBKDF2-HMAC-SHA256 hashes are
// kept, never a password; a line that is not in this form is refused with a
// log line that names its number (never its text) and the rest still serve.
#pragma once
#include <string>
#include <string_view>

namespace standin {

class PluginLog;

enum class AccountCheck { Accepted, Refused };

// Reads the file afresh (so an edited file counts at the next login) and
// checks the user and password. The password is hashed and compared in
// constant time, also for an unknown user, so the answer time tells nothing.
AccountCheck CheckQuoteAccount(const std::string& file, std::string_view user, std::string_view password,
                               PluginLog& log);

}  // namespace standin
