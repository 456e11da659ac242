/*
 * Wraps an OpenSSL X509 object and reads its DER form, common name and public key. Each
 * Certificate owns its X509 through native_, and input that fails to decode yields null, so the
 * other methods can rely on a present object.
 */
#include "platform/security/Certificate.h"

#include "internal/SecurityNative.h"

namespace platform {

Certificate::Certificate(std::unique_ptr<Native> native) : native_(std::move(native)) {}
Certificate::~Certificate() = default;

std::shared_ptr<const Certificate> Certificate::fromDer(std::span<const std::uint8_t> der) {
  X509Ptr x509 = decodeDer<X509Ptr>(der, d2i_X509);
  if (!x509) return nullptr;
  return std::make_shared<const Certificate>(std::make_unique<Native>(Native{std::move(x509)}));
}

std::vector<std::uint8_t> Certificate::derData() const {
  return encodeDer<X509>(native_->x509.get(), i2d_X509);
}

std::optional<std::string> Certificate::subjectSummary() const {
  const X509_NAME* subject = X509_get_subject_name(native_->x509.get());
  const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  if (index < 0) return std::nullopt;
  // Walks on to the last common name: with entries "A" then "B", the summary is "B".
  int last = index;
  for (int next = index; next >= 0;
       next = X509_NAME_get_index_by_NID(subject, NID_commonName, next)) {
    last = next;
  }
  const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, last));
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, value);
  if (length < 0) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
  // ASN1_STRING_to_UTF8 allocates the buffer, so it is released once copied.
  OPENSSL_free(utf8);
  return text;
}

std::shared_ptr<const PublicKey> Certificate::publicKey() const {
  // X509_get_pubkey returns a new reference, which the smart pointer must release.
  EvpPkeyPtr key(X509_get_pubkey(native_->x509.get()));
  if (!key) return nullptr;
  return std::make_shared<const PublicKey>(
      std::make_unique<PublicKey::Native>(PublicKey::Native{std::move(key)}));
}

}  // namespace platform
