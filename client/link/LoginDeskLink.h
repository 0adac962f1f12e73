// What ClientLink uses of LoginDesk ("LoginDesk" "1.0.0.1"): the stored
// quote account, whose password LoginDesk keeps masked by adding 128 to
// every byte up to the terminating zero.
#pragma once
#include <cstdint>

namespace clientlink {

inline constexpr std::uint8_t kLoginDeskMask = 128;

class IAuthent {
 public:
  // Fills 203 bytes: user char[101], masked password char[101], flag byte.
  virtual void GetQuoteAccount(void* out203) = 0;  // 0

 protected:
  ~IAuthent() = default;
};

}  // namespace clientlink
