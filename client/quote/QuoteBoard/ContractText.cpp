/*
 * Asks ClientLink for a contract's display name or short code and decodes it into the caller's
 * wide buffer.
 */
#include "ContractText.h"

#include "BoardContext.h"
#include "NameDecoder.h"
#include "korvane/ClientLinkApi.h"

namespace quoteboard {
namespace {

bool Fetch(const char* code, wchar_t* out, bool name) {
  if (!out) return false;
  // Emptied before the later failure returns, so a caller may read it even after false. It must
  // have room for 101 characters.
  out[0] = 0;
  korvane::IClientLink* link = Context().clientLink;
  if (!link || !code) return false;
  char text[101] = {};
  const int found = name ? link->GetContractDisplayName(code, text) : link->GetContractShortCode(code, text);
  if (!found) return false;
  korvane::common::DecodeNameTo(text, sizeof(text), out, 101);
  return true;
}

}  // namespace

bool GetContractNameW(const char* code, wchar_t* out101) { return Fetch(code, out101, true); }
bool GetContractCodeW(const char* code, wchar_t* out101) { return Fetch(code, out101, false); }

}  // namespace quoteboard
