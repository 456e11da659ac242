/*
 * Filters the stored keys by prefix, removes each match, then synchronizes once after the loop.
 */
#include "App/Classes/App/UserDefaults.h"

void UserDefaults::clearAllDefaults(std::shared_ptr<platform::UserDefaults> defaults) {
  if (!defaults) defaults = platform::UserDefaults::standard();
  for (const auto& key : defaults->keys()) {
    if (key.starts_with(kSignInKeyPrefix)) defaults->removeObjectForKey(key);
  }
  defaults->synchronize();
}
