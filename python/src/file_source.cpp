/*
 * Serves ranges of bytes from a Python file object by seeking once and then reading until the
 * range is full or the file runs out. ReadAt clips the range and takes the GIL, and ReadLocked
 * makes the Python calls. An exception from them becomes a -1 result and is parked in the error
 * fields, where it blocks further reads until RaiseIfFailed rethrows it.
 */
#include "file_source.h"

#include <algorithm>
#include <cstring>

namespace py = pybind11;

namespace fipy {
namespace {

// A read() result as bytes; false (with a Python error set) when it is not
// a bytes-like object.
bool ViewBytes(PyObject *chunk, Py_buffer *view) {
    if (PyObject_GetBuffer(chunk, view, PyBUF_SIMPLE) == 0) return true;
    PyErr_Format(PyExc_TypeError, "read() should return bytes, not %.100s", Py_TYPE(chunk)->tp_name);
    return false;
}

}  // namespace

FileObjectSource::FileObjectSource(py::handle file, uint64_t start, uint64_t size)
    : file_(file), start_(start), size_(size) {}

FileObjectSource::~FileObjectSource() {
    if (errorType_ == nullptr && errorValue_ == nullptr && errorTrace_ == nullptr) return;
    py::gil_scoped_acquire gil;
    Py_XDECREF(errorType_);
    Py_XDECREF(errorValue_);
    Py_XDECREF(errorTrace_);
}

IOERR FileObjectSource::ReadAt(uint64_t pos, void *buffer, uint32_t size, uint32_t *got) {
    *got = 0;
    if (pos >= size_) return 0;
    // Clips to the declared content: with size_ 100, pos 90 and size 20, 10 bytes are read. The
    // subtraction cannot wrap, since pos is below size_ here.
    size = static_cast<uint32_t>(std::min<uint64_t>(size, size_ - pos));
    py::gil_scoped_acquire gil;
    if (errorType_ != nullptr) return -1;
    return ReadLocked(pos, static_cast<uint8_t *>(buffer), size, got);
}

IOERR FileObjectSource::ReadLocked(uint64_t pos, uint8_t *buffer, uint32_t size, uint32_t *got) {
    PyObject *moved = PyObject_CallMethod(file_.ptr(), "seek", "K", static_cast<unsigned long long>(start_ + pos));
    if (moved == nullptr) { PyErr_Fetch(&errorType_, &errorValue_, &errorTrace_); return -1; }
    Py_DECREF(moved);
    // A raw file may give fewer bytes than asked before its end.
    while (*got < size) {
        PyObject *chunk = PyObject_CallMethod(file_.ptr(), "read", "I", static_cast<unsigned>(size - *got));
        if (chunk == nullptr) { PyErr_Fetch(&errorType_, &errorValue_, &errorTrace_); return -1; }
        if (chunk == Py_None) {
            Py_DECREF(chunk);
            KeepError(PyExc_BlockingIOError, "read() returned None: the file is in non-blocking mode");
            return -1;
        }
        Py_buffer view;
        if (!ViewBytes(chunk, &view)) {
            Py_DECREF(chunk);
            PyErr_Fetch(&errorType_, &errorValue_, &errorTrace_);
            return -1;
        }
        // A read() that returns more than was asked is cut here, so the copy cannot run past the
        // buffer.
        uint32_t n = static_cast<uint32_t>(std::min<Py_ssize_t>(view.len, size - *got));
        std::memcpy(buffer + *got, view.buf, n);
        *got += n;
        PyBuffer_Release(&view);
        Py_DECREF(chunk);
        if (n == 0) break;  // the end, sooner than the size said: the file shrank
    }
    return 0;
}

void FileObjectSource::KeepError(PyObject *type, const char *message) {
    PyErr_SetString(type, message);
    // Fetching moves the exception out of the interpreter, so none is pending while the C++ code
    // carries on.
    PyErr_Fetch(&errorType_, &errorValue_, &errorTrace_);
}

void FileObjectSource::RaiseIfFailed() {
    if (errorType_ == nullptr) return;
    PyErr_Restore(errorType_, errorValue_, errorTrace_);
    // PyErr_Restore took over the references; clearing the fields keeps the destructor from
    // releasing them again.
    errorType_ = errorValue_ = errorTrace_ = nullptr;
    throw py::error_already_set();
}

}  // namespace fipy
