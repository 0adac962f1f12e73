#include "TestSupport.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace servicehost::test {

std::vector<uint8_t> MakeFrame(const FrameFields& fields) {
  korvane::TFrameHeader h{};
  h.Magic = korvane::kFrameMagic;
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
  std::memcpy(&h, frame, sizeof(h));
  return h;
}

uint16_t IdOf(const uint8_t* frame) { return HeaderOf(frame).ProtocolId; }
uint32_t SequenceOf(const uint8_t* frame) { return HeaderOf(frame).Sequence; }
uint32_t PidOf(const uint8_t* frame) { return HeaderOf(frame).ClientProcessId; }

std::string MakeTempFolder(const char* tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string("korvane-") + tag + "-XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return "";
  // The installation's folders must be real paths (the pipe names use them).
  return std::filesystem::canonical(buffer.data()).string();
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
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
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace servicehost::test
