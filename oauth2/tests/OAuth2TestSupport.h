#pragma once

#include <string>

#include "tests/fixtures/TestHttpServer.h"

namespace oauth2test {

// A reply with a JSON body.
inline kbtest::TestHttpServer::Reply jsonReply(int status, const std::string& body) {
  return kbtest::TestHttpServer::Reply::text(status, body, "application/json");
}

}  // namespace oauth2test
