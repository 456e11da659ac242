#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SDK/Framework/sdk-socket/QueuedSocket.h"
#include "ThirdParty/HTTPServer/Core/HTTPConnection.h"
#include "platform/core/Error.h"
#include "platform/core/NotificationToken.h"
#include "platform/net/ServicePublisher.h"

class HTTPConfig;
class HTTPMemoryBudget;
class WebSocket;

// The embedded HTTP and WebSocket server: listens on a TCP port, makes one connection object
// per accepted socket (each on a serial queue of its own), keeps the live connections and
// WebSockets, and can publish itself over DNS-SD. Configuration is kept on the server's queue:
// getters wait for it, setters are queued on it and apply at the next start or publish.
class HTTPServer : public QueuedSocketDelegate, public std::enable_shared_from_this<HTTPServer> {
 public:
  using SocketPtr = std::shared_ptr<QueuedSocket>;
  using ConfigPtr = std::shared_ptr<const HTTPConfig>;
  using ConnectionFactory =
      std::function<std::shared_ptr<HTTPConnection>(SocketPtr socket, ConfigPtr config)>;
  using TXTRecord = std::map<std::string, std::string>;

  // Connections and WebSockets together; a socket accepted beyond this is closed at once.
  static constexpr size_t kDefaultMaxConnections = 1024;

  static std::shared_ptr<HTTPServer> create(platform::ServicePublisher::Factory publisherFactory =
                                                platform::ServicePublisher::defaultFactory());
  ~HTTPServer() override;
  HTTPServer(const HTTPServer&) = delete;
  HTTPServer& operator=(const HTTPServer&) = delete;

  std::optional<std::string> documentRoot() const;
  void setDocumentRoot(std::optional<std::string> documentRoot);
  // Makes connections of a subclass of HTTPConnection.
  template <class T>
  void setConnectionClass();
  void setConnectionFactory(ConnectionFactory factory);
  // An interface name or address; none for every interface.
  std::optional<std::string> interface() const;
  void setInterface(std::optional<std::string> interface);
  // 0: a port the system picks.
  uint16_t port() const;
  void setPort(uint16_t port);
  // The port listened on while running, else 0.
  uint16_t listeningPort() const;
  size_t maxConnections() const;
  void setMaxConnections(size_t maxConnections);
  // The bytes that unfinished request heads and WebSocket messages and WebSocket output not yet
  // taken by its peer may hold in all, connections and WebSockets together: a connection that
  // would take more is closed. Each line and message keeps its own limit besides.
  static constexpr size_t kDefaultMaxHeldBytes = size_t{128} << 20;
  size_t maxHeldBytes() const;
  void setMaxHeldBytes(size_t bytes);
  // What the connections and WebSockets take those bytes from.
  const std::shared_ptr<HTTPMemoryBudget>& heldBytesBudget() const { return heldBytesBudget_; }

  // DNS-SD; nothing is published while the type is none. An empty name is the host's name.
  std::string domain() const;
  void setDomain(std::string domain);
  std::string name() const;
  void setName(std::string name);
  std::optional<std::string> type() const;
  void setType(std::optional<std::string> type);
  std::optional<std::string> publishedName() const;
  std::optional<TXTRecord> TXTRecordDictionary() const;
  // Also updates a published service's record at once.
  void setTXTRecordDictionary(std::optional<TXTRecord> record);
  // Unpublishes and publishes again with the current name, type and domain.
  void republishBonjour();

  bool start(std::optional<platform::Error>* error = nullptr);
  // Stops listening; unless keepExistingConnections, stops every connection and WebSocket.
  void stop(bool keepExistingConnections = false);
  bool isRunning() const;

  // A WebSocket that took over a connection's socket. False when the connection limit is
  // reached: the WebSocket is then stopped.
  bool addWebSocket(const std::shared_ptr<WebSocket>& webSocket);
  size_t numberOfHTTPConnections() const;
  size_t numberOfWebSocketConnections() const;
  std::shared_ptr<HTTPConfig> config() const;

  // Listening-socket callbacks, on the server's queue.
  std::shared_ptr<platform::DispatchQueue> newSocketQueueForConnectionFromAddress(
      const std::vector<uint8_t>& address, const SocketPtr& socket) override;
  void socketDidAcceptNewSocket(const SocketPtr& socket, const SocketPtr& newSocket) override;

  struct Private;
  HTTPServer(const Private&, platform::ServicePublisher::Factory publisherFactory);

 private:
  class Publication;

  void startObserving();
  template <class T>
  void sync(T&& block) const;
  template <class T>
  void async(T&& block);
  void publishBonjour();
  void unpublishBonjour();
  void connectionDidDie(const HTTPConnection* connection);
  void webSocketDidDie(const WebSocket* webSocket);
  size_t liveCount() const;

  std::shared_ptr<platform::DispatchQueue> serverQueue_;
  SocketPtr asyncSocket_;
  std::optional<std::string> documentRoot_;
  ConnectionFactory connectionFactory_;
  std::optional<std::string> interface_;
  uint16_t port_ = 0;
  std::atomic<size_t> maxConnections_ = kDefaultMaxConnections;
  const std::shared_ptr<HTTPMemoryBudget> heldBytesBudget_;
  std::string domain_ = "local.";
  std::optional<std::string> type_;
  std::string name_;
  std::optional<TXTRecord> txtRecordDictionary_;
  platform::ServicePublisher::Factory publisherFactory_;
  std::shared_ptr<Publication> publication_;
  bool isRunning_ = false;
  // The queue made for the socket being accepted; it becomes its connection's queue.
  std::shared_ptr<platform::DispatchQueue> acceptedQueue_;

  mutable std::mutex connectionsLock_;
  std::vector<std::shared_ptr<HTTPConnection>> connections_;
  mutable std::mutex webSocketsLock_;
  std::vector<std::shared_ptr<WebSocket>> webSockets_;
  std::vector<platform::NotificationToken> observers_;
};

template <class T>
void HTTPServer::setConnectionClass() {
  setConnectionFactory([](SocketPtr socket, ConfigPtr config) -> std::shared_ptr<HTTPConnection> {
    return HTTPConnection::create<T>(std::move(socket), std::move(config));
  });
}
