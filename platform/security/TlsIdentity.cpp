/*
 * Parses a PEM private key and certificate chain into the objects that TlsContext installs as its
 * own identity. fromPemFiles reads both files and passes their text to fromPem, which does all the
 * parsing and checking. An identity therefore exists only with a key, at least one certificate,
 * and a first certificate that matches the key; TlsContext depends on that when it takes the front
 * of the chain.
 */
#include "platform/security/TlsIdentity.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fstream>
#include <sstream>

#include "internal/TlsNative.h"

namespace platform {

namespace {

constexpr const char* kIdentityErrorDomain = "TlsIdentityErrorDomain";

std::shared_ptr<const TlsIdentity> fail(std::optional<Error>* error, long code,
                                        const std::string& message) {
  // Callers may pass no error slot; the null result alone then signals the failure.
  if (error) *error = Error::make(kIdentityErrorDomain, code, message);
  return nullptr;
}

// Nothing is returned only when the file cannot be opened. An empty file gives empty text, which
// fromPem then rejects.
std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TlsIdentity::TlsIdentity(std::unique_ptr<Native> native) : native_(std::move(native)) {}

TlsIdentity::~TlsIdentity() = default;

std::shared_ptr<const TlsIdentity> TlsIdentity::fromPem(const std::string& privateKeyPem,
                                                        const std::string& certificateChainPem,
                                                        std::optional<Error>* error) {
  auto native = std::make_unique<Native>();
  // The BIO reads the caller's string in place without copying it, so it must not outlive this
  // call.
  BioPtr keyBio(BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())));
  native->key.reset(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr)
                           : nullptr);
  if (!native->key) return fail(error, 1, "The private key could not be read");

  BioPtr chainBio(
      BIO_new_mem_buf(certificateChainPem.data(), static_cast<int>(certificateChainPem.size())));
  while (chainBio) {
    // Each call continues after the previous certificate, so the chain keeps the order of the
    // text.
    X509Ptr certificate(PEM_read_bio_X509(chainBio.get(), nullptr, nullptr, nullptr));
    if (!certificate) break;
    native->chain.push_back(std::move(certificate));
  }
  if (native->chain.empty()) return fail(error, 2, "No certificate could be read");
  // Only the first certificate is compared with the key, so text that lists an issuer before the
  // leaf fails here with code 3.
  if (X509_check_private_key(native->chain.front().get(), native->key.get()) != 1)
    return fail(error, 3, "The private key does not match the certificate");
  // The constructor is private, which rules out std::make_shared.
  return std::shared_ptr<const TlsIdentity>(new TlsIdentity(std::move(native)));
}

std::shared_ptr<const TlsIdentity> TlsIdentity::fromPemFiles(
    const std::string& privateKeyPath, const std::string& certificateChainPath,
    std::optional<Error>* error) {
  const auto key = readFile(privateKeyPath);
  const auto chain = readFile(certificateChainPath);
  if (!key || !chain) return fail(error, 4, "The identity files could not be read");
  return fromPem(*key, *chain, error);
}

std::vector<std::vector<uint8_t>> TlsIdentity::certificateChainDer() const {
  std::vector<std::vector<uint8_t>> der;
  for (const auto& certificate : native_->chain) der.push_back(certificateDer(certificate.get()));
  return der;
}

}  // namespace platform
