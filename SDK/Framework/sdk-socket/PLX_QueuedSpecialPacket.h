#pragma once

#include "platform/security/TlsSettings.h"

// The TLS marker: queued once on the read queue and once on the write queue, so TLS starts
// exactly where it was asked for in both directions of the stream.
class PLX_QueuedSpecialPacket {
 public:
  explicit PLX_QueuedSpecialPacket(platform::TlsSettings settings)
      : tlsSettings(std::move(settings)) {}

  const platform::TlsSettings tlsSettings;
};
