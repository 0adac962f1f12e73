// The T2 stand-in's packer, unpacker and business message (simfront keeps
// its own reader and writer of the same bytes). A packed buffer is: u32 dataset count;
// per dataset u16 field count, per field {u8 name length, name, u8 type,
// i32 width, i32 scale}, u32 row count, then per row and field {u32 value
// length, value bytes}. Every length is checked against the buffer.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "T2Wire.h"
#include "t2/t2sdkWrapper.h"

namespace simt2 {

struct Dataset {
  std::vector<std::string> names;
  std::vector<char> types;
  std::vector<std::vector<std::string>> rows;
};

std::vector<std::uint8_t> Pack(const std::vector<Dataset>& sets);
bool Unpack(const std::uint8_t* data, std::size_t n, std::vector<Dataset>* out);

class Packer final : public CWrapperPackerInterface {
 public:
  void BeginPack() override;
  int AddField(const char* name, char type, int width, int scale) override;
  int AddStr(const char* value) override;
  int AddChar(char value) override;
  int AddInt(int value) override;
  int AddDouble(double value) override;
  int AddRaw(const void* data, int length) override;
  void NewDataset() override;
  void EndPack() override;
  const void* GetPackBuf() override { return buffer_.data(); }
  int GetPackLen() override { return static_cast<int>(buffer_.size()); }
  void Release() override { delete this; }

 private:
  int AddValue(std::string v);
  std::vector<Dataset> sets_;
  std::vector<std::string> pending_;
  std::vector<std::uint8_t> buffer_;
};

class UnPacker final : public CWrapperUnPackerInterface {
 public:
  explicit UnPacker(std::vector<Dataset> sets) : sets_(std::move(sets)) {}
  int GetDatasetCount() override { return static_cast<int>(sets_.size()); }
  int SetCurrentDatasetByIndex(int index) override;
  int GetRowCount() override;
  void First() override { row_ = 0; }
  void Next() override { ++row_; }
  int IsEOF() override;
  const char* GetStr(const char* name) override;
  char GetChar(const char* name) override;
  int GetInt(const char* name) override;
  double GetDouble(const char* name) override;
  const void* GetRaw(const char* name, int* length) override;
  void Release() override { delete this; }
  int GetColCount() override { return sets_.empty() ? 0 : static_cast<int>(sets_[current_].names.size()); }
  const char* GetColName(int column) override;
  char GetColType(int column) override;

 private:
  const std::string* Value(const char* name);
  std::vector<Dataset> sets_;
  std::size_t current_ = 0;
  std::size_t row_ = 0;
};

class BizMessage final : public CWrapperBizMessageInterface {
 public:
  BizMessage() = default;
  void SetFunction(int f) override { function_ = f; }
  int GetFunction() override { return function_; }
  void SetPacketType(int t) override { packetType_ = t; }
  int GetPacketType() override { return packetType_; }
  void SetIssueType(int t) override { issueType_ = t; }
  int GetIssueType() override { return issueType_; }
  void SetContent(const void* data, int length) override;
  const void* GetContent(int* length) override;
  void SetKeyInfo(const void* data, int length) override;
  const void* GetKeyInfo(int* length) override;
  int GetErrorNo() override { return errorNo_; }
  int GetReturnCode() override { return returnCode_; }
  const char* GetErrorInfo() override { return errorText_.c_str(); }
  void ChangeReq2AnsMessage() override { packetType_ = kT2Answer; }
  void Release() override { delete this; }

  void SetError(int no, int code, const std::string& text) {
    errorNo_ = no;
    returnCode_ = code;
    errorText_ = text;
  }
  // The wire record of message T2Variable (sim/wire/T2Wire.h); empty when
  // the message is too long for one frame.
  std::vector<std::uint8_t> ToRecord() const;
  // False unless the bytes are exactly one record.
  bool FromRecord(const std::uint8_t* data, std::size_t n);

 private:
  int function_ = 0, packetType_ = 0, issueType_ = 0, errorNo_ = 0, returnCode_ = 0;
  std::string errorText_;
  std::vector<std::uint8_t> content_, key_;
};

}  // namespace simt2
