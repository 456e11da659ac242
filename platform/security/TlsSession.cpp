/*
 * Runs a TLS connection over caller-supplied read and write functions. A custom BIO carries a
 * pointer to the session, so when the library wants encrypted bytes moved, TlsSessionAccess calls
 * read_ or write_ and translates the answer into BIO terms. handshake, read and write each clear
 * the thread's error queue, make one library call and pass a failure to statusOf. transportClosed_
 * links the two sides: the BIO sets it, and statusOf and close consult it.
 */
#include "platform/security/TlsSession.h"

#include <openssl/err.h>

#include <mutex>

#include "platform/security/TlsNative.h"

namespace platform {

struct TlsSession::Native {
  SslPtr ssl;
};

namespace {

// The transport BIO hands every byte to the session's read and write functions.
struct TransportHooks {
  static TlsSession* session(BIO* bio) { return static_cast<TlsSession*>(BIO_get_data(bio)); }

  static int finish(BIO* bio, const TlsIoResult& result, bool reading) {
    // A retry flag left from an earlier call would make a real failure look like a blocked
    // transport.
    BIO_clear_retry_flags(bio);
    // Moved bytes win over the status: 100 bytes with kClosed return 100, and the closure shows up
    // on a later call that moves none.
    if (result.bytes > 0) return static_cast<int>(result.bytes);
    if (result.status == TlsIoResult::Status::kWouldBlock) {
      // The retry flag is what makes SSL_get_error answer "want read" or "want write" instead of a
      // fatal error.
      reading ? BIO_set_retry_read(bio) : BIO_set_retry_write(bio);
      return -1;
    }
    return result.status == TlsIoResult::Status::kClosed ? -1 : 0;
  }

  // The library flushes the BIO during the handshake and takes 0 as failure. There is nothing to
  // flush here, so success is reported at once.
  static long control(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }
  static int create(BIO* bio) {
    // A BIO not marked as initialized refuses reads and writes.
    BIO_set_init(bio, 1);
    return 1;
  }
};

}  // namespace

// Static members reach the session's private transport functions through these.
struct TlsSessionAccess {
  static int read(BIO* bio, char* buffer, int length) {
    TlsSession* session = TransportHooks::session(bio);
    const TlsIoResult result =
        session->read_(reinterpret_cast<uint8_t*>(buffer), static_cast<size_t>(length));
    // Set only once no bytes came along, and never reset, so data delivered together with the
    // closure is still processed normally.
    if (result.bytes == 0 && result.status == TlsIoResult::Status::kClosed)
      session->transportClosed_ = true;
    return TransportHooks::finish(bio, result, true);
  }
  static int write(BIO* bio, const char* bytes, int length) {
    TlsSession* session = TransportHooks::session(bio);
    const TlsIoResult result =
        session->write_(reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(length));
    if (result.bytes == 0 && result.status == TlsIoResult::Status::kClosed)
      session->transportClosed_ = true;
    return TransportHooks::finish(bio, result, false);
  }
  static BIO_METHOD* method() {
    // Built once on first use and shared by all sessions; it is kept until the process ends.
    static BIO_METHOD* const method = [] {
      BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "transport");
      BIO_meth_set_read(m, read);
      BIO_meth_set_write(m, write);
      BIO_meth_set_ctrl(m, TransportHooks::control);
      BIO_meth_set_create(m, TransportHooks::create);
      return m;
    }();
    return method;
  }
};

TlsSession::TlsSession(std::shared_ptr<const TlsContext> context, ReadFunction read,
                       WriteFunction write)
    : context_(std::move(context)),
      read_(std::move(read)),
      write_(std::move(write)),
      native_(std::make_unique<Native>()) {}

TlsSession::~TlsSession() = default;

std::unique_ptr<TlsSession> TlsSession::create(std::shared_ptr<const TlsContext> context,
                                               ReadFunction read, WriteFunction write,
                                               TlsSetupStep* failedStep) {
  const auto fail = [&](TlsSetupStep step) -> std::unique_ptr<TlsSession> {
    ERR_clear_error();
    if (failedStep) *failedStep = step;
    return nullptr;
  };
  std::unique_ptr<TlsSession> session(
      new TlsSession(std::move(context), std::move(read), std::move(write)));
  const TlsContext& settings = *session->context_;
  SSL* ssl = SSL_new(settings.native().context.get());
  if (!ssl) return fail(TlsSetupStep::kCreateContext);
  session->native_->ssl.reset(ssl);

  BIO* bio = BIO_new(TlsSessionAccess::method());
  if (!bio) return fail(TlsSetupStep::kIoFunctions);
  // The BIO holds the session's address, which stays fixed because the session is only ever handed
  // on by its unique_ptr.
  BIO_set_data(bio, session.get());
  // Using one BIO for both directions hands over its single reference, so freeing the SSL frees it
  // as well.
  SSL_set_bio(ssl, bio, bio);

  if (settings.isServer()) {
    SSL_set_accept_state(ssl);
  } else {
    SSL_set_connect_state(ssl);
    const auto& name = settings.peerName();
    // A chain that validates says nothing about whom it belongs to without a name to check.
    if (settings.validatesPeer() && (!name || name->empty())) return fail(TlsSetupStep::kPeerName);
    if (name && !name->empty()) {
      // The name is sent to the server even when the chain is not validated; matching it against
      // the certificate happens only with validation on.
      if (SSL_set_tlsext_host_name(ssl, name->c_str()) != 1) return fail(TlsSetupStep::kPeerName);
      if (settings.validatesPeer() && SSL_set1_host(ssl, name->c_str()) != 1)
        return fail(TlsSetupStep::kPeerName);
    }
  }
  return session;
}

TlsStatus TlsSession::statusOf(int result) {
  // This looks at the thread's error queue as well as the result, hence the clearing before each
  // operation. Either direction may block in any operation: a read can wait for the transport to
  // accept bytes.
  const int error = SSL_get_error(native_->ssl.get(), result);
  switch (error) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
      return kTlsWouldBlock;
    case SSL_ERROR_ZERO_RETURN:
      return kTlsClosedGracefully;
    default:
      break;
  }
  // The oldest queued error is usually closest to the cause. It is kept in detail because the
  // queue is emptied before the checks below.
  const unsigned long detail = ERR_peek_error();
  const char* reason = detail ? ERR_reason_error_string(detail) : nullptr;
  failureReason_ = reason ? reason : "the connection ended";
  ERR_clear_error();
  // A lost transport is ruled out before the verify result is consulted, so a dropped connection
  // is not reported as a certificate problem.
  if (transportClosed_ || error == SSL_ERROR_SYSCALL) return kTlsClosedAbort;
  if (ERR_GET_REASON(detail) == SSL_R_UNEXPECTED_EOF_WHILE_READING) return kTlsClosedAbort;
  const long verdict = SSL_get_verify_result(native_->ssl.get());
  // The host name has its own status, so it is picked out before the general check for a refused
  // chain.
  if (verdict == X509_V_ERR_HOSTNAME_MISMATCH) return kTlsHostNameMismatch;
  if (verdict != X509_V_OK) {
    failureReason_ = X509_verify_cert_error_string(verdict);
    return kTlsCertificateChainInvalid;
  }
  return kTlsProtocolError;
}

TlsStatus TlsSession::handshake() {
  ERR_clear_error();
  const int result = SSL_do_handshake(native_->ssl.get());
  return result == 1 ? kTlsSuccess : statusOf(result);
}

TlsStatus TlsSession::read(uint8_t* buffer, size_t length, size_t* processed) {
  ERR_clear_error();
  size_t count = 0;
  const int result = SSL_read_ex(native_->ssl.get(), buffer, length, &count);
  *processed = result == 1 ? count : 0;
  return result == 1 ? kTlsSuccess : statusOf(result);
}

TlsStatus TlsSession::write(const uint8_t* bytes, size_t length, size_t* processed) {
  ERR_clear_error();
  size_t count = 0;
  // Partial writes are not enabled, so success means all bytes were taken. Of 40000 bytes, sent as
  // records of 16384, 16384 and 7232, the first two may be gone when the third blocks; the caller
  // still sees kTlsWouldBlock and 0 processed, and repeating the same call resumes with the rest.
  const int result = SSL_write_ex(native_->ssl.get(), bytes, length, &count);
  *processed = result == 1 ? count : 0;
  return result == 1 ? kTlsSuccess : statusOf(result);
}

size_t TlsSession::bufferedReadSize() const {
  // These bytes have already left the transport, so its readiness will not announce them; a caller
  // waiting on readiness should drain them first.
  return static_cast<size_t>(SSL_pending(native_->ssl.get()));
}

void TlsSession::close() {
  SSL* ssl = native_->ssl.get();
  // The closing alert is valid only after a finished handshake. It is tried once, without waiting
  // for the peer's own alert.
  if (SSL_is_init_finished(ssl) && !transportClosed_) SSL_shutdown(ssl);
  ERR_clear_error();
}

std::vector<std::vector<uint8_t>> TlsSession::peerCertificateChain() const {
  std::vector<std::vector<uint8_t>> chain;
  SSL* ssl = native_->ssl.get();
  // Borrowed from the session, so it is not freed here; it is null when the peer has sent no
  // certificate.
  X509* leaf = SSL_get0_peer_certificate(ssl);
  if (!leaf) return chain;
  chain.push_back(certificateDer(leaf));
  // A client's view of the chain starts with the leaf; a server's view lacks it.
  STACK_OF(X509)* rest = SSL_get_peer_cert_chain(ssl);
  for (int i = 0; rest && i < sk_X509_num(rest); ++i) {
    X509* certificate = sk_X509_value(rest, i);
    if (X509_cmp(certificate, leaf) != 0) chain.push_back(certificateDer(certificate));
  }
  return chain;
}

std::string TlsSession::protocolVersion() const {
  return SSL_get_version(native_->ssl.get());
}

}  // namespace platform
