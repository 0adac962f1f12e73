// Contract texts for the screen, through ClientLink: the display name and
// the short code (both GBK on ClientLink's side, decoded by the one name
// decoder). False, and the buffer emptied, without ClientLink or a name.
#pragma once

namespace quoteboard {

bool GetContractNameW(const char* code, wchar_t* out101);
bool GetContractCodeW(const char* code, wchar_t* out101);

}  // namespace quoteboard
