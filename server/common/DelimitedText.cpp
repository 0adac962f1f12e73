// Delimited-text readers: one splitter and one buffered file loop shared by
// the byte, quoted-value and UTF-16 readers.
#include "DelimitedText.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace korvane::text {
namespace {

static_assert(std::endian::native == std::endian::little, "UTF-16LE files are read in place");

enum class Split { kPlain, kQuotedValues };

// Cuts the first line of text into fields. With kQuotedValues an LF ends the
// line only at the start or after '"' or CR, and a ',' separates fields only
// at the start or after '"' or a terminator; everything else belongs to the
// value.
template <class C>
int SplitLine(C* text, int length, int* starts, int* next, Split mode) {
  *next = -1;
  const int limit = (length > 0 && text[0] == C('#')) ? 0 : kMaxCsvFields;
  int count = 0;
  for (int j = 0; j < length; ++j) {
    const C c = text[j];
    if (c == C('\n')) {
      if (mode == Split::kQuotedValues && j > 0 && text[j - 1] != C('"') && text[j - 1] != C('\r'))
        continue;
      if (j > 0) text[j - 1] = 0;
      // A field that would start at or past the line end (a ',' ending the
      // line) is empty: it points at a terminator written over the LF.
      bool clamped = false;
      for (int i = 0; i < count; ++i) {
        if (starts[i] >= j) {
          starts[i] = j;
          clamped = true;
        }
      }
      if (clamped) text[j] = 0;
      *next = j + 1;
      return count;
    }
    if (c == C('\r')) {
      if (j > 0) text[j - 1] = 0;
    } else if (c == C('"')) {
      if (j == 0 && count < limit) starts[count++] = 1;
    } else if (c == C(',')) {
      if (mode == Split::kQuotedValues && j > 0 && text[j - 1] != C('"') && text[j - 1] != 0)
        continue;
      if (j > 0) text[j - 1] = 0;
      if (count < limit) starts[count++] = j + 2;
    }
  }
  // Incomplete line: only the fields that start inside the text count.
  while (count > 0 && starts[count - 1] >= length) --count;
  return count;
}

// The buffered loop over a file of units C. kUnits is the buffer's capacity;
// one more unit holds the LF put after the last line at the end of the file.
template <class C, int kUnits, class Deliver>
void ReadLines(int fd, Split mode, Deliver&& deliver) {
  C buffer[kUnits + 1];
  char* bytes = reinterpret_cast<char*>(buffer);
  constexpr long kBytes = long(kUnits) * long(sizeof(C));
  long filledBytes = 0;
  int start = 0;
  bool atEnd = false;
  for (;;) {
    while (filledBytes < kBytes && !atEnd) {
      const ssize_t got = ::read(fd, bytes + filledBytes, size_t(kBytes - filledBytes));
      if (got < 0) {
        if (errno == EINTR) continue;
        return;  // a read error ends the reading
      }
      if (got == 0) {
        atEnd = true;
        filledBytes -= filledBytes % long(sizeof(C));  // an odd last byte is dropped
        buffer[filledBytes / long(sizeof(C))] = C('\n');
        filledBytes += long(sizeof(C));
        break;
      }
      filledBytes += got;
    }
    const int filled = int(filledBytes / long(sizeof(C)));
    for (;;) {
      int starts[kMaxCsvFields];
      int next = -1;
      const int count = SplitLine(buffer + start, filled - start, starts, &next, mode);
      if (next < 0) break;
      deliver(buffer + start, starts, count);
      start += next;
    }
    if (atEnd || start == 0) return;  // done, or a line longer than the buffer
    std::memmove(bytes, bytes + long(start) * long(sizeof(C)), size_t(filledBytes - long(start) * long(sizeof(C))));
    filledBytes -= long(start) * long(sizeof(C));
    start = 0;
  }
}

int OpenForReading(const char* path) {
  if (!path) return -1;
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int SplitCsvLine(char* text, int length, int fieldOffsets[kMaxCsvFields], int* next) {
  int ignored;
  return SplitLine(text, length, fieldOffsets, next ? next : &ignored, Split::kPlain);
}

void ReadCsvFile(const char* path, void* context, CsvLineCallback callback, int minFields, int user) {
  const int fd = OpenForReading(path);
  if (fd < 0) return;
  ReadLines<char, 2048>(fd, Split::kPlain, [&](char* line, const int* starts, int count) {
    if (count >= minFields && callback) callback(context, line, starts, count, user);
  });
  ::close(fd);
}

void ReadQuotedValueCsvFile(const char* path, void* context, CsvLineCallback callback, int minFields,
                            int user) {
  const int fd = OpenForReading(path);
  if (fd < 0) return;
  ReadLines<char, 4096>(fd, Split::kQuotedValues, [&](char* line, const int* starts, int count) {
    if (count >= minFields && callback) callback(context, line, starts, count, user);
  });
  ::close(fd);
}

void ReadCsvFileW(const char* path, void* context, CsvLineCallbackW callback) {
  const int fd = OpenForReading(path);
  if (fd < 0) return;
  char mark[2];
  ssize_t got;
  do {
    got = ::read(fd, mark, sizeof mark);  // the byte-order mark, whatever it holds
  } while (got < 0 && errno == EINTR);
  if (got == 2) {
    ReadLines<char16_t, 1024>(fd, Split::kPlain, [&](char16_t* line, const int* starts, int count) {
      if (count >= 4 && callback) callback(context, line, starts, 4, 0);
    });
  }
  ::close(fd);
}

}  // namespace korvane::text
