// Helpers shared by ServiceHost's tests: frame building, temporary folders,
// a per-test pipe folder, a temporary server installation and the reply
// pipes a client creates.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <korvane/Frame.h>
#include <platform/Pipe.h>

namespace servicehost::test {

struct FrameFields {
  char kind = 'A';
  uint16_t id = 0;
  uint32_t sequence = 0;
  uint32_t pid = 0;
  uint32_t channel = 0;
  uint16_t recordSize = 0;
  uint16_t recordCount = 0;
  int32_t errorCode = 0;
  std::vector<uint8_t> body;
  uint32_t length = 0;  // 0: 31 + body size
};

std::vector<uint8_t> MakeFrame(const FrameFields& fields);
korvane::TFrameHeader HeaderOf(const uint8_t* frame);
inline korvane::TFrameHeader HeaderOf(const std::vector<uint8_t>& frame) { return HeaderOf(frame.data()); }
// Header fields by value (a packed field cannot bind to a reference).
uint16_t IdOf(const uint8_t* frame);
uint32_t SequenceOf(const uint8_t* frame);
uint32_t PidOf(const uint8_t* frame);
inline uint16_t IdOf(const std::vector<uint8_t>& f) { return f.size() < 31 ? 0 : IdOf(f.data()); }
inline uint32_t SequenceOf(const std::vector<uint8_t>& f) { return f.size() < 31 ? 0 : SequenceOf(f.data()); }
inline uint32_t PidOf(const std::vector<uint8_t>& f) { return f.size() < 31 ? 0 : PidOf(f.data()); }

// A fresh folder under the system's temporary folder.
std::string MakeTempFolder(const char* tag);
void RemoveTree(const std::string& path);
// Points the platform pipes at a private folder for this test process.
std::string UsePrivatePipeFolder();
std::string ReadFile(const std::string& path);
std::vector<std::string> ListFolder(const std::string& path);

// Lays out a server installation under `root`: root/config and
// root/server/plugins, with ServiceHost and ServerModuleLoader.so copied from
// the build. Returns the server folder.
std::string InstallServer(const std::string& root);
// Copies the plug-in `name` from `from`/name/name.so into the installation.
void InstallPlugin(const std::string& serverFolder, const std::string& from, const char* name);

inline constexpr int kReplyWaitMs = 20000;

// One reply pipe the client creates; the server connects on its first frame.
class ReplyPipe {
 public:
  ReplyPipe(const std::string& serverFolder, uint32_t pid, uint32_t channel);
  // One whole frame; empty when nothing comes within the wait.
  std::vector<uint8_t> ReadFrame(int waitMs = kReplyWaitMs);

 private:
  std::unique_ptr<platform::PipeServer> server_;
  std::unique_ptr<platform::PipeConnection> connection_;
};

}  // namespace servicehost::test
