/*
 * Runs a complete document through expat and passes its events to a delegate. Each parse borrows
 * the thread's idle parser or creates one, installs the handlers and a context on the stack, and
 * feeds all the data in one call. The C callbacks get back to the delegate through that context.
 * Events delivered before an error are not taken back.
 */
#include "platform/net/XmlParser.h"

#include <expat.h>
#include <sys/random.h>

#include <memory>

namespace platform {

namespace {

struct ParseContext {
  XML_Parser parser;
  XmlParserDelegate& delegate;
  bool refusedDocumentType = false;
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& context = *static_cast<ParseContext*>(data);
  XmlParserDelegate::Attributes map;
  // Expat passes names and values alternately, ended by a null: {"id", "7", null} stores id = "7"
  // at i = 0 and stops at i = 2.
  for (int i = 0; attributes[i]; i += 2) map[attributes[i]] = attributes[i + 1];
  context.delegate.didStartElement(name, map);
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
  static_cast<ParseContext*>(data)->delegate.didEndElement(name);
}

void XMLCALL onCharacters(void* data, const XML_Char* text, int length) {
  static_cast<ParseContext*>(data)->delegate.foundCharacters(
      std::string_view(text, static_cast<size_t>(length)));
}

// A document type declaration is where entities come from; none is accepted.
void XMLCALL onDocumentType(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  auto& context = *static_cast<ParseContext*>(data);
  context.refusedDocumentType = true;
  // XML_FALSE makes the stop final, so XML_Parse returns an error; the flag set above tells this
  // refusal from a syntax error.
  XML_StopParser(context.parser, XML_FALSE);
}

using ParserPointer = std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)>;

// One salt per thread keeps entity hashing unpredictable without asking the kernel per document.
unsigned long threadHashSalt() {
  thread_local const unsigned long salt = [] {
    unsigned long value = 0;
    // Expat takes a zero salt to mean that none was set, so zero is drawn again, as is a failed or
    // short read.
    while (value == 0) {
      if (::getrandom(&value, sizeof value, 0) != sizeof value) value = 0;
    }
    return value;
  }();
  return salt;
}

// A parser is reset and reused rather than built per document; a parse started from inside
// another's callbacks finds the slot empty and builds its own.
class ReusedParser {
 public:
  ReusedParser() : parser_(take()) {
    if (!parser_) return;
    // Needed for each parse, since a reset clears the salt, and it must be set before parsing
    // starts.
    XML_SetHashSalt(parser_.get(), threadHashSalt());
  }
  ~ReusedParser() {
    // One idle parser is kept per thread. If a nested parse has already filled the slot, this one
    // is freed with its pointer.
    if (parser_ && !idle()) idle() = std::move(parser_);
  }
  ReusedParser(const ReusedParser&) = delete;
  ReusedParser& operator=(const ReusedParser&) = delete;

  XML_Parser get() const { return parser_.get(); }
  explicit operator bool() const { return parser_ != nullptr; }

 private:
  static ParserPointer& idle() {
    thread_local ParserPointer parser(nullptr, &XML_ParserFree);
    return parser;
  }
  static ParserPointer take() {
    // Moving out empties the slot at once. A parser that cannot be reset is freed, and a new one
    // is made below.
    if (auto parser = std::move(idle())) {
      if (XML_ParserReset(parser.get(), "UTF-8")) return parser;
    }
    return {XML_ParserCreate("UTF-8"), &XML_ParserFree};
  }

  ParserPointer parser_;
};

}  // namespace

bool XmlParser::parse(XmlParserDelegate& delegate) {
  error_.reset();
  const ReusedParser parser;
  if (!parser) {
    error_ = Error::make(kErrorDomain, XML_ERROR_NO_MEMORY, "Cannot create an XML parser");
    return false;
  }
  ParseContext context{parser.get(), delegate};
  // A reset also drops the user data and handlers, so they are installed anew for each parse.
  XML_SetUserData(parser.get(), &context);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetElementHandler(parser.get(), onStart, onEnd);
  XML_SetCharacterDataHandler(parser.get(), onCharacters);
  XML_SetStartDoctypeDeclHandler(parser.get(), onDocumentType);
  const auto status =
      XML_Parse(parser.get(), data_.data(), static_cast<int>(data_.size()), XML_TRUE);
  // Checked before the status, because the stop would otherwise be reported as expat's own
  // "aborted" error.
  if (context.refusedDocumentType) {
    error_ =
        Error::make(kErrorDomain, kDocumentTypeRefused, "Document type declarations are refused");
    return false;
  }
  if (status != XML_STATUS_OK) {
    const auto code = XML_GetErrorCode(parser.get());
    error_ = Error::make(kErrorDomain, code, XML_ErrorString(code));
    return false;
  }
  return true;
}

}  // namespace platform
