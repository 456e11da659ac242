// URL arguments from outside: a query string ("a=b&c=d") and single escaped arguments.
#include "fuzz/FuzzSupport.h"
#include "toolbox/VXTNSDictionaryURLArgumentsAdditions.h"
#include "toolbox/VXTNSStringURLArgumentsAdditions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzz::text(data, size);
  // Only the parsed form is compared below: different query strings can give equal arguments, so
  // the raw text need not come back.
  const auto arguments = vxt_dictionaryWithHttpArgumentsString(text);
  fuzz::check(
      vxt_dictionaryWithHttpArgumentsString(vxt_httpArgumentsString(arguments)) == arguments,
      "written arguments parse back to the same");
  // Text that cannot be unescaped is skipped. Otherwise both sides of the check are optionals, so
  // a second unescaping that yields nothing fails it too.
  if (const auto unescaped = vxt_stringByUnescapingFromURLArgument(text)) {
    fuzz::check(vxt_stringByUnescapingFromURLArgument(
                    vxt_stringByEscapingForURLArgument(*unescaped)) == unescaped,
                "an escaped argument unescapes to itself");
  }
  return 0;
}
