// LoginDesk's API object as other plug-ins see it: fetch it with
// CreatePluginApi(kLoginDeskName, kLoginDeskVersion). LoginDesk keeps
// passwords masked in memory: kLoginDeskMask is added to every byte of a
// narrow secret (modulo 256) up to its terminating zero; subtract it to read.
#pragma once
#include <cstdint>

namespace korvane {

inline constexpr const wchar_t* kLoginDeskName = L"LoginDesk";
inline constexpr const wchar_t* kLoginDeskVersion = L"1.0.0.1";
inline constexpr std::uint8_t kLoginDeskMask = 128;

class IAuthent {
 public:
  // Fills 203 bytes: the stored quote account's user char[101] at 0, its
  // masked password char[101] at 101 and at 202 the flag set while that
  // quote login is in force.
  virtual void GetQuoteAccount(void* out203) = 0;  // 0
  // Re-checks the trade accounts and refreshes the trade title.
  virtual void CheckAccountStatus() = 0;  // 1
  // Shows the quote login window.
  virtual void ShowQuoteLogin() = 0;  // 2

 protected:
  ~IAuthent() = default;
};

}  // namespace korvane
