// Outcomes as Python objects: an answer as a tuple, a failure as the
// exception it stands for.
#pragma once

#include <pybind11/pybind11.h>

#include "outcome.h"

namespace fipy {

// (id, name, media_type, basis, entry, checker, rule, charset, entries_run);
// entry, checker, rule and charset are None where nothing of the kind decided.
pybind11::tuple AnswerTuple(const Outcome &outcome);

// The exception for a failed outcome: an OSError of the subclass that its
// errno selects, carrying filename; MemoryError when memory ran out.
pybind11::object FailureException(int error, pybind11::handle filename);

[[noreturn]] void RaiseFailure(int error, pybind11::handle filename);

}  // namespace fipy
