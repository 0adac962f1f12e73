/*
 * Moves typed passwords from an edit into SecretText and on into fixed-size fields, wiping the
 * intermediate buffer on the way.
 */
#include "Secrets.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "korvane/vorn/VCEdit.h"

namespace autoorder {

void WipeBytes(void* data, std::size_t size) {
  if (data != nullptr && size != 0) explicit_bzero(data, size);
}

void WipeText(std::string& text) {
  // Wiped before clear(), which sets the size to zero and would leave nothing to wipe.
  WipeBytes(text.data(), text.size());
  text.clear();
}

void WipeText(std::wstring& text) {
  WipeBytes(text.data(), text.size() * sizeof(wchar_t));
  text.clear();
}

bool IsPasswordText(const std::wstring& text) {
  for (wchar_t c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

SecretText::SecretText(VCEdit* edit, unsigned maxChars) {
  if (edit == nullptr || maxChars == 0) return;
  std::vector<wchar_t> buffer(maxChars + 1, L'\0');
  const unsigned n = edit->GetText(buffer.data(), maxChars + 1);
  // With the capacity set first, assign cannot reallocate and leave an unwiped copy behind.
  text_.reserve(maxChars);
  text_.assign(buffer.data(), std::min<std::size_t>(n, maxChars));
  const std::size_t end = text_.find(L'\0');
  if (end != std::wstring::npos) text_.resize(end);
  WipeBytes(buffer.data(), buffer.size() * sizeof(wchar_t));
}

void SecretText::CopyTo(char* field, std::size_t size, unsigned char add) const {
  if (field == nullptr || size == 0) return;
  WipeBytes(field, size);
  const std::size_t n = std::min(text_.size(), size - 1);
  // The zeroed last byte stays as terminator. The sum wraps to a byte: 'A' is 0x41, and with add
  // 128 it is stored as 0xC1.
  for (std::size_t i = 0; i < n; ++i) field[i] = char(static_cast<unsigned char>(text_[i]) + add);
}

void EmptyEdit(VCEdit* edit) {
  if (edit != nullptr) edit->SetText(L"");
}

}  // namespace autoorder
