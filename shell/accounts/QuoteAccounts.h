// The quote accounts of a local installation, checked at every quote login
// (by simfront's quote server and by the AccessGateway stand-in).
// The account file holds one account a line,
//   user:pbkdf2-sha256:<iterations>:<salt hex>:<hash hex>
// ('#' starts a comment line). Only salted PBKDF2-HMAC-SHA256 hashes are
// kept, never a password; a line that is not in this form is refused with a
// log line that names its number (never its text) and the rest still serve.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace standin {

// Where the check reports a file it cannot use (error true) or a line it
// ignores (error false). The lines never hold a password or a hash.
using AccountLog = std::function<void(bool error, const std::string& line)>;

enum class AccountCheck { Accepted, Refused };

// Reads the file afresh (so an edited file counts at the next login) and
// checks the user and password. The password is hashed and compared in
// constant time, also for an unknown user, so the answer time tells nothing.
AccountCheck CheckQuoteAccount(const std::string& file, std::string_view user, std::string_view password,
                               const AccountLog& log);

}  // namespace standin
