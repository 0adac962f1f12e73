// Small text, number and path helpers of QuantDesk's dialogs. Narrow texts
// are UTF-8. Paths keep both separators: `\` and `/` are both folder
// separators here, and a backslash anywhere wins over a later slash.
#pragma once
#include <cstddef>
#include <string>

namespace quantdesk {

// The installation folder (Globals().installFolder, else the program's),
// narrow, without the trailing separator, in a buffer of 1024 bytes.
void GetModuleDirA1024(char* buffer);

// Up to and including the last `\`; without one, up to and including the
// last `/`; empty when the path has neither. At most 259 characters are read.
std::wstring GetDirPart(const std::wstring& path);
// After the last `\` (the last `/` when there is no `\`); the whole path when
// it has neither.
std::wstring GetFileNamePart(const std::wstring& path);

// UTF-8 to UTF-16 into buffer, cut to n - 1 characters; true.
bool ToWideBuf(const char* utf8, wchar_t* buffer, std::size_t n);

// x with n decimals (UTF-8, at most 50 characters).
std::string FormatFloatText(double x, int decimals);
std::wstring FormatFloatTextW(double x);  // "%.2f"
// x * 100 with "%.2f%%".
std::string FormatPercentText(double x);
std::wstring FormatPercentTextW(double x);

// A parameter value record: a kind byte followed by the value (0 int32,
// 1 double, 2 zero-terminated UTF-8 text, 3 a one-byte boolean). `size`
// bounds what is read (the value part of a parameter record).
std::wstring FormatParamValue(const void* record, std::size_t size);

// Characters after the last "." of x as a default output stream writes it;
// 0 without a ".".
int CountStreamDecimals(double x);

// Creates every missing folder of the path's folder part (up to its last
// separator); a leading `/` is the root and is never created. False as soon
// as one folder cannot be created.
bool CreateDirTree(const std::wstring& path);

}  // namespace quantdesk
