// What the account windows do with the passwords a trader types: one rule
// for what a password may hold (so a fund password changed in one window
// works in the other), reading an edit into a buffer that is wiped after
// use, and emptying the edits. The toolkit's own edit buffer is not wiped
// (the edit has no such operation); everything copied out of it here is.
#pragma once
#include <cstddef>
#include <string>

class VCEdit;

namespace autoorder {

// Zeroes the bytes so the compiler cannot drop it.
void WipeBytes(void* data, std::size_t size);
void WipeText(std::string& text);
void WipeText(std::wstring& text);

// True when every character is printable ASCII (0x20 to 0x7E): the same
// bytes in UTF-8 and code page 936, and never 0x80, which +128 would turn
// into a terminator.
bool IsPasswordText(const std::wstring& text);

// A password copied out of an edit, wiped when it goes.
class SecretText {
 public:
  SecretText() = default;
  // The edit's first `maxChars` characters.
  SecretText(VCEdit* edit, unsigned maxChars);
  ~SecretText() { WipeText(text_); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  const std::wstring& Text() const { return text_; }
  bool Empty() const { return text_.empty(); }
  // The characters as single bytes, at most `size - 1`, into a zeroed
  // field; only meaningful for texts IsPasswordText accepts.
  void CopyTo(char* field, std::size_t size, unsigned char add = 0) const;

 private:
  std::wstring text_;
};

// Sets the edit's text to empty (the edit's own listener hears nothing of
// it for VCEdit; CFEditCtrl tells its listener, if any).
void EmptyEdit(VCEdit* edit);

}  // namespace autoorder
