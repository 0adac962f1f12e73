// Readers of the comma-separated text files the server keeps its local
// reference data in (base-data tables, address lists, name and currency
// files). Every field is enclosed in double quotes; a line ends with CR LF or
// LF; a line whose first character is '#' is a comment. Lines are cut into
// fields in place and handed to a callback in file order on the caller's
// thread; the pointers are valid only during the call.
#pragma once

namespace korvane::text {

inline constexpr int kMaxCsvFields = 30;

// Splits the first line of `text` (at most `length` bytes) in place: the
// closing quote before every ',', CR and LF becomes 0 and fieldOffsets gets
// the start of each field (at most 30). *next receives the offset just after
// the line's LF, or -1 when the text holds no LF (an incomplete line, whose
// fields the caller must not read).
// A ',' that ends a line gives an empty field: a start that would lie at or
// past the line end points at a terminator written on the LF instead, so no
// field ever reaches into the next line or past the buffer. For an
// incomplete line only the fields that start inside `length` are counted.
int SplitCsvLine(char* text, int length, int fieldOffsets[kMaxCsvFields], int* next);

using CsvLineCallback = void (*)(void* context, const char* line, const int* fieldOffsets,
                                 int fieldCount, int user);
using CsvLineCallbackW = void (*)(void* context, const char16_t* line, const int* fieldOffsets,
                                  int fieldCount, int user);

// Reads a whole file (UTF-8 path) through a 2,048-byte buffer and calls back
// for every line with at least minFields fields. A missing or unreadable file
// reads as empty; a line longer than the buffer ends the reading of the file.
void ReadCsvFile(const char* path, void* context, CsvLineCallback callback, int minFields, int user);

// The commodity file's reader: a 4,096-byte buffer, and a quoted value may
// hold commas and bare line feeds (an LF ends the line only after '"' or CR,
// a ',' separates only after '"' or a terminator).
void ReadQuotedValueCsvFile(const char* path, void* context, CsvLineCallback callback, int minFields,
                            int user);

// A UTF-16LE file (its first two bytes, the byte-order mark, skipped) through
// a buffer of 1,024 code units; lines with at least 4 fields are passed with
// the field count 4 and user 0.
void ReadCsvFileW(const char* path, void* context, CsvLineCallbackW callback);

}  // namespace korvane::text
