// The process's RSA key pair of the quote links and the unwrapping of the
// session keys the servers send in raw 128-byte PKCS #1 v1.5 blocks.
#pragma once
#include <cstdint>
#include <string>

namespace marketfeed {

inline constexpr std::size_t kRsaPublicKeySize = 138;   // Bits, Modulus, Exponent
inline constexpr std::size_t kRsaPrivateKeySize = 586;  // + Exponent, primes, CRT values
inline constexpr std::size_t kRsaBlockSize = 128;
inline constexpr int kRsaBadBits = 1031;
inline constexpr int kRsaNotSeeded = 1032;

struct TRsaKeyTexts {
  std::string PublicText;   // Base64 of the 138-byte public record (184 characters)
  std::string PrivateText;  // Base64 of the 586-byte private record (784 characters)
};

// Makes a key pair of `bits` (512..1024, exponent 65537) after seeding the
// generator with 256 bytes of the system's random source; 0 or an error code.
int RsaMakeKeyPair(int bits, TRsaKeyTexts* out);
// Unwraps one block into the message text; 0 or -1 (bad key text, a block not
// below the modulus, a padding with fewer than 8 bytes or no message).
int RsaUnwrapKey(std::string* out, const std::uint8_t block[kRsaBlockSize], const std::string& privateText);
// Wraps a message for the holder of the public key text (type 2 padding with
// random non-zero bytes); false when the text or the message does not fit.
bool RsaWrapKey(const std::string& publicText, const std::string& message, std::uint8_t block[kRsaBlockSize]);

}  // namespace marketfeed
