/*
 * Gives the configuration hook an empty body, so delegates may leave it out.
 */
#include "SetupLib/Source/SimpleHTTPRequestDelegate.h"

void SimpleHTTPRequestDelegate::configureURLRequest(platform::UrlRequest&, SimpleHTTPRequest&) {}
