/*
 * Creates the shared logger on first use; C++ makes that initialisation thread-safe.
 */
#include "SDK/Framework/Classes/PLXLogger.h"

PLXLogger& PLXLogger::sharedInstance() {
  static PLXLogger instance;
  return instance;
}
