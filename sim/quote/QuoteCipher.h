// The ciphers of the maker's quote links, simfront's side: IDEA with 16-bit
// words read low byte first in code-book mode (a tail shorter than a block
// XOR-ed with the raw key bytes in reverse), RSA PKCS #1 v1.5 wrapping of
// the session keys for the client's public key text, LZO and Base64.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace simquote {

class IdeaKey {
 public:
  IdeaKey() = default;
  explicit IdeaKey(const std::string& key);
  bool empty() const { return !set_; }
  void Encrypt(std::uint8_t* data, std::size_t n) const { Run(data, n, enc_); }
  void Decrypt(std::uint8_t* data, std::size_t n) const { Run(data, n, dec_); }

 private:
  void Run(std::uint8_t* data, std::size_t n, const std::uint16_t* keys) const;
  bool set_ = false;
  std::uint8_t raw_[16] = {};
  std::uint16_t enc_[52] = {};
  std::uint16_t dec_[52] = {};
};

// The client's public key record (Base64 of u16 bits, 128-byte modulus,
// 8-byte exponent) wraps `message` into a 128-byte big-endian block; false
// when the text is not such a record.
bool WrapForClient(const std::string& publicKeyText, const std::string& message, std::uint8_t block[128]);

bool Unpack(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>* out);  // LZO1X
std::string RandomKeyText(std::size_t n);  // letters and digits

}  // namespace simquote
