/*
 * Provides the one shared logger, created on first use.
 */
#include "SetupLib/Source/PlixLogger.h"

PlixLogger& PlixLogger::sharedInstance() {
  static PlixLogger instance;
  return instance;
}
