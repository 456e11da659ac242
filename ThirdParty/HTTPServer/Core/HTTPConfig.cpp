/*
 * Stores what a connection gets from its server; one constructor leaves the queue null, the other
 * also normalises a non-empty root.
 */
#include "ThirdParty/HTTPServer/Core/HTTPConfig.h"

#include <filesystem>

HTTPConfig::HTTPConfig(std::weak_ptr<HTTPServer> server, std::optional<std::string> documentRoot)
    : server_(std::move(server)), documentRoot_(std::move(documentRoot)) {}

HTTPConfig::HTTPConfig(std::weak_ptr<HTTPServer> server, std::optional<std::string> documentRoot,
                       QueuePtr queue)
    : server_(std::move(server)), queue_(std::move(queue)) {
  if (documentRoot && !documentRoot->empty()) {
    // Purely textual: "/srv/www/../files" ends up as "/srv/files/", and symbolic links are not
    // resolved.
    std::string root = std::filesystem::path(*documentRoot).lexically_normal().string();
    if (root.back() != '/') root.push_back('/');
    documentRoot_ = std::move(root);
  } else {
    documentRoot_ = std::move(documentRoot);
  }
}
