/*
 * Runs one OpenSSL chain verification per call to evaluate. The anchors go into a new store and
 * the intermediates onto an untrusted stack, then a context ties both to the leaf for
 * X509_verify_cert. Nothing is kept between calls, so newly set anchors count from the next
 * evaluation on.
 */
#include "platform/security/CertificateTrust.h"

#include <openssl/x509_vfy.h>

#include <ctime>

#include "internal/SecurityNative.h"
#include "platform/core/Clock.h"

namespace platform {
namespace {

struct StoreFree {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct StoreContextFree {
  void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};
// Frees the stack alone; sk_X509_pop_free would also release certificates that the Certificate
// objects still own.
struct StackFree {
  void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }
};

Error evaluationFailed(const char* what) {
  return Error::make(CertificateTrust::kErrorDomain, CertificateTrust::kEvaluationFailed, what);
}

}  // namespace

CertificateTrust::CertificateTrust(std::shared_ptr<const Certificate> leaf,
                                   Certificates intermediates)
    : leaf_(std::move(leaf)), intermediates_(std::move(intermediates)) {}

std::optional<Error> CertificateTrust::evaluate() const {
  if (!leaf_) return evaluationFailed("No certificate to evaluate");
  // A fresh store: only the given anchors are trusted, never the system's.
  std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
  std::unique_ptr<STACK_OF(X509), StackFree> untrusted(sk_X509_new_null());
  // Declared last so that it is destroyed first: the context points at the store and the stack
  // without owning them.
  std::unique_ptr<X509_STORE_CTX, StoreContextFree> context(X509_STORE_CTX_new());
  if (!store || !untrusted || !context) return evaluationFailed("Out of memory");
  for (const auto& anchor : anchors_) {
    // Null entries are skipped.
    if (anchor && X509_STORE_add_cert(store.get(), anchor->native().x509.get()) != 1) {
      return evaluationFailed("Cannot add an anchor certificate");
    }
  }
  // The stack only borrows the certificates; they outlive the evaluation.
  for (const auto& intermediate : intermediates_) {
    if (intermediate && !sk_X509_push(untrusted.get(), intermediate->native().x509.get())) {
      return evaluationFailed("Out of memory");
    }
  }
  if (X509_STORE_CTX_init(context.get(), store.get(), leaf_->native().x509.get(),
                          untrusted.get()) != 1) {
    return evaluationFailed("Cannot set up the chain verification");
  }
  // Flags and time must follow the init, which resets the context's parameters. With leaf,
  // authority A and root R, an anchor A alone completes the chain; without this flag OpenSSL would
  // go on to look for R.
  X509_STORE_CTX_set_flags(context.get(), X509_V_FLAG_PARTIAL_CHAIN);
  X509_STORE_CTX_set_time(context.get(), 0, static_cast<std::time_t>(Clock::shared()->now()));
  const int verdict = X509_verify_cert(context.get());
  if (verdict == 1) return std::nullopt;
  // Zero means the chain was rejected, for which the context holds the reason; a negative verdict
  // means no proper check took place.
  if (verdict < 0) return evaluationFailed("Chain verification could not run");
  const int code = X509_STORE_CTX_get_error(context.get());
  return Error::make(kErrorDomain, code, X509_verify_cert_error_string(code));
}

}  // namespace platform
