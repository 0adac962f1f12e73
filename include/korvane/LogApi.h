// The log service (LogClient in the client, LogServer in the server): named
// channels, each one file log/<name>.log beside the program, fed with levelled
// records that a writer thread writes (or, for a direct channel, the caller).
// Fetch it through the loader: CreatePluginApi(L"LogClient" or L"LogServer",
// kLogApiVersion); both return the same ILogClient object on every call.
#pragma once

class TLog;  // a channel; opaque to callers, lives until the process ends

inline constexpr const wchar_t* kLogClientName = L"LogClient";
inline constexpr const wchar_t* kLogServerName = L"LogServer";
inline constexpr const wchar_t* kLogApiVersion = L"9.3.1.3";

// Levels print "[D]", "[I]", "[W]", "[E]", "[F]"; any other level prints three
// zero characters in the tag's place.
enum : int { kLogDebug = 0, kLogInfo = 1, kLogWarn = 2, kLogError = 3, kLogFatal = 4 };

// Tags: 0 for plain text logs; 1 frames each record between the byte 1 and a
// zero terminator (one byte on a narrow channel, four on a wide one).
enum : char { kLogTagNone = 0, kLogTagFramed = 1 };

class ILogClient {
 public:
  // Null for a null or empty name or a name whose last part (after the last
  // '\', else after the last '/') is empty or holds one of " * / : < > ? \ |.
  // The same name returns the same channel (later flags are ignored). wide:
  // tag and time stamp in UTF-16LE and the file starts with FF FE. direct: the
  // record is written on the caller's thread instead of being queued.
  virtual TLog* OpenLog(const wchar_t* name, bool wide, bool reserved, bool direct) = 0;
  // Adds the tag byte (if not 0), the level tag, the local time
  // "[%Y-%m-%d %H:%M:%S:%03d]" and the caller's bytes (GBK on a narrow channel,
  // UTF-16LE on a wide one; the caller supplies its own line end). A null
  // channel does nothing.
  virtual void WriteLog(TLog* log, char tag, int level, const char* data, int length) = 0;
  virtual ~ILogClient() {}
};

// LogServer implements the same interface.
using ILogServer = ILogClient;
