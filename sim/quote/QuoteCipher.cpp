#include "QuoteCipher.h"

#include <lzo/lzo1x.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <cstring>

namespace simquote {
namespace {

std::uint16_t MulMod(std::uint32_t a, std::uint32_t b) {
  // Multiplication modulo 65537, 0 standing for 65536, without a division:
  // 65536 = -1 (mod 65537), so a product is its low half minus its high half.
  if (a == 0) return static_cast<std::uint16_t>(1 - b);
  if (b == 0) return static_cast<std::uint16_t>(1 - a);
  const std::uint32_t p = a * b;
  const std::uint32_t lo = p & 0xFFFF, hi = p >> 16;
  return static_cast<std::uint16_t>(lo - hi + (lo < hi ? 1 : 0));
}

std::uint16_t MulInverse(std::uint16_t x) {
  // x^(65537-2) mod 65537 by square and multiply.
  if (x <= 1) return x;
  std::uint64_t result = 1, base = x, e = 65535;
  while (e) {
    if (e & 1) result = result * base % 65537;
    base = base * base % 65537;
    e >>= 1;
  }
  return static_cast<std::uint16_t>(result);
}

}  // namespace

IdeaKey::IdeaKey(const std::string& key) {
  set_ = true;
  std::memcpy(raw_, key.data(), std::min<std::size_t>(key.size(), 16));
  // 52 sub-keys: the 128-bit key, rotated left by 25 bits per group of 8.
  std::uint8_t bits[16];
  for (int i = 0; i < 8; ++i) {  // big-endian view of the low-byte-first words
    bits[2 * i] = raw_[2 * i + 1];
    bits[2 * i + 1] = raw_[2 * i];
  }
  for (int k = 0; k < 52; ++k) {
    if (k > 0 && k % 8 == 0) {
      std::uint8_t rotated[16];
      for (int b = 0; b < 128; ++b) {
        const int from = (b + 25) % 128;
        const int bit = (bits[from / 8] >> (7 - from % 8)) & 1;
        if (b % 8 == 0) rotated[b / 8] = 0;
        rotated[b / 8] |= static_cast<std::uint8_t>(bit << (7 - b % 8));
      }
      std::memcpy(bits, rotated, 16);
    }
    const int w = k % 8;
    enc_[k] = static_cast<std::uint16_t>((bits[2 * w] << 8) | bits[2 * w + 1]);
  }
  // Decryption: round r uses the inverses of round 9 - r, the two additive
  // keys exchanged in the middle rounds.
  for (int r = 0; r < 9; ++r) {
    const int src = 6 * (8 - r);
    dec_[6 * r] = MulInverse(enc_[src]);
    const std::uint16_t a = static_cast<std::uint16_t>(-enc_[src + 1]);
    const std::uint16_t b = static_cast<std::uint16_t>(-enc_[src + 2]);
    if (r == 0 || r == 8) {
      dec_[6 * r + 1] = a;
      dec_[6 * r + 2] = b;
    } else {
      dec_[6 * r + 1] = b;
      dec_[6 * r + 2] = a;
    }
    dec_[6 * r + 3] = MulInverse(enc_[src + 3]);
    if (r < 8) {
      dec_[6 * r + 4] = enc_[6 * (7 - r) + 4];
      dec_[6 * r + 5] = enc_[6 * (7 - r) + 5];
    }
  }
}

void IdeaKey::Run(std::uint8_t* data, std::size_t n, const std::uint16_t* keys) const {
  const std::size_t blocks = n / 8;
  for (std::size_t b = 0; b < blocks; ++b) {
    std::uint8_t* p = data + 8 * b;
    std::uint16_t x[4];
    for (int i = 0; i < 4; ++i) x[i] = static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    const std::uint16_t* k = keys;
    for (int r = 0; r < 8; ++r, k += 6) {
      const std::uint16_t a = MulMod(x[0], k[0]);
      const std::uint16_t b2 = static_cast<std::uint16_t>(x[1] + k[1]);
      const std::uint16_t c = static_cast<std::uint16_t>(x[2] + k[2]);
      const std::uint16_t d = MulMod(x[3], k[3]);
      const std::uint16_t e = MulMod(a ^ c, k[4]);
      const std::uint16_t f = MulMod(static_cast<std::uint16_t>(e + (b2 ^ d)), k[5]);
      const std::uint16_t g = static_cast<std::uint16_t>(e + f);
      x[0] = a ^ f;
      x[3] = d ^ g;
      x[1] = c ^ f;
      x[2] = b2 ^ g;
    }
    const std::uint16_t y[4] = {MulMod(x[0], k[0]), static_cast<std::uint16_t>(x[2] + k[1]),
                                static_cast<std::uint16_t>(x[1] + k[2]), MulMod(x[3], k[3])};
    for (int i = 0; i < 4; ++i) {
      p[2 * i] = static_cast<std::uint8_t>(y[i] & 0xFF);
      p[2 * i + 1] = static_cast<std::uint8_t>(y[i] >> 8);
    }
  }
  const std::size_t t = n % 8;
  for (std::size_t i = 0; i < t; ++i) data[8 * blocks + i] ^= raw_[t - 1 - i];
}

bool WrapForClient(const std::string& publicKeyText, const std::string& message, std::uint8_t block[128]) {
  if (publicKeyText.size() != 184) return false;
  std::uint8_t rec[140] = {};
  const int n = EVP_DecodeBlock(rec, reinterpret_cast<const unsigned char*>(publicKeyText.data()), 184);
  // 184 characters without padding are the 138 bytes of the record.
  if (n != 138) return false;
  if ((rec[0] | (rec[1] << 8)) != 1024) return false;
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  BIGNUM* modulus = BN_bin2bn(rec + 2, 128, nullptr);
  BIGNUM* exponent = BN_bin2bn(rec + 130, 8, nullptr);
  OSSL_PARAM* params = nullptr;
  EVP_PKEY* key = nullptr;
  EVP_PKEY_CTX* ctx = nullptr;
  bool ok = bld && modulus && exponent && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, modulus) &&
            OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, exponent) &&
            (params = OSSL_PARAM_BLD_to_param(bld)) != nullptr;
  if (ok) {
    EVP_PKEY_CTX* from = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    ok = from && EVP_PKEY_fromdata_init(from) == 1 && EVP_PKEY_fromdata(from, &key, EVP_PKEY_PUBLIC_KEY, params) == 1;
    EVP_PKEY_CTX_free(from);
  }
  std::size_t outLen = 128;
  if (ok) {
    ctx = EVP_PKEY_CTX_new(key, nullptr);
    ok = ctx && EVP_PKEY_encrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
         EVP_PKEY_encrypt(ctx, block, &outLen, reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1 &&
         outLen == 128;
  }
  EVP_PKEY_CTX_free(ctx);
  EVP_PKEY_free(key);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(bld);
  BN_free(modulus);
  BN_free(exponent);
  return ok;
}

bool Unpack(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>* out) {
  static const bool ready = lzo_init() == LZO_E_OK;
  if (!ready) return false;
  out->assign(32768, 0);
  lzo_uint len = out->size();
  if (lzo1x_decompress_safe(in, n, out->data(), &len, nullptr) != LZO_E_OK) return false;
  out->resize(len);
  return true;
}

std::string RandomKeyText(std::size_t n) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<std::uint8_t> r(n);
  RAND_bytes(r.data(), static_cast<int>(n));
  std::string s(n, 'A');
  for (std::size_t i = 0; i < n; ++i) s[i] = kChars[r[i] % 62];
  return s;
}

}  // namespace simquote
