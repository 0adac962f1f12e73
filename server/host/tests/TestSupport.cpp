/*
 * Builds the byte frames that tests send, prepares the folders a server runs from, and reads back
 * the frames it replies with. The server folder returned by InstallServer is what InstallPlugin
 * copies into and what a ReplyPipe derives its pipe name from. A ReplyPipe listens from
 * construction, but takes its connection in the first ReadFrame and keeps it for later ones.
 */
#include "TestSupport.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <platform/Sync.h>

#include "ReplyChannels.h"

namespace servicehost::test {

std::vector<uint8_t> MakeFrame(const FrameFields& fields) {
  korvane::TFrameHeader h{};
  h.Magic = korvane::kFrameMagic;
  // A nonzero length is written as given, even if it disagrees with the body, so a test can send a
  // header that misstates its size. Left at 0, a 5-byte body gives 36.
  h.Length = fields.length != 0 ? fields.length : korvane::kFrameHeaderSize + static_cast<uint32_t>(fields.body.size());
  h.Version = 1;
  h.Kind = fields.kind;
  h.ProtocolId = fields.id;
  h.Sequence = fields.sequence;
  h.ClientProcessId = fields.pid;
  h.Channel = fields.channel;
  h.RecordSize = fields.recordSize;
  h.RecordCount = fields.recordCount;
  h.ErrorCode = fields.errorCode;
  std::vector<uint8_t> frame(sizeof(h));
  std::memcpy(frame.data(), &h, sizeof(h));
  frame.insert(frame.end(), fields.body.begin(), fields.body.end());
  return frame;
}

korvane::TFrameHeader HeaderOf(const uint8_t* frame) {
  korvane::TFrameHeader h;
  // Copying avoids reading the header through a pointer that may be misaligned; the caller must
  // supply at least a whole header.
  std::memcpy(&h, frame, sizeof(h));
  return h;
}

uint16_t IdOf(const uint8_t* frame) { return HeaderOf(frame).ProtocolId; }
uint32_t SequenceOf(const uint8_t* frame) { return HeaderOf(frame).Sequence; }
uint32_t PidOf(const uint8_t* frame) { return HeaderOf(frame).ClientProcessId; }

std::string MakeTempFolder(const char* tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string("korvane-") + tag + "-XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return "";
  // The installation's folders must be real paths (the pipe names use them).
  return std::filesystem::canonical(buffer.data()).string();
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  // With the error code overload, a failed removal is ignored instead of throwing during a test's
  // cleanup.
  std::filesystem::remove_all(path, ec);
}

std::string UsePrivatePipeFolder() {
  std::string folder = MakeTempFolder("pipes");
  ::chmod(folder.c_str(), 0700);
  ::setenv("KORVANE_PIPE_DIR", folder.c_str(), 1);
  return folder;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path, ec)) names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::string InstallServer(const std::string& root) {
  namespace fs = std::filesystem;
  const std::string serverFolder = root + "/server";
  fs::create_directories(serverFolder + "/plugins");
  fs::create_directories(root + "/config");
  const std::string dist = std::string(KORVANE_DIST) + "/server/";
  // copy_file throws if the target exists, so each root takes one installation.
  fs::copy_file(dist + "ServiceHost", serverFolder + "/ServiceHost");
  fs::copy_file(dist + "ServerModuleLoader.so", serverFolder + "/ServerModuleLoader.so");
  return serverFolder;
}

void InstallPlugin(const std::string& serverFolder, const std::string& from, const char* name) {
  namespace fs = std::filesystem;
  fs::create_directories(serverFolder + "/plugins/" + name);
  fs::copy_file(from + "/" + name + "/" + name + ".so", serverFolder + "/plugins/" + name + "/" + name + ".so");
}

ReplyPipe::ReplyPipe(const std::string& serverFolder, uint32_t pid, uint32_t channel) {
  std::string error;
  server_ = platform::PipeServer::Create(ReplyPipeName(serverFolder, pid, channel), 1, &error);
  EXPECT_TRUE(server_) << error;
}

std::vector<uint8_t> ReplyPipe::ReadFrame(int waitMs) {
  if (!connection_) {
    platform::Event accepted(true);
    // Accept takes no timeout, so this thread closes the server if no client connects within
    // waitMs. Setting the event ends its wait early, and the join keeps the event alive until the
    // thread is done with it.
    std::thread closer([&] {
      if (!accepted.Wait(static_cast<uint32_t>(waitMs))) server_->Close();
    });
    connection_ = server_->Accept();
    accepted.Set();
    closer.join();
    if (!connection_) return {};
  }
  // The wait starts afresh here, so a first call can last about twice waitMs.
  if (!connection_->WaitReadable(waitMs)) return {};
  std::vector<uint8_t> frame(31);
  if (!connection_->ReadAll(frame.data(), 31)) return {};
  const uint32_t length = HeaderOf(frame).Length;
  // Length includes the 31 header bytes: 36 leaves 5 to read, 31 leaves none. Checking the range
  // first keeps the subtraction below from wrapping and bounds the allocation.
  if (length < 31 || length > 0x1FFFF) return {};
  frame.resize(length);
  if (length > 31 && !connection_->ReadAll(frame.data() + 31, length - 31)) return {};
  return frame;
}

}  // namespace servicehost::test
