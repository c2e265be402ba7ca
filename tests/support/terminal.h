// Reading what a pseudo-terminal received, for the tests of the progress line.
#pragma once

#include <string>

namespace fitest {

// What the terminal at master received: read until it holds want, or, with
// want empty, until nothing more is there. A guard of a minute stops a hang;
// it is not a timing assertion.
std::string ReadTerminalUntil(int master, const std::string &want);

}  // namespace fitest
