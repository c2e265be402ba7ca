#include "checkers/storage/element.h"

#include <cstring>

namespace fistorage {

constexpr uint32_t kOpenFlags = 1;

bool IsStorage(IOObject *io) { return io->GetInfo != nullptr && io->GetInfo(io, IOINFO_ISSTORAGE, nullptr) == 0; }

Element::Element(IOObject *io, uint32_t openType, const char *name) {
    // The request lives only for the call; the name goes in with its NUL,
    // cut to the buffer when it is longer.
    IOSubObjectSpec request;
    std::memset(&request, 0, sizeof request);
    request.parent = io;
    std::strncpy(request.name, name, sizeof request.name - 1);
    IOObject *opened = nullptr;
    if (io->Open != nullptr && io->Open(&opened, openType, &request, kOpenFlags) == 0) element_ = opened;
}

Element::~Element() {
    if (element_ != nullptr) element_->Close(element_);
}

FIReader *Element::Reader() {
    if (element_ == nullptr) return nullptr;
    if (!readerMade_) FIReaderInit(&reader_, element_, nullptr);
    readerMade_ = true;
    return &reader_;
}

}  // namespace fistorage
