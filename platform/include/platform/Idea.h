// IDEA block cipher as the quote links use it: the published cipher with
// every 16-bit word of key and data taken low byte first, code-book mode,
// and a tail shorter than a block XOR-ed with the raw key bytes in reverse.
#pragma once
#include <cstdint>

namespace platform {

struct TIdeaKey {
  std::uint8_t Raw[16];        // the caller's key bytes, zero-padded
  std::uint16_t Encrypt[52];   // Z1..Z52
  std::uint16_t Decrypt[52];   // the inverted schedule
};
static_assert(sizeof(TIdeaKey) == 224);

// Builds the key from the first min(length, 16) bytes.
void IdeaSetKey(TIdeaKey* key, const std::uint8_t* bytes, std::uint32_t length);
// Multiplicative inverse modulo 65537 (0 stands for 65536); 0 and 1 unchanged.
std::uint16_t IdeaInverse(std::uint16_t x);
// One 8-byte block with the given sub-keys (in and out may be the same).
void IdeaCipherBlock(const std::uint8_t in[8], std::uint8_t out[8], const std::uint16_t subkeys[52]);
// Whole blocks with the encryption (decryption) sub-keys, then the tail rule.
// A length of 0 or less changes nothing; out may be in.
void IdeaEncrypt(const std::uint8_t* in, std::uint8_t* out, std::int32_t length, const TIdeaKey* key);
void IdeaDecrypt(const std::uint8_t* in, std::uint8_t* out, std::int32_t length, const TIdeaKey* key);

}  // namespace platform
