/*
 * Accepts TCP connections, hands each to a connection object with a serial queue of its own, and
 * announces the port over DNS-SD when a service type is set. Settings, the listening socket and
 * the publication belong to serverQueue_, reached through sync() and async(). The lists of live
 * connections and WebSockets have a mutex each instead, because deaths are reported through
 * notifications. An accept runs in two steps, first the queue, then the socket, with
 * acceptedQueue_ carrying the queue between them. The lists own their entries until a death notice
 * or stop() removes them.
 */
#include "ThirdParty/HTTPServer/Core/HTTPServer.h"

#include <algorithm>

#include "ThirdParty/HTTPServer/Core/HTTPConfig.h"
#include "ThirdParty/HTTPServer/Core/HTTPConnection.h"
#include "ThirdParty/HTTPServer/Core/HTTPMemoryBudget.h"
#include "ThirdParty/HTTPServer/Core/WebSocket.h"
#include "internal/HTTPLog.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"

namespace {

constexpr const char* kServerLogName = "HTTPServer";

platform::TxtRecord txtRecordOf(const HTTPServer::TXTRecord& dictionary) {
  platform::TxtRecord record;
  for (const auto& [key, value] : dictionary)
    record.emplace(key, std::vector<uint8_t>(value.begin(), value.end()));
  return record;
}

}  // namespace

// Completed only here, so code elsewhere cannot make the key that the public constructor asks for
// and has to go through create(). The constructor is public because make_shared needs to call it.
struct HTTPServer::Private {};

// One published service and the reports about it.
class HTTPServer::Publication : public platform::ServicePublisherDelegate,
                                public std::enable_shared_from_this<Publication> {
 public:
  // The publisher gets a weak reference to this object as its delegate, so a shared_ptr must
  // already own the Publication. The factory may return null; nothing is published then and
  // publisher() stays null.
  void start(const platform::ServicePublisher::Factory& factory,
             const platform::NetService& service, uint16_t port, const platform::TxtRecord& txt) {
    publisher_ = factory(weak_from_this());
    if (publisher_) publisher_->publish(service, port, txt);
  }
  // Can be called again or without a start: the publisher is dropped after the first stop, and
  // publisher() is null from then on.
  void stop() {
    if (publisher_) publisher_->stop();
    publisher_.reset();
  }
  platform::ServicePublisher* publisher() const { return publisher_.get(); }

  // Both reports only log and touch no server state, so they need no hop to the server's queue.
  void servicePublisherDidPublish(const platform::NetService& service) override {
    HTTP_LOG(kHTTPServerLogLevel, kHTTPLogInfo,
             "Bonjour Service Published: domain(%@) type(%@) name(%@)", service.domain,
             service.type, service.name);
  }
  void servicePublisherDidNotPublish(const platform::NetService& service,
                                     const platform::Error& error) override {
    HTTP_LOG(kHTTPServerLogLevel, kHTTPLogWarn,
             "Failed to Publish Service: domain(%@) type(%@) name(%@) - %@", service.domain,
             service.type, service.name, error);
  }

 private:
  std::unique_ptr<platform::ServicePublisher> publisher_;
};

// Construction takes two steps, since weak_from_this() yields nothing inside the constructor: the
// socket's delegate and the observers can be set only once the shared_ptr exists.
std::shared_ptr<HTTPServer> HTTPServer::create(
    platform::ServicePublisher::Factory publisherFactory) {
  auto server = std::make_shared<HTTPServer>(Private{}, std::move(publisherFactory));
  server->asyncSocket_ = QueuedSocket::create(server->weak_from_this(), server->serverQueue_);
  server->startObserving();
  return server;
}

HTTPServer::HTTPServer(const Private&, platform::ServicePublisher::Factory publisherFactory)
    : serverQueue_(platform::DispatchQueue::createSerial("HTTPServer")),
      connectionFactory_([](SocketPtr socket, ConfigPtr config) {
        return HTTPConnection::create<HTTPConnection>(std::move(socket), std::move(config));
      }),
      heldBytesBudget_(std::make_shared<HTTPMemoryBudget>(kDefaultMaxHeldBytes)),
      publisherFactory_(std::move(publisherFactory)) {}

// Weak references to the server no longer lock at this point, so death notices and blocks still
// queued by async() do nothing. stop() therefore empties both lists itself, without their help.
HTTPServer::~HTTPServer() {
  observers_.clear();
  stop();
  asyncSocket_->setDelegate({}, nullptr, true);
}

// The handlers hold the server weakly, so that an observer does not keep it alive. They are
// registered by name alone, so a notice may concern a connection of another server; the lookup in
// connectionDidDie() or webSocketDidDie() then finds no match and changes nothing.
void HTTPServer::startObserving() {
  auto& center = platform::NotificationCenter::defaultCenter();
  const std::weak_ptr<HTTPServer> weak = weak_from_this();
  observers_.push_back(
      center.addObserver("HTTPConnectionDidDie", [weak](const platform::Notification& note) {
        if (const auto self = weak.lock()) self->connectionDidDie(note.senderAs<HTTPConnection>());
      }));
  observers_.push_back(
      center.addObserver("WebSocketDidDie", [weak](const platform::Notification& note) {
        if (const auto self = weak.lock()) self->webSocketDidDie(note.senderAs<WebSocket>());
      }));
}

// Returns after the block has run, which is why callers may capture locals by reference.
template <class T>
void HTTPServer::sync(T&& block) const {
  serverQueue_->sync(std::forward<T>(block));
}

template <class T>
void HTTPServer::async(T&& block) {
  // A queued block does not keep the server alive and is skipped once it is gone. As the queue is
  // serial, a getter called after a setter on the same thread sees the new value: after
  // setPort(8080), port() waits behind the queued block and answers 8080.
  serverQueue_->async([weak = weak_from_this(), block = std::forward<T>(block)] {
    if (const auto self = weak.lock()) block(*self);
  });
}

std::optional<std::string> HTTPServer::documentRoot() const {
  std::optional<std::string> result;
  sync([&] { result = documentRoot_; });
  return result;
}

void HTTPServer::setDocumentRoot(std::optional<std::string> documentRoot) {
  async([documentRoot = std::move(documentRoot)](HTTPServer& self) {
    self.documentRoot_ = documentRoot;
  });
}

void HTTPServer::setConnectionFactory(ConnectionFactory factory) {
  PLATFORM_ASSERT(factory != nullptr, "A connection factory is required");
  // Sockets accepted after this block has run use the new factory; connections already made stay
  // as they are.
  async([factory = std::move(factory)](HTTPServer& self) { self.connectionFactory_ = factory; });
}

std::optional<std::string> HTTPServer::interface() const {
  std::optional<std::string> result;
  sync([&] { result = interface_; });
  return result;
}

void HTTPServer::setInterface(std::optional<std::string> interface) {
  async([interface = std::move(interface)](HTTPServer& self) { self.interface_ = interface; });
}

uint16_t HTTPServer::port() const {
  uint16_t result = 0;
  sync([&] { result = port_; });
  return result;
}

void HTTPServer::setPort(uint16_t port) {
  async([port](HTTPServer& self) { self.port_ = port; });
}

// Differs from port(), which gives the configured value: with port 0 configured, port() stays 0
// while this gives the port the system picked.
uint16_t HTTPServer::listeningPort() const {
  uint16_t result = 0;
  sync([&] { result = isRunning_ ? asyncSocket_->localPort() : 0; });
  return result;
}

size_t HTTPServer::maxConnections() const {
  return maxConnections_;
}

// Atomic, so it skips the queue and counts from the next accept or addWebSocket(). Lowering it
// below the current count closes nothing that is already live.
void HTTPServer::setMaxConnections(size_t maxConnections) {
  maxConnections_ = maxConnections;
}

size_t HTTPServer::maxHeldBytes() const {
  return heldBytesBudget_->limit();
}

void HTTPServer::setMaxHeldBytes(size_t bytes) {
  heldBytesBudget_->setLimit(bytes);
}

std::string HTTPServer::domain() const {
  std::string result;
  sync([&] { result = domain_; });
  return result;
}

void HTTPServer::setDomain(std::string domain) {
  async([domain = std::move(domain)](HTTPServer& self) { self.domain_ = domain; });
}

std::string HTTPServer::name() const {
  std::string result;
  sync([&] { result = name_; });
  return result;
}

void HTTPServer::setName(std::string name) {
  async([name = std::move(name)](HTTPServer& self) { self.name_ = name; });
}

std::optional<std::string> HTTPServer::type() const {
  std::optional<std::string> result;
  sync([&] { result = type_; });
  return result;
}

void HTTPServer::setType(std::optional<std::string> type) {
  async([type = std::move(type)](HTTPServer& self) { self.type_ = type; });
}

// None while nothing is published or the factory gave no publisher.
std::optional<std::string> HTTPServer::publishedName() const {
  std::optional<std::string> result;
  sync([&] {
    if (publication_ && publication_->publisher())
      result = publication_->publisher()->publishedName();
  });
  return result;
}

std::optional<HTTPServer::TXTRecord> HTTPServer::TXTRecordDictionary() const {
  std::optional<TXTRecord> result;
  sync([&] { result = txtRecordDictionary_; });
  return result;
}

// Passing none clears the published record by sending an empty one, rather than leaving the old
// entries in place.
void HTTPServer::setTXTRecordDictionary(std::optional<TXTRecord> record) {
  async([record = std::move(record)](HTTPServer& self) {
    self.txtRecordDictionary_ = record;
    if (self.publication_ && self.publication_->publisher())
      self.publication_->publisher()->setTXTRecord(record ? txtRecordOf(*record)
                                                          : platform::TxtRecord{});
  });
}

// Both steps share one block, so no other work on the queue can come between them and see the
// service half replaced.
void HTTPServer::republishBonjour() {
  async([](HTTPServer& self) {
    self.unpublishBonjour();
    self.publishBonjour();
  });
}

// Publishing comes after the accept call because it announces asyncSocket_->localPort(), which is
// known only once the socket listens. error is written on failure only; on success the caller's
// value is left untouched.
bool HTTPServer::start(std::optional<platform::Error>* error) {
  bool success = false;
  sync([&] {
    std::optional<platform::Error> failure;
    success = asyncSocket_->acceptOnInterface(interface_, port_, &failure);
    if (success) {
      HTTP_LOG(kHTTPServerLogLevel, kHTTPLogInfo, "%@: Started HTTP server on port %hu",
               kServerLogName, asyncSocket_->localPort());
      isRunning_ = true;
      publishBonjour();
    } else {
      HTTP_LOG(kHTTPServerLogLevel, kHTTPLogError, "%@: Failed to start HTTP Server: %@",
               kServerLogName, failure);
      if (error) *error = failure;
    }
  });
  return success;
}

void HTTPServer::stop(bool keepExistingConnections) {
  sync([&] {
    unpublishBonjour();
    asyncSocket_->disconnect();
    isRunning_ = false;
  });
  // The kept connections stay in the lists, so they still count towards the limit and a later
  // stop() can end them.
  if (keepExistingConnections) return;
  // Released outside the locks: a connection's last release closes its socket.
  std::vector<std::shared_ptr<HTTPConnection>> connections;
  {
    std::lock_guard lock(connectionsLock_);
    // Taking the whole list leaves it empty, so a death notice caused by the stop() calls below
    // finds nothing to remove. Those calls run without the lock, which connectionDidDie() takes as
    // well.
    connections.swap(connections_);
  }
  for (const auto& connection : connections) connection->stop();
  // Collected only after the connections have stopped, so that a WebSocket handed over in the
  // meantime is stopped too.
  std::vector<std::shared_ptr<WebSocket>> webSockets;
  {
    std::lock_guard lock(webSocketsLock_);
    webSockets.swap(webSockets_);
  }
  for (const auto& webSocket : webSockets) webSocket->stop();
}

bool HTTPServer::isRunning() const {
  bool result = false;
  sync([&] { result = isRunning_; });
  return result;
}

bool HTTPServer::addWebSocket(const std::shared_ptr<WebSocket>& webSocket) {
  bool added = false;
  // Counted before webSocketsLock_ is taken, so the two locks are not held together. With a limit
  // of 1024, 1000 connections and 24 WebSockets still let one in: the total is 1025 until the
  // connection that handed over its socket dies, then 1024 again.
  const size_t connections = numberOfHTTPConnections();
  {
    std::lock_guard lock(webSocketsLock_);
    // The handing-over connection still counts until it has died.
    if (connections + webSockets_.size() <= maxConnections_) {
      webSockets_.push_back(webSocket);
      added = true;
    }
  }
  // Called after the lock is released, because webSocketDidDie() takes the same lock.
  if (!added) webSocket->stop();
  return added;
}

size_t HTTPServer::numberOfHTTPConnections() const {
  std::lock_guard lock(connectionsLock_);
  return connections_.size();
}

size_t HTTPServer::numberOfWebSocketConnections() const {
  std::lock_guard lock(webSocketsLock_);
  return webSockets_.size();
}

// The two locks are taken in turn, so the sum is a snapshot that may be out of date on return. A
// connection being handed over can count twice for a while.
size_t HTTPServer::liveCount() const {
  return numberOfHTTPConnections() + numberOfWebSocketConnections();
}

std::shared_ptr<HTTPConfig> HTTPServer::config() const {
  std::optional<std::string> root;
  sync([&] { root = documentRoot_; });
  return std::make_shared<HTTPConfig>(std::const_pointer_cast<HTTPServer>(shared_from_this()), root,
                                      nullptr);
}

// Called before socketDidAcceptNewSocket() for the same socket. Both run on the server's queue, so
// acceptedQueue_ needs no lock, and it holds the queue of one accept at a time.
std::shared_ptr<platform::DispatchQueue> HTTPServer::newSocketQueueForConnectionFromAddress(
    const std::vector<uint8_t>&, const SocketPtr&) {
  // The connection and its socket share one queue: socket events reach the connection
  // without a hop to another queue. Its work does not block, so a reactor thread runs the
  // socket's events itself when the connection is idle.
  acceptedQueue_ = platform::DispatchQueue::createSerial(
      "HTTPConnection", platform::DispatchQueue::SourceEvents::kInlineWhenIdle);
  return acceptedQueue_;
}

void HTTPServer::socketDidAcceptNewSocket(const SocketPtr&, const SocketPtr& newSocket) {
  // Taken out before the limit is checked, so that a refused socket does not leave its queue
  // behind in the member.
  auto queue = std::move(acceptedQueue_);
  // Here the new socket is not yet counted, hence >=: with a limit of 1024, it is let in at 1023
  // live and closed at 1024.
  if (liveCount() >= maxConnections_) {
    HTTP_LOG(kHTTPServerLogLevel, kHTTPLogWarn, "%@: Connection limit (%zu) reached; closing",
             kServerLogName, maxConnections_.load());
    newSocket->disconnect();
    return;
  }
  // documentRoot_ is read directly, as this already runs on the queue that guards it.
  auto config =
      std::make_shared<const HTTPConfig>(weak_from_this(), documentRoot_, std::move(queue));
  auto connection = connectionFactory_(newSocket, std::move(config));
  {
    std::lock_guard lock(connectionsLock_);
    connections_.push_back(connection);
  }
  // Started only once it is in the list: a connection that died before being added would find no
  // entry to remove, and would then stay listed and use up a place.
  connection->start();
}

void HTTPServer::connectionDidDie(const HTTPConnection* connection) {
  // Declared before the lock on purpose: locals are destroyed in reverse order, so the mutex is
  // free again when the connection goes.
  std::shared_ptr<HTTPConnection> removed;  // released outside the lock
  std::lock_guard lock(connectionsLock_);
  const auto it = std::find_if(connections_.begin(), connections_.end(),
                               [&](const auto& live) { return live.get() == connection; });
  // Normal after stop() has emptied the list, or when the connection belongs to another server.
  if (it == connections_.end()) return;
  removed = std::move(*it);
  connections_.erase(it);
}

// Works as connectionDidDie() does, with the same order of removed and lock; erasing the entry
// frees its place under the limit.
void HTTPServer::webSocketDidDie(const WebSocket* webSocket) {
  std::shared_ptr<WebSocket> removed;
  std::lock_guard lock(webSocketsLock_);
  const auto it = std::find_if(webSockets_.begin(), webSockets_.end(),
                               [&](const auto& live) { return live.get() == webSocket; });
  if (it == webSockets_.end()) return;
  removed = std::move(*it);
  webSockets_.erase(it);
}

// Reads the settings directly, so it must run on the server's queue. The port comes from the
// socket, not from port_, which may be 0.
void HTTPServer::publishBonjour() {
  PLATFORM_ASSERT(serverQueue_->isCurrent(), "Invalid queue");
  if (!type_) return;
  platform::NetService service;
  service.name = name_;
  service.type = *type_;
  service.domain = domain_;
  publication_ = std::make_shared<Publication>();
  publication_->start(
      publisherFactory_, service, asyncSocket_->localPort(),
      txtRecordDictionary_ ? txtRecordOf(*txtRecordDictionary_) : platform::TxtRecord{});
}

// Does nothing when no service is published, so start, stop and republish can come in any order.
void HTTPServer::unpublishBonjour() {
  PLATFORM_ASSERT(serverQueue_->isCurrent(), "Invalid queue");
  if (publication_) publication_->stop();
  publication_.reset();
}
