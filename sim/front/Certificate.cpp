/*
 * Makes a self-signed TLS certificate and its private key with OpenSSL, unless both files can
 * already be read. The certificate is built and signed in memory before either file is opened for
 * writing, and the key goes to disk first, so the certificate file is written only once writing
 * the key succeeded.
 */
#include "Certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace simfront {

bool EnsureCertificate(const std::string& certFile, const std::string& keyFile, std::string* error) {
  // Both files must be readable: if one is missing, a new pair is made, since an old key would not
  // match a new certificate.
  if (access(certFile.c_str(), R_OK) == 0 && access(keyFile.c_str(), R_OK) == 0) return true;
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  bool ok = key && cert;
  if (ok) {
    // The field counts from 0, so 2 means X.509 version 3, which the extensions below need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(time(nullptr)));
    // Starting an hour back lets a peer whose clock runs slightly behind accept it.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 10L * 365 * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Korvane simfront"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name,
                                              "DNS:localhost,IP:127.0.0.1,IP:0:0:0:0:0:0:0:1");
    X509_EXTENSION* bc = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
    // X509_sign comes last because the signature covers the extensions too.
    ok = san && bc && X509_add_ext(cert, san, -1) && X509_add_ext(cert, bc, -1) && X509_sign(cert, key, EVP_sha256());
    X509_EXTENSION_free(san);
    X509_EXTENSION_free(bc);
  }
  if (ok) {
    int fd = ::open(keyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FILE* kf = fd >= 0 ? fdopen(fd, "w") : nullptr;
    ok = kf && PEM_write_PrivateKey(kf, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (kf) std::fclose(kf);
    FILE* cf = ok ? std::fopen(certFile.c_str(), "w") : nullptr;
    ok = cf && PEM_write_X509(cf, cert);
    if (cf) std::fclose(cf);
  }
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!ok) *error = "cannot make the TLS certificate " + certFile;
  return ok;
}

}  // namespace simfront
