/*
 * Makes RSA key pairs as Base64 text and uses them to wrap and unwrap short messages in one block.
 * The two key records share a layout: a two-byte bit count, low byte first, then big-endian
 * numbers at fixed offsets, the private record beginning with a full copy of the public one.
 * RsaWrapKey pads a message with random non-zero bytes and raises it to the public exponent;
 * RsaUnwrapKey reverses this with the private exponent and checks the same padding. Numbers are
 * held in owning pointers that wipe them on release.
 */
#include "Rsa.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <sys/random.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Base64.h"

namespace marketfeed {
namespace {

struct BnFree {
  void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
struct CtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};

// Fills the seed in a loop because getrandom may return fewer bytes than asked; an error or a zero
// count ends it with false.
bool SeedFromSystem() {
  std::uint8_t seed[256];
  std::size_t got = 0;
  while (got < sizeof seed) {
    const ssize_t n = ::getrandom(seed + got, sizeof seed - got, 0);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  RAND_seed(seed, sizeof seed);
  OPENSSL_cleanse(seed, sizeof seed);
  return RAND_status() == 1;
}

// Starting from a null pointer makes OpenSSL allocate the number, so the result is the caller's
// own copy and outlives the key.
Bn GetParam(EVP_PKEY* key, const char* name) {
  BIGNUM* b = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &b) != 1) return nullptr;
  return Bn(b);
}

// Pads with leading zeros to exactly size bytes; a null number or one too large for the field
// gives false.
bool Put(const BIGNUM* b, std::uint8_t* at, int size) { return b != nullptr && BN_bn2binpad(b, at, size) == size; }

}  // namespace

// Both texts are emptied first and filled only once every field has fitted, so a failed call
// leaves them empty.
int RsaMakeKeyPair(int bits, TRsaKeyTexts* out) {
  out->PublicText.clear();
  out->PrivateText.clear();
  if (bits < 512 || bits > 1024) return kRsaBadBits;
  if (!SeedFromSystem()) return kRsaNotSeeded;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
  EVP_PKEY* key = nullptr;
  const bool made = ctx != nullptr && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, bits) == 1 &&
                    EVP_PKEY_keygen(ctx, &key) == 1;
  EVP_PKEY_CTX_free(ctx);
  if (!made) return -1;
  Bn n = GetParam(key, OSSL_PKEY_PARAM_RSA_N), e = GetParam(key, OSSL_PKEY_PARAM_RSA_E),
     d = GetParam(key, OSSL_PKEY_PARAM_RSA_D), p = GetParam(key, OSSL_PKEY_PARAM_RSA_FACTOR1),
     q = GetParam(key, OSSL_PKEY_PARAM_RSA_FACTOR2), dp = GetParam(key, OSSL_PKEY_PARAM_RSA_EXPONENT1),
     dq = GetParam(key, OSSL_PKEY_PARAM_RSA_EXPONENT2), qinv = GetParam(key, OSSL_PKEY_PARAM_RSA_COEFFICIENT1);
  EVP_PKEY_free(key);
  if (!n || !e || !d || !p || !q || !dp || !dq || !qinv) return -1;
  // The swap must carry the matching exponents along, and the coefficient has to be computed anew
  // because the old one belongs to the former order.
  if (BN_cmp(p.get(), q.get()) < 0) {
    // p is the larger prime; the coefficient is q^-1 mod p.
    std::swap(p, q);
    std::swap(dp, dq);
    std::unique_ptr<BN_CTX, CtxFree> bctx(BN_CTX_new());
    qinv.reset(BN_mod_inverse(nullptr, q.get(), p.get(), bctx.get()));
    if (!qinv) return -1;
  }
  // Rounds up to whole bytes: 1017 to 1024 bits give 128, while 1016 gives 127 and is refused.
  const int modBytes = (bits + 7) / 8;
  if (modBytes != 128) return kRsaBadBits;  // the records hold 1024-bit keys
  std::uint8_t pub[kRsaPublicKeySize] = {};
  pub[0] = static_cast<std::uint8_t>(bits & 0xFF);
  pub[1] = static_cast<std::uint8_t>(bits >> 8);
  std::uint8_t priv[kRsaPrivateKeySize] = {};
  // An exponent of 65537 is stored as 00 00 00 00 00 01 00 01.
  bool ok = Put(n.get(), pub + 2, 128) && Put(e.get(), pub + 130, 8);
  std::memcpy(priv, pub, kRsaPublicKeySize);
  // The private fields follow the 138 public bytes without gaps, the last ending at 522 + 64 =
  // 586.
  ok = ok && Put(d.get(), priv + 138, 128) && Put(p.get(), priv + 266, 64) && Put(q.get(), priv + 330, 64) &&
       Put(dp.get(), priv + 394, 64) && Put(dq.get(), priv + 458, 64) && Put(qinv.get(), priv + 522, 64);
  if (ok) {
    out->PublicText = Base64Encode(pub, sizeof pub);
    out->PrivateText = Base64Encode(priv, sizeof priv);
  }
  OPENSSL_cleanse(priv, sizeof priv);
  return ok ? 0 : -1;
}

// Uses only the modulus and private exponent of the record, not the primes. Every failure returns
// -1 with out empty.
int RsaUnwrapKey(std::string* out, const std::uint8_t block[kRsaBlockSize], const std::string& privateText) {
  out->clear();
  std::vector<std::uint8_t> priv;
  if (Base64Decode(privateText.data(), privateText.size(), &priv) != 0 || priv.size() != kRsaPrivateKeySize) return -1;
  const int bits = priv[0] | (priv[1] << 8);
  int result = -1;
  if (bits > 1016 && bits <= 1024) {
    Bn n(BN_bin2bn(priv.data() + 2, 128, nullptr));
    Bn d(BN_bin2bn(priv.data() + 138, 128, nullptr));
    Bn c(BN_bin2bn(block, kRsaBlockSize, nullptr));
    Bn m(BN_new());
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    std::uint8_t plain[kRsaBlockSize];
    // The block must be a number below the modulus. The constant-time exponentiation is used
    // because the exponent is secret.
    if (n && d && c && m && ctx && !BN_is_zero(n.get()) && BN_cmp(c.get(), n.get()) < 0 &&
        BN_mod_exp_mont_consttime(m.get(), c.get(), d.get(), n.get(), ctx.get(), nullptr) == 1 &&
        BN_bn2binpad(m.get(), plain, sizeof plain) == static_cast<int>(sizeof plain)) {
      if (plain[0] == 0 && plain[1] == 2) {
        std::size_t i = 2;
        while (i < sizeof plain && plain[i] != 0) ++i;
        // Needs a zero separator after at least 8 padding bytes, and at least one message byte
        // behind it.
        if (i < sizeof plain && i - 2 >= 8 && i + 1 < sizeof plain) {
          out->assign(reinterpret_cast<const char*>(plain + i + 1), sizeof plain - i - 1);
          result = 0;
        }
      }
    }
    OPENSSL_cleanse(plain, sizeof plain);
  }
  OPENSSL_cleanse(priv.data(), priv.size());
  return result;
}

bool RsaWrapKey(const std::string& publicText, const std::string& message, std::uint8_t block[kRsaBlockSize]) {
  std::vector<std::uint8_t> pub;
  if (Base64Decode(publicText.data(), publicText.size(), &pub) != 0 || pub.size() != kRsaPublicKeySize) return false;
  // The 11 bytes are the two leading bytes, the separator and the minimum of 8 padding bytes that
  // RsaUnwrapKey demands.
  if (message.empty() || message.size() > kRsaBlockSize - 11) return false;
  std::uint8_t plain[kRsaBlockSize];
  plain[0] = 0;
  plain[1] = 2;
  // In a 128-byte block a 16-byte message gets 109 padding bytes, the separator at index 111 and
  // the message from 112.
  const std::size_t padding = kRsaBlockSize - 3 - message.size();
  if (RAND_bytes(plain + 2, static_cast<int>(padding)) != 1) return false;
  // Zero bytes are redrawn, since RsaUnwrapKey takes the first zero as the end of the padding.
  for (std::size_t i = 0; i < padding; ++i)
    while (plain[2 + i] == 0)
      if (RAND_bytes(plain + 2 + i, 1) != 1) return false;
  plain[2 + padding] = 0;
  std::memcpy(plain + 3 + padding, message.data(), message.size());
  Bn n(BN_bin2bn(pub.data() + 2, 128, nullptr));
  Bn e(BN_bin2bn(pub.data() + 130, 8, nullptr));
  Bn m(BN_bin2bn(plain, sizeof plain, nullptr));
  Bn c(BN_new());
  std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
  // The number m already holds the padded message, so the byte buffer can be wiped before the
  // exponentiation.
  OPENSSL_cleanse(plain, sizeof plain);
  return n && e && m && c && ctx && BN_cmp(m.get(), n.get()) < 0 &&
         BN_mod_exp(c.get(), m.get(), e.get(), n.get(), ctx.get()) == 1 &&
         BN_bn2binpad(c.get(), block, kRsaBlockSize) == static_cast<int>(kRsaBlockSize);
}

}  // namespace marketfeed
