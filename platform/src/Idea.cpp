/*
 * Implements the IDEA cipher for buffers of any length. IdeaSetKey must run first: it derives the
 * encryption subkeys and from them the decryption subkeys. Both directions then run the same
 * IdeaCipherBlock over each 8-byte block and differ only in the schedule passed. The one to seven
 * bytes left over are XORed with the raw key, which undoes itself when repeated.
 */
#include "platform/Idea.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Multiplies modulo 65537, with 0 standing for 65536, which is -1 there; so 0 times b is 1 - b in
// 16 bits. Otherwise 65536 being -1 reduces the product to lo - hi: 2 * 32769 = 65538 has lo 2 and
// hi 1, giving 1.
std::uint16_t IdeaMul(std::uint16_t a, std::uint16_t b) {
  if (a == 0) return static_cast<std::uint16_t>(1 - b);
  if (b == 0) return static_cast<std::uint16_t>(1 - a);
  const std::uint32_t p = static_cast<std::uint32_t>(a) * b;
  const std::uint16_t lo = static_cast<std::uint16_t>(p & 0xFFFF);
  const std::uint16_t hi = static_cast<std::uint16_t>(p >> 16);
  return static_cast<std::uint16_t>(lo - hi + (lo < hi ? 1 : 0));
}

std::uint16_t IdeaNeg(std::uint16_t x) { return static_cast<std::uint16_t>(0x10000 - x); }

std::uint16_t IdeaWord(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void IdeaPutWord(std::uint8_t* p, std::uint16_t w) {
  p[0] = static_cast<std::uint8_t>(w & 0xFF);
  p[1] = static_cast<std::uint8_t>(w >> 8);
}

void IdeaTail(const std::uint8_t* in, std::uint8_t* out, std::int32_t length, const TIdeaKey* key) {
  const std::int32_t blocks = length / 8;
  const std::int32_t t = length % 8;
  // The key bytes run backwards from t - 1: for length 13, bytes 8 to 12 meet Raw[4] down to
  // Raw[0].
  for (std::int32_t i = 0; i < t; ++i) out[8 * blocks + i] = in[8 * blocks + i] ^ key->Raw[t - 1 - i];
}

void IdeaBlocks(const std::uint8_t* in, std::uint8_t* out, std::int32_t length, const std::uint16_t* subkeys) {
  for (std::int32_t b = 0; b + 8 <= length; b += 8) IdeaCipherBlock(in + b, out + b, subkeys);
}

}  // namespace

// Extended Euclid modulo 65537, with t0 and t1 kept in 16 bits. 0 and 1 are their own inverses.
// For x = 2, t1 is 32768 and y is 1, so the result is 1 - 32768, that is 32769.
std::uint16_t IdeaInverse(std::uint16_t x) {
  if (x <= 1) return x;
  std::uint16_t t1 = static_cast<std::uint16_t>(0x10001 / x);
  std::uint16_t y = static_cast<std::uint16_t>(0x10001 % x);
  if (y == 1) return static_cast<std::uint16_t>(1 - t1);
  std::uint16_t t0 = 1;
  do {
    std::uint16_t q = x / y;
    x = x % y;
    t0 = static_cast<std::uint16_t>(t0 + q * t1);
    if (x == 1) return t0;
    q = y / x;
    y = y % x;
    t1 = static_cast<std::uint16_t>(t1 + q * t0);
  } while (y != 1);
  return static_cast<std::uint16_t>(1 - t1);
}

void IdeaSetKey(TIdeaKey* key, const std::uint8_t* bytes, std::uint32_t length) {
  // A key shorter than 16 bytes is thereby padded with zeros; bytes past 16 are ignored.
  std::memset(key, 0, sizeof *key);
  if (bytes != nullptr) std::memcpy(key->Raw, bytes, std::min<std::uint32_t>(length, 16));
  std::uint16_t* ek = key->Encrypt;
  for (int i = 0; i < 8; ++i) ek[i] = IdeaWord(key->Raw + 2 * i);
  for (int j = 8; j < 52; ++j) {
    // The 128-bit key rotated left by 25 bits for every group of eight.
    if ((j & 7) < 6)
      ek[j] = static_cast<std::uint16_t>((ek[j - 7] << 9) | (ek[j - 6] >> 7));
    else if ((j & 7) == 6)
      ek[j] = static_cast<std::uint16_t>((ek[j - 7] << 9) | (ek[j - 14] >> 7));
    else
      ek[j] = static_cast<std::uint16_t>((ek[j - 15] << 9) | (ek[j - 14] >> 7));
  }
  std::uint16_t dk[52];
  const std::uint16_t* e = ek;
  // Decryption undoes the rounds in reverse, so e reads forward while p fills dk from its end.
  std::uint16_t* p = dk + 52;
  std::uint16_t t1 = IdeaInverse(*e++);
  std::uint16_t t2 = IdeaNeg(*e++);
  std::uint16_t t3 = IdeaNeg(*e++);
  *--p = IdeaInverse(*e++);
  *--p = t3;
  *--p = t2;
  *--p = t1;
  for (int round = 0; round < 7; ++round) {
    t1 = *e++;
    *--p = *e++;
    *--p = t1;
    t1 = IdeaInverse(*e++);
    // In the seven middle groups the two additive keys change places, because each round swaps x2
    // and x3; the first and last groups keep their order.
    t2 = IdeaNeg(*e++);
    t3 = IdeaNeg(*e++);
    *--p = IdeaInverse(*e++);
    *--p = t2;
    *--p = t3;
    *--p = t1;
  }
  t1 = *e++;
  *--p = *e++;
  *--p = t1;
  t1 = IdeaInverse(*e++);
  t2 = IdeaNeg(*e++);
  t3 = IdeaNeg(*e++);
  *--p = IdeaInverse(*e++);
  *--p = t3;
  *--p = t2;
  *--p = t1;
  std::memcpy(key->Decrypt, dk, sizeof dk);
  // Writes through a volatile pointer are kept, whereas a plain memset of a dying array could be
  // optimised away.
  volatile std::uint8_t* wipe = reinterpret_cast<volatile std::uint8_t*>(dk);
  for (std::size_t i = 0; i < sizeof dk; ++i) wipe[i] = 0;
}

void IdeaCipherBlock(const std::uint8_t in[8], std::uint8_t out[8], const std::uint16_t subkeys[52]) {
  // The whole block is loaded before anything is written, so in and out may be the same buffer.
  std::uint16_t x1 = IdeaWord(in), x2 = IdeaWord(in + 2), x3 = IdeaWord(in + 4), x4 = IdeaWord(in + 6);
  const std::uint16_t* k = subkeys;
  // Eight rounds take six subkeys each and the final step four, 52 in all.
  for (int r = 0; r < 8; ++r) {
    x1 = IdeaMul(x1, *k++);
    x2 = static_cast<std::uint16_t>(x2 + *k++);
    x3 = static_cast<std::uint16_t>(x3 + *k++);
    x4 = IdeaMul(x4, *k++);
    std::uint16_t t = IdeaMul(static_cast<std::uint16_t>(x1 ^ x3), *k++);
    const std::uint16_t u = IdeaMul(static_cast<std::uint16_t>(t + (x2 ^ x4)), *k++);
    t = static_cast<std::uint16_t>(t + u);
    x1 ^= u;
    x4 ^= t;
    const std::uint16_t oldX2 = x2;
    x2 = static_cast<std::uint16_t>(x3 ^ u);
    x3 = static_cast<std::uint16_t>(oldX2 ^ t);
  }
  IdeaPutWord(out, IdeaMul(x1, k[0]));
  // x3 goes out before x2, which cancels the swap made by the last round.
  IdeaPutWord(out + 2, static_cast<std::uint16_t>(x3 + k[1]));
  IdeaPutWord(out + 4, static_cast<std::uint16_t>(x2 + k[2]));
  IdeaPutWord(out + 6, IdeaMul(x4, k[3]));
}

void IdeaEncrypt(const std::uint8_t* in, std::uint8_t* out, std::int32_t length, const TIdeaKey* key) {
  if (length <= 0) return;
  IdeaBlocks(in, out, length, key->Encrypt);
  IdeaTail(in, out, length, key);
}

void IdeaDecrypt(const std::uint8_t* in, std::uint8_t* out, std::int32_t length, const TIdeaKey* key) {
  if (length <= 0) return;
  IdeaBlocks(in, out, length, key->Decrypt);
  IdeaTail(in, out, length, key);
}

}  // namespace platform
