// VCString: the toolkit's own small wide string. Every text a control keeps
// is one. Its storage is one heap block holding length, capacity and the
// characters, so a string that never held text costs a single null pointer.
// Internal to VornCtrl: controls hand texts out only by copying.
#pragma once
#include <cstddef>
#include <cstdint>

class VCString {
 public:
  VCString() = default;
  virtual ~VCString();
  VCString(const VCString&) = delete;
  VCString& operator=(const VCString&) = delete;

  VCString* Assign(const wchar_t* text);
  // count == 0xFFFFFFFF: up to the terminator of src. pos beyond the length
  // inserts at the end.
  VCString* Insert(const wchar_t* src, unsigned count, unsigned pos);
  VCString* SetLength(unsigned n);
  VCString* Reserve(unsigned n);
  void CopyTo(wchar_t* buf, unsigned size) const;
  // Negative count removes the characters before pos.
  VCString* Delete(unsigned pos, int count);
  VCString* ReplaceWithChar(unsigned pos, wchar_t ch, int count);
  VCString* MakeUpper();
  VCString* MakeLower();

  // Text pointer: null while no block with room exists.
  const wchar_t* GetText() const;
  unsigned GetLength() const { return block_ ? block_->length : 0; }
  unsigned GetCapacity() const { return block_ ? block_->capacity : 0; }
  bool IsEmpty() const { return !block_ || block_->length == 0; }
  bool HasBlock() const { return block_ != nullptr; }

 private:
  struct Block {
    uint32_t length;
    uint32_t capacity;
    wchar_t text[1];
  };
  static size_t BlockBytes(uint32_t capacity);
  Block* block_ = nullptr;
};
