/*
 * Builds a throw-away PKI with OpenSSL: a self-signed P-256 CA and a server certificate signed by
 * it, returned as PEM strings. NewCert fills in a version 3 certificate, AddExtension adds each
 * extension with the signer in its context, and ToPem serializes through an in-memory BIO. Every
 * OpenSSL step is wrapped in Check, which aborts the program on failure. MakeTestPki frees all
 * OpenSSL objects once the PEM strings have been copied out.
 */
#include "robot_libs/configure/testing/test_pki.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>

namespace kestrun::configure::testing {
namespace {

// Aborts instead of returning an error, so callers never continue with a half-built key or
// certificate.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "test PKI: %s failed\n", what);
    std::abort();
  }
}

EVP_PKEY* NewKey() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  Check(key != nullptr, "EVP_EC_gen");
  return key;
}

// The issuer must be in the context because "keyid" copies the issuer's subject key identifier.
// X509_add_ext stores a copy of the extension, so ext is freed here.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Check(ext != nullptr, "X509V3_EXT_conf_nid");
  Check(X509_add_ext(cert, ext, -1) == 1, "X509_add_ext");
  X509_EXTENSION_free(ext);
}

// A certificate for `key` named `common_name`, signed by `issuer_key`
// (`issuer` null: self-signed), valid from an hour ago for a day.
X509* NewCert(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key, long serial, bool is_ca) {
  X509* cert = X509_new();
  Check(cert != nullptr, "X509_new");
  // The value is zero-based, so 2 means X.509 version 3, which extensions require.
  Check(X509_set_version(cert, 2) == 1, "X509_set_version");
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Valid from an hour ago so small clock differences cannot make a fresh certificate "not yet
  // valid".
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  Check(X509_set_pubkey(cert, key) == 1, "X509_set_pubkey");
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1,
                             0);
  // For a self-signed certificate the issuer name is the certificate's own subject name.
  Check(X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name) == 1, "X509_set_issuer_name");
  // With no issuer the certificate is its own signer, so the CA's extension context refers to
  // itself.
  X509* signer = issuer ? issuer : cert;
  if (is_ca) {
    AddExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(cert, signer, NID_subject_key_identifier, "hash");
  } else {
    AddExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    AddExtension(cert, signer, NID_ext_key_usage, "serverAuth");
    AddExtension(cert, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    // Copies the signer's subject key identifier, which only the CA branch adds.
    AddExtension(cert, signer, NID_authority_key_identifier, "keyid");
  }
  // For the CA, issuer_key is its own key. For the server certificate it is the CA's key.
  Check(X509_sign(cert, issuer_key, EVP_sha256()) > 0, "X509_sign");
  return cert;
}

template <typename Write>
std::string ToPem(Write write) {
  BIO* bio = BIO_new(BIO_s_mem());
  Check(bio != nullptr, "BIO_new");
  Check(write(bio) == 1, "PEM write");
  char* data = nullptr;
  // data points into the BIO's own buffer, so it is copied into pem before BIO_free releases it.
  const long len = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<size_t>(len));
  BIO_free(bio);
  return pem;
}

}  // namespace

TestPki MakeTestPki(const std::string& ca_name) {
  EVP_PKEY* ca_key = NewKey();
  // Serial numbers 1 and 2 keep the two certificates from the same CA distinct.
  X509* ca = NewCert(ca_key, ca_name.c_str(), nullptr, ca_key, 1, /*is_ca=*/true);
  EVP_PKEY* server_key = NewKey();
  X509* server = NewCert(server_key, "localhost", ca, ca_key, 2, /*is_ca=*/false);

  TestPki pki;
  pki.ca_cert_pem = ToPem([&](BIO* b) { return PEM_write_bio_X509(b, ca); });
  pki.server_cert_pem = ToPem([&](BIO* b) { return PEM_write_bio_X509(b, server); });
  pki.server_key_pem =
      ToPem([&](BIO* b) { return PEM_write_bio_PrivateKey(b, server_key, nullptr, nullptr, 0, nullptr, nullptr); });
  // The returned PKI holds only strings, so none of these objects are needed after the PEM copies.
  X509_free(server);
  EVP_PKEY_free(server_key);
  X509_free(ca);
  EVP_PKEY_free(ca_key);
  return pki;
}

}  // namespace kestrun::configure::testing
