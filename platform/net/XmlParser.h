#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Error.h"

namespace platform {

// Events of an event-driven XML parse; every operation is optional.
class XmlParserDelegate {
 public:
  using Attributes = std::map<std::string, std::string>;
  virtual ~XmlParserDelegate() = default;
  virtual void didStartElement(const std::string& /*name*/, const Attributes& /*attributes*/) {}
  virtual void didEndElement(const std::string& /*name*/) {}
  // Text may arrive in several pieces.
  virtual void foundCharacters(std::string_view /*text*/) {}
};

// An event-driven XML parser over a complete document. Element names are reported as written
// (no namespace processing). Documents with a document type declaration are refused, so no
// entity is ever declared or expanded.
class XmlParser {
 public:
  static constexpr const char* kErrorDomain = "XMLParserErrorDomain";
  enum ErrorCode : long { kDocumentTypeRefused = 1000 };

  explicit XmlParser(std::string data) : data_(std::move(data)) {}

  // Parses the whole document, calling the delegate synchronously; false on any error.
  bool parse(XmlParserDelegate& delegate);
  const std::optional<Error>& parserError() const { return error_; }

 private:
  std::string data_;
  std::optional<Error> error_;
};

}  // namespace platform
