// The bytes of a Python binary file object, as the bundled host's objects
// read them: each read is the object's own seek and read, made when
// identification asks for those bytes and no sooner.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>

#include "host/source.h"

namespace fipy {

class FileObjectSource final : public fihost::ByteSource {
public:
    // file is borrowed: the caller keeps it alive while objects over this
    // source are open. start: the file position where the content begins.
    FileObjectSource(pybind11::handle file, uint64_t start, uint64_t size);
    ~FileObjectSource() override;
    FileObjectSource(const FileObjectSource &) = delete;
    FileObjectSource &operator=(const FileObjectSource &) = delete;

    // Takes the GIL for the length of the read. Once a read has raised, the
    // file is not called again and every read fails.
    IOERR ReadAt(uint64_t pos, void *buffer, uint32_t size, uint32_t *got) override;
    uint64_t Size() const override { return size_; }

    // Raises, as a Python exception, the first error that a read met, if
    // any. Call with the GIL held.
    void RaiseIfFailed();

private:
    IOERR ReadLocked(uint64_t pos, uint8_t *buffer, uint32_t size, uint32_t *got);
    void KeepError(PyObject *type, const char *message);

    pybind11::handle file_;
    uint64_t start_;
    uint64_t size_;
    PyObject *errorType_ = nullptr, *errorValue_ = nullptr, *errorTrace_ = nullptr;
};

}  // namespace fipy
