/*
 * Holds bounded copies into fixed buffers, program folder lookup, date and time texts, a CSV file
 * reader and small adapters over the platform's encoding, URL and sound calls. ReadFileLines reads
 * a file in blocks, finds the end of each line and passes it to SplitCsvLine, which cuts the line
 * in place and returns field offsets for the callback. The line lives in the reader's own buffer,
 * so a callback must copy whatever it keeps. ClockNow reads a replaceable clock source, held in an
 * atomic.
 */
#include "Utilities.h"

#include <atomic>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "Log.h"
#include "Utf8Codec.h"
#include "platform/Codepage.h"
#include "platform/OpenUrl.h"
#include "platform/Process.h"
#include "platform/Sound.h"

namespace autoorder {

// Cuts a long text instead of failing: with size 4, "abcdef" becomes "abc". A null text gives the
// empty text.
void WStrCopyN(wchar_t* buffer, std::size_t size, const wchar_t* text) {
  if (!buffer || size == 0) return;
  std::size_t n = 0;
  if (text) {
    while (n + 1 < size && text[n] != L'\0') ++n;
    std::wmemcpy(buffer, text, n);
  }
  buffer[n] = L'\0';
}

// The buffer must really hold kWide1024 characters. At most count characters are taken, fewer if
// the text ends sooner or the buffer is full, and the result is terminated in each case.
void AppendWide1024(wchar_t* buffer, const wchar_t* text, std::size_t count) {
  if (!buffer || !text) return;
  std::size_t used = 0;
  while (used < kWide1024 && buffer[used] != L'\0') ++used;
  if (used >= kWide1024) {  // an unterminated buffer is ended at its last character
    buffer[kWide1024 - 1] = L'\0';
    return;
  }
  std::size_t n = 0;
  while (n < count && used + n + 1 < kWide1024 && text[n] != L'\0') ++n;
  std::wmemcpy(buffer + used, text, n);
  buffer[used + n] = L'\0';
}

namespace {

template <class Char>
bool PutFolder(Char* buffer, std::size_t size, const std::basic_string<Char>& folder) {
  if (!buffer || size == 0) return false;
  // The extra 1 is the terminator: a folder of 10 characters needs size 11. With less room the
  // buffer is left empty rather than holding half a path.
  if (folder.size() + 1 > size) {
    buffer[0] = Char(0);
    return false;
  }
  std::copy(folder.begin(), folder.end(), buffer);
  buffer[folder.size()] = Char(0);
  return true;
}

}  // namespace

bool ExeDirA(char* buffer, std::size_t size) { return PutFolder(buffer, size, platform::ExecutableFolder()); }
bool GetExeDirA(char* buffer, std::size_t size) { return ExeDirA(buffer, size); }
bool ExeDirW(wchar_t* buffer, std::size_t size) {
  // Paths are the file system's UTF-8 bytes.
  return PutFolder(buffer, size, korvane::common::Utf8ToWideString(platform::ExecutableFolder()));
}
bool GetExeDirW(wchar_t* buffer, std::size_t size) { return ExeDirW(buffer, size); }
std::string FolderOrProgramFolder(const std::string& folder) {
  if (!folder.empty()) return folder;
  char exe[1024] = {};
  // The result can be ignored: a folder that does not fit leaves exe empty, and the empty text is
  // returned.
  GetExeDirA(exe, sizeof exe);
  return exe;
}

namespace {

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct, so threads do not share a static result as they
  // could with localtime.
  localtime_r(&now, &local);
  return local;
}

}  // namespace

void FormatTodayText(char* buffer21, const std::tm& local) {
  if (!buffer21) return;
  // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 print as 2025-01. The buffer must
  // hold kTimeTextSize bytes.
  std::snprintf(buffer21, kTimeTextSize, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void FormatLocalTimeText(char* buffer21, bool withSeparators, const std::tm& local) {
  if (!buffer21) return;
  std::snprintf(buffer21, kTimeTextSize,
                withSeparators ? "%04d-%02d-%02d %02d:%02d:%02d" : "%04d%02d%02d%02d%02d%02d",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void GetTodayText(char* buffer21) { FormatTodayText(buffer21, LocalNow()); }

void GetLocalTimeText(char* buffer21, bool withSeparators) {
  FormatLocalTimeText(buffer21, withSeparators, LocalNow());
}

// Expects every field in quotes: the characters on both sides of a comma are dropped as quotes,
// and a comma inside a field would split it. For "a","b" with CR LF, the offsets are 1 and 5, the
// count is 2 and *nextLine is 9. Without an LF it returns 0 and *nextLine stays -1.
int SplitCsvLine(char* text, int length, int* fieldOffsets, int maximumCount, int* nextLine) {
  if (nextLine) *nextLine = -1;
  if (!text || length <= 0) return 0;
  const char* lfAt = static_cast<const char*>(std::memchr(text, '\n', static_cast<std::size_t>(length)));
  if (!lfAt) return 0;
  const int lf = static_cast<int>(lfAt - text);
  if (nextLine) *nextLine = lf + 1;
  // A line starting with '#' gives 0 fields, yet *nextLine still moves past it.
  const bool comment = text[0] == '#';
  int count = 0;
  auto open = [&](int at) {
    // A field opened at the line's end (after a last comma) is empty.
    if (!comment && count < maximumCount && fieldOffsets) fieldOffsets[count] = std::min(at, lf);
    // Fields beyond maximumCount are neither stored nor counted.
    if (!comment && count < maximumCount) ++count;
  };
  if (text[0] == '"') open(1);
  for (int i = 0; i < lf; ++i) {
    if (text[i] == ',') {
      if (i > 0) text[i - 1] = '\0';
      open(i + 2);
    } else if (text[i] == '\r' && i > 0) {
      text[i - 1] = '\0';
    }
  }
  // With a bare LF this removes the last closing quote; with CR LF it removes the CR, the loop
  // having already removed the quote.
  if (lf > 0) text[lf - 1] = '\0';
  // The LF ends the last field too, so no field reads into the next line.
  text[lf] = '\0';
  return count;
}

void ReadFileLines(const char* path, void* context, LineCallback callback, int minimumFields,
                   std::intptr_t userValue) {
  if (!path || !callback) return;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return;
  char buffer[kReadBufferBytes + 1];
  std::size_t have = 0;
  bool atEnd = false;
  bool skipping = false;  // inside a line longer than the buffer, up to its LF
  long lineNumber = 1;
  int offsets[kMaxCsvFields];
  while (true) {
    if (!atEnd) {
      const std::size_t asked = kReadBufferBytes - have;
      const std::size_t got = std::fread(buffer + have, 1, asked, file);
      have += got;
      // A short read means the end of the file or a read error; both end the reading after the
      // lines already in the buffer. The added LF lets the last line go through the same path as
      // the others.
      if (got < asked) {
        atEnd = true;
        if (have > 0 && buffer[have - 1] != '\n') buffer[have++] = '\n';  // a last line without its LF
      }
    }
    std::size_t pos = 0;
    while (pos < have) {
      char* line = buffer + pos;
      const int length = static_cast<int>(have - pos);
      const char* lf = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(length)));
      // An incomplete line waits in the buffer until the next read brings its end.
      if (!lf) break;
      int next = static_cast<int>(lf - line) + 1;
      if (skipping) {
        skipping = false;  // the end of the skipped line
      } else {
        const int count = SplitCsvLine(line, length, offsets, kMaxCsvFields, &next);
        if (count >= minimumFields) callback(context, line, offsets, count, userValue);
      }
      pos += static_cast<std::size_t>(next);
      // The tail of a skipped line is counted here too, so an overlong line counts once and logged
      // numbers match the file.
      ++lineNumber;
    }
    if (pos == 0 && have == kReadBufferBytes) {
      // No LF in a full buffer: this line is skipped up to its LF.
      if (!skipping) {
        AutoOrderLog().Line((std::string("skipped line ") + std::to_string(lineNumber) + " of " + path +
                             ": longer than " + std::to_string(kReadBufferBytes) + " bytes")
                                .c_str());
      }
      skipping = true;
      // Emptying the buffer also keeps the next read going: with a full one, fread would be asked
      // for 0 bytes and the end would never be noticed.
      have = 0;
      continue;
    }
    if (atEnd) break;
    // Moves the unfinished line to the front; memmove is needed because the two ranges can
    // overlap. With have 100 and pos 70, 30 bytes are kept.
    std::memmove(buffer, buffer + pos, have - pos);
    have -= pos;
  }
  std::fclose(file);
}

std::string WToUtf8(const wchar_t* text) { return korvane::common::WideToUtf8String(text); }

std::wstring Utf8ToWide(const char* text) { return korvane::common::Utf8ToWideString(text); }

std::wstring MbToWString(const char* text, unsigned codePage) {
  return text ? platform::ToWide(text, codePage) : std::wstring();
}

std::string WideToMbString(const wchar_t* text, unsigned codePage) {
  return text ? platform::FromWide(text, codePage) : std::string();
}

bool OpenWithShell(const char* address) {
  std::string error;
  if (platform::OpenUrl(address ? address : "", &error)) return true;
  AutoOrderLog().Line((std::string("not opened: ") + (address ? address : "") + " (" + error + ")").c_str());
  return false;
}

bool PlaySoundFile(const wchar_t* path) {
  if (!path) return false;
  return platform::PlaySoundFile(korvane::common::WideToUtf8String(path));
}

namespace {
std::atomic<std::time_t (*)()> g_clockSource{nullptr};
}  // namespace

std::time_t ClockNow() {
  // Loaded once, so a SetClockSource(nullptr) on another thread cannot make the pointer null
  // between the test and the call.
  std::time_t (*source)() = g_clockSource.load();
  return source != nullptr ? source() : std::time(nullptr);
}

// Null brings back the system time. The function may be called from any thread that uses ClockNow.
void SetClockSource(std::time_t (*source)()) { g_clockSource.store(source); }

}  // namespace autoorder
