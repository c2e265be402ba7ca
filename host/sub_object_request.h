// The checks that every Open of a child element makes before it looks the
// name up: a request whose parent is one of the caller's own objects, and
// the element name copied out NUL-ended whatever the requester wrote.
#pragma once

#include <cstring>

#include "fi/fi.h"

namespace fihost {

using OpenFunction = IOERR (*)(IOObject **, uint32_t, void *, uint32_t);

// The request's parent, or null when the request is malformed or its parent
// was not made by the Open function `ours`; *out is cleared either way.
inline IOObject *RequestParent(IOObject **out, void *spec, OpenFunction ours,
                               char (&name)[sizeof(IOSubObjectSpec::name)]) {
    if (out == nullptr || spec == nullptr) return nullptr;
    *out = nullptr;
    const auto *request = static_cast<const IOSubObjectSpec *>(spec);
    if (request->parent == nullptr || request->parent->Open != ours) return nullptr;
    std::memcpy(name, request->name, sizeof name);
    name[sizeof name - 1] = '\0';
    return request->parent;
}

}  // namespace fihost
