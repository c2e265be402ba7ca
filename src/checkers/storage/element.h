// An element of a structured storage, opened for the length of one
// checker: closed when it goes out of scope, with the reader over it freed
// first, so that every path out of a checker leaves nothing open.
#pragma once

#include <cstdint>

#include "fi/fi.h"
#include "io/reader.h"

namespace fistorage {

// Whether the object answers as a structured storage.
bool IsStorage(IOObject *io);

class Element {
public:
    // Opens the element called name of the storage io as openType
    // (IOOPEN_STREAM or IOOPEN_STORAGE).
    Element(IOObject *io, uint32_t openType, const char *name);
    ~Element();
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    bool IsOpen() const { return element_ != nullptr; }
    // A reader of its own over the opened stream, starting at its offset 0;
    // null when the element is not open. It lives in the element, so a
    // stream costs no allocation of the library's.
    FIReader *Reader();

private:
    IOObject *element_ = nullptr;
    bool readerMade_ = false;
    FIReader reader_;
};

}  // namespace fistorage
