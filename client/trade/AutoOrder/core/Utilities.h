// The small helpers every AutoOrder window shares: the installation folder
// below which its settings files lie, local date and time texts, the reader
// of quoted comma-separated files, text conversions, opening an address in
// the browser and playing a sound. TThread and TRunnable are the shared
// ones of korvane/Thread.h: a TThread's destructor stops and joins its
// thread. No state; any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "korvane/Thread.h"

namespace autoorder {

// Copies at most size - 1 characters and always terminates (nothing for a
// null buffer or size 0; a null text gives the empty text).
void WStrCopyN(wchar_t* buffer, std::size_t size, const wchar_t* text);
inline constexpr std::size_t kWide1024 = 1024;
// Appends at most count characters of text to a terminated buffer of 1024
// characters, never past its end.
void AppendWide1024(wchar_t* buffer, const wchar_t* text, std::size_t count);

// The installation folder (the host program's folder, dist/), never the
// working folder; no trailing '/'. A folder that does not fit the buffer
// gives the empty text and false: a cut path would name another folder.
bool ExeDirA(char* buffer, std::size_t size);
bool GetExeDirA(char* buffer, std::size_t size);
bool ExeDirW(wchar_t* buffer, std::size_t size);
bool GetExeDirW(wchar_t* buffer, std::size_t size);
// The installation folder a window was given, or the host program's folder
// when it was given none (tests give a folder of their own).
std::string FolderOrProgramFolder(const std::string& folder);

// Local date "%04d-%02d-%02d" and date and time, with separators
// "%04d-%02d-%02d %02d:%02d:%02d" or without "%04d%02d%02d%02d%02d%02d",
// into buffers of 21 characters; the Format forms take the time to show.
inline constexpr std::size_t kTimeTextSize = 21;
void GetTodayText(char* buffer21);
void GetLocalTimeText(char* buffer21, bool withSeparators);
void FormatTodayText(char* buffer21, const std::tm& local);
void FormatLocalTimeText(char* buffer21, bool withSeparators, const std::tm& local);

// Lines of "field","field",... ended by LF (an optional CR before it); a
// line that begins with '#' is a comment and has no fields. The callback
// gets the line with its fields terminated in place, each at
// line + fieldOffsets[i]; fields past the 30th are not passed.
inline constexpr int kMaxCsvFields = 30;
inline constexpr std::size_t kReadBufferBytes = 1024;
using LineCallback = void (*)(void* context, char* line, const int* fieldOffsets, int fieldCount,
                              std::intptr_t userValue);
// Calls the callback for each line of at least minimumFields fields. A file
// that cannot be opened calls nothing. A line longer than the read buffer
// is skipped with a log line and the lines after it are still delivered; a
// last line without LF is delivered too.
void ReadFileLines(const char* path, void* context, LineCallback callback, int minimumFields,
                   std::intptr_t userValue);
// Splits the line that starts the text (length bytes) in place: returns
// its field count (at most maximumCount offsets are written) and sets
// *nextLine to the offset after its LF, -1 when the text holds no LF. Each
// field ends at a terminator within its line, the LF itself included.
int SplitCsvLine(char* text, int length, int* fieldOffsets, int maximumCount, int* nextLine);

// UTF-16 text as wide characters <-> UTF-8: every character is coded,
// four-byte forms included; broken input becomes U+FFFD and is never read
// past its end. Null gives the empty text.
std::string WToUtf8(const wchar_t* text);
std::wstring Utf8ToWide(const char* text);
// Code-page text (936 for the records' narrow text) <-> wide text.
std::wstring MbToWString(const char* text, unsigned codePage);
std::string WideToMbString(const wchar_t* text, unsigned codePage);

// A fixed-width record field up to its first NUL (never past `size`).
inline std::string FixedText(const char* field, std::size_t size) {
  std::size_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  return std::string(field, n);
}
template <std::size_t N>
std::string FixedText(const char (&field)[N]) {
  return FixedText(field, N);
}

// Opens an http, https or file address (a bare absolute path as a file
// address) in the desktop's browser, handed on as one argument; anything
// else is refused with a log line. True when the opener was started.
bool OpenWithShell(const char* address);
// Queues a .wav file; false when it cannot be played.
bool PlaySoundFile(const wchar_t* path);

// The clock the message timeline and the trade state bar read: the system's
// time unless another source is set (null sets the system's back).
std::time_t ClockNow();
void SetClockSource(std::time_t (*source)());

}  // namespace autoorder
