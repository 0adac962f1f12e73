// UTF-16 fields of the records that cross a boundary (catalogue and plot
// names, parameter names) as wide text, and back: surrogate pairs joined
// and split, a lone surrogate read as U+FFFD. A field inside a packed
// record may sit at any address: it is given as bytes.
#pragma once
#include <cstddef>
#include <string>

namespace quoteboard {

// Up to the first NUL or `size` units.
std::wstring FromUtf16Field(const void* field, std::size_t size);
// Cut to size - 1 units (never inside a pair), NUL-padded.
void ToUtf16Field(const std::wstring& text, void* field, std::size_t size);

}  // namespace quoteboard
