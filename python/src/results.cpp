#include "results.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "fi/fi_host.h"

namespace py = pybind11;

namespace fipy {
namespace {

constexpr uint16_t kNameSize = 256;
constexpr const char *kNotRegularMessage = "Not a regular file";

const char *BasisWord(uint16_t decidedBy) {
    switch (decidedBy) {
        case FI_DECIDED_ENTRY: return "entry";
        case FI_DECIDED_CHECKER: return "checker";
        case FI_DECIDED_TEXT: return "text";
        case FI_DECIDED_RULE: return "rule";
        default: return "nothing";
    }
}

// Names of the FI_CHARSET_... values, as IANA (and Python's codecs) spell them.
const char *CharsetWord(uint16_t charset) {
    static constexpr const char *kNames[] = {nullptr, "us-ascii", "utf-8", "utf-16le", "utf-16be", "utf-32le",
                                             "utf-32be"};
    return charset < std::size(kNames) ? kNames[charset] : nullptr;
}

// The strings of answers, each made once and kept for the life of the
// process: a batch of thousands of files holds a few dozen names, and a new
// string for every field of every answer was much of what making the answers
// cost. Only called with the GIL held, which guards the table. A string is
// kept under its kind and number; nullptr where the library has none (the
// answer's field is then None).
enum class Kind : uint32_t { kName, kMediaType, kBasis, kChecker, kRule, kCharset };

const char *LibraryString(Kind kind, uint16_t number, char *buffer, size_t size) {
    switch (kind) {
        case Kind::kName: FIGetIDString(number, buffer, size); return buffer;
        case Kind::kMediaType: return UTGetMediaType(number);
        case Kind::kBasis: return BasisWord(number);
        case Kind::kChecker: return number != 0 && FIGetCheckerName(number, buffer, size) > 0 ? buffer : nullptr;
        case Kind::kRule: return number != 0 && FIGetRuleName(number, buffer, size) > 0 ? buffer : nullptr;
        case Kind::kCharset: return CharsetWord(number);
    }
    return nullptr;
}

py::object Kept(Kind kind, uint16_t number) {
    static std::unordered_map<uint32_t, PyObject *> kept;  // never freed: the strings outlive every caller
    uint32_t key = (uint32_t(kind) << 16) | number;
    auto found = kept.find(key);
    if (found == kept.end()) {
        char buffer[kNameSize] = "";
        const char *text = LibraryString(kind, number, buffer, sizeof buffer);
        PyObject *string = text == nullptr ? nullptr : PyUnicode_FromString(text);
        if (text != nullptr && string == nullptr) throw py::error_already_set();
        found = kept.emplace(key, string).first;
    }
    if (found->second == nullptr) return py::none();
    return py::reinterpret_borrow<py::object>(found->second);
}

py::object EntryNumber(uint16_t entry) {
    if (entry == 0) return py::none();
    return py::int_(entry);
}

}  // namespace

py::tuple AnswerTuple(const Outcome &outcome) {
    const FIExplanation &why = outcome.why;
    return py::make_tuple(outcome.id, Kept(Kind::kName, outcome.id), Kept(Kind::kMediaType, outcome.id),
                          Kept(Kind::kBasis, why.decidedBy), EntryNumber(why.entry), Kept(Kind::kChecker, why.checker),
                          Kept(Kind::kRule, why.rule), Kept(Kind::kCharset, why.charset), why.entriesRun);
}

py::object FailureException(int error, py::handle filename) {
    if (error == kOutOfMemory) return py::reinterpret_steal<py::object>(PyObject_CallNoArgs(PyExc_MemoryError));
    int code = error == kNotRegularFile ? ENOTSUP : error;
    const char *message = error == kNotRegularFile ? kNotRegularMessage : std::strerror(error);
    // OSError(errno, ...) makes the subclass the errno calls for.
    PyObject *exception = PyObject_CallFunction(PyExc_OSError, "isO", code, message, filename.ptr());
    if (exception == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(exception);
}

void RaiseFailure(int error, py::handle filename) {
    py::object exception = FailureException(error, filename);
    PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(exception.ptr())), exception.ptr());
    throw py::error_already_set();
}

}  // namespace fipy
