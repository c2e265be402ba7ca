// Byte sources behind the host's objects, and the two ways to open one.
#pragma once

#include "fi/fi_host.h"

namespace fihost {

// Opens a regular file read-only; never blocks on a FIFO or a device.
// On failure *error holds the reason as an errno value.
IOObject *OpenPathObject(const char *path, int *error);

// The same for a path that the caller found to be a regular file of size
// bytes just before: it is not looked at again.
IOObject *OpenStatedPathObject(const char *path, uint64_t size, int *error);

// The same for a path that the caller knows names a regular file (its
// folder's listing said so): the head is read at once, and the size is
// found when identification first needs it.
IOObject *OpenRegularPathObject(const char *path, int *error);

// Wraps caller-owned memory; the bytes must outlive the object.
IOObject *OpenMemoryObject(const IOMemorySpec *spec);

}  // namespace fihost
