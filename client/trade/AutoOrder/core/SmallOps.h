// Bounded narrow formatting into the records' fixed buffers and the bounded
// copy into their 11-character fields. The formats are the code's own
// literals only (checked by the compiler): a language text used as a
// format goes through WideFormat's checked conversions instead. A text
// that does not fit is never cut: the buffer is left empty and the call
// fails, so a half path or half date never goes out. Any thread.
#pragma once
#include <cstddef>

namespace autoorder {

inline constexpr std::size_t kText512 = 512;
inline constexpr std::size_t kPath1024 = 1024;
inline constexpr std::size_t kField11 = 11;

// The characters written, or -1 (the buffer then holds the empty text) when
// the text needs more than size - 1 characters or the format fails; -1 and
// nothing written for a null buffer or size 0.
int SPrintfN(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int FormatText512(char (&buffer)[kText512], const char* format, ...) __attribute__((format(printf, 2, 3)));
int FormatPath(char (&buffer)[kPath1024], const char* format, ...) __attribute__((format(printf, 2, 3)));

// Copies a source of at most 10 characters into an 11-character field: 0.
// A longer source leaves the field empty and gives ERANGE; a null source
// leaves it empty and gives EINVAL; a null field gives EINVAL.
int StrCpy11(char* field11, const char* source);

}  // namespace autoorder
