// Helpers shared by ServiceHost's tests: frame building, temporary folders
// and a per-test pipe folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <korvane/Frame.h>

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

}  // namespace servicehost::test
