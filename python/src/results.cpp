#include "results.h"

#include <cerrno>
#include <cstring>
#include <iterator>

#include "fi/fi_host.h"

namespace py = pybind11;

namespace fipy {
namespace {

constexpr uint16_t kNameSize = 256;
constexpr uint16_t kCheckerNameSize = 64;
constexpr uint16_t kRuleNameSize = 128;
constexpr const char *kNotRegularMessage = "Not a regular file";

const char *BasisWord(const FIExplanation &why) {
    switch (why.decidedBy) {
        case FI_DECIDED_ENTRY: return "entry";
        case FI_DECIDED_CHECKER: return "checker";
        case FI_DECIDED_TEXT: return "text";
        case FI_DECIDED_RULE: return "rule";
        default: return "nothing";
    }
}

// Names of the FI_CHARSET_... values, as IANA (and Python's codecs) spell them.
py::object CharsetName(uint16_t charset) {
    static constexpr const char *kNames[] = {nullptr, "us-ascii", "utf-8", "utf-16le", "utf-16be", "utf-32le",
                                             "utf-32be"};
    if (charset >= std::size(kNames) || kNames[charset] == nullptr) return py::none();
    return py::str(kNames[charset]);
}

py::object RuleName(uint16_t rule) {
    if (rule == 0) return py::none();
    char name[kRuleNameSize] = "";
    if (FIGetRuleName(rule, name, sizeof name) <= 0) return py::none();
    return py::str(name);
}

py::object CheckerName(uint16_t checker) {
    if (checker == 0) return py::none();
    char name[kCheckerNameSize] = "";
    if (FIGetCheckerName(checker, name, sizeof name) <= 0) return py::none();
    return py::str(name);
}

py::object EntryNumber(uint16_t entry) {
    if (entry == 0) return py::none();
    return py::int_(entry);
}

}  // namespace

py::tuple AnswerTuple(const Outcome &outcome) {
    char name[kNameSize] = "";
    FIGetIDString(outcome.id, name, sizeof name);
    const FIExplanation &why = outcome.why;
    return py::make_tuple(outcome.id, py::str(name), py::str(UTGetMediaType(outcome.id)), py::str(BasisWord(why)),
                          EntryNumber(why.entry), CheckerName(why.checker), RuleName(why.rule),
                          CharsetName(why.charset), why.entriesRun);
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
