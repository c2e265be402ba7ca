// fid._fid: the library's identification, for the pure-Python layer of the
// package (fid/__init__.py), which checks and converts the arguments.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fi/fi_host.h"
#include "file_source.h"
#include "host/host_object.h"
#include "identify.h"
#include "path_batch.h"
#include "reentry.h"
#include "results.h"

namespace py = pybind11;

namespace fipy {
namespace {

constexpr uint16_t kNameSize = 256;
// How often a long batch looks for a signal (Ctrl-C) to act on.
constexpr std::chrono::milliseconds kSignalPollInterval{50};

// Copies the path out of its Python object, so that it can be used without the GIL. A null byte is
// refused because c_str() users would stop there and identify a file with a shorter name.
std::string PathBytes(const py::bytes &path) {
    std::string bytes = path;
    if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) throw py::value_error("embedded null byte");
    return bytes;
}

py::tuple IdentifyPathObject(const py::bytes &path, uint32_t flags, py::handle filename) {
    std::string bytes = PathBytes(path);
    ReentryGuard guard;
    Outcome outcome;
    {
        py::gil_scoped_release release;
        outcome = IdentifyPath(bytes.c_str(), flags);
    }
    if (outcome.error != 0) RaiseFailure(outcome.error, filename);
    return AnswerTuple(outcome);
}

py::tuple IdentifyBuffer(const py::buffer &data, uint32_t flags) {
    // Declared outside the release scope: the buffer stays exported throughout the identification
    // and is given back with the GIL held.
    py::buffer_info view = data.request();  // the Python layer has checked it is contiguous and small enough
    ReentryGuard guard;
    Outcome outcome;
    {
        py::gil_scoped_release release;
        // view.size counts elements, not bytes: 1000 items of 4 bytes give 4000.
        outcome = IdentifyMemory(view.ptr, static_cast<uint32_t>(view.size * view.itemsize), flags);
    }
    if (outcome.error != 0) RaiseFailure(outcome.error, py::none());
    return AnswerTuple(outcome);
}

struct ClosingObject {
    IOObject *io;
    ~ClosingObject() { io->Close(io); }
};

py::tuple IdentifyFileObject(py::object file, uint64_t start, uint64_t size, const py::object &name,
                             uint32_t flags) {
    ReentryGuard guard;
    // Shared with the host object, so an exception the source parked can still be raised after
    // that object is closed.
    auto source = std::make_shared<FileObjectSource>(file, start, size);
    std::string nameBytes = name.is_none() ? std::string() : std::string(py::bytes(name));
    IOObject *io = fihost::NewHostObject(source, name.is_none() ? nullptr : nameBytes.c_str());
    if (io == nullptr) throw std::bad_alloc();
    Outcome outcome;
    {
        ClosingObject closing{io};  // closed with the GIL held: the source may drop Python objects
        {
            py::gil_scoped_release release;
            outcome = IdentifyObject(io, flags);
        }
    }
    // A parked Python exception goes first, whatever the outcome says: it is what seek() or read()
    // really raised, which an error number cannot carry.
    source->RaiseIfFailed();
    if (outcome.error != 0) RaiseFailure(outcome.error, py::none());
    return AnswerTuple(outcome);
}

// Waits without the GIL, taking it between intervals to run pending signal handlers. They run
// under the caller's ReentryGuard, so a handler that calls an identifying function here gets
// RuntimeError.
void WaitForBatch(PathBatch &batch) {
    py::gil_scoped_release release;
    while (!batch.WaitFor(kSignalPollInterval)) {
        py::gil_scoped_acquire gil;
        if (PyErr_CheckSignals() != 0) {
            // Joining the workers with the GIL held cannot deadlock, as they never take it.
            batch.Cancel();
            throw py::error_already_set();
        }
    }
}

py::list IdentifyPaths(const py::list &paths, const py::list &filenames, uint32_t flags, unsigned threads,
                       bool returnExceptions) {
    std::vector<std::string> bytes;
    bytes.reserve(paths.size());
    // Every path is checked before a thread starts, so one null byte fails the whole call, even
    // with returnExceptions.
    for (py::handle path : paths) bytes.push_back(PathBytes(py::reinterpret_borrow<py::bytes>(path)));

    ReentryGuard guard;
    // The batch refers to bytes without copying it, so bytes must be declared first and left
    // unchanged.
    PathBatch batch(bytes, flags, threads, !returnExceptions);
    WaitForBatch(batch);

    py::list answers(bytes.size());
    // Without returnExceptions, a path never started also has error 0, but a failed one always
    // precedes it: if path 1 of 3 fails and path 2 was not started, the loop raises at i = 1 and
    // never takes path 2 for an answer.
    for (size_t i = 0; i < bytes.size(); ++i) {
        const Outcome &outcome = batch.Outcomes()[i];
        if (outcome.error == 0) {
            answers[i] = AnswerTuple(outcome);
        } else if (returnExceptions) {
            answers[i] = FailureException(outcome.error, filenames[i]);
        } else {
            RaiseFailure(outcome.error, filenames[i]);  // the first failure in input order
        }
    }
    return answers;
}

py::list Formats() {
    py::list formats;
    uint16_t state = 0, id = 0;
    char name[kNameSize] = "";
    // state carries the position between calls. The call that returns 0 leaves the end marker in
    // id, and the loop stops before adding it.
    for (int32_t more = FIGetFirstId(&state, &id, name, sizeof name); more != 0;
         more = FIGetNextId(&state, &id, name, sizeof name)) {
        FIFormatInfo info{};
        bool known = FIGetFormatInfo(id, &info) != 0;
        // An ID with a name but no format information still gets a row, with None for catalogue
        // and family and an empty tuple of extensions.
        py::object catalogue = py::none(), family = py::none();
        py::tuple extensions;
        if (known) {
            catalogue = py::str(info.catalogue == FI_CATALOGUE_EXTENDED ? "extended" : "classic");
            if (info.family != nullptr) family = py::str(info.family);
            if (info.extensions != nullptr) extensions = py::tuple(py::str(info.extensions).attr("split")());
        }
        formats.append(py::make_tuple(id, py::str(name), py::str(UTGetMediaType(id)), catalogue, family, extensions));
    }
    return formats;
}

}  // namespace
}  // namespace fipy

// C++ exceptions from these functions are translated by pybind11: std::bad_alloc becomes
// MemoryError, std::runtime_error becomes RuntimeError, and error_already_set restores the Python
// exception it holds.
PYBIND11_MODULE(_fid, m) {
    m.doc() = "The fid library's identification; use the fid package, which checks the arguments.";
    m.attr("FLAG_TEXT") = FI_IDFLAG_TEXT;
    m.attr("FLAG_EXTENDED") = FI_IDFLAG_EXTENDED;
    m.attr("UNIDENTIFIED") = FI_UNIDENTIFIED;
    m.attr("TEXT") = FI_TEXT;
    m.def("identify_path", &fipy::IdentifyPathObject, py::arg("path"), py::arg("flags"), py::arg("filename"),
          "Identify the file at path (bytes); errors carry filename.");
    m.def("identify_buffer", &fipy::IdentifyBuffer, py::arg("data"), py::arg("flags"),
          "Identify the bytes of a C-contiguous buffer shorter than 4 GiB.");
    m.def("identify_file", &fipy::IdentifyFileObject, py::arg("file"), py::arg("start"), py::arg("size"),
          py::arg("name"), py::arg("flags"),
          "Identify the size bytes of a seekable binary file from position start, read through its seek and "
          "read; name (bytes or None) is the file name the library is told.");
    m.def("identify_paths", &fipy::IdentifyPaths, py::arg("paths"), py::arg("filenames"), py::arg("flags"),
          py::arg("threads"), py::arg("return_exceptions"),
          "Identify paths (a list of bytes) on up to threads threads, answers in input order.");
    m.def("formats", &fipy::Formats,
          "Every (id, name, media_type, catalogue, family, extensions) of the catalogues, by ID.");
}
