/*
 * Builds an HTML page from log text in a fixed order: the whole text is escaped, links in it are
 * wrapped in anchors, and only then is it cut into lines that get a severity span. Escaping comes
 * first so that the tags added later survive as markup; the link search therefore has to recognise
 * entities. Since a link ends at white space, an anchor stays within one line. The generic page
 * skips links and styling and only escapes.
 */
#include "SetupLib/Source/LogFormatter.h"

#include <array>
#include <cctype>
#include <string_view>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"

namespace {

constexpr const char* kHead = "<html><head>%@</head><body><span class=\"monospace\">";
constexpr const char* kTail = "</span></body></html>";
// The fixed start of a line prefix: '#' a digit, '?' any character but a line end.
constexpr std::string_view kStampPattern = "##-## ##:##:##?###";

std::string styleSheet() {
  return std::string("<style type=\"text/css\">") + ".fatal {color:crimson;font-weight:bold} " +
         ".error {color:red} " + ".warning {color:darkorange} " + ".info {color:black} " +
         ".debug {color:black;font-weight:550} " + ".other {color:black} " +
         ".monospace {font-family:monospace} " + "</style>";
}

// Works in one pass, so the ampersands it writes are not escaped again: "a<b" becomes "a&lt;b".
std::string escapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char ch : text) {
    switch (ch) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += ch;
    }
  }
  return escaped;
}

// Only text is lowered, so prefix must be given in lower case. at must not exceed text.size(), or
// the unsigned subtraction wraps round.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
  return true;
}

struct Link {
  std::size_t begin;
  std::size_t end;
  std::string url;
};

// Web links in escaped text: "http://", "https://" and "www." up to white space or an escaped
// quote or angle bracket, without trailing punctuation.
std::vector<Link> findLinks(std::string_view text) {
  static constexpr std::array<std::string_view, 4> kStops = {"&quot;", "&#39;", "&lt;", "&gt;"};
  std::vector<Link> links;
  for (std::size_t i = 0; i < text.size();) {
    const bool scheme =
        startsWithNoCase(text, i, "http://") || startsWithNoCase(text, i, "https://");
    const bool www = !scheme && startsWithNoCase(text, i, "www.") &&
                     (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])));
    if (!scheme && !www) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) {
      bool stop = false;
      for (const auto s : kStops) stop |= text.substr(end, s.size()) == s;
      if (stop) break;
      ++end;
    }
    while (end > i && std::string_view(".,;:!?)").find(text[end - 1]) != std::string_view::npos)
      --end;
    const std::string_view match = text.substr(i, end - i);
    const bool hasHost = match.size() > (scheme ? match.find("//") + 2 : 4);
    if (hasHost) links.push_back({i, end, (www ? "http://" : "") + std::string(match)});
    // Resuming behind the match keeps the links in order and free of overlap, as linkify()
    // asserts.
    i = std::max(end, i + 1);
  }
  return links;
}

// text must already be escaped, because its pieces go into the href and the anchor unchanged.
std::string linkify(const std::string& text) {
  std::string linked;
  std::size_t position = 0;
  for (const auto& link : findLinks(text)) {
    PLATFORM_ASSERT(link.begin >= position, "Match location > position");
    linked.append(text, position, link.begin - position);
    linked += platform::format("<a href=\"%@\">%@</a>", link.url,
                               text.substr(link.begin, link.end - link.begin));
    position = link.end;
  }
  linked.append(text, position);
  return linked;
}

// Takes "\n", "\r" and "\r\n" as one line end each. The loop runs one step past the last character
// to push the final line, so empty text gives one empty line.
std::vector<std::string> splitLogLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

bool isDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

bool isSpace(char ch) {
  return ch == ' ';
}

bool isBlank(const std::string& line) {
  for (const char ch : line)
    if (!std::isspace(static_cast<unsigned char>(ch))) return false;
  return true;
}

// Letter and separator must both match: with ' ' as separator "E Tag" is an error line, while
// "Error" falls through to kOther.
LogFormatter::Style styleAfter(std::string_view rest, char separator) {
  static constexpr std::array<std::pair<char, LogFormatter::Style>, 5> kLetters = {{
      {'F', LogFormatter::kFatal},
      {'E', LogFormatter::kError},
      {'W', LogFormatter::kWarning},
      {'I', LogFormatter::kInfo},
      {'D', LogFormatter::kDebug},
  }};
  for (const auto& [letter, style] : kLetters)
    if (rest.size() >= 2 && rest[0] == letter && rest[1] == separator) return style;
  return LogFormatter::kOther;
}

const char* spanFor(LogFormatter::Style style) {
  switch (style) {
    case LogFormatter::kDebug:
      return "<span class=\"debug\">";
    case LogFormatter::kInfo:
      return "<span class=\"info\">";
    case LogFormatter::kWarning:
      return "<span class=\"warning\">";
    case LogFormatter::kError:
      return "<span class=\"error\">";
    case LogFormatter::kFatal:
      return "<span class=\"fatal\">";
    default:
      return "<span class=\"other\">";
  }
}

}  // namespace

std::string LogFormatter::formatKorvaneLogAsHTML(const std::string& log) {
  PLATFORM_ASSERT(!platform::isMainThread(),
                  "formatRawLogAsHTML is slow and blocking - call it in a background thread!");
  return formatKorvaneLogAsHTMLUnchecked(log);
}

std::string LogFormatter::formatKorvaneLogAsHTMLUnchecked(const std::string& log) {
  const std::string linked = linkify(escapeHtml(log));
  std::string body;
  std::optional<Style> current;
  for (const auto& line : splitLogLines(linked)) {
    // Blank lines are dropped from the page and do not end the current span.
    if (isBlank(line)) continue;
    const Style style = styleForLine(line, &linePrefixLength);
    // current is empty before the first line and so differs from every style; after that,
    // neighbouring lines of equal style share one span.
    if (style != current) {
      if (current) body += "</span>";
      body += spanFor(style);
      current = style;
    }
    body += platform::format("%@<br>", line);
  }
  if (current) body += "</span>";
  return platform::format(kHead, styleSheet()) + body + kTail;
}

std::string LogFormatter::formatGenericLogAsHTML(const std::string& log) {
  return platform::format("%@%@%@", platform::format(kHead, styleSheet()), escapeHtml(log), kTail);
}

// For "01-02 03:04:05.678  123  456 E Tag" the stamp takes 18 characters, the blanks and the two
// numbers 11 more, and the result is 29, the index of 'E'.
std::optional<std::size_t> LogFormatter::linePrefixLength(std::string_view line) {
  if (line.size() < kStampPattern.size()) return std::nullopt;
  for (std::size_t i = 0; i < kStampPattern.size(); ++i) {
    const char ch = line[i];
    const bool matches = kStampPattern[i] == '#'   ? isDigit(ch)
                         : kStampPattern[i] == '?' ? ch != '\n' && ch != '\r'
                                                   : ch == kStampPattern[i];
    if (!matches) return std::nullopt;
  }
  // Blanks and digits never overlap, so each run can be taken whole.
  std::size_t at = kStampPattern.size();
  // Moves at past a run of accepted characters. An empty run returns false, which ends the &&
  // chain below and means no prefix.
  const auto run = [&](bool (*accepts)(char)) {
    const std::size_t start = at;
    while (at < line.size() && accepts(line[at])) ++at;
    return at > start;
  };
  if (run(isSpace) && run(isDigit) && run(isSpace) && run(isDigit) && run(isSpace)) return at;
  return std::nullopt;
}

// The separator depends on the prefix. Without a matcher, or behind a matched prefix, the letter
// is followed by a blank; a line the matcher rejects is read as the short form, so "W/Tag: text"
// is a warning.
LogFormatter::Style LogFormatter::styleForLine(const std::string& line, PrefixMatcher prefix) {
  if (!prefix) return styleAfter(line, ' ');
  if (const auto end = prefix(line)) return styleAfter(std::string_view(line).substr(*end), ' ');
  return styleAfter(line, '/');
}
