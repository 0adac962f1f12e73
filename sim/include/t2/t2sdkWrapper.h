// The Hundsun T2 SDK wrapper as our quote source and the Hundsun gateways
// call it: configuration, connection, packer, unpacker and business-message
// objects made by the library's plain factories, and the callback table
// CWrapperCallbackInterface (IKnown in front, 18 slots). The library is
// loaded at run time; the factories are looked up by these names.
#pragma once
#include <cstdint>

class IKnown {
 public:
  virtual int QueryInterface(const char* iid, IKnown** out) = 0;  // 0
  virtual unsigned long AddRef() = 0;                              // 1
  virtual unsigned long Release() = 0;                             // 2

 protected:
  virtual ~IKnown() = default;
};

// "section", "key" -> text; the connection reads t2sdk/servers ("host:port"),
// safe/safe_level and the rest.
class CWrapperConfigInterface {
 public:
  virtual void SetString(const char* section, const char* key, const char* value) = 0;
  virtual const char* GetString(const char* section, const char* key, const char* defaultValue) = 0;
  virtual void Release() = 0;

 protected:
  virtual ~CWrapperConfigInterface() = default;
};

// Fields first (name, type 'S' text, 'C' char, 'I' integer, 'F' double or
// 'R' raw bytes, width, scale), then the values row by row.
class CWrapperPackerInterface {
 public:
  virtual void BeginPack() = 0;
  virtual int AddField(const char* name, char type, int width, int scale) = 0;
  virtual int AddStr(const char* value) = 0;
  virtual int AddChar(char value) = 0;
  virtual int AddInt(int value) = 0;
  virtual int AddDouble(double value) = 0;
  virtual int AddRaw(const void* data, int length) = 0;
  virtual void NewDataset() = 0;
  virtual void EndPack() = 0;
  virtual const void* GetPackBuf() = 0;
  virtual int GetPackLen() = 0;
  virtual void Release() = 0;

 protected:
  virtual ~CWrapperPackerInterface() = default;
};

class CWrapperUnPackerInterface {
 public:
  virtual int GetDatasetCount() = 0;
  virtual int SetCurrentDatasetByIndex(int index) = 0;
  virtual int GetRowCount() = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual int IsEOF() = 0;
  // Null (and 0 for the length) when the row has no such field.
  virtual const char* GetStr(const char* name) = 0;
  virtual char GetChar(const char* name) = 0;
  virtual int GetInt(const char* name) = 0;
  virtual double GetDouble(const char* name) = 0;
  virtual const void* GetRaw(const char* name, int* length) = 0;
  virtual void Release() = 0;
  // The current dataset's columns: their number, and the name and type
  // letter of one (null and 0 outside the range).
  virtual int GetColCount() = 0;
  virtual const char* GetColName(int column) = 0;
  virtual char GetColType(int column) = 0;

 protected:
  virtual ~CWrapperUnPackerInterface() = default;
};

inline constexpr int kT2Request = 0;
inline constexpr int kT2Answer = 1;

class CWrapperBizMessageInterface {
 public:
  virtual void SetFunction(int function) = 0;
  virtual int GetFunction() = 0;
  virtual void SetPacketType(int type) = 0;
  virtual int GetPacketType() = 0;
  virtual void SetIssueType(int type) = 0;
  virtual int GetIssueType() = 0;
  virtual void SetContent(const void* data, int length) = 0;
  virtual const void* GetContent(int* length) = 0;
  virtual void SetKeyInfo(const void* data, int length) = 0;
  virtual const void* GetKeyInfo(int* length) = 0;
  virtual int GetErrorNo() = 0;
  virtual int GetReturnCode() = 0;
  virtual const char* GetErrorInfo() = 0;
  // A request becomes its answer (same function, answer packet type).
  virtual void ChangeReq2AnsMessage() = 0;
  virtual void Release() = 0;

 protected:
  virtual ~CWrapperBizMessageInterface() = default;
};

class CWrapperCallbackInterface;
class CWrapperYJGMParamInterface;

class CWrapperConnectionInterface {
 public:
  // 0 on success.
  virtual int Create(CWrapperCallbackInterface* callback) = 0;
  virtual int Connect(int timeoutMs) = 0;
  virtual int Close() = 0;
  virtual const char* GetErrorMsg(int code) = 0;
  // Answers a send handle (> 0), or a negative error.
  virtual int SendBizMsg(CWrapperBizMessageInterface* message, int async) = 0;
  virtual int GetLastError() = 0;
  virtual void Release() = 0;
  // Create for a GM (national cryptography) front: the link is TLS, its peer
  // verified when "safe"/"check_server_cert" is "1". 0 on success, -78 when
  // the front asks for the GM parameters, -74 when the secured link fails
  // (GetLastError then tells why).
  virtual int CreateForGm(CWrapperCallbackInterface* callback) = 0;
  // Applies the GM parameters (key server, user, password, PIN, company).
  virtual int SetGmParam(CWrapperYJGMParamInterface* param) = 0;
  // The three GM key operations: modify the key's PIN, and the actions 'D'
  // and 'R', each with the GM parameters.
  virtual int GmModifyPin(CWrapperYJGMParamInterface* param, const char* newPin) = 0;
  virtual int GmKeyActionD(CWrapperYJGMParamInterface* param) = 0;
  virtual int GmKeyActionR(CWrapperYJGMParamInterface* param) = 0;
  // The last error's text: (code, 0, buffer, length): length holds the
  // buffer's room and receives the bytes written (the text is always ended
  // by a zero); answers the last error code.
  virtual int GetLastErrorText(int code, int reserved, char* buffer, int* length) = 0;
  // Connect test of one site: 0 when it answered within the time-out, with
  // the time in ms and the site's score (1000 - ms, at least 1).
  virtual int SpeedTest(const char* host, int port, int timeoutMs, int* ms, int* score) = 0;
  // The connected socket's local address "ip:port" (empty when not
  // connected) and the machine's hardware address, 12 hexadecimal digits.
  virtual const char* GetLocalAddress() = 0;
  virtual const char* GetHardwareAddress() = 0;

 protected:
  virtual ~CWrapperConnectionInterface() = default;
};

// Called on the connection's own thread, one thread per connection.
class CWrapperCallbackInterface : public IKnown {
 public:
  virtual void OnConnect(CWrapperConnectionInterface* connection) {}                  // 3
  virtual void OnSafeConnect(CWrapperConnectionInterface* connection) {}              // 4
  virtual void OnRegister(CWrapperConnectionInterface* connection) {}                 // 5
  virtual void OnClose(CWrapperConnectionInterface* connection) {}                    // 6
  virtual void OnSent(CWrapperConnectionInterface* connection, int handle, void* a, void* b, int c) {}  // 7
  virtual void Reserved8(void* a) {}                                                   // 8
  virtual void Reserved9(void* a) {}                                                   // 9
  virtual int Reserved10(void* a) { return 0; }                                        // 10
  virtual void Reserved11(void* a) {}                                                  // 11
  virtual void Reserved12(void* a) {}                                                  // 12
  virtual void Reserved13(void* a) {}                                                  // 13
  virtual void Reserved14(void* a) {}                                                  // 14
  virtual void OnReceivedBiz(CWrapperConnectionInterface* c, int handle, const void* data, int result) {}     // 15
  virtual void OnReceivedBizEx(CWrapperConnectionInterface* c, int handle, void* a, const void* data, int r) {}  // 16
  virtual void OnReceivedBizMsg(CWrapperConnectionInterface* connection, int handle,
                                CWrapperBizMessageInterface* message) {}               // 17
};

// GM parameters for CreateForGm's fronts and the key operations.
class CWrapperYJGMParamInterface {
 public:
  virtual void SetKeyServer(const char* address) = 0;
  virtual void SetUser(const char* user) = 0;
  virtual void SetPassword(const char* password) = 0;
  virtual void SetPin(const char* pin) = 0;
  virtual void SetCompany(const char* company) = 0;
  virtual void Release() = 0;

 protected:
  virtual ~CWrapperYJGMParamInterface() = default;
};

// The library's factories (plain names).
using NewWrapperConfigFn = CWrapperConfigInterface* (*)();
using NewWrapperConnectionFn = CWrapperConnectionInterface* (*)(CWrapperConfigInterface* config);
using NewWrapperPackerFn = CWrapperPackerInterface* (*)(int version);
using NewWrapperUnPackerFn = CWrapperUnPackerInterface* (*)(const void* buffer, int length);
using NewWrapperBizMessageFn = CWrapperBizMessageInterface* (*)();
using NewWrapperYJGMParamFn = CWrapperYJGMParamInterface* (*)();

extern "C" {
CWrapperConfigInterface* NewWrapperConfig();
CWrapperConnectionInterface* NewWrapperConnection(CWrapperConfigInterface* config);
CWrapperPackerInterface* NewWrapperPacker(int version);
CWrapperUnPackerInterface* NewWrapperUnPacker(const void* buffer, int length);
CWrapperBizMessageInterface* NewWrapperBizMessage();
CWrapperYJGMParamInterface* NewWrapperYJGMParam();
}
