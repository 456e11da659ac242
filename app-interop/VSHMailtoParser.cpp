/*
 * Cuts the text at its first ":" and the rest at its first "?", leaving the query's pairs to
 * vsh_parseQueryPieces.
 */
#include "app-interop/VSHMailtoParser.h"

std::optional<VSHMailtoParser> VSHMailtoParser::parserWithMailtoURL(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || text.substr(0, colon) != "mailto") return std::nullopt;
  VSHMailtoParser parser;
  const std::string_view rest = text.substr(colon + 1);
  const std::size_t question = rest.find('?');
  if (question == std::string_view::npos) {
    if (!rest.empty()) parser.host_ = std::string(rest);
    return parser;
  }
  // Set even when blank: "mailto:?subject=Hi" gives the host "" and the query "subject=Hi".
  parser.host_ = std::string(rest.substr(0, question));
  parser.query_ = std::string(rest.substr(question + 1));
  parser.parameters_ = vsh_parseQueryPieces(*parser.query_);
  return parser;
}
