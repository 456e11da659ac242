#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {
class DispatchQueue;
}
class HTTPServer;

// What a server hands each new connection: the server, the document root and the queue the
// connection runs on.
class HTTPConfig {
 public:
  using QueuePtr = std::shared_ptr<platform::DispatchQueue>;

  // Keeps the root as given.
  HTTPConfig(std::weak_ptr<HTTPServer> server, std::optional<std::string> documentRoot);
  // Standardises the root and makes it end in "/"; keeps a queue that is given.
  HTTPConfig(std::weak_ptr<HTTPServer> server, std::optional<std::string> documentRoot,
             QueuePtr queue);

  // The owning server; null once it is gone (a connection does not keep its server alive).
  std::shared_ptr<HTTPServer> server() const { return server_.lock(); }
  const std::optional<std::string>& documentRoot() const { return documentRoot_; }
  const QueuePtr& queue() const { return queue_; }

 private:
  std::weak_ptr<HTTPServer> server_;
  std::optional<std::string> documentRoot_;
  QueuePtr queue_;
};
