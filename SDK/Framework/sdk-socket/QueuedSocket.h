#pragma once

// The socket under its unprefixed name, as the embedded server knows it: the same class.

#include "SDK/Framework/sdk-socket/PLX_QueuedSocket.h"

using QueuedSocket = PLX_QueuedSocket;
using QueuedSocketDelegate = PLX_QueuedSocketDelegate;
using QueuedSocketError = PLX_QueuedSocketError;
using QueuedSocketPreBuffer = PLX_QueuedSocketPreBuffer;
using QueuedReadPacket = PLX_QueuedReadPacket;
using QueuedWritePacket = PLX_QueuedWritePacket;
using QueuedSpecialPacket = PLX_QueuedSpecialPacket;
