// simfront's own reader and writer of the T2 stand-in's business messages
// (wire message T2Variable, sim/wire/T2Wire.h) and of the packed datasets
// they carry. Nothing here is shared with the stand-in: both sides keep
// their own code for the same bytes, so a misreading cannot hide on both.
//
// A packed buffer: u32 dataset count (at most 64); per dataset u16 field
// count, per field {u8 name length, name, u8 type, i32 width, i32 scale},
// u32 row count, then per row and field {u32 value length, value}. Every
// length is checked against the bytes present.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace simfront::ufx {

struct Dataset {
  std::vector<std::string> names;
  std::vector<char> types;
  std::vector<std::vector<std::string>> rows;

  // The value of a named field in a row; null when the row has no such field.
  const std::string* Find(std::size_t row, const std::string& name) const;
  // The same, empty when absent.
  std::string Text(std::size_t row, const std::string& name) const;
};

struct Message {
  int32_t function = 0;
  int32_t packetType = 0;  // 0 request, 1 answer
  int32_t issueType = 0;
  int32_t errorNo = 0;
  int32_t returnCode = 0;
  std::string errorText;  // at most 1,023 bytes on the wire
  std::vector<uint8_t> key;
  std::vector<uint8_t> content;
};

constexpr int32_t kRequest = 0;
constexpr int32_t kAnswer = 1;

// False (with the reason) unless the bytes are exactly one message.
bool ReadMessage(const uint8_t* data, std::size_t size, Message* out, std::string* why);
// The text is cut at 1,023 bytes.
std::vector<uint8_t> WriteMessage(const Message& m);

bool ReadPack(const uint8_t* data, std::size_t size, std::vector<Dataset>* out, std::string* why);
std::vector<uint8_t> WritePack(const std::vector<Dataset>& sets);

}  // namespace simfront::ufx
