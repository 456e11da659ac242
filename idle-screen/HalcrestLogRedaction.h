#pragma once

#include <string>

// Channel messages as they may be logged: the values of members that carry the user's tokens
// (any member whose name contains "token", in any case, at any depth) are replaced by
// "<redacted>". Text that is not JSON is logged as its length only, since it can't be searched
// for tokens.
std::string halcrest_redactedMessageForLog(const std::string& message);
