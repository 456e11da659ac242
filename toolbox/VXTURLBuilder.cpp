/*
 * Splits a URL into a base and a parameter table, lets callers edit the table, and joins the two
 * again on demand. Text is checked twice against the same character rules: in the constructor,
 * which asserts, and in URL(), which returns empty instead, because setters accept any string. No
 * joined text is stored, so each URL() call reflects the table as it stands then.
 */
#include "toolbox/VXTURLBuilder.h"

#include <cctype>
#include <charconv>
#include <functional>

#include "platform/core/Assert.h"
#include "platform/core/Format.h"

namespace {

// URL text holds only the characters of RFC 3986, with well-formed percent escapes.
bool isUrlText(std::string_view text) {
  // Letters, digits and "%" are handled in the loop, so they are absent from this list.
  static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=";
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto ch = static_cast<unsigned char>(text[i]);
    if (ch == '%') {
      // An escape needs three characters from here: a text ending in "%4" leaves two and fails
      // before anything past the end is read.
      if (text.size() - i < 3 || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        return false;
    } else if (!std::isalnum(ch) &&
               kAllowed.find(static_cast<char>(ch)) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// Where the query starts: the first "?" before the fragment, when there is one. Anything
// after it (the query, a fragment) is not part of the base.
std::optional<std::size_t> queryMarkOf(std::string_view url) {
  // Cutting at "#" first keeps a question mark inside a fragment from counting as a query.
  const std::size_t question = url.substr(0, url.find('#')).find('?');
  if (question == std::string_view::npos) return std::nullopt;
  return question;
}

}  // namespace

std::shared_ptr<VXTURLBuilder> VXTURLBuilder::builderWithString(const std::string& urlString) {
  return std::make_shared<VXTURLBuilder>(urlString);
}

VXTURLBuilder::VXTURLBuilder(const std::string& urlString) : baseURLString_(urlString) {
  PLATFORM_ASSERT(isUrlText(urlString), "URL is invalid");
  const auto mark = queryMarkOf(urlString);
  if (!mark) return;
  const std::string_view text = urlString;
  const std::string_view query = text.substr(*mark + 1, text.find('#') - *mark - 1);
  params_ = vxt_dictionaryWithHttpArgumentsString(query);
  baseURLString_ = urlString.substr(0, *mark);
}

void VXTURLBuilder::setValue(const std::string& value, const std::string& parameter) {
  params_[parameter] = value;
}

void VXTURLBuilder::setIntegerValue(long value, const std::string& parameter) {
  setValue(platform::format("%ld", value), parameter);
}

std::optional<std::string> VXTURLBuilder::valueForParameter(const std::string& parameter) const {
  const auto it = params_.find(parameter);
  if (it == params_.end()) return std::nullopt;
  return it->second;
}

long VXTURLBuilder::integerValueForParameter(const std::string& parameter) const {
  const auto value = valueForParameter(parameter);
  if (!value) return 0;
  const char* begin = value->c_str();
  const char* end = begin + value->size();
  while (begin != end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  // from_chars accepts neither leading space nor "+", so both are skipped by hand; " +42px" gives
  // 42. A number too large for long yields 0.
  if (begin != end && *begin == '+') ++begin;
  long result = 0;
  const auto [ptr, error] = std::from_chars(begin, end, result);
  return error == std::errc() ? result : 0;
}

void VXTURLBuilder::removeParameter(const std::string& parameter) {
  params_.erase(parameter);
}

void VXTURLBuilder::setParameters(std::optional<Parameters> parameters) {
  params_ = parameters ? std::move(*parameters) : Parameters();
}

std::optional<std::string> VXTURLBuilder::URL() const {
  const std::string text =
      params_.empty() ? baseURLString_
                      : platform::format("%@?%@", baseURLString_, vxt_httpArgumentsString(params_));
  if (!isUrlText(text)) return std::nullopt;
  return text;
}

std::string VXTURLBuilder::URLString() const {
  return URL().value_or(std::string());
}

bool VXTURLBuilder::operator==(const VXTURLBuilder& other) const {
  return baseURLString_ == other.baseURLString_ && params_ == other.params_;
}

// Built from the same two fields that operator== compares.
std::size_t VXTURLBuilder::hash() const {
  const std::hash<std::string> hasher;
  std::size_t tableHash = params_.size();
  for (const auto& [name, value] : params_)
    tableHash = tableHash * 31 + hasher(name) * 7 + hasher(value);
  return hasher(baseURLString_) * 17 + tableHash * 37;
}
