#include "VCString.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

namespace {
// Largest capacity whose block size still fits comfortably; beyond it a
// request is treated as an allocation failure.
constexpr uint64_t kMaxCapacity = 0x3FFFFFFFu;
}  // namespace

size_t VCString::BlockBytes(uint32_t capacity) {
  // Header, the characters, then four spare bytes.
  return offsetof(Block, text) + size_t(capacity) * sizeof(wchar_t) + 4;
}

VCString::~VCString() { std::free(block_); }

const wchar_t* VCString::GetText() const {
  return block_ && block_->capacity != 0 ? block_->text : nullptr;
}

VCString* VCString::Reserve(unsigned n) {
  if (n == 0) return this;
  if (block_ && block_->capacity >= n) return this;
  uint64_t capacity = uint64_t(n) + n / 2;
  if (capacity > kMaxCapacity) return this;
  size_t bytes = BlockBytes(uint32_t(capacity));
  if (!block_) {
    auto* fresh = static_cast<Block*>(std::calloc(1, bytes));
    if (!fresh) return this;
    block_ = fresh;
  } else {
    auto* grown = static_cast<Block*>(std::realloc(block_, bytes));
    if (!grown) return this;
    block_ = grown;
  }
  block_->capacity = uint32_t(capacity);
  return this;
}

VCString* VCString::Insert(const wchar_t* src, unsigned count, unsigned pos) {
  if (!src || count == 0) return this;
  if (count == 0xFFFFFFFFu) {
    size_t len = std::wcslen(src);
    if (len == 0) return this;
    if (len >= kMaxCapacity) return this;
    count = unsigned(len);
  }
  // Text taken from this string's own block would move with a realloc.
  std::wstring own;
  if (block_ && src >= block_->text && src < block_->text + block_->capacity) {
    own.assign(src, count);
    src = own.c_str();
  }
  uint64_t length = block_ ? block_->length : 0;
  uint64_t need = length + count + 1;
  if (need > kMaxCapacity) return this;
  if (!block_ || length + count >= block_->capacity) Reserve(unsigned(need));
  if (!block_ || length + count >= block_->capacity) return this;  // no memory
  if (pos > length) pos = unsigned(length);
  wchar_t* text = block_->text;
  if (pos < length) std::memmove(text + pos + count, text + pos, size_t(length - pos) * sizeof(wchar_t));
  std::memcpy(text + pos, src, size_t(count) * sizeof(wchar_t));
  block_->length = uint32_t(length + count);
  text[block_->length] = 0;
  return this;
}

VCString* VCString::Assign(const wchar_t* text) {
  if (text == GetText()) return this;
  SetLength(0);
  if (text) Insert(text, 0xFFFFFFFFu, 0);
  return this;
}

VCString* VCString::SetLength(unsigned n) {
  if (!block_ || n >= block_->capacity) {
    if (uint64_t(n) + 1 > kMaxCapacity) return this;
    Reserve(n + 1);
  }
  if (!block_ || n >= block_->capacity) return this;
  for (unsigned i = block_->length; i < n; ++i) block_->text[i] = L' ';
  block_->length = n;
  block_->text[n] = 0;
  return this;
}

void VCString::CopyTo(wchar_t* buf, unsigned size) const {
  if (!buf) return;
  buf[0] = 0;
  if (size < 2 || IsEmpty()) return;
  unsigned n = block_->length < size - 1 ? block_->length : size - 1;
  std::memcpy(buf, block_->text, size_t(n) * sizeof(wchar_t));
  buf[n] = 0;
}

VCString* VCString::Delete(unsigned pos, int count) {
  if (count == 0 || !block_ || pos > block_->length) return this;
  uint64_t length = block_->length;
  uint64_t k = count < 0 ? uint64_t(-int64_t(count)) : uint64_t(count);
  uint64_t start = pos;
  if (count < 0) {
    start = pos < k ? 0 : pos - k;
  } else if (pos == length) {
    return this;
  }
  if (start + k < length) {
    std::memmove(block_->text + start, block_->text + start + k, size_t(length - start - k) * sizeof(wchar_t));
    block_->length = uint32_t(length - k);
  } else {
    block_->length = uint32_t(start);
  }
  block_->text[block_->length] = 0;
  return this;
}

VCString* VCString::ReplaceWithChar(unsigned pos, wchar_t ch, int count) {
  int64_t start = count < 0 ? int64_t(pos) + count : int64_t(pos);
  if (start < 0) start = 0;
  wchar_t one[1] = {ch};
  if (block_ && start < int64_t(block_->length)) {
    int64_t k = count < 0 ? -int64_t(count) : count;
    if (k > 0) Delete(unsigned(start), int(k > 0x7FFFFFFF ? 0x7FFFFFFF : k));
    Insert(one, 1, unsigned(start));
  } else {
    Insert(one, 1, GetLength());
  }
  return this;
}

VCString* VCString::MakeUpper() {
  for (unsigned i = 0; i < GetLength(); ++i) {
    wchar_t& c = block_->text[i];
    if (std::iswlower(wint_t(c))) c = wchar_t(std::towupper(wint_t(c)));
  }
  return this;
}

VCString* VCString::MakeLower() {
  for (unsigned i = 0; i < GetLength(); ++i) {
    wchar_t& c = block_->text[i];
    if (std::iswupper(wint_t(c))) c = wchar_t(std::towlower(wint_t(c)));
  }
  return this;
}
